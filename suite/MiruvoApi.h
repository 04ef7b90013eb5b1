// Export marker of the MIRUVO library. The library is built with hidden visibility; only names
// marked with MIRUVO_API leave it.
#pragma once

#define MIRUVO_API __attribute__((visibility("default")))
