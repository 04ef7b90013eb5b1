// The original-instrument dialog, the user-defined instruments and the style freeze dialog, driven
// through their controls. With VEXA_SHOTS_DIR set, each test also saves a picture of its dialog there.
#include <filesystem>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/songs/CEditorSong.h"
#include "app/ui/dialogs/CDialogStyleFreeze.h"
#include "app/ui/dialogs/CInstrumentOriginal.h"
#include "app/ui/dialogs/CInstrumentsUser.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/ui/CListBox.h"
#include "app/ui/dialogs/DialogIds.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/songs/FakeSongApplication.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UiTestWorld.h"

namespace {

// Scripted checks of three dialogs against a fake application that holds two registered
// instruments and three user records. The dialogs are modal, so a test first queues a script with
// m_World.Modals().Push, then calls DoModal or Choose; the script works the controls and ends the
// dialog with a click. Answers to message boxes and file dialogs are queued ahead in the same way.
// Values read inside a script are kept in fixture members or captured locals and checked after the
// dialog has closed.
class StyleDialogsTest : public UiWorldTest {
protected:
    void SetUp() override
    {
        const char* names[4] = {"Cantara-2", "QL-4m", "QL-3", "QL-6"};
        for (int id = 0; id < 4; ++id) {
            // The type id equals the array index, so an expected id of 1 means QL-4m.
            m_Instruments[id].m_TypeId = static_cast<std::int16_t>(id);
            m_Instruments[id].m_MakerName = "Zorvan";
            m_Instruments[id].m_ModelName = names[id];
        }
        // Only the first two of the four instruments are registered. A test that needs another
        // one, such as QL-3, adds it itself.
        m_App.m_Instruments[0] = &m_Instruments[0];
        m_App.m_Instruments[1] = &m_Instruments[1];
        m_App.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
        m_User[0].m_Name = "Vintage Rack";
        m_User[0].SetId(20001);
        m_User[1].SetId(20002);
        m_User[1].Clear();  // emptied: not listed
        m_User[2].m_Name = "Home Piano";
        m_User[2].SetId(20003);
        // The records are registered by pointer, so a change made in a dialog can be read straight
        // from m_User. The emptied record keeps its place: Home Piano is record 2 although it is
        // the second one listed.
        for (auto& box : m_User)
            m_App.m_UserInstruments.push_back(&box);
    }

    void WriteInsFile(const char* name, const char* text)
    {
        std::filesystem::create_directories(m_World.File("ins"));
        WriteWholeFile(m_World.File(std::string("ins/") + name), text);
    }

    // A bank byte of 0xFF marks a bank select that the patch does not have, so 0xFF, 0xFF leaves
    // only the program change.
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
        // The script appends to m_Rows, and a test may call Run more than once, so rows from the
        // previous run have to go first.
        m_Rows.clear();
        m_World.Modals().Push([&, pick, button, shot](QDialog* window) {
            // The picture is taken before the pick, so it shows the dialog as it opened.
            if (shot)
                GrabWindow(window, shot);
            m_Title = window->windowTitle().toStdString();
            auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO));
            for (int i = 0; i < combo->count(); ++i)
                m_Rows.push_back(combo->itemText(i).toStdString());
            // Read before the pick: m_Selected is the row the dialog chose by itself, not the one
            // the test sets afterwards.
            m_Selected = combo->currentIndex();
            m_Text = qobject_cast<QLabel*>(FindDlgItem(window, IDC_ORIGINAL_TEXT))->text().toStdString();
            if (pick >= 0)
                combo->setCurrentIndex(pick);
            // The click ends the dialog, so it comes after everything that reads or sets a
            // control.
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
    // Three patches on tracks 0 and 2. The summary counts only tracks that hold patches, hence 2
    // tracks, and the patch with a single bank byte is counted in the line for bank selection.
    CEditorSong song(&m_App);
    AddPatch(song, 0, 0xFF, 0xFF, 0);  // program only
    AddPatch(song, 0, 0xFF, 0xFF, 5);
    AddPatch(song, 2, 121, 0xFF, 24);   // one bank byte
    CInstrumentOriginal dialog(&m_App, &song, nullptr, 20003);
    // Row 0 is the GM Level 1 entry. Picking it replaces the id 20003 that the dialog was opened
    // with.
    EXPECT_EQ(IDOK, Run(dialog, 0, IDOK, "instrument-original"));
    EXPECT_EQ("Original Instrument", m_Title);
    EXPECT_EQ((std::vector<std::string>{
                  "GENERAL MIDI    GM Level 1 - Patch Selection only with PC and without bank select CC",
                  "GENERAL MIDI    GM Level 2 - Patch Selection with PC and bank select CC",
                  "INSTRUMENT      Zorvan Cantara-2", "INSTRUMENT      Zorvan QL-4m", "USER-DEF        Vintage Rack",
                  "USER-DEF        Home Piano",
                  "USER-DEF        Add further instruments to list ... (defined with a *.ins file)"}),
              m_Rows);
    EXPECT_EQ(5, m_Selected);  // the current id's row
    EXPECT_EQ("The song contains 2 tracks with 3 sound patches.\n  => Patches without bank select (only PC): 2\n  "
              "=>  Patches with full bank selection (MSB and LSB): 1",
              m_Text);
    EXPECT_EQ(0xFFFF, dialog.GetInstrumentId());  // GM, -1, as 16 bits

    // Two songs add up; item data carry the id + 15000.
    CEditorSong second(&m_App);
    // Track 1 of the second song joins tracks 0 and 2 of the first: 2 + 1 = 3 tracks and 3 + 1 = 4
    // patches.
    AddPatch(second, 1, 0xFF, 0xFF, 7);
    CInstrumentOriginal both(&m_App, &song, &second, 1);
    // Nothing is picked and the dialog is cancelled, so the id stays 1, whose row is 3: two GM
    // rows, then instrument 0, then instrument 1.
    EXPECT_EQ(IDCANCEL, Run(both, -1, IDCANCEL));
    EXPECT_EQ(3, m_Selected);
    EXPECT_NE(std::string::npos, m_Text.find("3 tracks with 4 sound patches"));
    EXPECT_EQ(1, both.GetInstrumentId());
}

TEST_F(StyleDialogsTest, WithoutAMatchingRowTheBanksOfTheSongChooseGm2OrTheFirstInstrument)
{
    struct Case {
        // A negative msb means that the song gets no patch at all.
        int msb, lsb;
        int expectedRow;
        // The id as 16 bits: 0xFFFE is -2, the GM Level 2 row.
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
        // No row carries the id 555, so the dialog has to choose from the patches of the song. Run
        // then picks nothing, and OK returns the id of that row.
        CInstrumentOriginal dialog(&m_App, &song, nullptr, 555);
        EXPECT_EQ(IDOK, Run(dialog, -1, IDOK));
        EXPECT_EQ(c.expectedRow, m_Selected) << c.msb << " " << c.lsb;
        EXPECT_EQ(c.expectedId, dialog.GetInstrumentId()) << c.msb << " " << c.lsb;
        // Without any patch there is nothing to count, and the text stays empty.
        if (c.msb < 0) {
            EXPECT_EQ("", m_Text);
        }
    }
}

TEST_F(StyleDialogsTest, AnInstrumentWithoutIdCannotBeChosen)
{
    // Registered as the third instrument, it takes row 4, after QL-4m on row 3, and moves the user
    // instruments down by one.
    m_Instruments[2].m_TypeId = -120;
    m_App.m_Instruments[2] = &m_Instruments[2];
    CEditorSong song(&m_App);
    CInstrumentOriginal dialog(&m_App, &song, nullptr, 1);
    // The answer to the refusal has to be queued before Run, because the message box appears while
    // the dialog is still running.
    m_World.Boxes().Push(IDOK);
    EXPECT_EQ(IDOK, Run(dialog, 4, IDOK));
    EXPECT_EQ("INSTRUMENT      Zorvan QL-3", m_Rows[4]);
    ASSERT_EQ(1u, m_World.Boxes().Count());
    EXPECT_EQ("Selection not allowed!", m_World.Boxes().LastText());
    // The refused row leaves the id as it was. The dialog itself still ends with IDOK, so the
    // refusal shows only in the box and in the unchanged id.
    EXPECT_EQ(1, dialog.GetInstrumentId());
}

TEST_F(StyleDialogsTest, TheFreezeDialogNamesTheRangesAndGivesTheScope)
{
    struct Case {
        // The order here is division, variation, chord type; the dialog's constructor and Choose
        // take them the other way round.
        int division, variation, chordType;
        int range;  // radio button chosen
        std::vector<int> off;  // parts unchecked
        STYLE_FREEZE_SCOPE expected;
        // Text of the third range button, or null where the case does not check it.
        const char* thirdText;
    };
    // Each scope below is a copy of an earlier one, widened one step at a time: -1 in a field
    // means all of its values, and 0 in Tracks leaves that part out. A default scope covers
    // everything, so "all" only has to switch off part 1.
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
        // Variation and chord type count from 0: variation 2 of division 1 is named MAIN 3, and
        // chord type 1 is minor.
        CDialogStyleFreeze dialog(c.chordType, c.variation, c.division);
        std::vector<std::string> texts;
        // It starts false, so the check fails if the script never sees the button. The flag for
        // the parts starts true because it is combined with each check box in turn.
        bool allChosenAtStart = false;
        bool partsOnAtStart = true;
        m_World.Modals().Push([&](QDialog* window) {
            // Only the first case meets both conditions, so the picture is taken once.
            if (c.range == 0 && c.division == 1)
                GrabWindow(window, "style-freeze");
            EXPECT_EQ(QStringLiteral("Confirm the modifications"), window->windowTitle());
            for (int id : IDC_FREEZE_RANGE)
                texts.push_back(qobject_cast<QAbstractButton*>(FindDlgItem(window, id))->text().toStdString());
            // The state at opening has to be read before the script changes it: the widest range
            // is chosen and every part is on.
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
        // Stops here if a text is missing, since the checks below index texts up to 3.
        ASSERT_EQ(4u, texts.size());
        // The fill-up case has other names on its first two buttons, so these texts are compared
        // for division 1 only.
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
    // A marker that differs from the arguments and from the default, so a scope written on Cancel
    // would show.
    scope.Division = 7;
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, CDialogStyleFreeze::Choose(1, 1, 1, &scope));
    EXPECT_EQ(7, scope.Division);
    m_World.Modals().Push([](QDialog* window) {
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_FREEZE_RANGE[0]))->setChecked(true);
        ClickDlgItem(window, IDOK);
    });
    // Three different values, so arguments passed in the wrong order would be noticed.
    EXPECT_EQ(IDOK, CDialogStyleFreeze::Choose(2, 3, 0, &scope));
    EXPECT_EQ(2, scope.ChordType);
    EXPECT_EQ(3, scope.Variation);
    EXPECT_EQ(0, scope.Division);
}

TEST_F(StyleDialogsTest, TheOriginalInstrumentAsTheWorkspaceAsksForIt)
{
    CEditorSong song(&m_App);
    // The id goes in as the current choice and comes back changed only on OK.
    int id = 1;
    m_World.Modals().PushClick(IDCANCEL);
    EXPECT_EQ(IDCANCEL, CInstrumentOriginal::Choose(&m_App, &song, nullptr, &id));
    EXPECT_EQ(1, id);
    m_World.Modals().Push([](QDialog* window) {
        qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO))->setCurrentIndex(1);  // GM2
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, CInstrumentOriginal::Choose(&m_App, &song, nullptr, &id));
    // Choose hands the id back as a signed int, so GM Level 2 is -2 here, while GetInstrumentId
    // gives the same row as 0xFFFE.
    EXPECT_EQ(-2, id);
}

namespace {

// The rows of the user-instrument list and their icons (bits 27 to 31 of the item data).
std::vector<std::string> UserRows(QDialog* window, std::vector<int>* icons = nullptr)
{
    std::vector<std::string> rows;
    auto* list = qobject_cast<QListWidget*>(FindDlgItem(window, IDC_USER_LIST));
    for (int i = 0; list && i < list->count(); ++i) {
        rows.push_back(list->item(i)->text().toStdString());
        if (icons)
            icons->push_back(static_cast<int>(dynamic_cast<CListBox*>(list)->GetItemData(i) >> 27));
    }
    return rows;
}

void SelectUserRows(QDialog* window, std::initializer_list<int> rows)
{
    auto* list = qobject_cast<QListWidget*>(FindDlgItem(window, IDC_USER_LIST));
    // Rows selected by an earlier step would otherwise stay selected and be included in the next
    // button's action.
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

} // namespace

// The user-defined instruments, last first: files added (one that is missing is not listed), a GM-map
// flag switched, a name changed, one deleted after its question; every change is in the records.
TEST_F(StyleDialogsTest, TheUserInstrumentsAreAddedSwitchedRenamedAndDeleted)
{
    // The definition inside is called Stage Organ, but the row expected later is "Organ": the name
    // in the list comes from the file name.
    WriteInsFile("Organ.ins", ".Instrument Definitions\n[Stage Organ]\nPatch[0]=Organs\n\n.Patch Names\n"
                              "[Organs]\n0=Drawbar\n");
    m_App.m_Settings.m_FolderUserInstruments = m_World.File("ins").c_str();
    // Missing.ins is never written; it stands for a chosen file that cannot be read.
    m_World.FileDialogs().PushChoice({m_World.File("ins/Organ.ins"), m_World.File("ins/Missing.ins")});
    std::vector<std::string> first, added, switched, renamed, deleted;
    std::vector<int> icons;
    m_World.Modals().Push([&](QDialog* window) {
        EXPECT_EQ(QStringLiteral("User-defined Instruments"), window->windowTitle());
        first = UserRows(window);
        ClickDlgItem(window, IDC_USER_ADD);
        added = UserRows(window);
        GrabWindow(window, "instruments-user");
        // The list runs from the last record to the first and skips empty ones: row 0 is Organ
        // (record 3), row 1 Home Piano (record 2) and row 2 Vintage Rack (record 0).
        SelectUserRows(window, {0});
        ClickDlgItem(window, IDC_USER_GM_MAP);
        switched = UserRows(window, &icons);
        // The rename dialog of the selected row.
        m_World.Modals().Push([](QDialog* edit) {
            qobject_cast<QLineEdit*>(FindDlgItem(edit, IDC_EDIT_TEXT))->setText(QStringLiteral("Church Organ"));
            ClickDlgItem(edit, IDOK);
        });
        SelectUserRows(window, {0});
        ClickDlgItem(window, IDC_USER_RENAME);
        renamed = UserRows(window);
        // Two rows to delete: No for the later one (asked first), Yes for the other.
        m_World.Boxes().Push(IDNO);
        m_World.Boxes().Push(IDYES);
        SelectUserRows(window, {1, 2});
        ClickDlgItem(window, IDC_USER_DELETE);
        deleted = UserRows(window);
        ClickDlgItem(window, IDOK);
    });
    CInstrumentsUser dialog(&m_App);
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ((std::vector<std::string>{"  Home Piano", "  Vintage Rack"}), first);
    EXPECT_EQ((std::vector<std::string>{"  Organ", "  Home Piano", "  Vintage Rack"}), added);
    // Three records from SetUp plus one for each of the two chosen files.
    ASSERT_EQ(5u, m_App.m_UserInstruments.size());  // the missing file leaves an empty record
    EXPECT_EQ(SOUND_BOX_EMPTY_ID, m_App.m_UserInstruments[4]->GetId());
    // Read after the GM-map click: the switched row has another icon than the two untouched ones.
    EXPECT_EQ((std::vector<int>{3, 6, 6}), icons);
    EXPECT_EQ(1, m_App.m_UserInstruments[3]->m_Flag);
    EXPECT_EQ((std::vector<std::string>{"  Church Organ", "  Home Piano", "  Vintage Rack"}), renamed);
    EXPECT_EQ((std::vector<std::string>{"  Church Organ", "  Vintage Rack"}), deleted);
    EXPECT_EQ(20001, m_User[0].GetId());
    // A deleted record is emptied in place and takes the empty id. The records after it keep their
    // index, and Vintage Rack, answered with No, keeps its id.
    EXPECT_EQ(SOUND_BOX_EMPTY_ID, m_User[2].GetId());
    EXPECT_EQ(5u, m_App.m_UserInstruments.size());  // deleting keeps the array's size
    // Only boxes with the yes/no bit are collected, so a plain message shown on the way does not
    // count as a question.
    std::vector<std::string> questions;
    for (const MessageBoxRequest& box : m_World.Boxes().Shown())
        if (box.type & MB_YESNO)
            questions.push_back(box.text);
    EXPECT_EQ((std::vector<std::string>{"Do you want to delete\n\"Vintage Rack\"?", "Do you want to delete\n\"Home Piano\"?"}),
              questions);
}

// The row that adds instruments opens the user-instrument dialog; the list then shows the new one
// and the choice stays where it was.
TEST_F(StyleDialogsTest, TheAddRowOfTheOriginalInstrumentOpensTheUserInstruments)
{
    WriteInsFile("Organ.ins", ".Instrument Definitions\n[Stage Organ]\nPatch[0]=Organs\n\n.Patch Names\n"
                              "[Organs]\n0=Drawbar\n");
    m_World.FileDialogs().PushChoice(m_World.File("ins/Organ.ins"));
    // Both songs may be null: the row is then found from the id alone, here 1 on row 3.
    CInstrumentOriginal dialog(&m_App, nullptr, nullptr, 1);
    std::vector<std::string> after;
    int selected = -1;
    m_World.Modals().Push([&](QDialog* window) {
        auto* combo = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO));
        // Selecting the add row opens the user-instrument dialog at once, inside setCurrentIndex,
        // so its script has to be waiting before that call.
        m_World.Modals().Push([](QDialog* users) {
            ClickDlgItem(users, IDC_USER_ADD);
            ClickDlgItem(users, IDOK);
        });
        // The add row is the last one, row 6 of 7 at this point. Afterwards Organ takes row 6 and
        // the add row moves to 7, so keeping the index would have chosen Organ; the dialog has to
        // go back to row 3.
        combo->setCurrentIndex(combo->count() - 1);
        for (int i = 0; i < combo->count(); ++i)
            after.push_back(combo->itemText(i).toStdString());
        selected = combo->currentIndex();
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    ASSERT_EQ(8u, after.size());
    // This list keeps the order of the records, so the new instrument comes after Home Piano,
    // unlike in the user-instrument dialog, where it is on top.
    EXPECT_EQ("USER-DEF        Organ", after[6]);
    EXPECT_EQ(3, selected);
    EXPECT_EQ(1, dialog.GetInstrumentId());
}
