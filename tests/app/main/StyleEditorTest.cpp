// The style editor of the running program with the simulated QL-4m arranger: a style file of the
// recent-file list opens (its name in capitals too) and the style toolbar shows and switches its
// element; an edit in the Track View marks the style, so that "Save Style" is offered and closing
// asks; the resets of the adaptations rebuild the panes; importing style elements from a marked
// MIDI file keeps the loaded style until a new one has been read; the event list of a style element
// opens on the element the toolbar shows and follows the element and track chosen in it; a loaded
// style brings back the closed editor page; the drum row of style elements imported from a GM file
// is suggested a drum set, and each row of a marked song its kind of sound whatever the song was
// made for; while the sound module is enabled too, the style commands say that it
// edits no styles.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QComboBox>

#include "app/arranger/ArrangerPages.h"
#include "app/main/CAppCommands.h"
#include "app/songs/CEditorStyle.h"
#include "suite/CSongMIDI.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/CEditorEventsMIDI.h"
#include "app/ui/dialogs/CDialogLookUpTable.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include <QAbstractItemView>
#include <QTest>

#include "app/ui/dialogs/DialogIds.h"
#include "app/ui/dialogs/MidiDialogIds.h"
#include "app/ui/frame/MainFrameIds.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/ViewIds.h"
#include "platform/ui/CComboBox.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/MixerStrips.h"
#include "tests/peers/CCantaraPeer.h"
#include "tests/stylelib/StyleFileBuilder.h"

namespace {

// A style file with a bass pattern in MAIN 1 and MAIN 2.
std::vector<std::uint8_t> StyleBytes()
{
    using namespace stylefile;
    StyleFile file = TwoSections();
    for (int slot : {1, 7}) {
        Pattern bass;
        bass.part = 1;
        bass.slot = slot;
        bass.length = 4 * RESOLUTION;
        bass.blocks = {PatchChange(0, 33, 0, 0), Note(60, 40, 100, 60)};
        file.section0.patterns.push_back(bass);
    }
    return file.Build();
}

// A MIDI file of format 0 (480 ticks a quarter) with one track of these events (under 256 bytes).
std::string FormatZeroSong(const std::string& events)
{
    std::string bytes("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    bytes += "MTrk";
    bytes += std::string("\x00\x00\x00", 3) + static_cast<char>(events.size());
    return bytes + events;
}

// The same of the events of a string literal (its closing zero left out).
template <size_t N>
std::string FormatZeroSong(const char (&events)[N])
{
    return FormatZeroSong(std::string(events, N - 1));
}

// A MIDI file (format 0) with one marker and a note on channel 3.
std::string MarkedSongBytes()
{
    return FormatZeroSong("\x00\xFF\x06\x04Main"
                          "\x00\x92\x3C\x5A"
                          "\x83\x60\x82\x3C\x00"
                          "\x00\xFF\x2F\x00");
}

// A MIDI file (format 0) of two bars, with the markers "Fill Down 3" (bar 1) and "Fill Down 4" (bar
// 2), each over one drum note: 60 in the first, 62 in the second.
std::string TwoFillsSongBytes()
{
    return FormatZeroSong("\x00\xFF\x06\x0B"
                          "Fill Down 3"
                          "\x00\x99\x3C\x5A"
                          "\x83\x60\x89\x3C\x00"
                          "\x8B\x20\xFF\x06\x0B"
                          "Fill Down 4"
                          "\x00\x99\x3E\x5A"
                          "\x83\x60\x89\x3E\x00"
                          "\x8B\x20\xFF\x2F\x00");
}

// The note numbers of a track's note-ons.
std::vector<int> NoteOns(const CEditorTrack& track)
{
    std::vector<int> notes;
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        if ((e.m_Status & 0xF0) == 0x90 && e.m_Data2 > 0)
            notes.push_back(e.m_Data1);
    }
    return notes;
}

// A MIDI file (format 0) with the marker "Fill Down 3" over a GM drum part: program 0 and a note on
// channel 10.
std::string DrumFillSongBytes()
{
    return FormatZeroSong("\x00\xFF\x06\x0B"
                          "Fill Down 3"
                          "\x00\xC9\x00"
                          "\x00\x99\x24\x5A"
                          "\x83\x60\x89\x24\x00"
                          "\x8B\x20\xFF\x2F\x00");
}

// A MIDI file (format 0) with the marker "Main 1" over a GM drum note on channel 10, a bass (program
// 33) on channel 2 and a piano on channel 1: the Drums, Bass and Acc 1 rows of a style.
std::string ThreePartsSongBytes()
{
    return FormatZeroSong("\x00\xFF\x06\x06"
                          "Main 1"
                          "\x00\xC0\x00"
                          "\x00\xC1\x21"
                          "\x00\xC9\x00"
                          "\x00\x90\x3C\x5A"
                          "\x00\x91\x28\x5A"
                          "\x00\x99\x24\x5A"
                          "\x83\x60\x80\x3C\x00"
                          "\x00\x81\x28\x00"
                          "\x00\x89\x24\x00"
                          "\x8B\x20\xFF\x2F\x00");
}

class StyleEditorTest : public ArrangerProgramTest {
protected:
    int StartMode() const override { return 2; }
    // The import dialog: "Show" with the defaults' OK, "Confirm", then OK.
    void PushImportDialog()
    {
        m_Vexa.World().Modals().Push([](QDialog* dialog) {
            EXPECT_TRUE(ClickDlgItem(dialog, IDC_IMPORT_SHOW));
            EXPECT_TRUE(ClickDlgItem(dialog, IDC_IMPORT_CONFIRM));
            ClickDlgItem(dialog, IDOK);
        });
    }

    CEditorStyle* Style() { return m_App->m_App.m_EditorPlayer.GetStyle(); }
    // Style elements imported from a marked MIDI file of these bytes, written under the name: the
    // file chosen, the import dialog's proposal confirmed, the original instrument confirmed; the
    // style loaded then (null without one).
    CEditorStyle* ImportMarkedSong(const char* name, const std::string& bytes)
    {
        const std::string marked = m_Vexa.World().File(name);
        EXPECT_TRUE(WriteWholeFile(marked, bytes));
        m_Vexa.World().FileDialogs().PushChoice(marked);
        PushImportDialog();
        m_Vexa.World().Modals().PushClick(IDOK);
        m_Vexa.World().Modals().PushClick(IDOK);
        m_Vexa.Boxes().Clear();
        Command(ID_STYLE_IMPORT_MODULES);
        return Style();
    }
    // Style elements imported once more from the marked file, made for the original instrument
    // that choose() picks in its dialog; the new style may replace the one imported before.
    CEditorStyle* ImportAgain(const std::string& marked, const std::function<void(QComboBox*)>& choose)
    {
        m_Vexa.World().FileDialogs().PushChoice(marked);
        PushImportDialog();
        m_Vexa.World().Modals().PushClick(IDOK);
        m_Vexa.World().Modals().Push([choose](QDialog* window) {
            choose(qobject_cast<QComboBox*>(FindDlgItem(window, IDC_ORIGINAL_COMBO)));
            ClickDlgItem(window, IDOK);
        });
        m_Vexa.Boxes().Clear();
        m_Vexa.Boxes().Push(IDYES);  // a new style for the import
        m_Vexa.Boxes().Push(IDYES);  // the style imported before may go
        Command(ID_STYLE_IMPORT_MODULES);
        return Style();
    }
    // A style file in the world's folder, named as given.
    std::string WriteStyle(const char* name)
    {
        const std::string path = m_Vexa.World().File(name);
        const std::vector<std::uint8_t> bytes = StyleBytes();
        EXPECT_TRUE(WriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
        return path;
    }
    // Loads the style as the recent-file list does; the original instrument is confirmed.
    CEditorStyle* LoadFromRecentFiles(const std::string& path)
    {
        m_App->m_App.AddToRecentFileList(path.c_str());
        m_Vexa.World().Modals().PushClick(IDOK);
        Command(ID_RECENT_FILE_1);
        return Style();
    }
    // The item data of the combo's selection (-1 without), and its number of entries.
    int ComboValue(UINT id)
    {
        CComboBox* combo = Frame()->FindComboButton(id);
        const int index = combo ? combo->GetCurSel() : -1;
        return index >= 0 ? static_cast<int>(combo->GetItemData(index)) : -1;
    }
    // The item of a combo box of a dialog with this item data chosen, as the user does; false when
    // there is none.
    static bool Choose(QWidget* dialog, int id, int data)
    {
        auto* combo = dynamic_cast<CComboBox*>(FindDlgItem(dialog, id));
        for (int i = 0; combo && i < combo->GetCount(); ++i)
            if (static_cast<int>(combo->GetItemData(i)) == data) {
                combo->setCurrentIndex(i);
                return true;
            }
        return false;
    }
    static int Chosen(QWidget* dialog, int id)
    {
        auto* combo = dynamic_cast<CComboBox*>(FindDlgItem(dialog, id));
        const int index = combo ? combo->GetCurSel() : -1;
        return index >= 0 ? static_cast<int>(combo->GetItemData(index)) : -1;
    }
    int ComboCount(UINT id)
    {
        CComboBox* combo = Frame()->FindComboButton(id);
        return combo ? combo->GetCount() : -1;
    }
    bool Enabled(UINT id)
    {
        m_App->GetCommands()->UpdateActions();
        QAction* action = m_App->GetCommands()->GetActions().Find(id);
        return action && action->isEnabled();
    }
};

} // namespace

TEST_F(StyleEditorTest, ARecentStyleFileOpensAndTheToolbarShowsAndSwitchesItsElement)
{
    ASSERT_EQ(Style(), nullptr);
    EXPECT_EQ(ComboCount(ID_COMBO_STYLE_DIVISION), 0);
    // The extension in capitals: a style file all the same.
    const std::string path = WriteStyle("Groove.STL");
    CEditorStyle* style = LoadFromRecentFiles(path);
    ASSERT_NE(style, nullptr) << m_Vexa.Boxes().LastText();
    EXPECT_EQ(std::string(style->m_PathName), path);
    EXPECT_EQ(style->m_SourceKind, STYLE_SOURCE_STYLE_FILE);
    // MAIN 2 MAJOR in the three combo boxes.
    EXPECT_EQ(ComboCount(ID_COMBO_STYLE_DIVISION), 5);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_DIVISION), 1);
    EXPECT_EQ(ComboCount(ID_COMBO_STYLE_VARIATION), 4);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_VARIATION), 1);
    EXPECT_EQ(ComboCount(ID_COMBO_STYLE_CHORD_TYPE), 3);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_CHORD_TYPE), 0);
    Grab("window-style-loaded");

    // Variation 1 chosen in the toolbar: the element switches and the combo boxes follow.
    Frame()->FindComboButton(ID_COMBO_STYLE_VARIATION)->SetCurSel(0);
    Command(ID_COMBO_STYLE_VARIATION);
    EXPECT_EQ(style->GetVariation(), 0);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_VARIATION), 0);
    // "Fill Down 2" from the menu: three variations in the combo box.
    Command(ID_DIVISION_FILL_DOWN_2);
    EXPECT_EQ(style->GetDivision(), 4);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_DIVISION), 4);
    EXPECT_EQ(ComboCount(ID_COMBO_STYLE_VARIATION), 3);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_VARIATION), 1);
}

TEST_F(StyleEditorTest, AnEditInTheTrackViewMarksTheStyle)
{
    CEditorStyle* style = LoadFromRecentFiles(WriteStyle("Groove.stl"));
    ASSERT_NE(style, nullptr);
    EXPECT_FALSE(style->GetModifiedFlag());
    EXPECT_FALSE(Enabled(ID_STYLE_SAVE));

    // A track of the element muted in the Track View.
    CTrackView* trackView = Frame()->GetTrackView();
    CViewTree* tracks = trackView->GetTree();
    ASSERT_EQ(tracks->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tracks->topLevelItem(0);
    bool selected = false;
    for (int i = 0; i < root->childCount() && !selected; ++i) {
        tracks->SelectItem(root->child(i));
        selected = trackView->GetSelection().Kind == TRACK_ROW_SONG_TRACK;
    }
    ASSERT_TRUE(selected);
    trackView->OnCmdMsg(ID_MUTE_TRACK);
    Settle();
    EXPECT_TRUE(style->GetModifiedFlag());
    EXPECT_TRUE(Enabled(ID_STYLE_SAVE));

    // Closing asks; No keeps the style and its modifications.
    m_Vexa.Boxes().Push(IDNO);
    EXPECT_FALSE(m_App->m_App.QueryDiscardChanges(false, true, false));
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "The modifications of the style have not been saved yet.\nIf you continue, all "
                                         "modifications will be lost.\nDo you really want to continue?");
    EXPECT_EQ(Style(), style);
    EXPECT_TRUE(style->GetModifiedFlag());
}

TEST_F(StyleEditorTest, TheResetsOfTheAdaptationsRebuildThePanes)
{
    ASSERT_NE(LoadFromRecentFiles(WriteStyle("Groove.stl")), nullptr);
    CViewTree* parts = Frame()->GetPartView()->GetTree();
    CViewTree* tables = Frame()->GetTableView()->GetTree();
    ASSERT_GE(parts->topLevelItemCount(), 1);
    ASSERT_GE(tables->topLevelItemCount(), 1);
    for (UINT command : {ID_STYLE_REINIT_ADAPTATIONS, ID_STYLE_RESET_SOUNDS}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(Enabled(command));
        parts->clear();
        tables->clear();
        if (command == ID_STYLE_RESET_SOUNDS)
            m_Vexa.Boxes().Push(IDYES);
        Command(command);
        EXPECT_GE(parts->topLevelItemCount(), 1);
        EXPECT_GE(tables->topLevelItemCount(), 1);
    }
}

TEST_F(StyleEditorTest, ImportedStyleElementsKeepTheLoadedStyleUntilTheyAreRead)
{
    CEditorStyle* style = LoadFromRecentFiles(WriteStyle("Groove.stl"));
    ASSERT_NE(style, nullptr);
    const std::string marked = m_Vexa.World().File("Marked.mid");
    ASSERT_TRUE(WriteWholeFile(marked, MarkedSongBytes()));
    // The file chosen, the import dialog closed without an assignment: no new style is read.
    m_Vexa.World().FileDialogs().PushChoice(marked);
    m_Vexa.Boxes().Clear();
    Command(ID_STYLE_IMPORT_MODULES);
    EXPECT_EQ(Style(), style);
    EXPECT_EQ(style->m_SourceKind, STYLE_SOURCE_STYLE_FILE);
    EXPECT_EQ(ComboValue(ID_COMBO_STYLE_DIVISION), 1);
    EXPECT_EQ(m_Vexa.Boxes().LastText(), "Error while loading the style.\nNot possible to load the file.");
}

// Loading a style brings back the style editor's page (the arranger's style mixer) that the user
// closed; a second load leaves the one window open.
TEST_F(StyleEditorTest, LoadingAStyleBringsBackTheClosedEditorPage)
{
    CPanelWindows* panels = m_App->GetCommands()->GetPanels();
    auto page = [&] {
        return panels->FindInstrumentView(INSTRUMENT_QL_4M, VIEW_KIND_INSTRUMENT_PAGE, ARRANGER_PAGE_STYLE_MIXER, -1);
    };
    auto windows = [&] {
        int count = 0;
        for (CMiruvoDoc* document : panels->GetDocuments()) {
            int part = -1, subPart = -1, kind = 0, id = INSTRUMENT_NONE;
            document->GetPage(&part, &subPart, &kind, &id);
            count += id == INSTRUMENT_QL_4M && kind == VIEW_KIND_INSTRUMENT_PAGE && part == ARRANGER_PAGE_STYLE_MIXER;
        }
        return count;
    };
    while (CMiruvoView* open = page()) {
        panels->CloseDocument(dynamic_cast<CMiruvoDoc*>(open->GetDocument()));
        Settle();
    }
    ASSERT_EQ(nullptr, page());
    const std::string path = WriteStyle("Ballad.stl");
    for (int load = 0; load < 2; ++load) {
        m_Vexa.World().FileDialogs().PushChoice(path);
        m_Vexa.World().Modals().PushClick(IDOK);  // the original instrument, if asked
        Command(ID_STYLE_LOAD);
        ASSERT_NE(nullptr, Style());
        EXPECT_NE(nullptr, page());
        EXPECT_EQ(1, windows());
    }
}

// "Fill Down 3" and "Fill Down 4" go to the third and the fourth variation of FILL_DOWN: neither
// marker's notes take the other's place.
TEST_F(StyleEditorTest, TheFourthFillVariationOfAMarkerIsImportedApart)
{
    CEditorStyle* style = ImportMarkedSong("Fills.mid", TwoFillsSongBytes());
    ASSERT_NE(style, nullptr);
    const int drums = 9;
    CEditorSong* third = style->GetElement(STYLE_DIVISION_FILL_DOWN, 2, 0);
    CEditorSong* fourth = style->GetElement(STYLE_DIVISION_FILL_DOWN, 3, 0);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(NoteOns(third->m_Tracks[drums]), std::vector<int>{60});
    EXPECT_EQ(NoteOns(fourth->m_Tracks[drums]), std::vector<int>{62});
}

TEST_F(StyleEditorTest, TheDrumRowOfImportedStyleElementsIsSuggestedADrumSet)
{
    const std::string marked = m_Vexa.World().File("Drums.mid");
    ASSERT_TRUE(WriteWholeFile(marked, DrumFillSongBytes()));
    CInstrument* ql = m_App->m_App.FindInstrument(INSTRUMENT_QL_4M);
    const int drums = 9;
    // Made for General MIDI, level 1 and level 2 (the first two rows of the original instrument).
    for (int level : {0, 1}) {
        SCOPED_TRACE(level + 1);
        CEditorStyle* style = ImportAgain(marked, [level](QComboBox* combo) { combo->setCurrentIndex(level); });
        ASSERT_NE(style, nullptr);
        ASSERT_NE(NoteOns(style->GetElement(STYLE_DIVISION_FILL_DOWN, 2, 0)->m_Tracks[drums]).size(), 0u);
        int rows = 0;
        for (const CSubstitute& s : style->m_Substitutes) {
            if (s.m_Track != drums)
                continue;
            ++rows;
            const int index = ql->FindSoundIndexByKey(s.m_SuggestedSound);
            EXPECT_GE(index, ql->m_MelodicCount) << std::hex << s.m_SuggestedSound;
            EXPECT_LT(index, ql->m_SoundCount);
        }
        EXPECT_EQ(rows, 1);
        style->ResetModifiedFlag();
    }
}

// A marked song as a sequencer writes one, made with the project's own writer: a conductor with the
// tempo, the metre and the markers "Main 1" and "Fill Down 1", then one track per part: drums on
// channel 10 (with program 0, or with no program change at all), bass on channel 2 and the first
// accompaniment on channel 1, each with programs without bank selects and notes in both sections.
std::string WriteMarkedSong(VexaWorld& vexa, const char* name, bool drumProgram)
{
    CSongMIDI file;
    file.m_Para.ParaSet(4, 4, 120, 120);
    const int bar = 4 * 120;
    auto meta = [](int ticks, BYTE type, const std::string& text) {
        CEventMIDI e;
        e.m_Ticks = ticks;
        e.m_Status = 0xFF;
        e.m_Data2 = type;
        e.DataAllocate(static_cast<int>(text.size()));
        std::copy(text.begin(), text.end(), e.m_DataExtended);
        return e;
    };
    file.m_MasterTrack.m_EventList.AddTail(meta(0, 0x06, "Main 1"));
    file.m_MasterTrack.m_EventList.AddTail(meta(2 * bar, 0x06, "Fill Down 1"));
    struct Row {
        const char* name;
        int channel;
        int program;  // -1 none
        int note;
    };
    const Row rows[] = {{"Drums", 9, drumProgram ? 0 : -1, 36}, {"Bass", 1, 33, 40}, {"Acc 1", 0, 0, 60}};
    for (size_t t = 0; t < std::size(rows); ++t) {
        const Row& row = rows[t];
        CTrackMIDI& track = file.m_Tracks[t];
        track.m_Name = row.name;
        if (row.program >= 0) {
            CEventMIDI program;
            program.m_Status = static_cast<unsigned char>(0xC0 | row.channel);
            program.m_Data1 = static_cast<unsigned char>(row.program);
            track.m_EventList.AddTail(program);
        }
        for (int k = 0; k < 12; ++k) {
            CEventMIDI on;
            on.m_Ticks = 120 * k + 1;
            on.m_Status = static_cast<unsigned char>(0x90 | row.channel);
            on.m_Data1 = static_cast<unsigned char>(row.note);
            on.m_Data2 = 100;
            track.m_EventList.AddTail(on);
            CEventMIDI off = on;
            off.m_Ticks += 60;
            off.m_Status = static_cast<unsigned char>(0x80 | row.channel);
            off.m_Data2 = 0;
            track.m_EventList.AddTail(off);
        }
    }
    const std::string base = vexa.World().File(name);
    CString path = base.c_str();
    EXPECT_EQ(0, file.Write(&path, 1, false));
    return base + ".mid";
}

// The drum row of style elements imported from a marked song is suggested a drum set of the
// arranger, the other rows melodic sounds, whether the song was made for GM, for GM2 (with no
// program change on channel 10) or for the QL-4m itself.
TEST_F(StyleEditorTest, TheRowsOfAnImportedMarkedSongAreSuggestedTheirKindOfSound)
{
    CInstrument* ql = m_App->m_App.FindInstrument(INSTRUMENT_QL_4M);
    struct Case {
        const char* original;  // the start of the original instrument's row
        bool drumProgram;
    };
    const Case cases[] = {{"GENERAL MIDI    GM Level 1", true},
                          {"GENERAL MIDI    GM Level 2", false},
                          {"INSTRUMENT      Zorvan QL-4m", true}};
    constexpr int kDrums = 9, kBass = 1, kAcc1 = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        const std::string marked = WriteMarkedSong(m_Vexa, "Marked", c.drumProgram);
        CEditorStyle* style = ImportAgain(marked, [&c](QComboBox* combo) {
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i).startsWith(c.original))
                    combo->setCurrentIndex(i);
            EXPECT_TRUE(combo->currentText().startsWith(c.original)) << combo->currentText().toStdString();
        });
        ASSERT_NE(style, nullptr);
        CEditorSong* main1 = style->GetElement(STYLE_DIVISION_MAIN, 0, 0);
        ASSERT_NE(main1, nullptr);
        for (int track : {kDrums, kBass, kAcc1})
            EXPECT_FALSE(NoteOns(main1->m_Tracks[track]).empty()) << track;
        // Every sub-track of the three rows with notes, the sound suggested (or chosen) for it.
        std::map<int, int> rows;
        for (const CSubstitute& s : style->m_Substitutes) {
            if (s.m_Track != kDrums && s.m_Track != kBass && s.m_Track != kAcc1)
                continue;
            SCOPED_TRACE(s.m_Track);
            ++rows[s.m_Track];
            const int sound = s.m_SuggestedSound >= 0 ? s.m_SuggestedSound : s.m_SelectedSound;
            const int index = ql->FindSoundIndexByKey(sound);
            EXPECT_GE(index, 0) << std::hex << sound;
            EXPECT_EQ(index >= ql->m_MelodicCount, s.m_Track == kDrums) << std::hex << sound;
        }
        EXPECT_EQ(rows.size(), 3u);
        style->ResetModifiedFlag();
    }
}

// After a style import of Drums, Bass and Acc 1, which play on channels 10, 2 and 1, the style
// mixer's strips show those channels, as the Part View does.
TEST_F(StyleEditorTest, TheStyleMixerShowsTheChannelsOfImportedParts)
{
    ASSERT_NE(ImportMarkedSong("Three.mid", ThreePartsSongBytes()), nullptr) << m_Vexa.Boxes().LastText();
    CMiruvoView* mixer = OpenMixerFromPartView(Frame(), m_App->GetCommands()->GetPanels(), INSTRUMENT_QL_4M,
                                               ARRANGER_PAGE_STYLE_MIXER);
    ASSERT_NE(nullptr, mixer);
    Grab("style-mixer-channels");
    const int drums = 9, bass = 1, acc1 = 0;
    const std::vector<PART_CHANNEL> parts = {{drums, 9}, {bass, 1}, {acc1, 0}};
    ExpectStripChannels(Frame(), mixer, &QL(), parts);
}

TEST_F(StyleEditorTest, TheEventListOfAStyleElementFollowsTheElementAndTrackChosen)
{
    ASSERT_NE(LoadFromRecentFiles(WriteStyle("Groove.stl")), nullptr);
    constexpr int kIntro = 0, kMain = 1, kBass = 1;
    struct Shown {
        int division = -1, variation = -1, chord = -1;
        std::vector<std::string> bass[3];  // the notes of MAIN 2, MAIN 1, INTRO 1
    } shown;
    // The notes listed: their Data 1 column.
    auto rows = [](CEditorEventsMIDI* editor) {
        std::vector<std::string> notes;
        for (int r = 0; r < editor->GetRows().RowCount(); ++r)
            if (std::string(editor->GetRows().CellText(r, 2).GetString()).find("NOTE ON") != std::string::npos)
                notes.push_back(std::string(editor->GetRows().CellText(r, 3).GetString()));
        return notes;
    };
    m_Vexa.World().Modals().Push([&](QDialog* window) {
        auto* editor = dynamic_cast<CEditorEventsMIDI*>(window);
        ASSERT_NE(nullptr, editor);
        shown.division = Chosen(window, IDC_EVENTS_DIVISION);
        shown.variation = Chosen(window, IDC_EVENTS_VARIATION);
        shown.chord = Chosen(window, IDC_EVENTS_CHORD);
        EXPECT_TRUE(Choose(window, IDC_EVENTS_TRACK, kBass));
        shown.bass[0] = rows(editor);
        GrabWindow(window, "event-list-style");
        EXPECT_TRUE(Choose(window, IDC_EVENTS_VARIATION, 0));
        shown.bass[1] = rows(editor);
        EXPECT_TRUE(Choose(window, IDC_EVENTS_DIVISION, kIntro));
        shown.bass[2] = rows(editor);
        ClickDlgItem(window, IDOK);
    });
    Command(ID_EVENT_EDITOR_STYLE);
    EXPECT_EQ(0, m_Vexa.World().Modals().Unanswered());
    // The element the style toolbar shows: MAIN 2 MAJOR.
    EXPECT_EQ(kMain, shown.division);
    EXPECT_EQ(1, shown.variation);
    EXPECT_EQ(0, shown.chord);
    // BASS plays its note (key 40) in MAIN 2 and MAIN 1; the intro has no pattern.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(1u, shown.bass[k].size());
        EXPECT_EQ("040   E 2", shown.bass[k][0]);
    }
    EXPECT_TRUE(shown.bass[2].empty());
    // The toolbar's element is the same as before.
    EXPECT_EQ(kMain, ComboValue(ID_COMBO_STYLE_DIVISION));
    EXPECT_EQ(1, ComboValue(ID_COMBO_STYLE_VARIATION));
}

namespace {

// The style editor with the simulated Cantara-2 sound module enabled beside the arranger.
class StyleWithSoundModuleTest : public StyleEditorTest {
protected:
    void Configure(CWorkspaceSettings& settings) override
    {
        VexaWorld::Enable(settings, INSTRUMENT_SOUND_MODULE, "Cantara-2");
    }
    void SetUp() override
    {
        m_Module.OpenVirtual("Cantara-2");
        StyleEditorTest::SetUp();
    }
    void TearDown() override
    {
        StyleEditorTest::TearDown();
        m_Module.Close();
    }

    CCantaraPeer m_Module;
};

} // namespace

TEST_F(StyleWithSoundModuleTest, TheStyleCommandsSayThatTheSoundModuleEditsNoStyles)
{
    const struct {
        UINT command;
        const char* name;
    } commands[] = {{ID_STYLE_NEW, "New Style"}, {ID_STYLE_LOAD, "Load Style"}, {ID_STYLE_IMPORT_MODULES, "Import Style Modules"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        const size_t fileDialogs = m_Vexa.World().FileDialogs().Requests().size();
        m_Vexa.Boxes().Clear();
        m_Vexa.Boxes().Push(IDYES);  // a new style for the import
        Command(c.command);
        ASSERT_GE(m_Vexa.Boxes().Count(), 1u);
        EXPECT_EQ(m_Vexa.Boxes().LastText(), "Selected instrument not supported!");
        EXPECT_EQ(m_Vexa.Boxes().Count(), c.command == ID_STYLE_IMPORT_MODULES ? 2u : 1u);
        // No file is asked for, and no style is made.
        EXPECT_EQ(m_Vexa.World().FileDialogs().Requests().size(), fileDialogs);
        EXPECT_EQ(Style(), nullptr);
    }
}

// Adaptation -> "Show Look-Up (Substitution) Tables", ACC 1 chosen in the part list: the sub-part box
// shows no sub-part while the list shows no table; sub-part A chosen there, the table shows the
// sound ACC 1 plays, the one the style's part sent to the arranger, as the Part View names it.
TEST_F(StyleEditorTest, TheLookUpTableOfAChosenSubPartShowsTheSoundItPlays)
{
    using namespace stylefile;
    constexpr int kAcc1 = 0;  // ACC 1 of the style editor: the arranger's part 1
    const SOUND_TYPE* digitalEp = QL().FindSoundEntry(5, 0, 0);
    ASSERT_NE(digitalEp, nullptr);
    ASSERT_STREQ(digitalEp->Name, "Digital EP");
    StyleFile file = TwoSections();
    Pattern acc;
    acc.part = 2;  // ACC 1
    acc.blocks = {PatchChange(0, 5, 0, 0), Note(60, 60, 100, 60)};
    file.section0.patterns.push_back(acc);
    const std::vector<std::uint8_t> bytes = file.Build();
    const std::string path = m_Vexa.World().File("Piano.stl");
    ASSERT_TRUE(WriteWholeFile(path, std::string(bytes.begin(), bytes.end())));
    m_QL.ClearTrace();
    ASSERT_NE(LoadFromRecentFiles(path), nullptr);
    Flush();
    // The arranger got the sound on ACC 1's channel.
    const int channel = QL().m_Parts[kAcc1]->GetRxChannel();
    const std::vector<std::vector<BYTE>> received = m_QL.Received();
    EXPECT_NE(std::find(received.begin(), received.end(), std::vector<BYTE>{BYTE(0xC0 | channel), 5}), received.end())
        << ::testing::PrintToString(received);

    m_App->GetCommands()->UpdateActions();
    QAction* show = m_App->GetCommands()->GetActions().Find(ID_LOOK_UP_TABLES);
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(show->isEnabled());
    show->trigger();
    Settle();
    CDialogLookUpTable* table = m_App->m_App.m_DlgLookUpTable.get();
    ASSERT_TRUE(table && m_App->IsLookUpTableDialogOpen());
    auto* parts = qobject_cast<QComboBox*>(FindDlgItem(table, IDC_LUT_PART));
    ASSERT_NE(parts, nullptr);
    const int entry = parts->findText(QStringLiteral("Ch %1: ACC 1").arg(channel + 1, 2, 10, QChar('0')));
    ASSERT_GE(entry, 0);
    // An entry clicked in the opened list of a box.
    const auto click = [this](QComboBox* box, int index) {
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(index, 0)).center());
        Settle();
    };
    click(parts, entry);
    EXPECT_EQ(table->windowTitle().toStdString(), "Zorvan QL-4m: Substitution Table: Part " + std::to_string(kAcc1 + 1));
    auto* subParts = qobject_cast<QComboBox*>(FindDlgItem(table, IDC_LUT_SUB_PART));
    ASSERT_NE(subParts, nullptr);
    EXPECT_EQ(subParts->currentIndex(), -1);
    EXPECT_TRUE(table->GetRows().empty());
    const int subPart = subParts->findText(QStringLiteral("A: Digital EP"));
    ASSERT_GE(subPart, 0);
    click(subParts, subPart);
    EXPECT_EQ(subParts->currentText().toStdString(), "A: Digital EP");
    ASSERT_FALSE(table->GetRows().empty());
    const LUT_ROW& sound = table->GetRows().front();
    EXPECT_STREQ(sound.Type, "Sound Patch");
    EXPECT_STREQ(sound.Sent, "Digital EP");
    EXPECT_STREQ(sound.Defined, "Digital EP");
    table->resize(760, 520);
    Settle();
    GrabWindow(table, "look-up-table-style-part");
    m_App->m_App.ShowLookUpTableDialog(false, INSTRUMENT_NONE, -1, -1);
}
