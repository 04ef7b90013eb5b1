/*
 * Fetches a URL with libcurl, following redirects in its own loop so that each address passes the
 * scheme, loopback, cancel and time checks before curl connects. One curl handle and one TRANSFER
 * record serve all the hops, under a deadline fixed at the start. WriteBody and Progress stop a
 * transfer from inside curl, and FailTransfer turns the flags they leave and curl's code into the
 * result. Calls share only the loopback switch and the one-time set-up of curl.
 */
#include "platform/net/HttpGet.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace {

std::atomic<bool> g_LoopbackOnly{false};

// Called by both users of curl here, since either may come first and on any thread; call_once
// makes latecomers wait until the set-up is finished.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasPrefix(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// What the callbacks of one transfer share.
struct TRANSFER {
    std::string* body = nullptr;
    size_t maxBytes = 0;
    // These flags keep apart the two reasons for which WriteBody returns 0, as curl reports the
    // same write error for both.
    bool tooLarge = false;
    bool noMemory = false;
    const std::atomic<bool>* cancel = nullptr;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<TRANSFER*>(user);
    const size_t bytes = size * count;
    // Tested before appending, so the body stays within the bound. A chunk that would cross it is
    // dropped whole: with a bound of 1000 and 900 held, a chunk of 200 ends the transfer and
    // leaves 900.
    if (transfer->body->size() + bytes > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    // The exception must not travel through curl's C code, so it becomes a flag here.
    try {
        transfer->body->append(data, bytes);
    } catch (const std::bad_alloc&) {
        transfer->noMemory = true;
        return 0;
    }
    return bytes;
}

// curl calls this about once a second even when no data moves; a nonzero result ends the transfer
// with CURLE_ABORTED_BY_CALLBACK.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<TRANSFER*>(user);
    return transfer->cancel && transfer->cancel->load() ? 1 : 0;
}

HTTP_RESULT Fail(HTTP_RESULT result, HttpFailure failure, std::string reason)
{
    result.Failure = failure;
    result.Reason = std::move(reason);
    return result;
}

// The failure of a transfer that curl ended with code.
HTTP_RESULT FailTransfer(HTTP_RESULT result, CURLcode code, const TRANSFER& transfer, const char* detail)
{
    std::string why = *detail ? detail : curl_easy_strerror(code);
    // The flags are looked at before the switch, where curl's write error would count as a plain
    // transfer failure. CURLE_FILESIZE_EXCEEDED covers a size the server announced beforehand.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return Fail(result, HttpFailure::TooLarge, "the answer is larger than the bound");
    if (transfer.noMemory || code == CURLE_OUT_OF_MEMORY)
        return Fail(result, HttpFailure::NoMemory, "out of memory");
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return Fail(result, HttpFailure::Cancelled, "cancelled");
    case CURLE_OPERATION_TIMEDOUT:
        return Fail(result, HttpFailure::TimedOut, "no complete answer in time: " + why);
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Fail(result, HttpFailure::Connect, "no connection: " + why);
    case CURLE_URL_MALFORMAT:
        return Fail(result, HttpFailure::NotHttp, "not an http or https address: " + why);
    default:
        return Fail(result, HttpFailure::Transfer, "transfer failed: " + why);
    }
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

bool HttpSetLoopbackOnly(bool on)
{
    // The exchange hands back the old setting in one step, so a caller can restore it later.
    return g_LoopbackOnly.exchange(on);
}

bool HttpIsLoopbackOnly()
{
    return g_LoopbackOnly.load();
}

bool HttpIsWebAddress(const char* url, std::string* host)
{
    // The scheme is tested first because curl's parser also accepts others, such as ftp.
    if (!url || !(HasPrefix(url, "http://") || HasPrefix(url, "https://")))
        return false;
    GlobalInit();
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    bool ok = false;
    char* name = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &name, 0) == CURLUE_OK && name && *name) {
        ok = true;
        if (host) {
            std::string text = name;
            // An IPv6 host comes with its brackets: "[::1]" becomes "::1", the form that inet_pton
            // reads.
            if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
                text = text.substr(1, text.size() - 2);
            *host = text;
        }
    }
    curl_free(name);
    curl_url_cleanup(parsed);
    return ok;
}

// Judges the text alone, without a name lookup, so any name other than "localhost" gives false
// even if it would resolve to the loopback.
bool HttpIsLoopbackHost(const std::string& host)
{
    if (strcasecmp(host.c_str(), "localhost") == 0)
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

HTTP_RESULT HttpGet(const char* url, std::string* body, const HTTP_BOUNDS& bounds, const std::atomic<bool>* cancel)
{
    HTTP_RESULT result;
    std::string scratch;
    // Without a caller's body the transfer still runs, and the size bound still holds.
    if (!body)
        body = &scratch;
    body->clear();
    GlobalInit();

    using Clock = std::chrono::steady_clock;
    // The steady clock keeps the deadline right when the system time is changed.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounds.WholeMs);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(curl_slist_append(nullptr, "Cache-Control: no-cache"), "Pragma: no-cache"));
    if (!curl || !headers)
        return Fail(result, HttpFailure::NoMemory, "out of memory");

    TRANSFER transfer;
    transfer.body = body;
    transfer.maxBytes = bounds.MaxBytes;
    transfer.cancel = cancel;
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_USERAGENT, "HTTPRIP");
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // curl must hand the redirect back instead of following it, or the next address would escape
    // the checks in the loop.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts, which would be unsuitable with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Works only when the server announces a size; WriteBody holds the bound for the rest.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(bounds.MaxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // Progress is not called unless this is set to 0.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

    std::string address = url ? url : "";
    for (;;) {
        std::string host;
        if (!HttpIsWebAddress(address.c_str(), &host))
            return result.Redirects == 0
                       ? Fail(result, HttpFailure::NotHttp, "not an http or https address")
                       : Fail(result, HttpFailure::RedirectRefused, "redirected to an address that is not http or https");
        if (g_LoopbackOnly.load() && !HttpIsLoopbackHost(host))
            return Fail(result, HttpFailure::NotLoopback, "only the loopback may be reached: \"" + host + "\" refused");
        if (cancel && cancel->load())
            return Fail(result, HttpFailure::Cancelled, "cancelled");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Must return here, since curl reads a timeout of 0 as no limit. Less than a millisecond
        // left also rounds down to 0.
        if (left <= 0)
            return Fail(result, HttpFailure::TimedOut, "no complete answer in time");
        curl_easy_setopt(c, CURLOPT_URL, address.c_str());
        // Each hop gets only what remains: if 22000 of 30000 ms are used, the next has 8000, and
        // its connection bound drops from 10000 to 8000 as well.
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<long long>(left, bounds.ConnectMs)));
        // Drops the text that came with a redirect, so that only the last answer is returned and
        // counted against the bound.
        body->clear();
        detail[0] = '\0';
        CURLcode code = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.Status);
        if (code != CURLE_OK)
            return FailTransfer(result, code, transfer, detail);
        if (result.Status >= 200 && result.Status <= 299)
            return result;
        char* location = nullptr;
        // curl gives the target as a full address, with a relative Location already resolved, and
        // null when there is none. A 3xx without a target therefore ends as a Status failure.
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        if (result.Status < 300 || result.Status > 399 || !location)
            return Fail(result, HttpFailure::Status, "the server answered with status " + std::to_string(result.Status));
        // With a bound of 5, five redirects are followed and the sixth is refused, so at most six
        // requests go out.
        if (result.Redirects >= bounds.MaxRedirects)
            return Fail(result, HttpFailure::TooManyRedirects,
                        "more than " + std::to_string(bounds.MaxRedirects) + " redirects");
        ++result.Redirects;
        // Copies the text, as the pointer belongs to the curl handle and does not outlast the next
        // transfer.
        address = location;
    }
}
