// The original-instrument dialog and the style freeze dialog, driven through their controls. With
// VEXA_SHOTS_DIR set, each test also saves a picture of its dialog there.
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include "app/songs/CEditorSong.h"
#include "app/ui/dialogs/CDialogStyleFreeze.h"
#include "app/ui/dialogs/CInstrumentOriginal.h"
#include "app/ui/dialogs/DialogIds.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/songs/FakeSongApplication.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UiTestWorld.h"

namespace {

class StyleDialogsTest : public UiWorldTest {
protected:
    void SetUp() override
    {
        const char* names[4] = {"Cantara-2", "QL-4m", "QL-3", "QL-6"};
        for (int id = 0; id < 4; ++id) {
            m_Instruments[id].m_TypeId = static_cast<std::int16_t>(id);
            m_Instruments[id].m_MakerName = "Zorvan";
            m_Instruments[id].m_ModelName = names[id];
        }
        m_App.m_Instruments[0] = &m_Instruments[0];
        m_App.m_Instruments[1] = &m_Instruments[1];
        m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
        m_User[0].m_Name = "Vintage Rack";
        m_User[0].SetId(20001);
        m_User[1].SetId(20002);
        m_User[1].Clear();  // emptied: not listed
        m_User[2].m_Name = "Home Piano";
        m_User[2].SetId(20003);
        for (auto& box : m_User)
            m_App.m_UserInstruments.push_back(&box);
    }

    static void AddPatch(CEditorSong& song, int track, int msb, int lsb, int program)
    {
        CPatchMIDI patch;
        patch.SetPatch(static_cast<unsigned char>(msb), static_cast<unsigned char>(lsb),
                       static_cast<unsigned char>(program));
        song.m_Tracks[track].m_PatchList.AddTail(patch);
    }

    // Runs the dialog; the rows, the selected row and the text shown; then picks `pick` (or not
    // when negative) and ends with `button`.
    int Run(CInstrumentOriginal& dialog, int pick, int button, const char* shot = nullptr)
    {
        m_Rows.clear();
        m_World.Modals().Push([&, pick, button, shot](QDialog* window) {
            if (shot)
                GrabWindow(window, shot);
            m_Title = window->windowTitle().toStdString();
            auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO));
            for (int i = 0; i < combo->count(); ++i)
                m_Rows.push_back(combo->itemText(i).toStdString());
            m_Selected = combo->currentIndex();
            m_Text = qobject_cast<QLabel*>(FindDlgItem(window, IDC_ORIGINAL_TEXT))->text().toStdString();
            if (pick >= 0)
                combo->setCurrentIndex(pick);
            ClickDlgItem(window, button);
        });
        return dialog.DoModal();
    }

    FakeSongApplication m_App;
    CInstrument m_Instruments[4];
    CSoundBox m_User[3];
    std::vector<std::string> m_Rows;
    int m_Selected = -1;
    std::string m_Text;
    std::string m_Title;
};

} // namespace

TEST_F(StyleDialogsTest, TheOriginalInstrumentListsGmInstrumentsAndUserInstruments)
{
    CEditorSong song(&m_App);
    AddPatch(song, 0, 0xFF, 0xFF, 0);  // program only
    AddPatch(song, 0, 0xFF, 0xFF, 5);
    AddPatch(song, 2, 121, 0xFF, 24);   // one bank byte
    CInstrumentOriginal dialog(&m_App, &song, nullptr, 20003);
    EXPECT_EQ(IDOK, Run(dialog, 0, IDOK, "instrument-original"));
    EXPECT_EQ("Original Instrument", m_Title);
    EXPECT_EQ((std::vector<std::string>{
                  "GENERAL MIDI    GM Level 1 - Patch Selection only with PC and without bank select CC",
                  "GENERAL MIDI    GM Level 2 - Patch Selection with PC and bank select CC",
                  "INSTRUMENT      Zorvan Cantara-2", "INSTRUMENT      Zorvan QL-4m", "USER-DEF        Vintage Rack",
                  "USER-DEF        Home Piano"}),
              m_Rows);
    EXPECT_EQ(5, m_Selected);  // the current id's row
    EXPECT_EQ("The song contains 2 tracks with 3 sound patches.\n  => Patches without bank select (only PC): 2\n  "
              "=>  Patches with full bank selection (MSB and LSB): 1",
              m_Text);
    EXPECT_EQ(0xFFFF, dialog.GetInstrumentId());  // GM, -1, as 16 bits

    // Two songs add up; item data carry the id + 15000.
    CEditorSong second(&m_App);
    AddPatch(second, 1, 0xFF, 0xFF, 7);
    CInstrumentOriginal both(&m_App, &song, &second, 1);
    EXPECT_EQ(IDCANCEL, Run(both, -1, IDCANCEL));
    EXPECT_EQ(3, m_Selected);
    EXPECT_NE(std::string::npos, m_Text.find("3 tracks with 4 sound patches"));
    EXPECT_EQ(1, both.GetInstrumentId());
}

TEST_F(StyleDialogsTest, WithoutAMatchingRowTheBanksOfTheSongChooseGm2OrTheFirstInstrument)
{
    struct Case {
        int msb, lsb;
        int expectedRow;
        std::uint16_t expectedId;
    };
    const Case cases[] = {
        {-1, -1, 1, 0xFFFE},   // no patch at all: GM2
        {0xFF, 0xFF, 1, 0xFFFE},  // program only
        {121, 0xFF, 1, 0xFFFE},   // one bank byte
        {121, 0, 2, 0},           // both bank bytes: the first instrument
    };
    for (const Case& c : cases) {
        CEditorSong song(&m_App);
        if (c.msb >= 0)
            AddPatch(song, 0, c.msb, c.lsb, 10);
        CInstrumentOriginal dialog(&m_App, &song, nullptr, 555);
        EXPECT_EQ(IDOK, Run(dialog, -1, IDOK));
        EXPECT_EQ(c.expectedRow, m_Selected) << c.msb << " " << c.lsb;
        EXPECT_EQ(c.expectedId, dialog.GetInstrumentId()) << c.msb << " " << c.lsb;
        if (c.msb < 0) {
            EXPECT_EQ("", m_Text);
        }
    }
}

TEST_F(StyleDialogsTest, AnInstrumentWithoutIdCannotBeChosen)
{
    m_Instruments[2].m_TypeId = -120;
    m_App.m_Instruments[2] = &m_Instruments[2];
    CEditorSong song(&m_App);
    CInstrumentOriginal dialog(&m_App, &song, nullptr, 1);
    m_World.Boxes().Push(IDOK);
    EXPECT_EQ(IDOK, Run(dialog, 4, IDOK));
    EXPECT_EQ("INSTRUMENT      Zorvan QL-3", m_Rows[4]);
    ASSERT_EQ(1u, m_World.Boxes().Count());
    EXPECT_EQ("Selection not allowed!", m_World.Boxes().LastText());
    EXPECT_EQ(1, dialog.GetInstrumentId());
}

TEST_F(StyleDialogsTest, TheFreezeDialogNamesTheRangesAndGivesTheScope)
{
    struct Case {
        int division, variation, chordType;
        int range;  // radio button chosen
        std::vector<int> off;  // parts unchecked
        STYLE_FREEZE_SCOPE expected;
        const char* thirdText;
    };
    STYLE_FREEZE_SCOPE one;
    one.ChordType = 1;
    one.Variation = 2;
    one.Division = 1;
    STYLE_FREEZE_SCOPE chords = one;
    chords.ChordType = -1;
    STYLE_FREEZE_SCOPE variations = chords;
    variations.Variation = -1;
    variations.Tracks[0] = 0;
    variations.Tracks[7] = 0;
    STYLE_FREEZE_SCOPE all;
    all.Tracks[1] = 0;
    STYLE_FREEZE_SCOPE fill = variations;
    fill.Division = 3;
    const Case cases[] = {
        {1, 2, 1, 0, {}, one, "all chord types of MAIN 1, MAIN 2, MAIN 3, MAIN 4"},
        {1, 2, 1, 1, {}, chords, nullptr},
        {1, 2, 1, 2, {0, 7}, variations, nullptr},
        {1, 2, 1, 3, {1}, all, nullptr},
        {3, 2, 1, 2, {0, 7}, fill, "all chord types of FILL-UP 1, FILL-UP 2, FILL-UP 3"},
    };
    for (const Case& c : cases) {
        CDialogStyleFreeze dialog(c.chordType, c.variation, c.division);
        std::vector<std::string> texts;
        bool allChosenAtStart = false;
        bool partsOnAtStart = true;
        m_World.Modals().Push([&](QDialog* window) {
            if (c.range == 0 && c.division == 1)
                GrabWindow(window, "style-freeze");
            EXPECT_EQ(QStringLiteral("Confirm the modifications"), window->windowTitle());
            for (int id : IDC_FREEZE_RANGE)
                texts.push_back(qobject_cast<QAbstractButton*>(FindDlgItem(window, id))->text().toStdString());
            allChosenAtStart = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_FREEZE_RANGE[3]))->isChecked();
            for (int id : IDC_FREEZE_TRACK)
                partsOnAtStart = partsOnAtStart && qobject_cast<QAbstractButton*>(FindDlgItem(window, id))->isChecked();
            qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_FREEZE_RANGE[c.range]))->setChecked(true);
            for (int part : c.off)
                qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_FREEZE_TRACK[part]))->setChecked(false);
            ClickDlgItem(window, IDOK);
        });
        ASSERT_EQ(IDOK, dialog.DoModal());
        EXPECT_TRUE(allChosenAtStart);
        EXPECT_TRUE(partsOnAtStart);
        const STYLE_FREEZE_SCOPE scope = dialog.GetScope();
        EXPECT_EQ(c.expected.ChordType, scope.ChordType) << c.range;
        EXPECT_EQ(c.expected.Variation, scope.Variation) << c.range;
        EXPECT_EQ(c.expected.Division, scope.Division) << c.range;
        for (int i = 0; i < STYLE_PARTS_COUNT; ++i)
            EXPECT_EQ(c.expected.Tracks[i], scope.Tracks[i]) << c.range << " part " << i;
        ASSERT_EQ(4u, texts.size());
        if (c.division == 1) {
            EXPECT_EQ("only for the chord minor of MAIN 3", texts[0]);
            EXPECT_EQ("all chord types of MAIN 3", texts[1]);
        }
        if (c.thirdText) {
            EXPECT_EQ(c.thirdText, texts[2]);
        }
        EXPECT_EQ("all chord types, all variations, and all divisions", texts[3]);
    }

    // Cancel: the caller takes nothing; the scope stays "all".
    CDialogStyleFreeze dialog(0, 0, 0);
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(-1, dialog.GetScope().Division);

    // As the transport asks: the scope only on OK.
    STYLE_FREEZE_SCOPE scope;
    scope.Division = 7;
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, CDialogStyleFreeze::Choose(1, 1, 1, &scope));
    EXPECT_EQ(7, scope.Division);
    m_World.Modals().Push([](QDialog* window) {
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_FREEZE_RANGE[0]))->setChecked(true);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, CDialogStyleFreeze::Choose(2, 3, 0, &scope));
    EXPECT_EQ(2, scope.ChordType);
    EXPECT_EQ(3, scope.Variation);
    EXPECT_EQ(0, scope.Division);
}

TEST_F(StyleDialogsTest, TheOriginalInstrumentAsTheWorkspaceAsksForIt)
{
    CEditorSong song(&m_App);
    int id = 1;
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, CInstrumentOriginal::Choose(&m_App, &song, nullptr, &id));
    EXPECT_EQ(1, id);
    m_World.Modals().Push([](QDialog* window) {
        qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO))->setCurrentIndex(1);  // GM2
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, CInstrumentOriginal::Choose(&m_App, &song, nullptr, &id));
    EXPECT_EQ(-2, id);
}
