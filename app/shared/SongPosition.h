// The play position in ticks: written by the playback thread (and by the transport's position
// steps), read by every thread.
#pragma once

#include <atomic>

extern std::atomic<int> SongPosition;
