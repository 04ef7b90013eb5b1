// The former log of the thread layer, kept as a forward to the one log (platform/base/Log.h) until
// its callers write LogWrite(LogCategory::Thread, ...) themselves.
#pragma once

using ThreadLogHook = void (*)(const char* text);

// Installs a writer that takes the lines of ThreadLogWrite in place of the log (null: the log
// again) and returns the previous one. Tests capture lines with LogCapture instead.
ThreadLogHook SetThreadLogHook(ThreadLogHook hook);
// LogWrite(LogCategory::Thread, ...).
void ThreadLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
