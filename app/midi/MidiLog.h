// The former log of the MIDI core, kept as a forward to the one log (platform/base/Log.h) until its
// callers write LogWrite(LogCategory::Midi, ...) themselves.
#pragma once

using MidiLogHook = void (*)(const char* text);

// Installs a writer that takes the lines of MidiLogWrite in place of the log (null: the log again)
// and returns the previous one. Tests capture lines with LogCapture instead.
MidiLogHook SetMidiLogHook(MidiLogHook hook);
// LogWrite(LogCategory::Midi, ...).
void MidiLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
