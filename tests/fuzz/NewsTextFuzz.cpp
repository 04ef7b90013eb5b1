// The news text as it arrives from the server: decoding, the frame and its items, the indentation
// and the ticker's rows. Every item taken has a date above 0 and a text; no row holds a line feed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/application/CNewsTickerData.h"
#include "tests/fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CNewsTickerData news;
    news.m_Text = CNewsTickerData::DecodeText(bytes);
    if (news.m_Text.Str().find("\r\n") != std::string::npos)
        std::abort();
    news.m_LastDate = size > 0 ? data[0] * 100000 : 0;
    const int result = news.Parse();
    if (result != NEWS_PARSE_OK && !news.m_Items.empty())
        std::abort();
    for (const NEWS_TICKER_MESSAGE& item : news.m_Items)
        if (item.Date <= 0 || item.Text.IsEmpty() || item.Type < 0 || item.Type > 2)
            std::abort();
    for (int mode = 0; mode <= 2; ++mode) {
        news.m_NewsMode = mode;
        for (int stage : {NEWS_STAGE_NONE, NEWS_STAGE_CONNECTING, NEWS_STAGE_FAILED, NEWS_STAGE_READING,
                          NEWS_STAGE_ITEMS, NEWS_STAGE_UNREADABLE}) {
            bool update = false;
            for (const CString& row : NewsTickerRows(news.Content(stage), stage, &update))
                if (row.Find('\n') >= 0)
                    std::abort();
            if (update && (stage != NEWS_STAGE_ITEMS || news.CountNew(1) == 0))
                std::abort();
        }
    }
    // The indentation of any text, and a date of any digits.
    const CString plain = CNewsTickerData::RemoveIndent(CString(bytes));
    if (plain.GetLength() > static_cast<int>(bytes.size()))
        std::abort();
    CNewsTickerData::ReadDate(std::string(bytes).c_str());
    return 0;
}
