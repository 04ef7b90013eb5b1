// The fetch state of one news or versions download: the address, the text that arrived, the items
// found in it and the request's flags. The news thread (CUpdateCheckThread) owns one and reports
// its stages to the user-interface thread with TM_UI_NEWS_STATUS; the ticker window gets a copy of
// what it shows (NEWS_TICKER_CONTENT), never the data itself.
//
// The text format: the items lie between "<News MIRUVO>" and "</News MIRUVO>"; each is a block from
// "<Message>" to "</Message>" with the elements "<Type>", "<Date>" (yyyymmdd) and "<MessageText>"
// (several lines, indented with tabs). Anything outside the tags is ignored.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "platform/net/HttpGet.h"

// One item of the list.
struct NEWS_TICKER_MESSAGE {
    int Date = 0;  // yyyymmdd
    int Type = 0;  // 1 "Information", 2 "Update", 0 any other type text
    CString Text;
};

constexpr int NEWS_TYPE_INFORMATION = 1;
constexpr int NEWS_TYPE_UPDATE = 2;

// What the ticker shows: -1 nothing yet; 1 downloading; 2 download failed; 3 reading; 4 the items;
// 5 the text held no readable news.
constexpr int NEWS_STAGE_NONE = -1;
constexpr int NEWS_STAGE_CONNECTING = 1;
constexpr int NEWS_STAGE_FAILED = 2;
constexpr int NEWS_STAGE_READING = 3;
constexpr int NEWS_STAGE_ITEMS = 4;
constexpr int NEWS_STAGE_UNREADABLE = 5;

// The date a fetch compares with when it does not use the stored one.
constexpr int NEWS_DEFAULT_DATE = 20150101;

// The bits of TM_NEWS_FETCH's wParam: the news mode in bits 0-7 and the request's flags.
constexpr WPARAM NEWS_FETCH_STORED_DATE = 0x100;
constexpr WPARAM NEWS_FETCH_VERSIONS = 0x1000;
constexpr WPARAM NEWS_FETCH_AUTOMATIC = 0x10000;

// Download results.
constexpr int NEWS_DOWNLOAD_OK = 0;
constexpr int NEWS_DOWNLOAD_NO_MEMORY = 1;  // also: the text is larger than the bound
constexpr int NEWS_DOWNLOAD_NOT_HTTP = 2;   // also: no address
constexpr int NEWS_DOWNLOAD_NO_CONNECTION = 3;

// Parse results.
constexpr int NEWS_PARSE_OK = 0;
constexpr int NEWS_PARSE_EMPTY = 2;
constexpr int NEWS_PARSE_NO_FRAME = 4;  // also: the text holds a zero byte

// A copy of what the ticker shows of a fetch.
struct NEWS_TICKER_CONTENT {
    int NewsMode = 0;
    int LastDate = 0;
    bool Versions = false;
    std::vector<NEWS_TICKER_MESSAGE> Items;
    // Why the download or the reading failed (stages 2 and 5).
    CString Reason;
    // The address of the newest program (button "Download of the latest Version"); empty: none.
    CString DownloadUrl;
};

// Whether the item counts in the news mode: all items in mode 1, updates in mode 2, none in 0.
bool NewsItemCounts(int newsMode, const NEWS_TICKER_MESSAGE& item);
// The rows of the ticker's list for a stage. Stage 4: the lines of every counting item dated after
// LastDate (each piece of the text before a line feed, and the piece after the last one when it has
// two or more characters); *hasUpdate tells whether one of them is an update. Other stages: the
// connection lines, and the reason of a failure.
std::vector<CString> NewsTickerRows(const NEWS_TICKER_CONTENT& content, int stage, bool* hasUpdate);

class CNewsTickerData {
public:
    CNewsTickerData() = default;

    // The whole fetch: stage 1, download (on failure stage 2), stage 3, parse (on failure stage 5),
    // stage 4 and the evaluation. Returns the number of new items.
    int Fetch();
    // The address into m_Text: NEWS_DOWNLOAD_OK or a failure, with m_Reason. No address, or one of
    // the maker's built-in ones, is not asked for.
    int Download();
    // m_Text into m_Items: NEWS_PARSE_OK, _EMPTY or _NO_FRAME, with m_Reason.
    int Parse();
    // Reports (newest date, number new) when there are new items; returns the number new.
    int Evaluate();
    // With flag 1 and a mode other than 0: the number of counting items dated after m_LastDate.
    int CountNew(int flag) const;

    // The text without its indentation: the leading tabs, line feeds and blanks go, then after each
    // line feed as many tabs as the leading run held.
    static CString RemoveIndent(const CString& text);
    // Downloaded bytes as text: CR LF (and CR CR LF) as LF, valid UTF-8 as Windows-1252; other bytes
    // as they are.
    static CString DecodeText(const std::string& bytes);
    // The decimal value at the start of a text (blanks skipped, a sign taken); 0 when it does not fit
    // in 32 bits.
    static int ReadDate(const char* text);
    // The bounds of every download (the program's: 10 s to connect, 30 s in all, 1 MiB); returns the
    // previous ones.
    static HTTP_BOUNDS SetDownloadBounds(const HTTP_BOUNDS& bounds);
    static HTTP_BOUNDS GetDownloadBounds();

    // A copy for the ticker: the flags and dates; with the items for stage 4, the reason for 2 and 5.
    NEWS_TICKER_CONTENT Content(int stage) const;

    int m_NewsMode = 0;
    int m_LastDate = 0;
    CString m_Url;
    CString m_Text;
    std::vector<NEWS_TICKER_MESSAGE> m_Items;
    BYTE m_bUseStoredDate = 0;
    BYTE m_bVersions = 0;
    BYTE m_bAutomatic = 0;
    // The thread whose queue gets TM_UI_NEWS_STATUS; 0: no application, nothing is posted.
    DWORD m_AnswerThread = 0;
    // Set by the owner to end a download early; null: never.
    const std::atomic<bool>* m_pCancel = nullptr;
    CString m_Reason;
    CString m_DownloadUrl;

private:
    void Post(WPARAM wParam, LPARAM lParam) const;
};
