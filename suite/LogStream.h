// The log stream for library code that writes whole lines itself (the exporters). Internal to
// MIRUVO.
#pragma once

#include <cstdio>
#include <functional>

// Calls write with the open log stream while holding the log's lock, then flushes; false (and
// nothing called) while no log is open.
bool LogFileUseStream(const std::function<void(FILE*)>& write);
