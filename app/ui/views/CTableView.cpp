/*
 * Shows the instruments' look-up tables as a tree of instrument, channel, sub-channel and
 * controller rows, and runs the commands of its tool bar and context menus. FillTableView lets
 * BuildTableNodes make the rows from copies of the tables, then hands them to the tree. A row's
 * 64-bit word is its identity: m_State.Expanded remembers open rows by it, and OnSelection and
 * ShowContextMenu decode it into m_Selection, on which the commands act. Some commands work on the
 * part or its table directly, while others post a message to the instrument's input thread and do
 * not refill the tree themselves.
 */
#include "app/ui/views/CTableView.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <QMenu>
#include <QVBoxLayout>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/ParameterMessage.h"
#include "app/instruments/ParameterValueText.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "app/ui/views/CViewApplication.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewImages.h"
#include "app/ui/views/ViewMenus.h"
#include "platform/base/Log.h"
#include "platform/ui/CCmdUI.h"
#include "stylelib/StyleTables.h"
#include "suite/PartParameters.h"

namespace {

// Compares whole words, so a row is found again after a rebuild only when everything packed into
// its word is unchanged. A channel that now belongs to another part has a different word and
// counts as a new row.
bool Listed(const TABLE_VIEW_STATE& state, std::uint64_t word)
{
    return std::find(state.Expanded.begin(), state.Expanded.end(), word) != state.Expanded.end();
}

// A negative key or a key without a sound gives an empty name, so callers can append the result
// without testing it.
CString SoundName(CInstrument* instrument, int key)
{
    CString name;
    if (key >= 0) {
        if (SOUND_TYPE* sound = instrument->FindSoundByKey(key, false))
            RecordGetName(sound, &name);
    }
    return name;
}

// The texts of one rebuild: controller names and value texts, made once per instrument.
struct TextCache {
    // Must be set before the first call of Value, which formats for this instrument; AddChannels
    // makes a fresh cache for each instrument.
    CInstrument* Instrument = nullptr;
    // Keyed by entry and value together: entry 7 with value 100 is 7 * 256 + 100 = 1892. Only the
    // low byte of the value enters the key, so the values of an entry must differ in that byte to
    // get texts of their own.
    std::unordered_map<int, CString> Values;
    std::unordered_map<int, CString> Names;

    // The returned reference stays valid while more texts are added, because an unordered_map does
    // not move its elements when it grows. try_emplace puts in an empty string, which is formatted
    // in place the first time only.
    const CString& Value(int entry, int value)
    {
        auto [it, added] = Values.try_emplace(entry << 8 | (value & 0xFF));
        if (added)
            FormatParameterValue(Instrument, Controller4Parts[entry].DisplayType, value, -1, &it->second);
        return it->second;
    }
    const CString& Name(int entry)
    {
        auto [it, added] = Names.try_emplace(entry);
        if (added)
            it->second = PartControllerGetName(entry);
        return it->second;
    }
};

// A copy of a channel's table, taken under its lock.
struct TableSnapshot {
    BYTE DrumFlag = 0;
    // Negative means that the default sub-part has no defined key; AddChannels chooses the row's
    // image by it.
    std::int32_t DefaultDefinedKey = -1;
    std::vector<SUBPART_LUT> SubParts;
};

// Copying lets the rows be built, with their name look-ups and formatting, without holding up
// other users of the table's lock. Returns false, leaving the snapshot as it was, when the
// instrument has no input thread, the channel is out of range or there is no table.
bool TakeSnapshot(CInstrument* instrument, int channel, TableSnapshot* snapshot)
{
    CInputMIDI* input = instrument->GetInputThread();
    if (!input || channel < 0 || channel >= input->GetPartLutCount())
        return false;
    PART_LUT* lut = input->GetPartLut(channel);
    if (!lut)
        return false;
    CPartLutLock lock(lut);
    snapshot->DrumFlag = lut->DrumFlag;
    snapshot->DefaultDefinedKey = lut->DefaultSubPart.DefinedKey;
    // A table without sub-parts is still a success: the channel gets its row, just with nothing
    // below it.
    if (lut->SubPartCount > 0 && lut->SubParts)
        snapshot->SubParts.assign(lut->SubParts, lut->SubParts + lut->SubPartCount);
    return true;
}

// Adds a row for each sub-part of the snapshot and, if wanted, a row for each controller with
// received and defined values as its children. It works on the copy alone, so no table lock is
// taken here.
void AddSubChannels(VIEW_NODE& row, int channel, int partNumber, CInstrument* instrument, const TableSnapshot& table,
                    const TABLE_VIEW_STATE& state, bool editorMode, bool showControllers, TextCache& texts)
{
    const int id = instrument->m_TypeId;
    for (int e = 0; e < static_cast<int>(table.SubParts.size()); ++e) {
        const SUBPART_LUT& sub = table.SubParts[e];
        CString text;
        // With e = 0 on channel index 2 the editor modes show "Channel 3, Sub-Channel 1", while
        // the other modes show "A: " and the name of the received sound.
        if (editorMode)
            text.Format("Channel %d, Sub-Channel %d", channel + 1, e + 1);
        else
            text.Format("%c: %s", 'A' + e, SoundName(instrument, sub.ReceivedKey).GetString());
        int image = 19;
        // A sent key of 0 or more means that a sound goes out for the received one, so the row
        // shows both names around the arrow and changes its image.
        if (sub.SentKey >= 0) {
            text += " => ";
            text += SoundName(instrument, sub.SentKey);
            image = 7;
        }
        const std::uint64_t word = MakeTableWord(TABLE_ROW_SUB_CHANNEL, channel, e, partNumber, id, TABLE_SLOT_NONE);
        VIEW_NODE& subRow = row.Add(text, image, word);
        if (showControllers) {
            // Rows follow PartControllerOrder from its fourth place on. The word made below stores
            // the position m in that order, not the entry o that indexes the tables.
            for (int m = 3; m < PART_CONTROLLER_ORDER_COUNT; ++m) {
                const int o = PartControllerOrder[m];
                // The range test has to come first, since o indexes Controller4Parts here and the
                // flag and value arrays below.
                if (o < 0 || o >= LUT_ENTRIES || Controller4Parts[o].Kept != 1)
                    continue;
                // A controller that was neither received, defined nor sent gets no row. One with a
                // received or defined value but no sent one shows its name and colon alone, with
                // the values below it.
                if (!sub.ReceivedFlags[o] && !sub.DefinedFlags[o] && !sub.SentFlags[o])
                    continue;
                const CString& name = texts.Name(o);
                CString line;
                line.Format("%s: ", name.GetString());
                if (sub.SentFlags[o] == 1)
                    line += texts.Value(o, sub.SentValues[o]);
                const std::uint64_t controllerWord = MakeTableWord(TABLE_ROW_CONTROLLER, channel, e, partNumber, id, m);
                VIEW_NODE& controller = subRow.Add(line, 22, controllerWord);
                if (sub.ReceivedFlags[o] == 1) {
                    CString received;
                    received.Format("%s (Received via MIDI)", texts.Value(o, sub.ReceivedValues[o]).GetString());
                    controller.Add(received, 4, MakeTableWord(TABLE_ROW_ROOT, channel, e, partNumber, id, m));
                }
                if (sub.DefinedFlags[o] == 1) {
                    CString defined;
                    defined.Format("%s (Settings in %s)", texts.Value(o, sub.DefinedValues[o]).GetString(), "VEXA");
                    controller.Add(defined, 3, MakeTableWord(TABLE_ROW_DEFINED, channel, e, partNumber, id, m));
                }
                // While ExpandAll is set, controller and sub-channel rows stay closed; that first
                // build opens the tree down to the channel rows. Later builds go by the remembered
                // words.
                controller.Expanded = Listed(state, controllerWord) && !state.ExpandAll;
            }
        }
        subRow.Expanded = Listed(state, word) && !state.ExpandAll;
    }
}

// Adds a row for each of the count channels, named according to the operation mode. In the style
// modes the part number equals the channel; in the song modes it is the first part that receives
// on the channel. In any other mode the row has no text and part number 0.
void AddChannels(VIEW_NODE& instrumentRow, CInstrument* instrument, int count, int mode, const CWorkspaceSettings& settings,
                 const TABLE_VIEW_STATE& state)
{
    const bool showChannel = settings.m_TableViewShowChannel != 0;
    const bool editorMode = ModeFlag(mode, MODE_FLAG_EDITOR);
    TextCache texts;
    texts.Instrument = instrument;
    for (int i = 0; i < count; ++i) {
        int channel = i;
        int partNumber = 0;
        CString text;
        CString suffix;
        if (mode == OPERATION_MODE_STYLES_THRU || mode == OPERATION_MODE_STYLE_EDITOR) {
            // With styles thru, i is the place of a style part and PART_INDEX_STYLE turns it into
            // the channel, so rows appear in style part order. The style editor lists the channels
            // in their own order.
            channel = mode == OPERATION_MODE_STYLES_THRU ? PART_INDEX_STYLE[i] : i;
            partNumber = channel;
            if (i < STYLE_PARTS) {
                text = PART_NAME_STYLE[i];
                if (showChannel)
                    suffix.Format(" (Channel %d)", channel + 1);
            } else {
                // Eight style parts have names; the style editor's other channels are named by number.
                text.Format("Channel %d", channel + 1);
            }
        } else if (mode == OPERATION_MODE_SONGS_THRU || mode == OPERATION_MODE_SONG_EDITOR) {
            // Stays -1 when no part receives on the channel. If several do, the lowest part wins:
            // with i = 9 and part index 2 receiving on 9, the row reads " Part 3 (Channel 10)".
            partNumber = -1;
            for (int p = 0; p < 16 && p < instrument->m_PartCount; ++p) {
                if (instrument->m_Parts && instrument->m_Parts[p] && instrument->m_Parts[p]->GetRxChannel() == i) {
                    partNumber = p;
                    break;
                }
            }
            if (partNumber >= 0) {
                text.Format(" Part %d", partNumber + 1);
                if (showChannel)
                    suffix.Format(" (Channel %d)", i + 1);
            } else {
                text.Format(" No Part for Channel %d", i + 1);
            }
        }
        text += suffix;
        TableSnapshot table;
        // A channel whose table cannot be read is left out, so rows must not be matched to
        // channels by their position in the tree.
        if (!TakeSnapshot(instrument, channel, &table))
            continue;
        int image;
        // 14 stands for no defined key, 13 for a muted part and 11 for one that is on. The drum
        // flag adds 4, giving 18, 17 and 15, so the bold test below (11 or 15) picks channels with
        // a defined key that are not muted.
        if (table.DefaultDefinedKey < 0)
            image = 14;
        else
            image = CTableView::IsPartMuted(instrument, channel) ? 13 : 11;
        if (table.DrumFlag == 1)
            image += 4;
        const std::uint64_t word = MakeTableWord(TABLE_ROW_CHANNEL, channel, -1, partNumber, instrument->m_TypeId, TABLE_SLOT_NONE);
        VIEW_NODE& row = instrumentRow.Add(text, image, word, image == 11 || image == 15);
        AddSubChannels(row, channel, partNumber, instrument, table, state, editorMode, settings.m_TableViewShowControllers != 0,
                       texts);
        row.Expanded = state.ExpandAll || Listed(state, word);
    }
}

const char* ToolText(UINT id)
{
    switch (id) {
    case ID_TABLE_SHOW_LUT_ALL:
        return "Show Look-.Up Table";
    case ID_TABLE_REFRESH:
        return "Refresh screen";
    case ID_TABLE_DELETE_ALL:
        return "Delete Look-Up Table";
    default:
        return "";
    }
}

}  // namespace

// A controller row's word carries its sub-channel too, which is why ID_TABLE_SHOW_LUT_CONTROLLER
// can share OnShowLutSubChannel. Commands that need no more than a fitting row kind share
// OnUpdateCommand; those that also need a dialog or show a check mark have update handlers of
// their own.
BEGIN_MESSAGE_MAP(CTableView, CDockablePane)
    ON_COMMAND(ID_TABLE_DELETE_ALL, OnDeleteAll)
    ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE_ALL, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_REINIT_ALL, OnReinitAll)
    ON_UPDATE_COMMAND_UI(ID_TABLE_REINIT_ALL, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_SHOW_LUT_ALL, OnShowLutAll)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_LUT_ALL, OnUpdateShowLut)
    ON_COMMAND(ID_TABLE_SHOW_SUBSTITUTES, OnShowSubstitutes)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_SUBSTITUTES, OnUpdateShowSubstitutes)
    ON_COMMAND(ID_TABLE_DELETE_CHANNEL, OnDeleteChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE_CHANNEL, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_REINIT_CHANNEL, OnReinitChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_REINIT_CHANNEL, OnUpdateCommand)
    ON_COMMAND(ID_MUTE_CHANNEL, OnMuteChannel)
    ON_UPDATE_COMMAND_UI(ID_MUTE_CHANNEL, OnUpdateMuteChannel)
    ON_COMMAND(ID_TABLE_SHOW_LUT_CHANNEL, OnShowLutChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_LUT_CHANNEL, OnUpdateShowLut)
    ON_COMMAND(ID_TABLE_DELETE_SUB_CHANNEL, OnDeleteSubChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE_SUB_CHANNEL, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_REINIT_SUB_CHANNEL, OnReinitSubChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_REINIT_SUB_CHANNEL, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_SHOW_LUT_SUB_CHANNEL, OnShowLutSubChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_LUT_SUB_CHANNEL, OnUpdateShowLut)
    ON_COMMAND(ID_TABLE_DELETE_CONTROLLER, OnDeleteController)
    ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE_CONTROLLER, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_DELETE_SUBSTITUTION, OnDeleteSubstitution)
    ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE_SUBSTITUTION, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_SHOW_LUT_CONTROLLER, OnShowLutSubChannel)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_LUT_CONTROLLER, OnUpdateShowLut)
    ON_UPDATE_COMMAND_UI(ID_TABLE_EXPORT_ALL, OnUpdateCommand)
    ON_UPDATE_COMMAND_UI(ID_TABLE_IMPORT_ALL, OnUpdateCommand)
    ON_COMMAND(ID_TABLE_SHOW_CONTROLLERS, OnShowControllers)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_CONTROLLERS, OnUpdateShowControllers)
    ON_COMMAND(ID_TABLE_SHOW_CHANNELS, OnShowChannels)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_CHANNELS, OnUpdateShowChannels)
    ON_COMMAND(ID_TABLE_SHOW_ORIGINAL, OnShowOriginal)
    ON_UPDATE_COMMAND_UI(ID_TABLE_SHOW_ORIGINAL, OnUpdateShowOriginal)
    ON_COMMAND(ID_TABLE_REFRESH, OnRefresh)
END_MESSAGE_MAP()

CTableView::CTableView()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(1);
    m_wndToolBar.setIconSize(QSize(16, 16));
    m_wndToolBar.setMovable(false);
    m_wndToolBar.LoadToolBar(IDR_TABLE_TOOLBAR,
                             {ID_TABLE_SHOW_LUT_ALL, ID_SEPARATOR, ID_TABLE_REFRESH, ID_SEPARATOR, ID_TABLE_DELETE_ALL},
                             this, &ToolText);
    layout->addWidget(&m_wndToolBar);
    layout->addWidget(&m_wndTree);
    SetContent(content);
    ResetTableSelection(&m_Selection);
    // Loaded once for both the tool bar and the tree. The size test below leaves a button without
    // a picture when the list is shorter than expected, instead of reading past its end.
    const std::vector<QIcon> images = LoadViewImages(IDB_TABLE_VIEW_IMAGES);
    // The buttons take pictures of the pane's images: the table, a refreshed value, a deletion.
    const std::pair<UINT, size_t> buttonImages[] = {{ID_TABLE_SHOW_LUT_ALL, 0}, {ID_TABLE_REFRESH, 4}, {ID_TABLE_DELETE_ALL, 17}};
    for (const auto& [id, image] : buttonImages)
        if (QAction* action = m_wndToolBar.FindButton(id); action && image < images.size())
            action->setIcon(images[image]);
    m_wndTree.SetImages(images);
    m_wndTree.OnSelectionChanged = [this](QTreeWidgetItem* item) { OnSelection(item); };
    m_wndTree.OnExpansionChanged = [this](std::uint64_t word, bool expanded) { OnExpansion(word, expanded); };
    m_wndTree.OnContextMenu = [this](QTreeWidgetItem* item, QPoint global) { ShowContextMenu(item, global); };
}

CViewApplication* CTableView::GetApplication() const
{
    return m_pApp ? m_pApp : GetViewApplication();
}

// VIEW_UPDATE_CLOSED forgets the open rows and leaves the tree unfilled. VIEW_UPDATE_REDRAW keeps
// what the user opened and closed. Any other type starts afresh, so the following fill opens the
// rows down to the channels.
void CTableView::UpdateView(int updateType)
{
    if (updateType == VIEW_UPDATE_CLOSED) {
        ClearExpandedItems();
        return;
    }
    if (updateType != VIEW_UPDATE_REDRAW)
        ClearExpandedItems();
    FillTableView();
}

void CTableView::ResetSelection()
{
    ClearExpandedItems();
}

// Both fields change together: an empty list without ExpandAll would make the next fill show the
// root closed.
void CTableView::ClearExpandedItems()
{
    m_State.Expanded.clear();
    m_State.ExpandAll = true;
}

// Reads the receive switch that OnMuteChannel flips: the song entry for song parts, the style and
// tone entry for style and tone parts. Other kinds, a missing part and a missing table count as
// not muted.
bool CTableView::IsPartMuted(CInstrument* instrument, int channel)
{
    if (!instrument || channel < 0 || channel >= instrument->m_PartCount || !instrument->m_Parts ||
        !instrument->m_Parts[channel])
        return false;
    CInstrumentPart* part = instrument->m_Parts[channel];
    const int kind = part->GetKind();
    int entry;
    if (kind == PART_KIND_SONG)
        entry = PART_PARAMETER_RX_SONG;
    else if (kind == PART_KIND_STYLE || kind == PART_KIND_TONE)
        entry = PART_PARAMETER_RX_STYLE_TONE;
    else
        return false;
    PART_LUT* lut = nullptr;
    // GetPartLut reports success with 0; the pointer is tested as well before the lock uses it.
    if (instrument->GetPartLut(&lut, channel) != 0 || !lut)
        return false;
    CPartLutLock lock(lut);
    // 1 alone means on; any other value counts as muted.
    return lut->DefaultSubPart.DefinedValues[entry] != 1;
}

// Leaves nodes empty when there are no instruments or settings, while the application is playing,
// or while its settings are incomplete. Otherwise there is at least the root, even if no
// instrument is enabled.
void CTableView::BuildTableNodes(CViewApplication* app, const TABLE_VIEW_STATE& state, VIEW_NODES* nodes)
{
    nodes->clear();
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    // A non-null instruments pointer implies a non-null app, so app can be used in the later
    // tests.
    if (!instruments || app->IsPlaying() || app->IsSettingsIncomplete())
        return;
    CWorkspaceSettings* settings = instruments->GetWorkspaceSettings();
    if (!settings)
        return;
    const int mode = instruments->GetOperationMode();
    CString title = "Stage Companion ";
    if (mode == OPERATION_MODE_STYLES_THRU)
        title += " (Styles)";
    else if (mode == OPERATION_MODE_SONGS_THRU)
        title += " (Songs)";
    const std::uint64_t rootWord = MakeTableWord(TABLE_ROW_ROOT, 0x0F, -1, -1, 0x3F, TABLE_SLOT_NONE);
    VIEW_NODE& root = nodes->emplace_back();
    root.Text = title;
    root.Image = 0;
    root.Bold = true;
    root.Word = rootWord;
    // Must not exceed 8 with styles thru, where AddChannels uses the row number to index the style
    // part table.
    const int count = mode == OPERATION_MODE_STYLES_THRU ? 8 : 16;
    for (int id : app->GetInstrumentList()) {
        if (!settings->IsInstrumentEnabled(id))
            continue;
        // An instrument can be enabled in the settings and still not be found; it then gets no
        // row.
        CInstrument* instrument = instruments->FindInstrument(id);
        if (!instrument)
            continue;
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        const std::uint64_t word = MakeTableWord(TABLE_ROW_INSTRUMENT, 0x0F, -1, -1, id, TABLE_SLOT_NONE);
        VIEW_NODE& row = root.Add(text, 5, word, true);
        AddChannels(row, instrument, count, mode, *settings, state);
        row.Expanded = state.ExpandAll || Listed(state, word);
    }
    root.Expanded = state.ExpandAll || Listed(state, rootWord);
}

// Rebuilds the whole tree from the current tables and settings. The old rows go first, so the pane
// is blank whenever BuildTableNodes returns nothing, for instance during playback.
void CTableView::FillTableView()
{
    VIEW_NODES nodes;
    m_wndTree.DeleteAllItems();
    BuildTableNodes(GetApplication(), m_State, &nodes);
    // Returning here leaves ExpandAll as it is, so a pending first build still opens its rows once
    // there is something to show.
    if (nodes.empty())
        return;
    // What the first build after an update opens stays open across redraws.
    if (m_State.ExpandAll)
        AddExpandedWords(nodes, &m_State.Expanded);
    // The nodes are moved away here, so their open words have to be collected before this.
    // ExpandAll is cleared afterwards, and from then on the remembered words decide.
    m_wndTree.Fill(std::move(nodes));
    m_State.ExpandAll = false;
}

// Resetting first means that a lost selection leaves no old row for the commands to act on. Root,
// instrument and controller rows are decoded for the commands but do not update the part
// documents.
void CTableView::OnSelection(QTreeWidgetItem* item)
{
    ResetTableSelection(&m_Selection);
    if (!item)
        return;
    DecodeTableSelection(CViewTree::ItemWord(item), &m_Selection);
    if (m_Selection.Kind != TABLE_ROW_CHANNEL && m_Selection.Kind != TABLE_ROW_SUB_CHANNEL)
        return;
    CViewApplication* app = GetApplication();
    if (!app || !app->Instruments())
        return;
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    page.Page = m_Selection.Channel;
    // A channel row is made with sub-channel -1, a sub-channel row with its index from 0.
    page.SubPart = m_Selection.SubChannel;
    page.InstrumentId = m_Selection.InstrumentId;
    app->Instruments()->UpdatePartDocuments(page);
}

// Keeps each word at most once, so erasing a single match is enough to forget a closed row.
// Opening a row that the first build already listed changes nothing.
void CTableView::OnExpansion(std::uint64_t word, bool expanded)
{
    auto found = std::find(m_State.Expanded.begin(), m_State.Expanded.end(), word);
    if (expanded) {
        if (found == m_State.Expanded.end())
            m_State.Expanded.push_back(word);
    } else if (found != m_State.Expanded.end()) {
        m_State.Expanded.erase(found);
    }
}

// A request beside the rows clears the selection and opens no menu. Otherwise the row is selected
// first, so that menu, highlight and m_Selection agree.
void CTableView::ShowContextMenu(QTreeWidgetItem* item, QPoint global)
{
    if (!item) {
        ResetTableSelection(&m_Selection);
        return;
    }
    if (m_wndTree.SelectedItem() != item)
        m_wndTree.SelectItem(item);
    // Decoded here too, because a row that was already selected does not go through SelectItem.
    DecodeTableSelection(CViewTree::ItemWord(item), &m_Selection);
    const UINT menuId = TableViewMenuForKind(m_Selection.Kind);
    if (!menuId)
        return;
    // An open menu is closed before m_pMenu is overwritten, while the pane still has its pointer.
    if (m_pMenu)
        m_pMenu->close();
    m_pMenu = MakeViewMenu(menuId, this, this);
    // popup returns at once; the chosen command runs later and reads m_Selection then.
    if (m_pMenu)
        m_pMenu->popup(global);
}

// Gives the instrument only if it exists and has a part object at the index of the selection's
// channel; the selection's Part field is not used for this. Commands that need just the instrument
// go through the same test. *part is written on success only, and a null part pointer is allowed.
CInstrument* CTableView::SelectedInstrument(CInstrumentPart** part) const
{
    CViewApplication* app = GetApplication();
    if (!app || !app->Instruments())
        return nullptr;
    CInstrument* instrument = app->Instruments()->FindInstrument(m_Selection.InstrumentId);
    if (!instrument || m_Selection.Channel < 0 || m_Selection.Channel >= instrument->m_PartCount || !instrument->m_Parts)
        return nullptr;
    CInstrumentPart* partObject = instrument->m_Parts[m_Selection.Channel];
    if (!partObject)
        return nullptr;
    if (part)
        *part = partObject;
    return instrument;
}

void CTableView::OnDeleteAll()
{
    // A non-null result proves that the application and its Instruments() exist, so the calls
    // below do not test them again. The other handlers rely on this too.
    if (CInstrument* instrument = SelectedInstrument(nullptr))
        instrument->CleanLookUpTables(GetApplication()->Instruments(),
                                      GetApplication()->Instruments()->GetOperationMode() == OPERATION_MODE_STYLES_THRU,
                                      true);
}

void CTableView::OnReinitAll()
{
    if (CInstrument* instrument = SelectedInstrument(nullptr))
        instrument->ClearDefinedFlags();
}

void CTableView::OnShowLutAll()
{
    CViewApplication* app = GetApplication();
    if (!app || !app->HasDialog(ViewDialog::LookUpTable))
        return;
    // The root names no instrument: the dialog opens with none chosen.
    app->ShowLookUpTableDialog(true, SelectedInstrument(nullptr) ? m_Selection.InstrumentId : INSTRUMENT_NONE, -1, -1);
}

void CTableView::OnShowSubstitutes()
{
    CViewApplication* app = GetApplication();
    if (app && app->HasDialog(ViewDialog::LookUpTables))
        app->ShowLookUpTablesDialog();
}

void CTableView::OnUpdateShowSubstitutes(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(TableCommandEnabled(ui->m_nID, m_Selection.Kind) && app && app->HasDialog(ViewDialog::LookUpTables));
}

void CTableView::OnDeleteChannel()
{
    CInstrumentPart* part = nullptr;
    if (SelectedInstrument(&part))
        part->Reinitialise(GetApplication()->Instruments(), true);
}

void CTableView::OnReinitChannel()
{
    CInstrumentPart* part = nullptr;
    CInstrument* instrument = SelectedInstrument(&part);
    if (!instrument || !instrument->GetInputThread())
        return;
    // The part goes into the upper 16 bits and the command into the lower: part 2 gives 0x00020000
    // combined with the command. The mask turns a part of -1 into 0xFFFF, so its sign bits do not
    // spread further up.
    const LPARAM lParam = static_cast<LPARAM>(m_Selection.Part & 0xFFFF) << 16 | LUT_COMMAND_CLEAR_PART_DEFINED;
    instrument->PostToInput(TM_IN_LUT_SET, static_cast<WPARAM>(m_Selection.Channel & 0xFF), lParam);
}

// Flips the receive switch of the selected channel's part. The choice of entry by part kind must
// match IsPartMuted, or the image and check mark would show a different switch from the one
// changed here.
void CTableView::OnMuteChannel()
{
    CInstrumentPart* part = nullptr;
    CInstrument* instrument = SelectedInstrument(&part);
    if (!instrument || m_Selection.Kind != TABLE_ROW_CHANNEL)
        return;
    const int kind = part->GetKind();
    int entry;
    if (kind == PART_KIND_SONG)
        entry = PART_PARAMETER_RX_SONG;
    else if (kind == PART_KIND_STYLE || kind == PART_KIND_TONE)
        entry = PART_PARAMETER_RX_STYLE_TONE;
    else
        return;
    PART_LUT* lut = nullptr;
    if (instrument->GetPartLut(&lut, m_Selection.Channel) != 0 || !lut)
        return;
    {
        // The input thread reads the switch; it changes under the table's lock.
        CPartLutLock lock(lut);
        BYTE& value = lut->DefaultSubPart.DefinedValues[entry];
        // 0 becomes 1, which unmutes the part; 1 becomes 0, which mutes it.
        value = value == 0 ? 1 : 0;
    }
    // The block above has released the lock by now. This matters because the refill locks the
    // tables again for its snapshots and mute tests.
    FillTableView();
    GetApplication()->SetModifiedFlag();
}

void CTableView::OnShowLutChannel()
{
    CViewApplication* app = GetApplication();
    if (app && app->HasDialog(ViewDialog::LookUpTable) && SelectedInstrument(nullptr))
        app->ShowLookUpTableDialog(true, m_Selection.InstrumentId, m_Selection.Channel, -1);
}

void CTableView::OnDeleteSubChannel()
{
    CInstrumentPart* part = nullptr;
    // Rows above sub-channel level carry -1, so the command does nothing for them.
    if (!SelectedInstrument(&part) || m_Selection.SubChannel < 0)
        return;
    part->DeleteSubPart(m_Selection.SubChannel);
    FillTableView();
}

// Posts one look-up table command for the selected sub-channel to the input thread and returns
// without waiting. Clearing a whole sub-part needs no controller, so row 0 is sent; the other
// codes need a controller row and are dropped without one.
void CTableView::PostControllerCommand(int code)
{
    CInstrumentPart* part = nullptr;
    CInstrument* instrument = SelectedInstrument(&part);
    if (!instrument || !instrument->GetInputThread())
        return;
    // The table the row shows: the input thread's table of the channel, its sub-part and row.
    const int row = code == LUT_COMMAND_CLEAR_SUB_PART_DEFINED ? 0 : m_Selection.Controller;
    if (row < 0 || m_Selection.SubChannel < 0)
        return;
    // The channel travels in the lParam with the code and sub-channel, so the channel place of the
    // wParam gets LUT_CC_NO_CHANNEL.
    instrument->PostToInput(TM_IN_LUT_SET_CC, LutSetCcWParam(LUT_CC_NO_CHANNEL, row),
                            LutSetCcLParam(code, m_Selection.SubChannel, m_Selection.Channel));
}

void CTableView::OnReinitSubChannel()
{
    PostControllerCommand(LUT_COMMAND_CLEAR_SUB_PART_DEFINED);
}

void CTableView::OnShowLutSubChannel()
{
    CViewApplication* app = GetApplication();
    if (!app || !app->HasDialog(ViewDialog::LookUpTable) || !SelectedInstrument(nullptr))
        return;
    app->ShowLookUpTableDialog(true, m_Selection.InstrumentId, m_Selection.Channel, m_Selection.SubChannel);
    FillTableView();
}

// Posts two commands, one for the defined value and one for the received value.
// OnDeleteSubstitution posts the first alone and so leaves the received value in place.
void CTableView::OnDeleteController()
{
    PostControllerCommand(LUT_COMMAND_DEFINED_VALUE);
    PostControllerCommand(LUT_COMMAND_RECEIVED_VALUE);
}

void CTableView::OnDeleteSubstitution()
{
    PostControllerCommand(LUT_COMMAND_DEFINED_VALUE);
}

// The refill follows the change because the builder reads the settings anew each time. Any
// non-zero setting becomes 0.
void CTableView::ToggleSetting(BYTE* setting)
{
    *setting = *setting ? 0 : 1;
    FillTableView();
}

void CTableView::OnShowControllers()
{
    CViewApplication* app = GetApplication();
    if (app && app->Instruments() && app->Instruments()->GetWorkspaceSettings())
        ToggleSetting(&app->Instruments()->GetWorkspaceSettings()->m_TableViewShowControllers);
}

void CTableView::OnShowChannels()
{
    CViewApplication* app = GetApplication();
    if (app && app->Instruments() && app->Instruments()->GetWorkspaceSettings())
        ToggleSetting(&app->Instruments()->GetWorkspaceSettings()->m_TableViewShowChannel);
}

void CTableView::OnShowOriginal()
{
    CViewApplication* app = GetApplication();
    if (app && app->Instruments() && app->Instruments()->GetWorkspaceSettings())
        ToggleSetting(&app->Instruments()->GetWorkspaceSettings()->m_TableViewShowOriginal);
}

void CTableView::OnRefresh()
{
    FillTableView();
}

// Decides by the row kind alone. The instrument or part may still be missing, which is why the
// handlers check again through SelectedInstrument.
void CTableView::OnUpdateCommand(CCmdUI* ui)
{
    ui->Enable(TableCommandEnabled(ui->m_nID, m_Selection.Kind));
}

void CTableView::OnUpdateShowLut(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(TableCommandEnabled(ui->m_nID, m_Selection.Kind) && app && app->HasDialog(ViewDialog::LookUpTable));
}

void CTableView::OnUpdateMuteChannel(CCmdUI* ui)
{
    ui->Enable(TableCommandEnabled(ui->m_nID, m_Selection.Kind));
    // The kind is tested first, so other rows show no check mark even where their selection leads
    // to a part.
    CInstrument* instrument = m_Selection.Kind == TABLE_ROW_CHANNEL ? SelectedInstrument(nullptr) : nullptr;
    ui->SetCheck(instrument && IsPartMuted(instrument, m_Selection.Channel) ? 1 : 0);
}

namespace {
// The member pointer lets the three setting commands share this code. They stay enabled without
// settings, shown unchecked, and their handlers then do nothing.
void UpdateSetting(CViewApplication* app, CCmdUI* ui, BYTE CWorkspaceSettings::*member)
{
    CWorkspaceSettings* settings = app && app->Instruments() ? app->Instruments()->GetWorkspaceSettings() : nullptr;
    ui->Enable(TRUE);
    ui->SetCheck(settings && settings->*member ? 1 : 0);
}
}  // namespace

void CTableView::OnUpdateShowControllers(CCmdUI* ui)
{
    UpdateSetting(GetApplication(), ui, &CWorkspaceSettings::m_TableViewShowControllers);
}

void CTableView::OnUpdateShowChannels(CCmdUI* ui)
{
    UpdateSetting(GetApplication(), ui, &CWorkspaceSettings::m_TableViewShowChannel);
}

void CTableView::OnUpdateShowOriginal(CCmdUI* ui)
{
    UpdateSetting(GetApplication(), ui, &CWorkspaceSettings::m_TableViewShowOriginal);
}
