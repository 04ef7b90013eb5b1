// The string table in its eight languages and the reader of the driver's install values.
#include <QDir>
#include <QFile>

#include "drvsettings/DrvSettingsIds.h"
#include "drvsettings/DrvStrings.h"
#include "drvsettings/InstallValues.h"
#include "tests/drvsettings/DrvTestSupport.h"

namespace {

// Checks the texts the dialogs show and the install values they are built from. The DrvStrings
// tests go through these ids in each language, the choice of language by locale, and the filling
// in of placeholders. The InstallValuesTest fixture writes a registry text file below the test's
// folder; ReadClsidDefault looks up a value in it, and GetReadmePath joins the default value with
// a file name for the current language. The file must therefore be written before a value is read.
const UINT kUsedStrings[] = {IDS_TITLE,      IDS_DEVICE_BUSY,     IDS_SWITCH_POWER, IDS_VERSION_LINE, IDS_NOTICE,
                             IDS_README_FILE, IDS_NO_DEVICE,      IDS_MIDI_IN_SETTING, IDS_LIGHT_LOAD, IDS_OK,
                             IDS_CANCEL,     IDS_SHOW_README,     AFX_IDS_APP_TITLE};

TEST(DrvStrings, EveryStringExistsInEveryLanguageWithItsPlaceholders)
{
    // The cast relies on the languages being numbered from 0 to 7 without gaps.
    for (int l = 0; l < 8; ++l) {
        auto language = static_cast<DrvLanguage>(l);
        for (UINT id : kUsedStrings) {
            SCOPED_TRACE(testing::Message() << "language " << l << " string " << id);
            std::u16string text;
            ASSERT_TRUE(LoadDrvString(id, &text, language));
            EXPECT_FALSE(text.empty());
            if (id == IDS_TITLE || id == IDS_VERSION_LINE) {
                EXPECT_NE(text.find(u"__MODEL__"), std::u16string::npos);
            }
            if (id == IDS_VERSION_LINE) {
                EXPECT_NE(text.find(u"__VERSION__"), std::u16string::npos);
            }
        }
    }
    std::u16string text;
    // An id outside the table makes the load return false.
    EXPECT_FALSE(LoadDrvString(33101, &text, DrvLanguage::English));
}

TEST(DrvStrings, TheLocaleChoosesTheLanguage)
{
    struct Case {
        QLocale locale;
        DrvLanguage language;
    };
    // The country plays no part: Austria gets German and Mexico Spanish. A language without a
    // table, such as Swedish, falls back to English, as does the C locale.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), DrvLanguage::English},
        {QLocale(QLocale::Japanese, QLocale::Japan), DrvLanguage::Japanese},
        {QLocale(QLocale::German, QLocale::Austria), DrvLanguage::German},
        {QLocale(QLocale::Spanish, QLocale::Mexico), DrvLanguage::Spanish},
        {QLocale(QLocale::French, QLocale::Canada), DrvLanguage::French},
        {QLocale(QLocale::Italian, QLocale::Italy), DrvLanguage::Italian},
        {QLocale(QLocale::Dutch, QLocale::Belgium), DrvLanguage::Dutch},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), DrvLanguage::Portuguese},
        {QLocale(QLocale::Swedish, QLocale::Sweden), DrvLanguage::English},
        {QLocale::c(), DrvLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(DrvLanguageOf(c.locale), c.language);
    }
}

TEST(DrvStrings, ReplaceAllReplacesEveryOccurrenceOnce)
{
    // The replacement contains the search text itself. Scanning goes on behind the inserted text;
    // otherwise it would find __A__ again and never end.
    EXPECT_EQ(ReplaceAll(u"__A__ and __A__", u"__A__", u"x__A__"), u"x__A__ and x__A__");
    // An empty search text would match everywhere, so the input comes back unchanged.
    EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), u"abc");
}

class InstallValuesTest : public DrvSettingsTest {
protected:
    void WriteFile(const std::string& text)
    {
        QDir().mkpath(QString::fromStdString(Path("registry")));
        QFile file(QString::fromStdString(Path("registry/KernelRegistry.ini")));
        // Opening for writing empties the file, so each WriteFile call replaces what an earlier
        // one wrote in the same test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    static std::string Key(const char* key = "{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}")
    {
        // The section line ends in CR LF, while many value lines in these tests end in LF alone,
        // so the reader has to cope with both in one file.
        return std::string("[\\Registry\\Machine\\Software\\Classes\\CLSID\\") + key + "\\TQDV4402]\r\n";
    }
};

TEST_F(InstallValuesTest, ReadsTextValuesOfTheKeyOnly)
{
    // The same kind of value stands in other sections before and after the wanted one. Reading
    // "wrong" would mean that the reader did not start or stop at the section lines.
    WriteFile("[\\Registry\\Machine\\Other]\nversion=sz:wrong\n" + Key() +
              "@=sz:/opt/readme\r\nVersion=sz:2.0 Kühl\r\n" + Key("{other}") + "copyright=sz:wrong\n");
    std::u16string value;
    ASSERT_TRUE(ReadClsidDefault(&value));
    EXPECT_EQ(value, u"/opt/readme");
    ASSERT_TRUE(ReadClsidDefault(&value, u"version"));  // names compare without case
    EXPECT_EQ(value, u"2.0 Kühl");
    EXPECT_FALSE(ReadClsidDefault(&value, u"copyright"));
    EXPECT_EQ(GetReadmePath(), u"/opt/readme/Readme/Readme_EN.htm");
}

TEST_F(InstallValuesTest, TakesAValueOnlyBelow360BytesAsStored)
{
    // Stored text takes two bytes per unit plus a closing zero unit: 178 characters make 179 * 2 =
    // 358 bytes and pass, 179 make exactly 360 and are refused.
    for (size_t length : {178u, 179u}) {
        WriteFile(Key() + "version=sz:" + std::string(length, 'v') + "\n");
        std::u16string value;
        EXPECT_EQ(ReadClsidDefault(&value, u"version"), length == 178) << length;
    }
    // A character beyond the basic plane counts two units.
    WriteFile(Key() + "version=sz:" + std::string(177, 'v') + "\xF0\x9D\x84\x9E\n");
    // 177 letters and one character of two units make 179 units, again 360 bytes, though there are
    // only 178 characters.
    std::u16string value;
    EXPECT_FALSE(ReadClsidDefault(&value, u"version"));
}

TEST_F(InstallValuesTest, NoFileOrNoFolderGivesNoReadme)
{
    std::u16string value;
    EXPECT_FALSE(ReadClsidDefault(&value));
    EXPECT_EQ(GetReadmePath(), u"");
    EXPECT_FALSE(ReadmeExists());
    WriteFile(Key() + "@=sz:\n");
    // The key and its value are found here, but an empty folder still yields no path, not one that
    // starts at the root.
    EXPECT_EQ(GetReadmePath(), u"");
    // A file that is no regular file is not read.
    QFile::remove(QString::fromStdString(Path("registry/KernelRegistry.ini")));
    // The file was removed first because a folder now takes its name; it exists, yet cannot be
    // read as a file.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("registry/KernelRegistry.ini"))));
    EXPECT_FALSE(ReadClsidDefault(&value));
}

TEST_F(InstallValuesTest, TheReadmeFollowsTheLanguage)
{
    SetLanguage(QLocale::Japanese, QLocale::Japan);
    // The folder already ends in a slash, and the path below must not contain a second one. The
    // file suffix for Japanese is JP, not the language code ja.
    WriteFile(Key() + "@=sz:/opt/readme/\n");
    EXPECT_EQ(GetReadmePath(), u"/opt/readme/Readme/Readme_JP.htm");
}

}  // namespace
