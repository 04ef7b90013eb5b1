// Qt paints and converts large pictures in pieces on its global thread pool and waits until every
// piece is done; a pool thread that cannot start (no memory for its stack, no thread left to the
// user) leaves that wait without end. So does the first window on X11 that asks for accessibility:
// Qt starts its session-bus thread then and waits for it. StartPaintThreads starts both once,
// before anything is shown, and keeps them for the life of the process: no window or picture starts
// a thread after it. A start that the system refuses (another program of the user took the thread
// meanwhile) leaves nothing in the pool that the end of the program would wait for.
#pragma once

// True when the bus thread (where the platform has one) and the pool's threads run (at least one;
// the pool keeps to those it has). False when they could not start: no window may be shown then.
// Later calls give the first call's result.
bool StartPaintThreads();
