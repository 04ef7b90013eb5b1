// Where the MIDI core writes its log lines. Until the program connects its log file the lines go
// nowhere.
#pragma once

using MidiLogHook = void (*)(const char* text);

// Installs the writer (null: none) and returns the previous one.
MidiLogHook SetMidiLogHook(MidiLogHook hook);
void MidiLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
