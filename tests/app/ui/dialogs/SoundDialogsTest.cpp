// The sound dialogs driven through their controls (offscreen): the MFX parameter editor's pages, the
// look-up-table dialog, the bank, favourite and sound-mode dialogs, the sound substitution and
// sound selection dialogs, and the tempo filters. With VEXA_SHOTS_DIR set, each test also saves a
// picture of its dialog there.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/arranger/CInstrumentQL.h"
#include "app/arranger/QLModelTables.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/songs/CSubstitutionLists.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "app/ui/dialogs/CDialogSoundMode.h"
#include "app/ui/dialogs/CDialogTempo.h"
#include "app/ui/dialogs/CDialogTempoChange.h"
#include "app/ui/dialogs/CParameterEditMFX.h"
#include "app/ui/dialogs/CSoundFilterBank.h"
#include "app/ui/dialogs/CSoundFilterFavorite.h"
#include "app/ui/dialogs/CSoundSelection.h"
#include "app/ui/dialogs/CSoundSubstitution.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/ModalScript.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/app/songs/FakeSongApplication.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UiTestWorld.h"

namespace {

bool Visible(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control && control->isVisibleTo(window);
}

std::string TextOf(QWidget* window, int id)
{
    QWidget* control = FindDlgItem(window, id);
    return control ? CWnd::GetWidgetText(control).GetString() : std::string("<none>");
}

// A type table: 0 ten named parameters, 1 thirty, 2 none; names "P<n>", display type -1 (0 to 127)
// but parameter 1 of type 0 takes an enumerated type.
std::vector<EFFECT_TYPE_RECORD> TypeTable()
{
    static const char* const kNames[40] = {"P0",  "P1",  "P2",  "P3",  "P4",  "P5",  "P6",  "P7",  "P8",  "P9",
                                           "P10", "P11", "P12", "P13", "P14", "P15", "P16", "P17", "P18", "P19",
                                           "P20", "P21", "P22", "P23", "P24", "P25", "P26", "P27", "P28", "P29",
                                           "P30", "P31", "P32", "P33", "P34", "P35", "P36", "P37", "P38", "P39"};
    std::vector<EFFECT_TYPE_RECORD> types(3);
    const int counts[3] = {10, 30, 0};
    const char* names[3] = {"Ten", "Thirty", "None"};
    for (int t = 0; t < 3; ++t) {
        types[t].Name = names[t];
        types[t].ParameterCount = counts[t];
        types[t].AddressCount = counts[t];
        for (int p = 0; p < EFFECT_TYPE_PARAMETERS; ++p) {
            types[t].Parameters[p] = {p < counts[t] ? kNames[p] : "", -1, 0};
            EffectValueRange(-1, &types[t].Parameters[p].Minimum, &types[t].Parameters[p].Maximum);
        }
    }
    types[0].Parameters[1].DisplayType = 7;  // "Room 1" ... "Hall 2"
    EffectValueRange(7, &types[0].Parameters[1].Minimum, &types[0].Parameters[1].Maximum);
    return types;
}

class SoundDialogsTest : public UiWorldTest {
protected:
    ScriptedMessageBoxes m_Boxes;
};

} // namespace

// The pages of the MFX editor by the unit's type: ten parameters on one page (rows 11 and 12
// hidden), thirty on three (the third shows 24 to 29), none (the three texts), and a unit switched
// off (its type negated) or beyond the table: one page that shows nothing and reads nothing.
TEST_F(SoundDialogsTest, kMfxPages)
{
    const std::vector<EFFECT_TYPE_RECORD> types = TypeTable();
    struct Case {
        const char* what;
        int type;
        int pages;
        std::vector<int> shownPerPage;  // the rows shown on each page
        bool texts;
    };
    const Case cases[] = {
        {"ten", 0, 1, {10}, false},
        {"thirty", 1, 3, {12, 12, 6}, false},
        {"none", 2, 1, {0}, true},
        {"switched off", -1, 1, {0}, false},
        {"beyond the table", 3, 1, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEffectUnit unit;
        unit.m_Type = c.type;
        for (int p = 0; p < EFFECT_PARAMETERS; ++p)
            unit.SetParameter(p, p + 20);
        unit.SetParameter(1, 4);  // "Hall 1"
        CParameterEditMFX editor(types.data(), static_cast<int>(types.size()), QL_CODE_MFX_1, nullptr, &unit, false,
                                 nullptr, nullptr, "Edit MFX Parameter");
        EXPECT_EQ(c.pages, editor.GetPageCount());
        m_World.Modals().Push([&](QDialog* window) {
            for (int page = 0; page < editor.GetPageCount(); ++page) {
                ASSERT_TRUE(editor.SetActivePage(page));
                CPropertyPage* shown = editor.GetActivePage();
                if (page == 0 && c.type == 1)
                    GrabWindow(window, "mfx-editor-30");
                int rows = 0;
                for (int r = 0; r < MFX_PAGE_ROWS; ++r) {
                    const bool visible = Visible(shown, IDC_MFX_SLIDER[r]);
                    EXPECT_EQ(visible, Visible(shown, IDC_MFX_LABEL[r]));
                    EXPECT_EQ(visible, Visible(shown, IDC_MFX_VALUE[r]));
                    if (!visible)
                        continue;
                    ++rows;
                    const int b = 12 * page + r;
                    EXPECT_EQ("P" + std::to_string(b), TextOf(shown, IDC_MFX_LABEL[r]));
                    auto* slider = qobject_cast<QSlider*>(FindDlgItem(shown, IDC_MFX_SLIDER[r]));
                    EXPECT_EQ(unit.GetParameter(b), slider->value());
                    EXPECT_EQ(FormatEffectValue(types[c.type].Parameters[b].DisplayType, unit.GetParameter(b)).GetString(),
                              TextOf(shown, IDC_MFX_VALUE[r]));
                }
                EXPECT_EQ(c.shownPerPage[page], rows) << "page " << page;
                for (int id : IDC_MFX_TEXT)
                    EXPECT_EQ(c.texts, Visible(shown, id));
            }
            if (c.type == 2)
                GrabWindow(window, "mfx-editor-none");
            ClickDlgItem(window, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, editor.DoModal());
    }
    EXPECT_EQ(0, m_World.Modals().Unanswered());
}

// Sliders change the copy of the values; without live mode the sheet's Apply follows, the enumerated
// type's range is its value list, and OK keeps the values.
TEST_F(SoundDialogsTest, TheEditorEditsACopyWithRangesOfTheTypes)
{
    const std::vector<EFFECT_TYPE_RECORD> types = TypeTable();
    CEffectUnit unit;
    unit.m_Type = 0;
    unit.SetParameter(1, 4);
    CParameterEditMFX editor(types.data(), 3, QL_CODE_MFX_1, nullptr, &unit, false, nullptr, nullptr, "Ten: Edit Parameter");
    m_World.Modals().Push([&](QDialog* window) {
        CPropertyPage* page = editor.GetActivePage();
        auto* apply = qobject_cast<QPushButton*>(FindDlgItem(window, ID_APPLY_NOW));
        ASSERT_NE(nullptr, apply);
        auto* room = qobject_cast<QSlider*>(FindDlgItem(page, IDC_MFX_SLIDER[1]));
        EXPECT_EQ(0, room->minimum());
        EXPECT_EQ(5, room->maximum());  // six rooms
        EXPECT_EQ("Hall 1", TextOf(page, IDC_MFX_VALUE[1]));
        room->setValue(5);
        EXPECT_EQ("Hall 2", TextOf(page, IDC_MFX_VALUE[1]));
        EXPECT_EQ(5, editor.m_Values[1]);
        EXPECT_TRUE(apply->isEnabled());
        auto* level = qobject_cast<QSlider*>(FindDlgItem(page, IDC_MFX_SLIDER[0]));
        EXPECT_EQ(127, level->maximum());
        level->setValue(99);
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, editor.DoModal());
    EXPECT_EQ(99, editor.m_Values[0]);
    EXPECT_EQ(5, editor.m_Values[1]);
    // The unit itself is the opener's to change.
    EXPECT_EQ(4, unit.GetParameter(1));

    // Live: no Apply button; the sheet opens on the page asked for.
    unit.m_Type = 1;
    CParameterEditMFX live(types.data(), 3, QL_CODE_MFX_1, nullptr, &unit, true, nullptr, nullptr, "Thirty", nullptr, 2);
    m_World.Modals().Push([&](QDialog* window) {
        EXPECT_EQ(nullptr, FindDlgItem(window, ID_APPLY_NOW));
        EXPECT_EQ(2, live.GetActiveIndex());
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, live.DoModal());
}

// "Bank Filter": more switches than it has warns once and edits the first 39; the group buttons set
// their banks; the switches beyond stay as they were. "Sound Filter" shows the rankings of its count.
TEST_F(SoundDialogsTest, kFilterDialogs)
{
    std::vector<std::int32_t> part(45, 0);
    part[40] = 1;
    part[44] = 1;
    CSoundFilterBank banks(part.data(), static_cast<int>(part.size()));
    ASSERT_EQ(1u, m_Boxes.Count());
    EXPECT_EQ("Error in the definition of the sound banks!", m_Boxes.LastText());
    EXPECT_EQ(BANK_FILTER_SWITCHES, banks.m_Count);
    m_World.Modals().Push([](QDialog* window) {
        ClickDlgItem(window, IDC_BANK_SAMPLED_ON);
        auto* box = qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_BANK_FILTER[10]));
        EXPECT_TRUE(box->isChecked());
        GrabWindow(window, "bank-filter");
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, banks.DoModal());
    banks.GetSwitches(part.data());
    for (int row = 0; row < 39; ++row)
        EXPECT_EQ(row >= 6 && row <= 21 ? 1 : 0, part[static_cast<size_t>(row)]) << row;
    EXPECT_EQ(1, part[40]);
    EXPECT_EQ(1, part[44]);
    // The first technology's buttons; a box ticked by hand counts too.
    CSoundFilterBank again(part.data(), 39);
    m_World.Modals().Push([](QDialog* window) {
        ClickDlgItem(window, IDC_BANK_FIRST_ON);
        ClickDlgItem(window, IDC_BANK_SAMPLED_OFF);
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_BANK_FILTER[12]))->click();
        ClickDlgItem(window, IDOK);
    });
    ASSERT_EQ(IDOK, again.DoModal());
    for (int row = 0; row < 28; ++row)
        EXPECT_EQ((row <= 5 || row >= 22 || row == 12) ? 1 : 0, again.m_Switches[row]) << row;
    EXPECT_EQ(1u, m_Boxes.Count());

    // Three rankings: the boxes of 1 to 3 only; Cancel leaves the switches.
    const std::int32_t rankings[3] = {1, 0, 1};
    CSoundFilterFavorite favourites(rankings, 3);
    m_World.Modals().Push([](QDialog* window) {
        EXPECT_TRUE(Visible(window, 1306));
        EXPECT_TRUE(Visible(window, 1304));
        EXPECT_FALSE(Visible(window, 1303));
        EXPECT_FALSE(Visible(window, 1302));
        EXPECT_EQ("1: Below Standard", TextOf(window, 1306));
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(FindDlgItem(window, 1305))->isChecked());
        GrabWindow(window, "favourite-filter");
        qobject_cast<QAbstractButton*>(FindDlgItem(window, 1305))->click();
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, favourites.DoModal());
    EXPECT_EQ(0, favourites.m_Switches[1]);
    const std::int32_t many[7] = {1, 1, 1, 1, 1, 1, 1};
    CSoundFilterFavorite seven(many, 7);
    EXPECT_EQ(FAVORITE_FILTER_SWITCHES, seven.m_Count);
    EXPECT_EQ("Error in the definition of the sound categories!", m_Boxes.LastText());
}

// "Sound Mode": the addresses in hexadecimal, only Off and On; a stored mode that has no button keeps
// its value unless the user picks one.
TEST_F(SoundDialogsTest, TheSoundModeKeepsModesWithoutAButton)
{
    const int modes[3] = {3, 1, 0};  // song, tone, style
    CDialogSoundMode dialog(nullptr, modes, nullptr);
    m_World.Modals().Push([](QDialog* window) {
        EXPECT_EQ("C", TextOf(window, IDC_SOUND_MODE_ADDRESS_TONE));
        EXPECT_EQ("0", TextOf(window, IDC_SOUND_MODE_ADDRESS_SONG));
        EXPECT_EQ("18", TextOf(window, IDC_SOUND_MODE_ADDRESS_STYLE));
        EXPECT_FALSE(FindDlgItem(window, IDC_SOUND_MODE_ADDRESS_TONE)->isEnabled());
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ(m < 2, Visible(window, IDC_SOUND_MODE_SONG[m])) << m;
        for (int m = 0; m < 2; ++m)
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SOUND_MODE_SONG[m]))->isChecked());
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SOUND_MODE_TONE[1]))->isChecked());
        GrabWindow(window, "sound-mode");
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_SOUND_MODE_STYLE[1]))->click();
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(3, dialog.m_Modes[SOUND_MODE_SONG]);
    EXPECT_EQ(1, dialog.m_Modes[SOUND_MODE_TONE]);
    EXPECT_EQ(1, dialog.m_Modes[SOUND_MODE_STYLE]);
}

TEST_F(SoundDialogsTest, TheTempoFiltersSwapAndBoundTheirValues)
{
    CDialogTempo tempo(180, 60);
    m_World.Modals().Push([](QDialog* window) {
        GrabWindow(window, "style-filter-tempo");
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, tempo.DoModal());
    EXPECT_EQ(60, tempo.m_Minimum);
    EXPECT_EQ(180, tempo.m_Maximum);
    EXPECT_EQ("Your min. tempo was faster than the max tempo. Therefore the min and max values will be exchanged!",
              m_Boxes.LastText());

    // A value beyond its range keeps the dialog open with the framework's message.
    CDialogTempoChange change(true, 8, 20, 480);
    m_World.Modals().Push([](QDialog* window) {
        GrabWindow(window, "tempo-variations");
        CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_CHANGE), "93");
        ClickDlgItem(window, IDOK);
        EXPECT_TRUE(window->isVisible());
        CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_CHANGE), "92");
        CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_CHANGE_LENGTH), "abc");
        ClickDlgItem(window, IDOK);
        EXPECT_TRUE(window->isVisible());
        CWnd::SetWidgetText(FindDlgItem(window, IDC_TEMPO_CHANGE_LENGTH), "3825");
        qobject_cast<QAbstractButton*>(FindDlgItem(window, IDC_TEMPO_FILL_RITARDANDO))->click();
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, change.DoModal());
    const std::vector<MessageBoxRequest> shown = m_Boxes.Shown();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ("Please enter an integer between 5 and 92.", shown[shown.size() - 2].text);
    EXPECT_EQ("Please enter an integer.", shown.back().text);
    EXPECT_EQ(0, change.m_FillInRitardando);
    EXPECT_EQ(8, change.m_FillChange);
    EXPECT_EQ(92, change.m_Change);
    EXPECT_EQ(3825, change.m_Length);
}

namespace {

// Instruments 0 (the module) and 2 (an arranger) with sound lists for the substitution dialogs.
class SoundChoiceTest : public SoundDialogsTest {
protected:
    void SetUp() override
    {
        m_Module.m_TypeId = INSTRUMENT_SOUND_MODULE;
        m_Module.m_MakerName = "Zorvan";
        m_Module.m_ModelName = "Cantara-2";
        MakeSoundList(m_Module, {{10, 0, 0, "Module Strings", 5, 0}, {0, 86, 0, "Module Kit", 34, 8}}, 1);
        m_Arranger.m_TypeId = INSTRUMENT_QL_3;
        m_Arranger.m_MakerName = "Zorvan";
        m_Arranger.m_ModelName = "QL-3";
        std::vector<SoundRow> rows;
        for (int i = 0; i < 50; ++i)
            rows.push_back({i, 0, 0, "Sound", 1});
        ASSERT_EQ(0, m_Arranger.AllocateSounds(50));
        for (int i = 0; i < 50; ++i) {
            SOUND_TYPE* sound = m_Arranger.GetSound(i);
            sound->Index = i;
            CString name;
            name.Format("Arranger %02d", i);
            SoundSetName(sound, name);
            SoundSetPatch(sound, i, 0, 0);
            SoundSetCategory(sound, 1);
        }
        m_Arranger.m_MelodicCount = 50;
        m_App.m_Instruments[0] = &m_Module;
        m_App.m_Instruments[2] = &m_Arranger;
        m_App.m_Settings.GetInstrumentSettings(0)->m_Enabled = 1;
        SubstitutionTableInit(&m_App.m_SubstitutionTable);
    }
    void TearDown() override { SubstitutionTableFree(&m_App.m_SubstitutionTable); }

    FakeSongApplication m_App;
    CInstrument m_Module;
    CInstrument m_Arranger;
};

} // namespace

// The dialog shows the sound to be replaced and the lists of the current kind; "Select" takes the
// chosen sound of its list, "Cancel" none; lists without values leave their controls disabled.
TEST_F(SoundChoiceTest, kSubstitutionLists)
{
    CSubstitute s;
    PatchSetValues(&s.m_OriginalPatch, 7, 0xFF, 0);
    s.m_OriginalInstrumentId = 77;
    CSubstitutionLists lists;
    ASSERT_FALSE(lists.AddToLists(false, true, true, false, false, 2 * SOUND_ID_FACTOR + 45));
    ASSERT_FALSE(lists.AddToLists(false, false, true, false, false, 0));
    ASSERT_FALSE(lists.AddToLists(false, false, false, true, false, 1));  // the module's kit: a drum set
    CSoundSubstitution dialog(&m_App, &s, true, &lists);
    m_World.Modals().Push([](QDialog* window) {
        GrabWindow(window, "sound-substitution");
        EXPECT_EQ("Sound Substitution", window->windowTitle().toStdString());
        EXPECT_EQ("-- unknown --", TextOf(window, IDC_SUBSTITUTION_SOUND));
        EXPECT_EQ("7", TextOf(window, IDC_SUBSTITUTION_PC));
        EXPECT_EQ("---", TextOf(window, IDC_SUBSTITUTION_CC00));
        EXPECT_EQ("0", TextOf(window, IDC_SUBSTITUTION_CC32));
        EXPECT_FALSE(FindDlgItem(window, IDC_SUBSTITUTION_SOUND)->isEnabled());
        EXPECT_FALSE(FindDlgItem(window, IDC_SUBSTITUTION_DRUMS)->isEnabled());
        EXPECT_TRUE(Visible(window, IDC_SUBSTITUTION_CONTINUE));
        auto* first = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SUBSTITUTION_LIST[0]));
        EXPECT_FALSE(first->isEnabled());
        EXPECT_FALSE(FindDlgItem(window, IDC_SUBSTITUTION_SELECT[0])->isEnabled());
        auto* fourth = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SUBSTITUTION_LIST[3]));
        EXPECT_EQ(0, fourth->count());  // the kit is no melodic sound
        auto* third = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SUBSTITUTION_LIST[2]));
        ASSERT_EQ(2, third->count());
        EXPECT_EQ("QL-3:  Arranger 45               (045:000:000)", third->itemText(0).toStdString());
        EXPECT_EQ("Cantara-2:  Module Strings            (010:000:000)", third->itemText(1).toStdString());
        ClickDlgItem(window, IDC_SUBSTITUTION_SELECT[2]);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    int instrument = -1, position = -1;
    EXPECT_FALSE(dialog.GetSelectedSound(&instrument, &position));
    EXPECT_EQ(2, instrument);
    EXPECT_EQ(45, position);
    EXPECT_EQ(1, dialog.m_Continue);
    EXPECT_TRUE(lists.IsEmpty());

    // A drum set to replace: "Drums Track" starts checked and only drum sets are shown; Cancel.
    CSubstitute drums;
    PatchSetValues(&drums.m_OriginalPatch, 0, 127, 0);
    ASSERT_FALSE(lists.AddToLists(true, false, false, false, false, 1));
    ASSERT_FALSE(lists.AddToLists(true, false, false, false, false, 0));
    CSoundSubstitution kit(&m_App, &drums, false, &lists);
    EXPECT_EQ(1, kit.m_DrumsTrack);
    m_World.Modals().Push([](QDialog* window) {
        auto* first = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SUBSTITUTION_LIST[0]));
        ASSERT_EQ(1, first->count());
        EXPECT_NE(std::string::npos, first->itemText(0).toStdString().find("Module Kit"));
        EXPECT_FALSE(Visible(window, IDC_SUBSTITUTION_CONTINUE));
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, kit.DoModal());
    EXPECT_TRUE(kit.GetSelectedSound(&instrument, &position));
    EXPECT_TRUE(lists.IsEmpty());
}

// The sound selection: the models, the separator's empty list, the columns of a row, and a double
// click that asks for a substitute and stores it.
TEST_F(SoundChoiceTest, kSoundSelection)
{
    CSoundBox first, second;
    first.m_Name = "Old Rack";
    first.SetId(500);
    second.m_Name = "New Rack";
    second.SetId(501);
    m_App.m_UserInstruments = {&first, &second};
    m_App.m_SubstitutionDialog = [](const CSubstitute*, CSubstitutionLists*) { return 2 * SOUND_ID_FACTOR + 3; };
    CSoundSelection dialog(&m_App);
    m_World.Modals().Push([&](QDialog* window) {
        auto* models = qobject_cast<QComboBox*>(FindDlgItem(window, IDC_SELECTION_MODEL));
        std::vector<std::string> names;
        for (int i = 0; i < models->count(); ++i)
            names.push_back(models->itemText(i).toStdString());
        EXPECT_EQ((std::vector<std::string>{"General MIDI", "General MIDI 2", "---------------------------------",
                                            "Zorvan Cantara-2", "Zorvan QL-3", "---------------------------------",
                                            "New Rack", "Old Rack"}),
                  names);
        // "General MIDI" first: the fake has no GM instrument, so nothing is listed.
        EXPECT_EQ(0, dialog.GetList()->GetItemCount());
        models->setCurrentIndex(3);
        Q_EMIT models->activated(3);
        ASSERT_EQ(1, dialog.GetList()->GetItemCount());
        EXPECT_STREQ("Module Strings", dialog.GetList()->GetItemText(0, 0));
        EXPECT_STREQ("010", dialog.GetList()->GetItemText(0, 3));
        GrabWindow(window, "sound-selection");
        models->setCurrentIndex(2);
        Q_EMIT models->activated(2);
        EXPECT_EQ(0, dialog.GetList()->GetItemCount());
        models->setCurrentIndex(3);
        Q_EMIT models->activated(3);
        dialog.GetList()->SelectRow(0);
        dialog.OnDoubleClick();
        EXPECT_STREQ("Arranger 03", dialog.GetList()->GetItemText(0, 7));
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    ASSERT_EQ(1, m_App.m_SubstitutionTable.Count);
    EXPECT_EQ(0, m_App.m_SubstitutionTable.Entries[0].SourceInstrument);
    EXPECT_EQ(2, m_App.m_SubstitutionTable.Entries[0].TargetInstrument);
    EXPECT_EQ(3, m_App.m_SubstitutionTable.Entries[0].TargetSound);
    m_App.m_UserInstruments.clear();
}

// The look-up-table dialog over a part's table: its rows, the caption, hexadecimal, Re-Init, and
// the export that has nothing to write.
TEST_F(SoundChoiceTest, kLutRows)
{
    ASSERT_EQ(0, m_Module.AllocateParts(16, &m_App));
    for (int p = 0; p < 16; ++p)
        m_Module.m_Parts[p]->SetEnabled(true);
    PART_LUT lut;
    m_Module.m_Parts[2]->SetPartLut(&lut);
    ASSERT_EQ(0, PartLutAllocSubParts(&lut, 2));
    lut.SubParts[1].ReceivedKey = 10;
    BYTE volume = 100;
    SubPartLutSetValue(&lut.SubParts[1], 7, nullptr, &volume, nullptr);
    {
        CDialogLookUpTable dialog(&m_App);
        dialog.CreateForPart(0, 2, 1);
        ASSERT_TRUE(dialog.GetSafeHwnd());
        CString caption;
        dialog.GetWindowText(caption);
        EXPECT_STREQ("Zorvan Cantara-2: Substitution Table: Part 3", caption);
        ASSERT_EQ(2u, dialog.GetRows().size());
        EXPECT_STREQ("Module Strings", dialog.GetRows()[0].Received);
        auto* subParts = qobject_cast<QComboBox*>(FindDlgItem(&dialog, IDC_LUT_SUB_PART));
        ASSERT_EQ(2, subParts->count());
        EXPECT_EQ("B: Module Strings", subParts->itemText(1).toStdString());
        ClickDlgItem(&dialog, IDC_LUT_HEXADECIMAL);
        EXPECT_STREQ("64", dialog.GetRows()[1].Defined);
        EXPECT_STREQ("07", dialog.GetRows()[1].Number);
        GrabWindow(&dialog, "look-up-table");
        // Re-Init: the defined half to the defaults, the sub-tables gone: the list empties.
        ClickDlgItem(&dialog, IDC_LUT_REINIT_PART);
        EXPECT_EQ(0, lut.SubPartCount);
        EXPECT_TRUE(dialog.GetRows().empty());
        ClickDlgItem(&dialog, IDC_LUT_EXPORT_PART);
        EXPECT_EQ("No data to be exported!", m_App.Boxes().back().text);
        ClickDlgItem(&dialog, IDOK);
        EXPECT_FALSE(dialog.GetSafeHwnd());
        int id = 0, part = 0, subPart = 0;
        dialog.GetSelection(&id, &part, &subPart);
        EXPECT_EQ(0, id);
        EXPECT_EQ(2, part);
        EXPECT_EQ(1, subPart);
    }
    m_Module.m_Parts[2]->SetPartLut(nullptr);
}
