/*
 * Shows the enabled instruments as a tree of part groups, parts, sub-parts and pages, and runs the
 * menu commands on its rows. BuildPartNodes turns the instruments, the settings and the operation
 * mode into plain nodes, and FillPartView loads them into the tree. Nodes carry a packed word
 * naming the instrument, part, sub-part and kind; opening a row or running a command decodes that
 * word again, so no row holds a pointer to an instrument. The menu commands find their target
 * through CommandNode and CommandInstrument, which prefer the row the menu was opened on to the
 * selected one. Commands that change what the rows show call FillPartView afterwards to rebuild
 * the tree. Part tables are read and changed under CPartLutLock.
 */
#include "app/ui/views/CPartView.h"

#include <functional>
#include <utility>
#include <vector>

#include <QMenu>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorStyle.h"
#include "app/ui/views/CViewApplication.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewImages.h"
#include "app/ui/views/ViewMenus.h"
#include "app/ui/views/ViewTables.h"
#include "app/ui/views/ViewWords.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CCmdUI.h"

namespace {

// An exclusive limit for part indexes, part counts and instrument ids: 255 is accepted, 256 is
// not.
constexpr int kMaxItems = 256;

// Does nothing when there is no application or instrument application to show the message, so
// callers need no test of their own.
void Box(CViewApplication* app, const CString& text)
{
    if (app && app->Instruments())
        app->Instruments()->ShowMessageBox(text.GetString(), MB_OK);
}

// The instrument must not be null; BuildPartNodes skips ids without one before calling this.
CString FamilyAndModel(const CInstrument* instrument)
{
    CString text;
    text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
    return text;
}

// GetPartLut returns 0 on success. A part without a table counts as not a drum part. The lock is
// held just for reading the flag and is released on return.
bool IsDrumPart(CInstrument* instrument, int part)
{
    PART_LUT* lut = nullptr;
    if (instrument->GetPartLut(&lut, part) != 0 || !lut)
        return false;
    CPartLutLock lock(lut);
    return lut->DrumFlag != 0;
}

// The bank of the module's General MIDI sounds.
constexpr int kGmBankMsb = 121;

// The text of the sound a part's sub-part plays (-1: the part's own); empty when the sub-part
// plays none and withDefault is off, else "---".
CString PartSoundText(CInstrument* instrument, int part, int subPart, bool withDefault, bool* assigned)
{
    CString text = withDefault ? "---" : "";
    if (assigned)
        *assigned = false;
    // A subPart of -1 skips this range test and asks for the sound of the part itself.
    if (subPart >= 0 && subPart >= instrument->GetSubPartCount(part))
        return text;
    const SUBPART_SOUND playing = instrument->GetSubPartSound(part, subPart);
    if (playing.Origin == SUBPART_SOUND_NONE)
        return text;
    if (assigned)
        *assigned = true;
    // The key packs the program in bits 0 to 7, CC00 in bits 8 to 15 and CC32 in bits 16 to 23.
    // For example 0x017905 gives program 5, CC00 121 and CC32 1.
    const int program = playing.Key & 0xFF;
    const int msb = playing.Key >> 8 & 0xFF;
    const int lsb = playing.Key >> 16 & 0xFF;
    SOUND_TYPE* sound = instrument->FindPartSound(part, subPart);
    // A bank the module's list lacks (its parts start on one) plays the General MIDI sound of the
    // program.
    if (!sound && instrument->m_TypeId == INSTRUMENT_SOUND_MODULE && !IsDrumPart(instrument, part))
        sound = instrument->FindSoundEntry(program, kGmBankMsb, 0);
    // A known sound is shown by its name; the numbers below are the fallback for a key that no
    // list resolves.
    if (sound) {
        RecordGetName(sound, &text);
        return text;
    }
    // MIDI data values end at 127. A key with a larger field keeps the default text, although
    // assigned is already true by then. Program 5 with CC00 121 and CC32 1 reads "PC: 005  / CC00:
    // 121 / CC32: 001".
    if (program <= 127 && msb <= 127 && lsb <= 127)
        text.Format("PC: %03d  / CC00: %03d / CC32: %03d", program, msb, lsb);
    return text;
}

// Calls the function (when given) on each sub-part with a chosen sound among the one clicked
// (subPart 0 or more) or all of the part's, under the table's lock; true when there was one.
bool ForChosenSubParts(CInstrument* instrument, int part, int subPart,
                       const std::function<void(int, SUBPART_LUT*)>& reset)
{
    PART_LUT* lut = nullptr;
    // The tests run left to right, so the instrument is known to exist and the part to be in range
    // before the table is fetched.
    if (!instrument || part < 0 || part >= instrument->m_PartCount || instrument->GetPartLut(&lut, part) != 0 || !lut)
        return false;
    CPartLutLock lock(lut);
    bool found = false;
    for (int i = 0; i < lut->SubPartCount && lut->SubParts; ++i) {
        SUBPART_LUT* sub = &lut->SubParts[i];
        // A negative DefinedKey means no sound was chosen for the sub-part. With subPart 2 the
        // other indexes are skipped; with -1 each sub-part is looked at.
        if ((subPart >= 0 && i != subPart) || sub->DefinedKey < 0)
            continue;
        found = true;
        // Without a function the loop merely answers whether there is anything to reset, which
        // OnUpdateResetSubstitutionTable uses to enable its command. A given function runs while
        // the table is locked, so longer work belongs after the call.
        if (reset)
            reset(i, sub);
    }
    return found;
}

}  // namespace

// Song mode has no update handler here, so OnSongMode itself reports when the operation mode does
// not suit it.
BEGIN_MESSAGE_MAP(CPartView, CDockablePane)
    ON_COMMAND(ID_OPEN_WINDOW, OnOpenWindow)
    ON_COMMAND(ID_INSTRUMENT_SETTINGS, OnInstrumentSettings)
    ON_UPDATE_COMMAND_UI(ID_INSTRUMENT_SETTINGS, OnUpdateInstrumentSettings)
    ON_COMMAND(ID_CLOSE_INSTRUMENT_WINDOWS, OnCloseInstrumentWindows)
    ON_COMMAND(ID_OPEN_INSTRUMENT_WINDOWS, OnOpenInstrumentWindows)
    ON_COMMAND(ID_INSTRUMENT_MIDI_DEVICE, OnInstrumentMidiDevice)
    ON_UPDATE_COMMAND_UI(ID_INSTRUMENT_MIDI_DEVICE, OnUpdateInstrumentMidiDevice)
    ON_COMMAND(ID_RESET_SOUND_ASSIGNMENT, OnResetSoundAssignment)
    ON_COMMAND(ID_DRUMS_PART, OnDrumsPart)
    ON_UPDATE_COMMAND_UI(ID_DRUMS_PART, OnUpdateDrumsPart)
    ON_COMMAND(ID_SHOW_SUBSTITUTION_TABLE, OnShowSubstitutionTable)
    ON_UPDATE_COMMAND_UI(ID_SHOW_SUBSTITUTION_TABLE, OnUpdateShowSubstitutionTable)
    ON_COMMAND(ID_RESET_SUBSTITUTION_TABLE, OnResetSubstitutionTable)
    ON_UPDATE_COMMAND_UI(ID_RESET_SUBSTITUTION_TABLE, OnUpdateResetSubstitutionTable)
    ON_COMMAND(ID_SONG_MODE, OnSongMode)
END_MESSAGE_MAP()

CPartView::CPartView()
{
    m_pContent = new QWidget;
    auto* layout = new QVBoxLayout(m_pContent);
    // The tree inset by one pixel; the toolbar is not shown (m_bToolBar 0).
    layout->setContentsMargins(1, 1, 1, 1);
    // Adding the tree to the layout makes the content widget its Qt parent, although the tree is a
    // member of this class.
    layout->addWidget(&m_wndTree);
    SetContent(m_pContent);
    m_wndTree.SetImages(LoadViewImages(IDB_PART_VIEW_IMAGES));
    m_wndTree.OnSelectionChanged = [this](QTreeWidgetItem* item) {
        // An open menu keeps the row it was opened on; afterwards commands act on the selection.
        if (!m_pMenu || !m_pMenu->isVisible())
            m_MenuNode = false;
        // Selecting a row opens its window at once, but only while selection tracking is on. TRUE
        // tells OpenSelectedItem that the user did not ask for it explicitly, which keeps
        // instrument rows from opening.
        if (item && m_bSelectionTracking)
            OpenSelectedItem(TRUE);
    };
    m_wndTree.OnContextMenu = [this](QTreeWidgetItem* item, QPoint global) { ShowContextMenu(item, global); };
}

// An application set on the view wins over the global one. The result can still be null, as the
// callers' tests allow for.
CViewApplication* CPartView::GetApplication() const
{
    return m_pApp ? m_pApp : GetViewApplication();
}

void CPartView::AdjustLayout()
{
    // The layout of the content keeps the tree in place.
}

// Remembers the pane's width in the workspace settings. It is stored only while the pane is docked
// and visible, so the width of a floating or hidden pane does not replace it, and not in the three
// task states excluded below.
void CPartView::resizeEvent(QResizeEvent* event)
{
    CDockablePane::resizeEvent(event);
    CViewApplication* app = GetApplication();
    if (!app || !app->Instruments())
        return;
    const int state = app->Instruments()->GetTaskState();
    if (state == 0 || state == 6 || state == 11)
        return;
    if (IsDocked() && isVisible()) {
        if (CWorkspaceSettings* settings = app->Instruments()->GetWorkspaceSettings())
            settings->m_PartWindowWidth = event->size().width();
    }
}

// The range tests only warn: the word is built and returned even after a message. Callers that
// must stop on too many parts check the count themselves first, as BuildPartNodes does.
DWORD CPartView::MakeItemData(int part, int subPart, int instrumentId, int kind, CViewApplication* app)
{
    if (instrumentId >= kMaxItems)
        Box(app, "Too many instruments!");
    if (part >= kMaxItems)
        Box(app, "Too many tracks in an instruments!");
    return MakePartNodeWord(part, subPart, instrumentId, kind);
}

// Returns true with no nodes when there is no instrument application or it is still starting up,
// as an empty tree is then the right result. It returns false, also with no nodes, after a limit
// was exceeded and reported.
bool CPartView::BuildPartNodes(CViewApplication* app, VIEW_NODES* nodes)
{
    nodes->clear();
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    if (!instruments || instruments->IsStartingUp())
        return true;
    CWorkspaceSettings* settings = instruments->GetWorkspaceSettings();
    const int mode = instruments->GetOperationMode();
    // Must be tested before each use of OperationModeTable, because the mode is an index into it.
    const bool validMode = IsValidOperationMode(mode);
    const std::vector<int> list = app->GetInstrumentList();
    int counted = 0;
    for (int id : list) {
        // Counts each listed id before the enabled test below, so disabled instruments use up the
        // limit too. The 256th id makes the build fail, and the nodes already made are dropped
        // rather than shown as a partial tree.
        if (++counted >= kMaxItems) {
            Box(app, "Too many instruments defined.\nCannot build the tree view!");
            nodes->clear();
            return false;
        }
        const INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(id) : nullptr;
        CInstrument* instrument = instruments->FindInstrument(id);
        if (!record || !record->m_Enabled || !instrument)
            continue;

        CString text = FamilyAndModel(instrument);
        if (record->m_ShowMode == 1 && validMode) {
            CString suffix;
            suffix.Format(" (%s)", OperationModeTable[mode].Name);
            text += suffix;
        }
        VIEW_NODE& root = nodes->emplace_back();
        root.Text = text;
        root.Image = 0;
        root.Bold = true;
        root.Word = MakeItemData(0, -1, id, PART_NODE_INSTRUMENT, app);
        root.Expanded = true;

        // The group rows share one word with part 0 and sub-part -1. It still names the
        // instrument, so commands that need nothing more work on a group row as well.
        const DWORD groupWord = MakeItemData(0, -1, id, PART_NODE_GROUP, app);
        VIEW_NODE* toneGroup = nullptr;
        VIEW_NODE* styleGroup = nullptr;
        VIEW_NODE* songGroup = nullptr;
        // The groups are created before the parts are known, so a group can stay empty. A group
        // left null hides its kind of parts in this mode. The pointers are kept while more groups
        // are added, so Add must not move children it returned earlier.
        if (instrument->IsArrangerModeActive(settings, instruments) && validMode && OperationModeTable[mode].ToneParts)
            toneGroup = &root.Add(instrument->m_GroupLabels[1], 0, groupWord);
        if (mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_STYLE_EDITOR)
            styleGroup = &root.Add(instrument->m_GroupLabels[3], 0, groupWord);
        if (mode == OPERATION_MODE_SOUND_MODULE)
            songGroup = &root.Add(instrument->m_GroupLabels[0], 0, groupWord);
        else if (mode == OPERATION_MODE_SONGS_THRU || mode == OPERATION_MODE_SONG_EDITOR)
            songGroup = &root.Add(instrument->m_GroupLabels[2], 0, groupWord);
        for (VIEW_NODE* group : {toneGroup, styleGroup, songGroup}) {
            if (group)
                group->Expanded = true;
        }

        // Checked before the part loop, so the part indexes packed into the words stay below the
        // limit.
        if (instrument->m_PartCount >= kMaxItems) {
            CString message;
            message.Format("Instrument %s %s has %d parts.\nMIRUVO supports max. %d parts.\nCannot continue with the tree view!",
                           instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString(),
                           instrument->m_PartCount, kMaxItems);
            Box(app, message);
            nodes->clear();
            return false;
        }
        for (int l = 0; l < instrument->m_PartCount; ++l) {
            // The loop runs over positions and the instrument maps each one to a part index for
            // the current mode, which sets the order of the rows. A result outside the part array,
            // or an empty slot in it, gives no row.
            const int index = instrument->MapPartIndex(mode, l);
            if (index < 0 || index >= instrument->m_PartCount || !instrument->m_Parts || !instrument->m_Parts[index])
                continue;
            CInstrumentPart* part = instrument->m_Parts[index];
            VIEW_NODE* group = nullptr;
            // The first match wins: tone, then style, then song. A tone part whose group is absent
            // falls through to the later tests and is left out if they fail too.
            if (part->GetKind() == PART_KIND_TONE && toneGroup)
                group = toneGroup;
            else if (instrument->IsStylePart(index) && styleGroup)
                group = styleGroup;
            else if (part->GetKind() == PART_KIND_SONG && songGroup)
                group = songGroup;
            // A part whose tables cannot be fetched gets no row either.
            if (!group || instrument->GetPartLuts(nullptr, nullptr, nullptr, index, -1) != 0)
                continue;

            const int subParts = instrument->GetSubPartCount(index);
            // A part with sub-parts leaves its own sound empty, since the rows below it name the
            // sounds. Without sub-parts it shows its sound, or "---" when it has none.
            const CString sound = subParts > 0 ? CString() : PartSoundText(instrument, index, -1, true, nullptr);
            CString label;
            instrument->FormatPartLabel(mode, &label, false, index + 1, -1, settings);
            const int channel = part->GetRxChannel();
            CString partText;
            // Channels are stored from 0 and shown from 1, so 9 reads "Ch 10". Values outside 0 to
            // 15 are no MIDI channel and show as dashes.
            if (channel > 15 || channel < 0)
                partText.Format("%s (Ch --): %s", label.GetString(), sound.GetString());
            else
                partText.Format("%s (Ch %d): %s", label.GetString(), channel + 1, sound.GetString());
            const bool drums = IsDrumPart(instrument, index);
            // Drum parts and their sub-parts get their own images: 4 instead of 3 for the part, 6
            // instead of 5 for the sub-part. OnDrumsPart therefore has to refill the tree.
            VIEW_NODE& partNode = group->Add(partText, drums ? 4 : 3, MakeItemData(index, -1, id, PART_NODE_PART, app));
            const int active = instrument->GetActiveSubPart(index);
            for (int i = 0; i < subParts; ++i) {
                bool assigned = false;
                // The default text is off here because assigned decides between the sound and the
                // "not assigned" text.
                CString subSound = PartSoundText(instrument, index, i, false, &assigned);
                if (!assigned)
                    subSound = " - not assigned - ";
                if (i == active)
                    subSound += " (active)";
                CString subText;
                // Sub-parts are lettered from their index: 0 is A, 2 is C.
                subText.Format("Sub-Part %c: %s", 'A' + i, subSound.GetString());
                partNode.Add(subText, drums ? 6 : 5, MakeItemData(index, i, id, PART_NODE_SUB_PART, app));
            }
            partNode.Expanded = true;
        }

        // Folder rows carry a fixed word that names no instrument. CommandInstrument recognises it
        // and returns null, so the instrument commands do nothing on them.
        VIEW_NODE& general = root.Add("General", 0, PART_NODE_FOLDER_WORD);
        struct Page {
            int code;
            const char* text;
            int image;
        };
        const CString performances = instrument->m_GroupLabels[10];
        // Each entry holds a page code, a title and an image. A null title takes the instrument's
        // own label instead. The array order is the order of the rows, which need not follow the
        // codes.
        const Page generalPages[] = {{3, "Expansion", 8}, {4, "Styles", 10}, {7, nullptr, 11}, {6, "Effects", 9}, {8, "Setup", 15}};
        for (const Page& page : generalPages) {
            // The page code is packed into the part field of the word, and OpenSelectedItem hands
            // it on as the page to open. For a page row that field is therefore not a part index.
            if (instrument->SupportsFeature(settings, page.code))
                general.Add(page.text ? CString(page.text) : performances, page.image,
                            MakeItemData(page.code, -1, id, PART_NODE_PAGE, app));
        }
        general.Expanded = true;
        VIEW_NODE& mixers = root.Add("Mixers", 0, PART_NODE_FOLDER_WORD);
        const bool arrangerMode = instrument->IsArrangerModeActive(settings, instruments);
        // Page code 5 is titled "Song Parts" in arranger mode and "Mixer" otherwise; the code and
        // the image stay the same.
        const Page mixerPages[] = {{0, nullptr, 7}, {1, "Style Parts", 12}, {2, "Song Parts", 14},
                                   {5, arrangerMode ? "Song Parts" : "Mixer", 13}};
        for (const Page& page : mixerPages) {
            if (instrument->SupportsFeature(settings, page.code))
                mixers.Add(page.text ? CString(page.text) : instrument->m_GroupLabels[1], page.image,
                           MakeItemData(page.code, -1, id, PART_NODE_PAGE, app));
        }
        mixers.Expanded = true;
    }
    return true;
}

// The tree is emptied before the build, so a failed build leaves it empty instead of showing rows
// of an outdated state.
void CPartView::FillPartView()
{
    VIEW_NODES nodes;
    m_wndTree.DeleteAllItems();
    if (!BuildPartNodes(GetApplication(), &nodes))
        return;
    m_wndTree.Fill(std::move(nodes));
}

// Opens or updates the window for the selected row. Instrument rows open only on an explicit
// command, part and sub-part rows go through UpdatePartDocuments, and group rows open nothing.
void CPartView::OpenSelectedItem(BOOL fromSelection)
{
    QTreeWidgetItem* item = m_wndTree.SelectedItem();
    CViewApplication* app = GetApplication();
    if (!item || !app)
        return;
    const DWORD word = static_cast<DWORD>(CViewTree::ItemWord(item));
    const PART_NODE_FIELDS fields = DecodePartNodeWord(word);
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    // The part field serves two purposes: a part index for part rows and a page code for page
    // rows. The kind decides how the receiver must read it.
    page.Page = fields.Part;
    page.SubPart = fields.SubPart;
    page.InstrumentId = fields.InstrumentId;
    switch (fields.Kind) {
    case PART_NODE_INSTRUMENT:
        if (fromSelection)
            return;
        page.ViewKind = VIEW_KIND_INSTRUMENT;
        page.SubPart = -1;
        app->UpdateDocument(page);
        break;
    case PART_NODE_PART:
    case PART_NODE_SUB_PART:
        if (app->Instruments())
            app->Instruments()->UpdatePartDocuments(page);
        break;
    case PART_NODE_PAGE:
        page.ViewKind = VIEW_KIND_INSTRUMENT_PAGE;
        app->UpdateDocument(page);
        break;
    default:
        break;
    }
}

QMenu* CPartView::GetOpenMenu() const
{
    return m_pMenu.data();
}

// Records the clicked row in the menu members before the menu pops up, since the commands run
// later and read their target from there. A click beside the rows records no row and shows the
// instrument menu.
void CPartView::ShowContextMenu(QTreeWidgetItem* item, QPoint global)
{
    m_MenuInstrumentId = INSTRUMENT_NONE;
    m_MenuKind = -1;
    // The menu's commands act on the row clicked, whatever the tree selects meanwhile.
    m_MenuNode = item != nullptr;
    m_MenuWord = 0;
    UINT menuId = IDR_PART_VIEW_INSTRUMENT;
    if (item) {
        m_MenuWord = static_cast<DWORD>(CViewTree::ItemWord(item));
        const PART_NODE_FIELDS fields = DecodePartNodeWord(m_MenuWord);
        m_MenuInstrumentId = static_cast<std::int16_t>(fields.InstrumentId);
        m_MenuKind = fields.Kind;
        menuId = PartViewMenuForKind(fields.Kind);
    }
    // The earlier menu is closed before the pointer is replaced; afterwards this view could no
    // longer reach it.
    if (m_pMenu)
        m_pMenu->close();
    m_pMenu = MakeViewMenu(menuId, this, this);
    // A position with a negative x opens the menu at the pane's top left corner instead.
    if (m_pMenu)
        m_pMenu->popup(global.x() < 0 ? mapToGlobal(QPoint(0, 0)) : global);
}

// Finds the word a command acts on, in this order: the row the menu was opened on, the selected
// row, then the instrument and kind last recorded for a menu. It returns false and leaves the word
// untouched when none of them exists.
bool CPartView::CommandNode(DWORD* word) const
{
    if (m_MenuNode) {
        *word = m_MenuWord;
        return true;
    }
    if (QTreeWidgetItem* item = m_wndTree.SelectedItem()) {
        *word = static_cast<DWORD>(CViewTree::ItemWord(item));
        return true;
    }
    // Reached when the menu row was given up and nothing is selected. The rebuilt word keeps only
    // the instrument and the kind, with part 0 and sub-part -1.
    if (m_MenuInstrumentId == INSTRUMENT_NONE)
        return false;
    *word = MakePartNodeWord(0, -1, m_MenuInstrumentId, m_MenuKind);
    return true;
}

// Resolves the command's row to an instrument and fills the outputs that are not null. Without an
// application or a row the outputs are not written, so callers preset them to -1. For a folder row
// they are written although the result is null.
CInstrument* CPartView::CommandInstrument(int* part, int* subPart, int* kind) const
{
    DWORD word = 0;
    CViewApplication* app = GetApplication();
    if (!app || !app->Instruments() || !CommandNode(&word))
        return nullptr;
    const PART_NODE_FIELDS fields = DecodePartNodeWord(word);
    if (part)
        *part = fields.Part;
    if (subPart)
        *subPart = fields.SubPart;
    if (kind)
        *kind = fields.Kind;
    if (word == PART_NODE_FOLDER_WORD)
        return nullptr;
    return app->Instruments()->FindInstrument(fields.InstrumentId);
}

void CPartView::OnOpenWindow()
{
    OpenSelectedItem(FALSE);
}

void CPartView::OnInstrumentSettings()
{
    int kind = -1;
    CInstrument* instrument = CommandInstrument(nullptr, nullptr, &kind);
    CViewApplication* app = GetApplication();
    // An instrument was found only if the application exists, so app needs no null test after the
    // first condition. The other commands here rely on the same rule.
    if (instrument && kind == PART_NODE_INSTRUMENT && app->HasDialog(ViewDialog::InstrumentSettings))
        app->ShowInstrumentSettings(instrument->m_TypeId);
}

void CPartView::OnUpdateInstrumentSettings(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(app && app->HasDialog(ViewDialog::InstrumentSettings));
}

void CPartView::OnCloseInstrumentWindows()
{
    int kind = -1;
    CInstrument* instrument = CommandInstrument(nullptr, nullptr, &kind);
    if (instrument && kind == PART_NODE_INSTRUMENT)
        GetApplication()->CloseInstrumentDocuments(instrument->m_TypeId, true);
}

void CPartView::OnOpenInstrumentWindows()
{
    int kind = -1;
    CInstrument* instrument = CommandInstrument(nullptr, nullptr, &kind);
    if (!instrument || kind != PART_NODE_INSTRUMENT)
        return;
    // Closes the instrument's windows first, with the same call as OnCloseInstrumentWindows,
    // before its views are opened.
    GetApplication()->CloseInstrumentDocuments(instrument->m_TypeId, true);
    GetApplication()->OpenInstrumentViews(instrument->m_TypeId);
}

void CPartView::OnInstrumentMidiDevice()
{
    CInstrument* instrument = CommandInstrument(nullptr, nullptr, nullptr);
    CViewApplication* app = GetApplication();
    if (instrument && app->HasDialog(ViewDialog::MidiDevice))
        app->EditMidiConnection(instrument->m_TypeId);
}

void CPartView::OnUpdateInstrumentMidiDevice(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(app && app->HasDialog(ViewDialog::MidiDevice));
}

void CPartView::OnResetSoundAssignment()
{
    CInstrument* instrument = CommandInstrument(nullptr, nullptr, nullptr);
    if (!instrument)
        return;
    // No part is passed: the row serves only to pick the instrument, whichever of its rows was
    // clicked. The sound texts in the tree may differ afterwards, hence the refill.
    instrument->CleanLookUpTables(GetApplication()->Instruments(), false, true);
    FillPartView();
}

// Switches the drum flag of the part, then opens the part's windows and refills the tree so that
// the images follow the flag.
void CPartView::OnDrumsPart()
{
    int part = -1;
    CInstrument* instrument = CommandInstrument(&part, nullptr, nullptr);
    if (!instrument || part < 0 || part >= instrument->m_PartCount)
        return;
    PART_LUT* lut = nullptr;
    if (instrument->GetPartLut(&lut, part) != 0 || !lut)
        return;
    {
        // The input thread reads the mark; it changes under the table's lock.
        CPartLutLock lock(lut);
        lut->DrumFlag = lut->DrumFlag ? 0 : 1;
    }
    CViewApplication* app = GetApplication();
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.Page = part;
    page.InstrumentId = instrument->m_TypeId;
    // Such an instrument gets the VIEW_KIND_PART_MISC window first and the VIEW_KIND_PART_MAIN
    // window after it; others get just the latter. The page structure is reused, with only its
    // view kind changed.
    if (instrument->IsArrangerQL()) {
        page.ViewKind = VIEW_KIND_PART_MISC;
        app->OpenInstrumentWindow(page);
    }
    page.ViewKind = VIEW_KIND_PART_MAIN;
    app->OpenInstrumentWindow(page);
    FillPartView();
}

void CPartView::OnUpdateDrumsPart(CCmdUI* ui)
{
    int part = -1;
    CInstrument* instrument = CommandInstrument(&part, nullptr, nullptr);
    // The range test comes before IsDrumPart, which does not check the part itself. Without a
    // valid part the command shows unchecked.
    bool drums = instrument && part >= 0 && part < instrument->m_PartCount && IsDrumPart(instrument, part);
    ui->Enable(TRUE);
    ui->SetCheck(drums ? 1 : 0);
}

void CPartView::OnShowSubstitutionTable()
{
    CViewApplication* app = GetApplication();
    if (!app->HasDialog(ViewDialog::LookUpTable))
        return;
    // The command toggles the dialog. An open one is closed before any row is looked up, so
    // closing works even when no instrument row is selected.
    if (app->IsLookUpTableDialogOpen()) {
        app->ShowLookUpTableDialog(false, INSTRUMENT_NONE, -1, -1);
        return;
    }
    int part = -1;
    int subPart = -1;
    CInstrument* instrument = CommandInstrument(&part, &subPart, nullptr);
    if (instrument && part >= 0 && part < instrument->m_PartCount)
        app->ShowLookUpTableDialog(true, instrument->m_TypeId, part, subPart);
}

void CPartView::OnUpdateShowSubstitutionTable(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(app && app->HasDialog(ViewDialog::LookUpTable));
}

// Removes the chosen sounds from one sub-part, or from all of the part's when the row is the part
// itself. The tables come first, then the loaded song and style, and the sounds are sent last, so
// that the instrument receives the state after the reset.
void CPartView::OnResetSubstitutionTable()
{
    int part = -1;
    int subPart = -1;
    CInstrument* instrument = CommandInstrument(&part, &subPart, nullptr);
    std::vector<int> resetSubParts;
    // Runs under the table's lock, so it only clears the choice and notes the index. The sounds
    // are sent from that list once ForChosenSubParts has released the lock.
    auto reset = [&resetSubParts](int index, SUBPART_LUT* sub) {
        SubPartSetDefinedSound(sub, LUT_KEY_NONE);
        resetSubParts.push_back(index);
    };
    // A true result also proves that the instrument exists and the part is in range, which the
    // code below relies on.
    if (!ForChosenSubParts(instrument, part, subPart, reset))
        return;
    // The song's sub-tracks on these sub-parts play their suggestions again.
    CViewApplication* app = GetApplication();
    CEditorPlayer* player = app->GetEditorPlayer();
    // The player may be absent, and either entry may be null when nothing is loaded; the loop
    // skips those.
    CEditorSong* songs[2] = {player ? player->GetSong() : nullptr, player ? player->GetStyle() : nullptr};
    for (CEditorSong* song : songs) {
        if (!song)
            continue;
        // A clicked sub-part 2 resets just the entries for sub-part 2, while a part row, with
        // subPart -1, resets the entries of all its sub-parts.
        for (CSubstitute& s : song->m_Substitutes)
            if (s.m_InstrumentId == instrument->m_TypeId && s.m_PartIndex == part &&
                (subPart < 0 || s.m_SubPart == subPart))
                s.m_SelectedSound = LUT_KEY_NONE;
    }
    // The instrument gets the sound the views name now.
    for (int index : resetSubParts)
        instrument->SendSubPartSound(part, index);
    app->SetModifiedFlag();
    app->RedrawViews();
    app->Instruments()->RefreshLookUpTableDialog();
}

void CPartView::OnUpdateResetSubstitutionTable(CCmdUI* ui)
{
    int part = -1;
    int subPart = -1;
    CInstrument* instrument = CommandInstrument(&part, &subPart, nullptr);
    // Passing no function changes nothing and just asks whether a chosen sound exists. A null
    // instrument is allowed and disables the command.
    ui->Enable(ForChosenSubParts(instrument, part, subPart, nullptr));
}

void CPartView::OnSongMode()
{
    CViewApplication* app = GetApplication();
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    if (!instruments)
        return;
    const int mode = instruments->GetOperationMode();
    // Only the two editor modes use the switch; in other modes the user gets a message and the
    // setting stays as it was.
    if (mode != OPERATION_MODE_STYLE_EDITOR && mode != OPERATION_MODE_SONG_EDITOR) {
        instruments->ShowMessageBox("Only effective in Song or Style Editor Mode\n(if song or style is loaded)", MB_OK);
        return;
    }
    CWorkspaceSettings* settings = instruments->GetWorkspaceSettings();
    // Any value other than 1 becomes 1, and 1 becomes 0. The setting is saved at once and the tree
    // rebuilt, since the part labels are formatted with these settings.
    settings->m_SongMode = settings->m_SongMode == 1 ? 0 : 1;
    instruments->SaveSettings();
    FillPartView();
}
