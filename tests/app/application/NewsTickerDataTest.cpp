// The news text: its frame and items, the dates, the indentation, the decoding of what arrives,
// the news modes, the version check and the rows the ticker shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/CNewsTickerData.h"

namespace {

// The text goes in exactly as given, without added line feeds or tabs, so a test that needs
// indentation or an empty text supplies it in the argument.
std::string Item(const char* type, const char* date, const char* text)
{
    return std::string("<Message>\n\t<Type>") + type + "</Type>\n\t<Date>" + date + "</Date>\n\t<MessageText>" + text +
           "</MessageText>\n</Message>\n";
}

// The words around the frame are there on purpose: parsing has to find the tags within other text.
std::string Frame(const std::string& items)
{
    return "Anything before\n<News MIRUVO>\n" + items + "</News MIRUVO>\nand after";
}

// Plain strings let a whole list of rows be compared at once. The update pointer is handed on as
// it is, null when the caller does not ask for the flag.
std::vector<std::string> Rows(const NEWS_TICKER_CONTENT& content, int stage, bool* update = nullptr)
{
    std::vector<std::string> rows;
    for (const CString& row : NewsTickerRows(content, stage, update))
        rows.push_back(row.GetString());
    return rows;
}

TEST(NewsText, ParseFindsTheItemsInsideTheFrame)
{
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<int> dates;  // of the items taken, in order
    };
    // The two items have different dates, so the list of dates alone tells which of them was
    // taken.
    const std::string info = Item("Information", "20240110", "first");
    const std::string update = Item("Update", "20240520", "second");
    // A fault in the frame fails the whole text, and so does a zero byte, even behind a complete
    // frame. A fault in one item costs that item alone: several cases put a good Update item
    // behind the faulty one, and 20240520 must still come out. A date of 0 drops the item, and one
    // too large for 32 bits goes the same way, while an unknown type does not.
    const Case cases[] = {
        {"two items", Frame(info + update), NEWS_PARSE_OK, {20240110, 20240520}},
        {"an empty frame", Frame(""), NEWS_PARSE_OK, {}},
        {"empty text", "", NEWS_PARSE_EMPTY, {}},
        {"no frame", info + update, NEWS_PARSE_NO_FRAME, {}},
        {"no closing tag", "<News MIRUVO>" + info, NEWS_PARSE_NO_FRAME, {}},
        {"the closing tag first", "</News MIRUVO>" + info + "<News MIRUVO>", NEWS_PARSE_NO_FRAME, {}},
        {"an HTML page", "<!DOCTYPE html><html><body><p>Moved</p></body></html>", NEWS_PARSE_NO_FRAME, {}},
        {"a zero byte in the text", Frame(info) + std::string(1, '\0') + "x", NEWS_PARSE_NO_FRAME, {}},
        {"an item outside the frame", info + Frame(update), NEWS_PARSE_OK, {20240520}},
        {"a block ending past the closing tag",
         Frame(info) .substr(0, Frame(info).find("</Message>")) + "</News MIRUVO>\n</Message>", NEWS_PARSE_OK, {}},
        {"a missing date", Frame("<Message><Type>Update</Type><MessageText>x y</MessageText></Message>" + update),
         NEWS_PARSE_OK, {20240520}},
        {"a date outside its block",
         Frame("<Message><Type>Update</Type><MessageText>x y</MessageText></Message><Date>20240101</Date>" + update),
         NEWS_PARSE_OK, {20240520}},
        {"a date of 0", Frame(Item("Update", "0", "text") + update), NEWS_PARSE_OK, {20240520}},
        {"a date beyond 32 bits", Frame(Item("Update", "99999999999", "text") + update), NEWS_PARSE_OK, {20240520}},
        {"an empty text", Frame(Item("Update", "20240301", "\n\t\t") + update), NEWS_PARSE_OK, {20240520}},
        {"an unknown type counts as type 0", Frame(Item("Other", "20240301", "text")), NEWS_PARSE_OK, {20240301}},
        {"a block without its end", Frame(info + "<Message><Type>Update</Type>"), NEWS_PARSE_OK, {20240110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNewsTickerData data;
        data.m_Text = CString(c.text);
        EXPECT_EQ(data.Parse(), c.result);
        std::vector<int> dates;
        for (const NEWS_TICKER_MESSAGE& item : data.m_Items)
            dates.push_back(item.Date);
        EXPECT_EQ(dates, c.dates);
        // The reason is filled exactly when parsing fails, since the ticker shows it to the user;
        // a successful parse has to leave it empty.
        EXPECT_EQ(data.m_Reason.IsEmpty(), c.result == NEWS_PARSE_OK);
    }
}

TEST(NewsText, TypesDatesAndTexts)
{
    CNewsTickerData data;
    // The dates carry a leading blank, a plus sign and a trailing letter, to show that parsing an
    // item is as lenient as ReadDate: "+20240520x" gives 20240520.
    data.m_Text = CString(Frame(Item("Information", " 20240110", "a") + Item("Update", "+20240520x", "b c") +
                                Item("update", "20240601", "lower case")));
    ASSERT_EQ(data.Parse(), NEWS_PARSE_OK);
    // One-character texts count; the type is compared exactly.
    ASSERT_EQ(data.m_Items.size(), 3u);
    EXPECT_EQ(data.m_Items[0].Type, NEWS_TYPE_INFORMATION);
    EXPECT_EQ(data.m_Items[0].Date, 20240110);
    EXPECT_EQ(data.m_Items[1].Type, NEWS_TYPE_UPDATE);
    EXPECT_EQ(data.m_Items[1].Date, 20240520);
    EXPECT_EQ(std::string(data.m_Items[1].Text), "b c");
    EXPECT_EQ(data.m_Items[2].Type, 0);

    struct Date {
        const char* text;
        int value;
    };
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit, so "12abc" gives 12. A value past the largest int gives 0 instead of wrapping or
    // stopping at the limit: 2147483647 is kept, 2147483648 becomes 0. For an item, 0 means that
    // it is dropped.
    const Date dates[] = {{"20240110", 20240110}, {"  7", 7},         {"-5", -5},           {"12abc", 12},
                          {"abc", 0},           {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999999999999", 0},
                          {"", 0}};
    for (const Date& d : dates) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(CNewsTickerData::ReadDate(d.text), d.value);
    }
}

TEST(NewsText, IndentationGoesAsTheLeadingRunSays)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // The tabs of the leading run set how many are taken off after a line feed; further tabs stay.
    // In "\n\t\tA\n\tB\n\t\tC" the run has two tabs. The line of B uses up one, the other is still
    // owed when C's line begins, so C loses one of its two tabs and keeps one. Without tabs in the
    // leading run nothing is removed, and a text made of blanks alone becomes empty.
    const Case cases[] = {
        // A line feed and two tabs first, two tabs on the second line, a line feed and a tab last.
        {"\n\t\tLine one\n\t\tLine two\n\t", "Line one\nLine two\n"},
        {"\t\tOne\n\t\t\tTwo keeps a tab", "One\n\tTwo keeps a tab"},
        {"No indent\n\tkeeps its tab", "No indent\n\tkeeps its tab"},
        // A line feed while counting does not start the count again.
        {"\n\t\tA\n\tB\n\t\tC", "A\nB\n\tC"},
        {"  \n\t Blank after the tabs", "Blank after the tabs"},
        {"\n\t\n\t", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(CNewsTickerData::RemoveIndent(c.text)), c.result);
    }
}

TEST(NewsText, DecodingOfWhatArrives)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // Line ends and characters are handled separately. Carriage returns go only when they run up
    // to a line feed. Valid UTF-8 becomes one Windows-1252 byte for each character, or a question
    // mark where that set has none: C3 A9 gives E9, E2 82 AC gives 80. If the bytes are not valid
    // UTF-8 they pass unchanged, so text that arrives as Windows-1252 survives.
    const Case cases[] = {
        {"CR LF as LF", "a\r\nb\r\n", "a\nb\n"},
        {"a lone CR stays", "a\rb", "a\rb"},
        {"CR CR LF as LF", "a\r\r\nb", "a\nb"},
        {"UTF-8 as Windows-1252", "Caf\xC3\xA9 \xE2\x82\xAC 5", "Caf\xE9 \x80 5"},
        {"UTF-8 beyond Windows-1252", "\xE2\x99\xAA note", "? note"},
        {"not UTF-8 stays as it is", "Caf\xE9", "Caf\xE9"},
        {"an overlong form is not UTF-8", "\xC0\xAF", "\xC0\xAF"},
        {"a cut sequence is not UTF-8", "ab\xE2\x82", "ab\xE2\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CNewsTickerData::DecodeText(c.bytes).Str(), c.text);
    }
}

TEST(NewsText, ModesCountNewItemsAndTheNewestDate)
{
    // An Information item before and an Update item after the date seen.
    const std::string text = Frame(Item("Information", "20240110", "\n\t\tFair\n\t\tHall 3") +
                                   Item("Update", "20240520", "\n\t\tVersion 1.1\n\t\tis out\n\t"));
    struct Case {
        int mode;
        bool automatic;
        int fresh;
        std::vector<std::string> rows;
        bool update;
    };
    // The date seen is 20240301, so of the two items just the one of 20240520 can be new. Mode 0
    // counts nothing, whether automatic or not, and for modes 0 and 2 the automatic flag changes
    // neither count nor rows.
    const Case cases[] = {
        {2, false, 1, {"Version 1.1", "is out"}, true},
        {1, false, 1, {"Version 1.1", "is out"}, true},
        {0, false, 0, {}, false},
        {0, true, 0, {}, false},
        {2, true, 1, {"Version 1.1", "is out"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.automatic ? " automatic" : " manual"));
        CNewsTickerData data;
        data.m_Text = CString(text);
        data.m_NewsMode = c.mode;
        data.m_LastDate = 20240301;
        data.m_bAutomatic = c.automatic ? 1 : 0;
        data.m_AnswerThread = 0;
        // The items exist only after Parse; CountNew and Content work on what it left in the
        // object.
        ASSERT_EQ(data.Parse(), NEWS_PARSE_OK);
        EXPECT_EQ(data.CountNew(1), c.fresh);
        EXPECT_EQ(data.CountNew(0), 0);
        bool update = false;
        // The item text ends with a line feed and a tab. The tab goes with the indentation, and
        // the empty piece behind the last line feed makes no row, which leaves two rows.
        std::vector<std::string> rows = Rows(data.Content(NEWS_STAGE_ITEMS), NEWS_STAGE_ITEMS, &update);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(update, c.update);
    }
    // In mode 1 the older item counts once the date seen is earlier.
    CNewsTickerData data;
    data.m_Text = CString(text);
    data.m_NewsMode = 1;
    data.m_LastDate = NEWS_DEFAULT_DATE;
    ASSERT_EQ(data.Parse(), NEWS_PARSE_OK);
    // The default date lies before both items, so the Information item of 20240110 now counts as
    // well, and its rows come first because the items keep the order of the text.
    EXPECT_EQ(data.CountNew(1), 2);
    EXPECT_EQ(Rows(data.Content(NEWS_STAGE_ITEMS), NEWS_STAGE_ITEMS),
              (std::vector<std::string>{"Fair", "Hall 3", "Version 1.1", "is out"}));
}

TEST(NewsText, VersionCheckAgainstTheComparedDate)
{
    // Versions newer than, on and before the compared date, and malformed ones.
    const std::string text =
        Frame(Item("Update", "20240520", "\n\t\t1.1\n\t\tDownload it") + Item("Update", "20240301", "1.0.9") +
              Item("Update", "20231201", "1.0.3") + Item("Update", "2024-06-01", "1.2 beta") +
              "<Message><Type>Update</Type><Date>20240901</Date></Message>" + Item("Update", "20241001", ""));
    // Six blocks go in and four come out: the one without a text and the one with an empty text
    // are dropped.
    CNewsTickerData data;
    data.m_Text = CString(text);
    data.m_NewsMode = 2;
    data.m_bVersions = 1;
    data.m_LastDate = 20240301;
    ASSERT_EQ(data.Parse(), NEWS_PARSE_OK);
    // "2024-06-01" reads as 2024: an item, but not newer.
    ASSERT_EQ(data.m_Items.size(), 4u);
    // The comparison is strict: 20240520 is newer than 20240301, the item dated 20240301 itself is
    // not.
    EXPECT_EQ(data.CountNew(1), 1);
    bool update = false;
    NEWS_TICKER_CONTENT content = data.Content(NEWS_STAGE_ITEMS);
    EXPECT_TRUE(content.Versions);
    EXPECT_EQ(Rows(content, NEWS_STAGE_ITEMS, &update), (std::vector<std::string>{"1.1", "Download it"}));
    EXPECT_TRUE(update);
    // The newest date reported is the newest of all counting items (posted only with an answer
    // thread: without one the evaluation reports nothing and says 1).
    EXPECT_EQ(data.Evaluate(), 1);

    // Nothing newer: no rows, no button.
    data.m_LastDate = 20240520;
    // The date is compared at the time of the call, so changing m_LastDate is enough and the text
    // need not be parsed again. The newest item now has the compared date itself and no longer
    // counts.
    EXPECT_EQ(data.CountNew(1), 0);
    EXPECT_TRUE(Rows(data.Content(NEWS_STAGE_ITEMS), NEWS_STAGE_ITEMS, &update).empty());
    // The flag was true from the call before, so this also shows that it is written when there are
    // no rows.
    EXPECT_FALSE(update);
}

TEST(NewsText, RowsOfTheOtherStagesTellHowTheFetchGoes)
{
    NEWS_TICKER_CONTENT content;
    // The reason is set for all the stages below, so its absence from the connecting, reading and
    // idle rows is a choice of the stage and not a missing text.
    content.Reason = "the server answered with status 404";
    struct Case {
        int stage;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {NEWS_STAGE_CONNECTING, {"Connecting to the news server ....", "Please wait."}},
        {NEWS_STAGE_FAILED,
         {"Connecting to the news server ....", "Connection to news server not possible.",
          "(the server answered with status 404)"}},
        {NEWS_STAGE_READING, {"Connecting to the news server ....", "Connected to news server. Start reading ..."}},
        {NEWS_STAGE_UNREADABLE,
         {"Connecting to the news server ....", "The news server sent no readable news.",
          "(the server answered with status 404)"}},
        {NEWS_STAGE_NONE, {"Connecting to the news server ....", "  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(Rows(content, c.stage), c.rows);
    }
    // The piece after the last line feed is a row only with two characters or more.
    content.NewsMode = 1;
    // With 0 as the date seen, both items added below count as new.
    content.LastDate = 0;
    // These items are put in directly, without Parse, so their line feeds stay. "a\nb\nc" gives
    // "a" and "b" and loses the single "c"; "\nde" gives an empty row for its leading line feed
    // and then "de". A one-character line that ends in a line feed is therefore kept.
    content.Items.push_back({20240101, NEWS_TYPE_INFORMATION, CString("a\nb\nc")});
    content.Items.push_back({20240102, NEWS_TYPE_INFORMATION, CString("\nde")});
    EXPECT_EQ(Rows(content, NEWS_STAGE_ITEMS), (std::vector<std::string>{"a", "b", "", "de"}));
}

TEST(NewsText, TheCopyForTheTickerCarriesOnlyWhatItsStageMayRead)
{
    CNewsTickerData data;
    data.m_NewsMode = 1;
    data.m_LastDate = 20240301;
    data.m_bVersions = 1;
    data.m_DownloadUrl = "http://127.0.0.1/VEXA.zip";
    // Reason and items are both filled before any copy is made, so an empty field in a copy comes
    // from the stage asked for.
    data.m_Reason = "no connection";
    data.m_Items.push_back({20240520, NEWS_TYPE_UPDATE, CString("1.1")});
    // While reading, the copy leaves out items and reason but still carries the versions flag, the
    // compared date and the download address.
    NEWS_TICKER_CONTENT reading = data.Content(NEWS_STAGE_READING);
    EXPECT_TRUE(reading.Items.empty());
    EXPECT_TRUE(reading.Reason.IsEmpty());
    EXPECT_TRUE(reading.Versions);
    EXPECT_EQ(reading.LastDate, 20240301);
    EXPECT_EQ(std::string(reading.DownloadUrl), "http://127.0.0.1/VEXA.zip");
    // Items go along with the items stage and the reason with the failed stage; the object itself
    // keeps both, so copies for different stages can be taken one after another.
    EXPECT_EQ(data.Content(NEWS_STAGE_ITEMS).Items.size(), 1u);
    EXPECT_EQ(std::string(data.Content(NEWS_STAGE_FAILED).Reason), "no connection");
}

} // namespace
