// Qt paints and converts large pictures in pieces on its global thread pool and waits until every
// piece is done; a pool thread that cannot start (no memory for its stack) leaves that wait without
// end. StartPaintThreads starts the pool's threads once, before anything is painted, and keeps them
// for the life of the process: no picture starts a thread after it.
#pragma once

// True when the pool's threads run (at least one; the pool keeps to those it has). False when none
// could start: nothing may be painted then. Later calls give the first call's result.
bool StartPaintThreads();
