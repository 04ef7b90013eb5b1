// One HTTP GET of a small text, as the program fetches its news: the agent "HTTPRIP", no proxy
// (the environment's proxy settings are ignored), never from a cache, http and https only, each
// redirect followed by hand and checked like the first address, and bounds on the connection, the
// whole transfer and the size. A cancel flag ends a transfer within about a second. Every failure
// comes with its kind and one line that says why.
//
// The loopback-only switch refuses every host but the loopback addresses before any name lookup
// or connection (the test world sets it, so that no test reaches another host).
//
// Any thread; the calls share nothing but the switch.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/base/Types.h"

struct HTTP_BOUNDS {
    DWORD ConnectMs = 10000;       // per connection
    DWORD WholeMs = 30000;         // the whole GET, redirects included
    size_t MaxBytes = 1u << 20;    // the body; a larger one fails
    int MaxRedirects = 5;
};

enum class HttpFailure {
    None,
    NotHttp,           // the address is not an http or https address
    NotLoopback,       // refused by the loopback-only switch
    NoMemory,
    TooLarge,          // the body is larger than MaxBytes
    TimedOut,          // a bound passed: connect or whole
    Cancelled,
    Status,            // the server answered with a status outside 200 to 299
    Connect,           // no connection (refused, unreachable, name unknown)
    TooManyRedirects,
    RedirectRefused,   // a redirect to an address that is not http or https, or has none
    Transfer,          // any other failure of the transfer (cut body, no HTTP answer, TLS)
};

struct HTTP_RESULT {
    HttpFailure Failure = HttpFailure::None;
    long Status = 0;          // the last HTTP status received; 0 none
    int Redirects = 0;        // redirects followed
    std::string Reason;       // one line; empty on success
    bool Ok() const { return Failure == HttpFailure::None; }
};

// Downloads the address into *body (emptied first; on failure it holds what arrived, at most
// MaxBytes). cancel may be null.
HTTP_RESULT HttpGet(const char* url, std::string* body, const HTTP_BOUNDS& bounds,
                    const std::atomic<bool>* cancel);

// The loopback-only switch (off in a fresh process); returns the previous setting.
bool HttpSetLoopbackOnly(bool on);
bool HttpIsLoopbackOnly();

// Whether the address has the scheme http or https (case ignored) and a host; the host (without
// brackets) in *host when given.
bool HttpIsWebAddress(const char* url, std::string* host = nullptr);
// Whether a host names the loopback: "localhost", 127.0.0.0/8 or ::1.
bool HttpIsLoopbackHost(const std::string& host);
