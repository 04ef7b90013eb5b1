// Where the MIDI core writes its log lines: the log file, or a hook that a test installs.
#pragma once

using MidiLogHook = void (*)(const char* text);

// Installs a writer in place of the log file (null: the log file again); returns the previous one.
MidiLogHook SetMidiLogHook(MidiLogHook hook);
void MidiLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
