/*
 * Starts the play position at tick 0, before any thread reads it.
 */
#include "app/shared/SongPosition.h"

std::atomic<int> SongPosition{0};
