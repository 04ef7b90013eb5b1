/*
 * Downloads a tagged news text over HTTP, cuts it into dated items and tells an answering thread
 * how far it got and how many items are new. Fetch runs Download, Parse and Evaluate in that
 * order; each leaves its result in members (m_Text, then m_Items, with m_Reason for a failure)
 * that the next one reads. Content copies out what a display needs, and NewsTickerRows builds list
 * rows from that copy alone. One filter, NewsItemCounts, serves both the rows and the counts, so
 * they agree. The download bounds are shared by the whole process under their own mutex; the
 * members of an object have no lock.
 */
#include "app/application/CNewsTickerData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "app/application/Maker.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/Windows1252.h"
#include "platform/thread/ThreadMessages.h"

namespace {

constexpr std::string_view kOpenFrame = "<News MIRUVO>";
constexpr std::string_view kCloseFrame = "</News MIRUVO>";
constexpr std::string_view kOpenBlock = "<Message>";
constexpr std::string_view kCloseBlock = "</Message>";

std::mutex g_BoundsLock;
HTTP_BOUNDS g_Bounds;

// The position of what at or after from within [from, end); npos when it is not there.
size_t FindIn(std::string_view text, std::string_view what, size_t from, size_t end)
{
    if (from > end || end > text.size())
        return std::string_view::npos;
    // Cutting the text at end keeps a tag that straddles end from matching. The cut starts at 0,
    // so the result is still a position in the whole text.
    size_t found = text.substr(0, end).find(what, from);
    return found;
}

// An element's content in the block [p, q): true when its opening and closing tags both lie inside.
bool Element(std::string_view text, size_t p, size_t q, std::string_view name, std::string_view* content)
{
    std::string open = "<" + std::string(name) + ">";
    std::string close = "</" + std::string(name) + ">";
    // The search starts one character early, on the '>' that closes the block's opening tag. Every
    // tag begins with '<', so nothing can match there.
    const size_t from = p > 0 ? p - 1 : 0;
    size_t start = FindIn(text, open, from, q);
    size_t end = FindIn(text, close, from, q);
    if (start == std::string_view::npos || end == std::string_view::npos)
        return false;
    start += open.size();
    // A first closing tag that stands before the first opening one gives end < start and fails
    // here; without the test the length below would wrap. The content is a view into the caller's
    // text and lives only as long as that text.
    if (start < p || start > q || end > q || end < start)
        return false;
    *content = text.substr(start, end - start);
    return true;
}

} // namespace

bool NewsItemCounts(int newsMode, const NEWS_TICKER_MESSAGE& item)
{
    // An item of type 0 (an unknown type text) therefore counts in mode 1 only.
    return newsMode == 1 || (newsMode == 2 && item.Type == NEWS_TYPE_UPDATE);
}

std::vector<CString> NewsTickerRows(const NEWS_TICKER_CONTENT& content, int stage, bool* hasUpdate)
{
    std::vector<CString> rows;
    // Cleared before the stage is looked at, so the caller's flag is defined for the connection
    // stages too.
    if (hasUpdate)
        *hasUpdate = false;
    if (stage != NEWS_STAGE_ITEMS) {
        rows.push_back("Connecting to the news server ....");
        switch (stage) {
        case NEWS_STAGE_CONNECTING:
            rows.push_back("Please wait.");
            break;
        case NEWS_STAGE_FAILED:
            rows.push_back("Connection to news server not possible.");
            break;
        case NEWS_STAGE_READING:
            rows.push_back("Connected to news server. Start reading ...");
            break;
        case NEWS_STAGE_UNREADABLE:
            rows.push_back("The news server sent no readable news.");
            break;
        // Any other stage, NEWS_STAGE_NONE included, gets a blank second row, so a connection list
        // has at least two rows.
        default:
            rows.push_back("  ");
            break;
        }
        if ((stage == NEWS_STAGE_FAILED || stage == NEWS_STAGE_UNREADABLE) && !content.Reason.IsEmpty())
            rows.push_back("(" + content.Reason + ")");
        return rows;
    }
    for (const NEWS_TICKER_MESSAGE& item : content.Items) {
        // The comparison is strict: with LastDate 20240315 an item of that same day is left out
        // and one of 20240316 is shown. CountNew and Evaluate use the same test, which keeps the
        // rows in step with the number reported.
        if (!NewsItemCounts(content.NewsMode, item) || item.Date <= content.LastDate)
            continue;
        if (item.Type == NEWS_TYPE_UPDATE && hasUpdate)
            *hasUpdate = true;
        std::string_view text = item.Text.View();
        size_t start = 0;
        // Empty lines inside an item become empty rows, so its paragraphs stay apart.
        for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
            rows.emplace_back(text.substr(start, end - start));
        // "Fix\nNew\nx" gives the rows "Fix" and "New"; the single "x" is dropped. start is at
        // most text.size(), also after a final line feed, so the subtraction cannot wrap.
        if (text.size() - start >= 2)
            rows.emplace_back(text.substr(start));
    }
    return rows;
}

HTTP_BOUNDS CNewsTickerData::SetDownloadBounds(const HTTP_BOUNDS& bounds)
{
    std::lock_guard<std::mutex> lock(g_BoundsLock);
    // Reading the old bounds and storing the new ones happen under one lock, so a download never
    // gets a mixture of two settings. The caller can hand the returned value back later to restore
    // it.
    HTTP_BOUNDS previous = g_Bounds;
    g_Bounds = bounds;
    return previous;
}

HTTP_BOUNDS CNewsTickerData::GetDownloadBounds()
{
    std::lock_guard<std::mutex> lock(g_BoundsLock);
    return g_Bounds;
}

void CNewsTickerData::Post(WPARAM wParam, LPARAM lParam) const
{
    if (m_AnswerThread)
        ::PostThreadMessage(m_AnswerThread, TM_UI_NEWS_STATUS, wParam, lParam);
}

int CNewsTickerData::Fetch()
{
    // Stage messages carry 0 in wParam and the stage in lParam; Evaluate's message carries a date
    // in wParam instead.
    Post(0, NEWS_STAGE_CONNECTING);
    if (Download() != NEWS_DOWNLOAD_OK) {
        LogWrite(LogCategory::General, "News download of \"%s\" failed: %s\n", m_Url.GetString(), m_Reason.GetString());
        Post(0, NEWS_STAGE_FAILED);
        // The return value 0 is the same for a failure and for no new items; only the posted stage
        // tells them apart.
        return 0;
    }
    Post(0, NEWS_STAGE_READING);
    if (Parse() != NEWS_PARSE_OK) {
        LogWrite(LogCategory::General, "News of \"%s\" not readable: %s\n", m_Url.GetString(), m_Reason.GetString());
        Post(0, NEWS_STAGE_UNREADABLE);
        return 0;
    }
    // Posted before Evaluate, so that the stage message goes into the queue ahead of the one with
    // the count.
    Post(0, NEWS_STAGE_ITEMS);
    return Evaluate();
}

int CNewsTickerData::Download()
{
    // Cleared first, so a download that fails leaves neither an older text nor an older reason
    // behind.
    m_Text.Empty();
    m_Reason.Empty();
    // The maker's built-in addresses name a reserved example host that no server answers: nothing
    // is asked for them, as for no address.
    if (m_Url.IsEmpty() || m_Url == kMakerNewsAddress || m_Url == kMakerVersionsAddress) {
        m_Reason = "no address is set";
        return NEWS_DOWNLOAD_NOT_HTTP;
    }
    std::string body;
    // The bounds are copied and their lock released before the request starts. A change made
    // during a download counts from the next one.
    HTTP_RESULT result = HttpGet(m_Url, &body, GetDownloadBounds(), m_pCancel);
    if (!result.Ok()) {
        m_Reason = result.Reason.c_str();
        // Several failures share one result code, for example TooLarge and NoMemory; m_Reason
        // keeps the exact cause for the log and the ticker.
        switch (result.Failure) {
        case HttpFailure::NotHttp:
            return NEWS_DOWNLOAD_NOT_HTTP;
        case HttpFailure::NoMemory:
        case HttpFailure::TooLarge:
            return NEWS_DOWNLOAD_NO_MEMORY;
        default:
            return NEWS_DOWNLOAD_NO_CONNECTION;
        }
    }
    m_Text = DecodeText(body);
    return NEWS_DOWNLOAD_OK;
}

CString CNewsTickerData::DecodeText(const std::string& bytes)
{
    // The carriage returns before each line feed go (a CR CR LF of a twice-converted text too).
    std::string text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        // Only carriage returns directly before a line feed go: "A\r\r\nB" becomes "A\nB", while
        // one in the middle of a line stays. RemoveIndent and NewsTickerRows rely on the bare line
        // feeds.
        if (c == '\n')
            while (!text.empty() && text.back() == '\r')
                text.pop_back();
        text += c;
    }
    std::string converted;
    // When the conversion reports failure, the bytes are taken unchanged, so a text already in
    // Windows-1252 gets through. converted is not used in that case.
    if (Utf8ToWindows1252(text, &converted))
        return CString(std::move(converted));
    return CString(std::move(text));
}

// Reading stops at the first character that is no digit: " 20240315x" gives 20240315, and "abc"
// gives 0, which Parse treats as no valid date.
int CNewsTickerData::ReadDate(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Tested after each digit, so value is at most INT32_MAX before the next multiplication
        // and cannot overflow 64 bits. The test is on the amount without its sign, so
        // "-2147483648" gives 0 as well.
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

// The tabs before the first line set how many are taken from later lines: "\n\t\tA\n\t\t\tB" has
// an indent of 2 and becomes "A\n\tB", which keeps the extra tab of the second line.
CString CNewsTickerData::RemoveIndent(const CString& text)
{
    const std::string& in = text.Str();
    // The tabs of the leading run of tabs and line feeds.
    int indent = 0;
    size_t first = 0;
    for (; first < in.size() && (in[first] == '\t' || in[first] == '\n'); ++first)
        if (in[first] == '\t')
            ++indent;
    // Searched again from the start because blanks are skipped here too, though they do not add to
    // indent. A text of nothing but tabs, line feeds and blanks comes back empty, and Parse then
    // drops the item.
    first = in.find_first_not_of("\t\n ");
    if (first == std::string::npos)
        return CString();
    std::string out;
    out.reserve(in.size() - first);
    bool counting = false;
    int left = 0;
    for (size_t i = first; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\n') {
            // With an indent of 0 the counting must not start: left would go from 0 to -1, never
            // meet 0, and every later tab would be lost.
            if (!counting && indent > 0) {
                counting = true;
                left = indent;
            }
        } else if (c == '\t' && counting) {
            if (--left == 0)
                counting = false;
            continue;
        }
        out += c;
    }
    return CString(std::move(out));
}

int CNewsTickerData::Parse()
{
    m_Reason.Empty();
    if (m_Text.IsEmpty()) {
        m_Reason = "the text is empty";
        return NEWS_PARSE_EMPTY;
    }
    m_Items.clear();
    std::string_view text = m_Text.View();
    // Refused as a whole; past this point no date text can be cut short by a zero byte when it
    // goes to ReadDate as a C string.
    if (text.find('\0') != std::string_view::npos) {
        m_Reason = "the text holds a zero byte";
        return NEWS_PARSE_NO_FRAME;
    }
    size_t s = text.find(kOpenFrame);
    const size_t e = text.find(kCloseFrame);
    // Both searches take the first match in the whole text, so a closing frame tag ahead of the
    // opening one makes the text unreadable even if another follows.
    if (s == std::string_view::npos || e == std::string_view::npos || e < s + kOpenFrame.size()) {
        m_Reason = "the text has no news frame";
        return NEWS_PARSE_NO_FRAME;
    }
    s += kOpenFrame.size();
    // s stays behind the opening frame tag, so s - 1 cannot wrap. A missing opening or closing
    // block tag ends the loop, but the items found before it are kept and the result is still
    // NEWS_PARSE_OK, even with no items.
    for (;;) {
        // A block counts only inside the frame.
        const size_t m = FindIn(text, kOpenBlock, s - 1, e);
        if (m == std::string_view::npos || m < s)
            break;
        const size_t p = m + kOpenBlock.size();
        const size_t q = FindIn(text, kCloseBlock, p - 1, e);
        if (q == std::string_view::npos || q < p)
            break;
        // Moved on before the elements are checked, so a block skipped by continue is not found
        // again and the loop comes to an end.
        s = q;
        std::string_view type, date, body;
        // The three elements may stand in any order; a block that lacks one is skipped without
        // ending the reading.
        if (!Element(text, p, q, "Type", &type) || !Element(text, p, q, "Date", &date) ||
            !Element(text, p, q, "MessageText", &body))
            continue;
        NEWS_TICKER_MESSAGE item;
        // The match is exact: "update" or a type with blanks around it becomes 0.
        item.Type = type == "Information" ? NEWS_TYPE_INFORMATION : type == "Update" ? NEWS_TYPE_UPDATE : 0;
        item.Date = ReadDate(std::string(date).c_str());
        item.Text = RemoveIndent(CString(body));
        // Dates of 0 or less are kept out; Evaluate needs this for its message.
        if (item.Date > 0 && !item.Text.IsEmpty())
            m_Items.push_back(std::move(item));
    }
    return NEWS_PARSE_OK;
}

int CNewsTickerData::CountNew(int flag) const
{
    if (flag != 1 || m_NewsMode == 0)
        return 0;
    return static_cast<int>(std::count_if(m_Items.begin(), m_Items.end(), [this](const NEWS_TICKER_MESSAGE& item) {
        return NewsItemCounts(m_NewsMode, item) && item.Date > m_LastDate;
    }));
}

int CNewsTickerData::Evaluate()
{
    if (m_bAutomatic && (m_NewsMode == 0 || m_Items.empty() || CountNew(1) == 0))
        return 0;
    if (!m_AnswerThread)
        return 1;
    int newest = 0;
    int fresh = 0;
    for (const NEWS_TICKER_MESSAGE& item : m_Items) {
        if (!NewsItemCounts(m_NewsMode, item))
            continue;
        // Takes in older items too, but it is posted only when at least one item is new, and then
        // the maximum is the date of a new one.
        newest = std::max(newest, item.Date);
        if (item.Date > m_LastDate)
            ++fresh;
    }
    // Parse admits only dates above 0, so wParam is not 0 here. That is how the receiver can tell
    // this from a stage message, even when fresh is 4 like NEWS_STAGE_ITEMS.
    if (fresh > 0)
        Post(static_cast<WPARAM>(newest), fresh);
    return fresh;
}

// Takes no lock, so it must not run while another thread is changing this object.
NEWS_TICKER_CONTENT CNewsTickerData::Content(int stage) const
{
    NEWS_TICKER_CONTENT content;
    content.NewsMode = m_NewsMode;
    content.LastDate = m_LastDate;
    content.Versions = m_bVersions != 0;
    content.DownloadUrl = m_DownloadUrl;
    // A failed download does not clear m_Items, so items of an earlier fetch may still be there;
    // they are copied for the item stage only.
    if (stage == NEWS_STAGE_ITEMS)
        content.Items = m_Items;
    if (stage == NEWS_STAGE_FAILED || stage == NEWS_STAGE_UNREADABLE)
        content.Reason = m_Reason;
    return content;
}
