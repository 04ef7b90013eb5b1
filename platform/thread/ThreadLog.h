// Diagnostic lines of the thread layer (an expired wait, a refused call). They go to stderr until
// the program installs its log writer.
#pragma once

using ThreadLogHook = void (*)(const char* text);

// Installs the writer (null: stderr again) and returns the previous one.
ThreadLogHook SetThreadLogHook(ThreadLogHook hook);
void ThreadLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
