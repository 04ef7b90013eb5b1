// Export marker of the Zorvan style library. The library is built with hidden visibility; only
// names marked with ZORVAN_API leave it.
#pragma once

#define ZORVAN_API __attribute__((visibility("default")))
