/*
 * Fills a pane with a toolbar and a tree of the open song or style, grouped by track or by
 * instrument and part. UpdateView and UpdateSong store the element song, general song and style to
 * show; FillTrackView then has the rows built as plain nodes and hands them to the tree. Rows are
 * identified by a 64-bit word: m_Expanded remembers open rows by it, and DecodeSelection turns it
 * back into the substitute, instrument and part of the selection. The pane holds bare pointers to
 * the songs, so a rebuild asks IsWorkspaceLoaded before it reads them.
 */
#include "app/ui/views/CTrackView.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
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
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/views/CViewApplication.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewImages.h"
#include "app/ui/views/ViewMenus.h"
#include "app/ui/views/ViewTables.h"
#include "stylelib/StyleTables.h"

namespace {

// Picks an index into the pane's images. Ids other than 0 and 1, an unassigned INSTRUMENT_NONE
// included, share picture 5, so callers need not check the id first.
int InstrumentImage(int id)
{
    return id == 0 ? 4 : id == 1 ? 3 : 5;
}

// Handed to LoadToolBar as a callback that supplies the text of a button. An id without a case
// gets an empty string rather than null.
const char* ToolText(UINT id)
{
    switch (id) {
    case ID_TRACK_STRUCTURE:
        return "Tree structure";
    case ID_SONG_CONTROL_PANEL:
        return "Song Control Panel";
    case ID_STOP_SONG:
        return "Stop Song";
    case ID_PLAY_SONG:
        return "Play Song";
    case ID_PAUSE_SONG:
        return "Pause";
    case ID_RECORD_TRACK:
        return "Record track";
    case ID_ADD_TRACK:
        return "Add further track";
    case ID_DISPLAY_EVENTS:
        return "Show MIDI Events";
    case ID_DRUMS_TRACK:
        return "Drums Track";
    case ID_ASSIGN_INSTRUMENT:
        return "Assign an instrument";
    case ID_MUTE_TRACK:
        return "Mute Track";
    case ID_ASSIGN_ALL_SUGGESTED:
        return "Assign all suggested sounds";
    case ID_FREEZE_DATA:
        return "Freeze the data";
    case ID_FAST_REWIND:
        return "Fast Rewind";
    case ID_FAST_FORWARD:
        return "Fast Forward";
    default:
        return "";
    }
}

// Small pictures of the transport and track buttons, from the pane's images.
int ToolImage(UINT id)
{
    // The result is an index into the images of IDB_TRACK_VIEW_IMAGES, and -1 means no picture;
    // the constructor tests the range before it uses the index. The pictures given here for stop,
    // play, pause and record are replaced there by the transport icons.
    switch (id) {
    case ID_TRACK_STRUCTURE:
        return 0;
    case ID_SONG_CONTROL_PANEL:
        return 10;
    case ID_STOP_SONG:
        return 13;
    case ID_PLAY_SONG:
        return 11;
    case ID_PAUSE_SONG:
        return 12;
    case ID_RECORD_TRACK:
        return 8;
    case ID_ADD_TRACK:
        return 6;
    case ID_DISPLAY_EVENTS:
        return 1;
    case ID_DRUMS_TRACK:
        return 19;
    case ID_ASSIGN_INSTRUMENT:
        return 3;
    case ID_MUTE_TRACK:
        return 13;
    case ID_ASSIGN_ALL_SUGGESTED:
        return 18;
    case ID_FREEZE_DATA:
        return 2;
    default:
        return -1;
    }
}

}  // namespace

// Names a sound by its program and bank numbers. 0xFF marks a value that is not set: without a
// program the whole patch is invalid, while a missing bank byte is just left out. Program 5 with
// BankMSB 121 and BankLSB 0xFF gives "PC = 005, CC00 = 121".
CString FormatPatchText(const MIDI_PATCH_TYPE& patch)
{
    CString text;
    if (patch.Program == 0xFF)
        return "Invalid Sound";
    text.Format("PC = %03d", patch.Program);
    CString part;
    if (patch.BankMSB != 0xFF) {
        part.Format(", CC00 = %03d", patch.BankMSB);
        text += part;
    }
    if (patch.BankLSB != 0xFF) {
        part.Format(", CC32 = %03d", patch.BankLSB);
        text += part;
    }
    return text;
}

// Unpacks a sound key: program in the low byte, BankMSB in the next, BankLSB in the third.
// 0x027905 gives "PC = 005, CC00 = 121, CC32 = 002". A key of -1 has 0xFF in the program byte and
// so reads "Invalid Sound".
CString FormatPatchText(int packedKey)
{
    MIDI_PATCH_TYPE patch{};
    patch.Program = static_cast<unsigned char>(packedKey & 0xFF);
    patch.BankMSB = static_cast<unsigned char>(packedKey >> 8 & 0xFF);
    patch.BankLSB = static_cast<unsigned char>(packedKey >> 16 & 0xFF);
    return FormatPatchText(patch);
}

// Rounds a tick down to a multiple of the resolution by integer division: tick 1000 at resolution
// 480 gives 1000 / 480 = 2, then 2 * 480 = 960. A negative tick becomes 0, and a resolution of 0
// or less leaves the tick unrounded, which also keeps the division from dividing by zero.
int SoloStartTick(int firstTick, int resolution)
{
    if (resolution <= 0 || firstTick <= 0)
        return std::max(firstTick, 0);
    return firstTick / resolution * resolution;
}

// ---- Toolbar ------------------------------------------------------------------------------------

CTrackViewMenuButton::CTrackViewMenuButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
}

void CTrackViewMenuButton::SetImage(int image)
{
    m_Image = image;
    // The grouping's picture: song tracks, or instruments.
    const std::vector<QIcon> images = LoadViewImages(IDB_TRACK_VIEW_IMAGES);
    // Maps the grouping number to a picture: 0 to 11, 1 to 4. Other numbers, or an image list too
    // short for the index, leave the button with an empty icon.
    const int index = image == 0 ? 11 : image == 1 ? 4 : -1;
    setIcon(index >= 0 && index < static_cast<int>(images.size()) ? images[static_cast<size_t>(index)] : QIcon());
    update();
}

CTrackToolBar::CTrackToolBar(CTrackView* pane) : m_pPane(pane) {}

// Relies on the menu button being the first action of the bar. The result is null when the bar is
// empty or when the first action's widget is of another type, so callers have to test it.
CTrackViewMenuButton* CTrackToolBar::GetMenuButton() const
{
    const QList<QAction*> buttons = actions();
    if (buttons.isEmpty())
        return nullptr;
    return dynamic_cast<CTrackViewMenuButton*>(widgetForAction(buttons.front()));
}

// Marks the rewind and forward buttons with their direction in a dynamic property and sends their
// events through eventFilter. The widgets exist once the toolbar is loaded, so this has to run
// after LoadToolBar; a button the bar does not have is skipped.
void CTrackToolBar::WatchStepButtons()
{
    for (UINT id : {ID_FAST_REWIND, ID_FAST_FORWARD}) {
        if (QAction* action = FindButton(id)) {
            if (QWidget* button = widgetForAction(action)) {
                button->setProperty("vexaStep", id == ID_FAST_FORWARD ? 1 : -1);
                button->installEventFilter(this);
                button->setMouseTracking(true);
            }
        }
    }
}

// Ends a step that a mouse press began by sending the same position command with direction 0.
// Release, leave and move can each report the end of one press, so m_Stepping is cleared first and
// a second call does nothing.
void CTrackToolBar::EndStepping()
{
    if (!m_Stepping)
        return;
    m_Stepping = 0;
    if (CEditorPlayer* player = m_pPane->Player())
        player->OnPlayCommand(PLAY_COMMAND_POSITION_REPEAT, 0, 0x20000);
}

// Makes the step buttons work for as long as they are held: the press sends the direction, and the
// release, or the mouse leaving the button, sends the stop. The event still goes on to the base
// class, so the button keeps its usual pressing and clicking.
bool CTrackToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    // A widget without the property yields 0 here, which keeps a press on it from starting a step.
    const int direction = button ? button->property("vexaStep").toInt() : 0;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && direction != 0) {
            CViewApplication* app = m_pPane->GetApplication();
            CEditorPlayer* player = m_pPane->Player();
            // Stepping moves the position of a stopped song or style, so it starts only with
            // something loaded in the editor and while nothing plays, is paused or is being
            // prepared. m_Stepping is set just when the command is sent; otherwise the release has
            // nothing to stop.
            if (app && player && !app->IsEditorPlayback() && m_pPane->EditorHasPlayableData() &&
                !m_pPane->IsPlayingOrPaused()) {
                m_Stepping = direction;
                player->OnPlayCommand(PLAY_COMMAND_POSITION_REPEAT, direction, 0x20000);
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            EndStepping();
        break;
    case QEvent::Leave:
        // The button lost the mouse while it was held.
        EndStepping();
        break;
    case QEvent::MouseMove:
        // While a mouse button is held Qt keeps sending moves to the pressed widget, even from
        // outside it, so leaving the button is also detected by comparing the position with its
        // rectangle.
        if (m_Stepping && button && !button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            EndStepping();
        break;
    default:
        break;
    }
    return CToolBar::eventFilter(watched, event);
}

// ---- Pane ---------------------------------------------------------------------------------------

CTrackView::CTrackView() : m_wndToolBar(this)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(1);
    const std::vector<QIcon> images = LoadViewImages(IDB_TRACK_VIEW_IMAGES);
    m_wndToolBar.setIconSize(QSize(16, 16));
    m_wndToolBar.setMovable(false);
    m_wndToolBar.LoadToolBar(IDR_TRACK_TOOLBAR,
                             {ID_TRACK_STRUCTURE, ID_SONG_CONTROL_PANEL, ID_SEPARATOR, ID_STOP_SONG, ID_PLAY_SONG,
                              ID_PAUSE_SONG, ID_RECORD_TRACK, ID_ADD_TRACK, ID_SEPARATOR, ID_DISPLAY_EVENTS,
                              ID_SEPARATOR, ID_DRUMS_TRACK, ID_ASSIGN_INSTRUMENT, ID_MUTE_TRACK, ID_SEPARATOR,
                              ID_ASSIGN_ALL_SUGGESTED, ID_SEPARATOR, ID_FREEZE_DATA},
                             this, &ToolText);
    for (UINT id : m_wndToolBar.GetButtonIds()) {
        const int image = ToolImage(id);
        if (image >= 0 && image < static_cast<int>(images.size()))
            m_wndToolBar.FindButton(id)->setIcon(images[image]);
    }
    // The transport buttons show the usual pictures.
    const std::pair<UINT, TransportPicture> transport[] = {
        {ID_PLAY_SONG, TransportPicture::Play},       {ID_STOP_SONG, TransportPicture::Stop},
        {ID_PAUSE_SONG, TransportPicture::Pause},     {ID_RECORD_TRACK, TransportPicture::Record},
        {ID_FAST_REWIND, TransportPicture::Rewind},   {ID_FAST_FORWARD, TransportPicture::Forward}};
    // Runs after the loop above so that these pictures win over the ones from ToolImage. Here the
    // id may be absent from the bar, which is why FindButton is tested.
    for (const auto& [id, picture] : transport)
        if (QAction* action = m_wndToolBar.FindButton(id))
            action->setIcon(LoadTransportIcon(picture));
    m_wndToolBar.WatchStepButtons();
    layout->addWidget(&m_wndToolBar);
    layout->addWidget(&m_wndTree);
    SetContent(content);
    m_wndTree.SetImages(images);
    // The callbacks capture the pane itself. The tree is a member of the pane, so it cannot call
    // them after the pane is gone.
    m_wndTree.OnSelectionChanged = [this](QTreeWidgetItem* item) { OnSelection(item); };
    m_wndTree.OnExpansionChanged = [this](std::uint64_t word, bool expanded) { OnExpansion(word, expanded); };
    m_wndTree.OnContextMenu = [this](QTreeWidgetItem* item, QPoint global) { ShowContextMenu(item, global); };
}

CTrackView::~CTrackView() = default;

// Prefers the application set on the pane and falls back to the global one. Either may be missing,
// so callers test the result.
CViewApplication* CTrackView::GetApplication() const
{
    return m_pApp ? m_pApp : GetViewApplication();
}

CEditorPlayer* CTrackView::Player() const
{
    CViewApplication* app = GetApplication();
    return app ? app->GetEditorPlayer() : nullptr;
}

CInstrument* CTrackView::FindInstrument(int id) const
{
    CViewApplication* app = GetApplication();
    return app && app->Instruments() ? app->Instruments()->FindInstrument(id) : nullptr;
}

// Gives an empty string for an instrument that is not found; the builders test for that to leave
// out the row that would name it.
CString CTrackView::InstrumentName(int id) const
{
    CString name;
    if (CInstrument* instrument = FindInstrument(id))
        name.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
    return name;
}

// The operation mode has to agree with what the player holds: a loaded style does not count in
// song mode, nor a song in style mode. AddSubTracks shows no sub-tracks while this is false.
bool CTrackView::EditorHasPlayableData() const
{
    CViewApplication* app = GetApplication();
    CEditorPlayer* player = Player();
    if (!app || !app->Instruments() || !player)
        return false;
    const int mode = app->Instruments()->GetOperationMode();
    return (mode == OPERATION_MODE_SONG_EDITOR && player->GetSong()) ||
           (mode == OPERATION_MODE_STYLE_EDITOR && player->m_pStyle);
}

// Preparing counts as playing too, so a step cannot begin between the play command and the first
// sound. Without a player or a play thread nothing is playing.
bool CTrackView::IsPlayingOrPaused() const
{
    CEditorPlayer* player = Player();
    CPlayThread* thread = player ? player->GetPlayThread() : nullptr;
    if (!thread)
        return false;
    const int state = thread->GetPlayState();
    return state == PLAY_STATE_PLAYING || state == PLAY_STATE_PAUSE || state == PLAY_STATE_PREPARING;
}

// Sorts out which song is the element and which holds the general settings before UpdateSong
// stores them. A close or a redraw skips the look-up of the style's current element, since
// UpdateSong does not read its song arguments for those two types.
void CTrackView::UpdateView(CEditorSong* song, CEditorStyle* style, CSongMIDI* elementSong, int updateType)
{
    // A style shows its current element with the style's own settings; a song is its own settings
    // unless a second song is given.
    if (style && updateType != VIEW_UPDATE_CLOSED && updateType != VIEW_UPDATE_REDRAW) {
        CEditorSong* element = style->GetCurrentElement(nullptr, nullptr, nullptr);
        UpdateSong(element, style, style, updateType);
        return;
    }
    // The cast down from CSongMIDI is not checked at run time: a caller that passes an elementSong
    // must pass an object that really is a CEditorSong, or null.
    UpdateSong(song, static_cast<CEditorSong*>(elementSong), style, updateType);
}

// Stores what the pane shows and refills the tree, with three outcomes. Closing drops the pointers
// and returns without a refill, a redraw keeps pointers and open rows, and any other type takes
// the new songs. Opened rows survive the last case only for a song update while the player still
// has a style and the type is not 5.
void CTrackView::UpdateSong(CEditorSong* elementSong, CEditorSong* secondSong, CEditorStyle* style, int updateType)
{
    if (updateType == VIEW_UPDATE_CLOSED) {
        m_pStyle = nullptr;
        m_pElementSong = nullptr;
        m_pGeneralSong = nullptr;
        m_pSingleInstrument = nullptr;
        m_AssignedCount = 0;
        ClearExpandedItems();
        return;
    }
    if (updateType != VIEW_UPDATE_REDRAW) {
        if (style) {
            // The caller hands the style's current element and the style's own settings song.
            m_pStyle = style;
            m_pElementSong = elementSong;
            m_pGeneralSong = secondSong ? secondSong : elementSong;
            ClearExpandedItems();
        } else {
            m_pElementSong = elementSong;
            m_pGeneralSong = secondSong ? secondSong : elementSong;
            CEditorPlayer* player = Player();
            // A song update that comes while the player holds a style leaves m_pStyle alone, so
            // the pane goes on showing the style's parts with the new songs. Without a style in
            // the player, or with type 5, the pane turns to the song and its rows start afresh.
            if (!player || !player->m_pStyle || updateType == 5) {
                ClearExpandedItems();
                m_pStyle = nullptr;
            }
        }
    }
    FillTrackView();
}

// Used when the player no longer holds the shown song or style. m_ExpandAll is left as it is,
// unlike in ClearExpandedItems.
void CTrackView::Reset()
{
    m_pStyle = nullptr;
    m_pElementSong = nullptr;
    m_pGeneralSong = nullptr;
    m_pSingleInstrument = nullptr;
    m_AssignedCount = 0;
    m_Expanded.clear();
}

// Forgetting the open rows also arms m_ExpandAll, so the next complete build opens the root and
// the track rows by itself.
void CTrackView::ClearExpandedItems()
{
    m_Expanded.clear();
    m_ExpandAll = 1;
}

bool CTrackView::Listed(std::uint64_t word) const
{
    return std::find(m_Expanded.begin(), m_Expanded.end(), word) != m_Expanded.end();
}

// Rebuilds the whole tree from the stored pointers. The old rows go first, so a build that yields
// nothing leaves an empty tree.
void CTrackView::FillTrackView()
{
    VIEW_NODES nodes;
    m_wndTree.DeleteAllItems();
    // Has to be read before the build, because BuildTrackNodes sets m_ExpandAll to 0 when it gets
    // to its end.
    const bool expandAll = m_ExpandAll != 0;
    BuildTrackNodes(&nodes);
    if (nodes.empty())
        return;
    // What the first build for a new song opens stays open across redraws.
    if (expandAll)
        AddExpandedWords(nodes, &m_Expanded);
    m_wndTree.Fill(std::move(nodes));
}

// Compares addresses and does not look into the objects, so it can be asked about a song that has
// already been freed. With a style the style pointer decides; without one the element song has to
// be the player's song.
bool CTrackView::IsWorkspaceLoaded() const
{
    CEditorPlayer* player = Player();
    if (!player)
        return true;  // nothing to compare with
    if (m_pStyle)
        return player->GetStyle() == m_pStyle;
    return m_pElementSong && m_pElementSong == player->GetSong();
}

// Makes one root node with the rows below it. Each early return leaves the list empty and
// m_ExpandAll untouched, so a first build that comes too early does not use up the opening of the
// rows: the next complete build still does it.
void CTrackView::BuildTrackNodes(VIEW_NODES* nodes)
{
    nodes->clear();
    CViewApplication* app = GetApplication();
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    if (!instruments || app->IsSettingsIncomplete() || !m_pElementSong || !m_pGeneralSong)
        return;
    // The transport frees a song or style it closes without telling the pane: what it no longer
    // holds is forgotten, never read.
    if (!IsWorkspaceLoaded()) {
        Reset();
        return;
    }
    CWorkspaceSettings* settings = instruments->GetWorkspaceSettings();
    // A style shows its eight parts.
    const int count = m_pStyle ? STYLE_PARTS : SONG_TRACKS;

    int enabled = 0;
    int firstEnabled = INSTRUMENT_NONE;
    for (int id : app->GetInstrumentList()) {
        if (settings && settings->IsInstrumentEnabled(id)) {
            if (enabled++ == 0)
                firstEnabled = id;
        }
    }
    // The instruments the tracks play on.
    std::set<int> used;
    // With a single enabled instrument there is no choice to show, so it becomes the single
    // instrument at once. Otherwise the substitutes are counted, and that only when tracks are
    // grouped by track and the setting asks for instruments.
    if (enabled == 1) {
        m_AssignedCount = 1;
        m_pSingleInstrument = FindInstrument(firstEnabled);
    } else {
        m_AssignedCount = 0;
        if (m_Grouping == 0 && settings && settings->m_TrackViewShowInstruments)
            used = CountAssignedInstruments();
    }

    CString title;
    if (m_pStyle)
        m_pStyle->GetTitle(&title, true);
    else
        m_pGeneralSong->FormatFileName(&title);
    const std::uint64_t rootWord = MakeTrackIndexWord(TRACK_ROW_ROOT, TRACK_NONE, 0);
    // Later rows are added below this node and not to the list itself, so the reference stays good
    // to the end of the method.
    VIEW_NODE& root = nodes->emplace_back();
    root.Text = title;
    root.Image = 0;
    root.Bold = true;
    root.Word = rootWord;

    // The line under the root joins the instruments in the order of their ids, as in "Assigned: A,
    // B", and takes the picture of the lowest id. A single instrument replaces the counted set.
    if (m_Grouping == 0) {
        if (m_pSingleInstrument)
            used = {m_pSingleInstrument->m_TypeId};
        CString text;
        for (int id : used) {
            if (CInstrument* instrument = FindInstrument(id))
                text += (text.IsEmpty() ? "Assigned: " : ", ") + instrument->m_MakerName + " " + instrument->m_ModelName;
        }
        if (!text.IsEmpty())
            root.Add(text, InstrumentImage(*used.begin()), MakeTrackIndexWord(TRACK_ROW_ASSIGNMENT, TRACK_NONE, 0));
        const bool showChannel = settings && settings->m_TrackViewShowChannel;
        for (int i = 0; i < count; ++i) {
            // A style keeps its parts at chosen track numbers, so the row number i is translated;
            // for a song the two are the same. From here on t indexes the tracks of both songs.
            const int t = m_pStyle ? PART_INDEX_STYLE[i] : i;
            const CEditorTrack& element = m_pElementSong->m_Tracks[t];
            const CEditorTrack& general = m_pGeneralSong->m_Tracks[t];
            // An unused song track gets no row: no events and no instrument. The parts of a style
            // are listed even when they are empty.
            if (!m_pStyle && !element.HasEvents() && element.m_InstrumentId == INSTRUMENT_NONE)
                continue;
            CString channelText;
            if (showChannel) {
                // Channels count from 0 and are shown from 1, so channel 9 reads "(MIDI Ch 10)".
                // 21 and 28 are codes with their own text, and other values show nothing.
                const int channel = general.GetChannel();
                if (channel >= 0 && channel <= 15)
                    channelText.Format("(MIDI Ch %d)", channel + 1);
                else if (channel == 21)
                    channelText = "(No MIDI Ch) ";
                else if (channel == 28)
                    channelText = "(Multiple MIDI Ch) ";
            }
            CString text;
            if (m_pStyle)
                text.Format("%s (Track %d) %s", PART_NAME_STYLE[i], t + 1, channelText.GetString());
            else if (element.m_Name.IsEmpty())
                text.Format("Track %d %s", t + 1, channelText.GetString());
            else
                text.Format("Track %d: %s %s", t + 1, element.m_Name.GetString(), channelText.GetString());
            int image;
            // Muting is tested first, so a muted track shows 13 whether or not its assignment is
            // valid.
            if (general.IsMuted())
                image = 13;
            else
                image = app->IsTrackAssignmentValid(m_pGeneralSong, t) ? 11 : 12;
            // Instrument and part come from the general song and go into the word, so that a click
            // on the row can find the part without searching the tracks again.
            const std::uint64_t word = MakeTrackPartWord(TRACK_ROW_SONG_TRACK, t, general.m_InstrumentId, general.m_PartIndex);
            VIEW_NODE& row = root.Add(text, image, word, image == 11);
            AddSubTracks(row, t, INSTRUMENT_NONE, -1);
            // The first build opens the root and the track rows. Deeper rows use Listed(word) &&
            // !m_ExpandAll instead and so start closed; on later builds both forms come down to
            // whether the word is listed.
            row.Expanded = m_ExpandAll || Listed(word);
        }
    } else {
        // Grouped by instrument, the rows are the enabled instruments with up to 16 parts each.
        // The track number -1 tells AddSubTracks to choose the sub-tracks by instrument and part.
        for (int id : app->GetInstrumentList()) {
            if (!settings || !settings->IsInstrumentEnabled(id))
                continue;
            CInstrument* instrument = FindInstrument(id);
            if (!instrument)
                continue;
            ++m_AssignedCount;
            CString text;
            text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
            VIEW_NODE& row = root.Add(text, InstrumentImage(id), MakeTrackPartWord(TRACK_ROW_INSTRUMENT, TRACK_NONE, id, 0xFFF));
            const int parts = std::min(instrument->m_PartCount, 16);
            for (int i = 0; i < parts; ++i) {
                CString partText;
                partText.Format("%s %d", instrument->m_GroupLabels[4].GetString(), i);
                VIEW_NODE& partRow = row.Add(partText, 6, MakeTrackPartWord(TRACK_ROW_INSTRUMENT_PART, TRACK_NONE, id, i));
                AddSubTracks(partRow, -1, id, i);
            }
        }
    }

    const std::uint64_t controlWord = MakeTrackPartWord(TRACK_ROW_CONTROL, TRACK_NONE, 0, 0);
    VIEW_NODE& control = root.Add("Control Track", 10, controlWord, true);
    int instrumentId = INSTRUMENT_NONE;
    int originalId = INSTRUMENT_NONE;
    int index = -1;
    // The control track has rows below it only when a substitute is found for it. Words carry the
    // substitute's index plus 1, because 0 is used for rows that belong to no substitute.
    if (m_pGeneralSong->FindControlTrackSubstitute(&instrumentId, &originalId, &index) && index >= 0) {
        control.Add(InstrumentName(instrumentId), InstrumentImage(instrumentId),
                    MakeTrackIndexWord(TRACK_ROW_ASSIGNMENT, TRACK_NONE, index + 1));
        const std::uint64_t originalWord = MakeTrackIndexWord(TRACK_ROW_ORIGINAL_CONTROL, TRACK_NONE, index + 1);
        VIEW_NODE& original = control.Add("Original (as defined in File)", 2, originalWord);
        const CString fileInstrument = InstrumentName(originalId);
        if (!fileInstrument.IsEmpty()) {
            CString text;
            text.Format("Instrument: %s", fileInstrument.GetString());
            original.Add(text, 5, MakeTrackIndexWord(TRACK_ROW_FILE_INSTRUMENT, TRACK_NONE, index + 1));
        }
        CString events;
        // The count is taken from the element song, while the assignment above comes from the
        // general one.
        events.Format("MIDI Events: %d", static_cast<int>(m_pElementSong->m_ControlTrack.m_EventList.GetCount()));
        original.Add(events, 6, MakeTrackIndexWord(TRACK_ROW_EVENTS, TRACK_NONE, index + 1));
        original.Expanded = Listed(originalWord) && !m_ExpandAll;
    }
    control.Expanded = Listed(controlWord) && !m_ExpandAll;
    root.Expanded = m_ExpandAll || Listed(rootWord);
    // Cleared last, since the rows above still read it. From now on the open rows come from
    // m_Expanded until ClearExpandedItems is called.
    m_ExpandAll = 0;
}

// Collects the distinct instrument ids 0 to 3 from the general song's substitutes; others are
// ignored. Ids 0, 0, 2 give a count of 2 and no single instrument, while 0, 0, 0 give 1 and that
// instrument. With nothing to count it returns before it changes any member.
std::set<int> CTrackView::CountAssignedInstruments()
{
    // Every substitute counts, before any row is made: the single instrument is the one every
    // track plays on.
    std::set<int> counted;
    for (const CSubstitute& s : m_pGeneralSong->m_Substitutes)
        if (s.m_InstrumentId >= 0 && s.m_InstrumentId <= 3)
            counted.insert(s.m_InstrumentId);
    if (counted.empty())
        return counted;
    m_AssignedCount = static_cast<int>(counted.size());
    m_pSingleInstrument = m_AssignedCount == 1 ? FindInstrument(*counted.begin()) : nullptr;
    return counted;
}

// Adds the assignment lines and the sub-track rows below one parent. With t >= 0 it takes the
// substitutes of that track; with t = -1 those of the given instrument and part. The general and
// the element song's substitutes are read side by side, entry s of one belonging with entry s of
// the other.
void CTrackView::AddSubTracks(VIEW_NODE& parent, int t, int instrumentId, int part)
{
    CViewApplication* app = GetApplication();
    CWorkspaceSettings* settings = app->Instruments()->GetWorkspaceSettings();
    std::vector<CSubstitute>& general = m_pGeneralSong->m_Substitutes;
    std::vector<CSubstitute>& element = m_pElementSong->m_Substitutes;

    // The assignment line made from the substitutes: the track's own line does not repeat it.
    CString assignedLine;
    // The first substitute of the track that has a sub-part and a known instrument ends the
    // search. With a single instrument no line is added, as the root already names it.
    if (m_Grouping == 0 && settings && settings->m_TrackViewShowInstruments) {
        for (size_t s = 0; s < general.size(); ++s) {
            const CSubstitute& walked = general[s];
            CInstrument* assigned = walked.m_pInstrument ? walked.m_pInstrument : FindInstrument(walked.m_InstrumentId);
            if (walked.m_Track == t && walked.m_SubPart >= 0 && assigned) {
                if (!m_pSingleInstrument) {
                    CString text;
                    text.Format("Assigned: %s %s, Part %d", assigned->m_MakerName.GetString(),
                                assigned->m_ModelName.GetString(), walked.m_PartIndex + 1);
                    parent.Add(text, InstrumentImage(assigned->m_TypeId),
                               MakeTrackIndexWord(TRACK_ROW_ASSIGNMENT, t, static_cast<int>(s) + 1));
                    assignedLine = text;
                }
                break;
            }
        }
    }

    const bool byTrack = t >= 0;
    CEditorTrack* track = nullptr;
    bool individual = true;
    // A settings scope of 0 means that the element's track has its own settings; otherwise the
    // general song's track supplies them. A track with neither events nor patches ends here,
    // possibly with just the assignment line found above.
    if (byTrack) {
        CEditorTrack& elementTrack = m_pElementSong->m_Tracks[t];
        individual = elementTrack.m_SettingsScope == 0;
        track = individual ? &elementTrack : &m_pGeneralSong->m_Tracks[t];
        if (!elementTrack.HasEvents() && track->GetNumberPatches(0) <= 0)
            return;
        if (track->m_InstrumentId != INSTRUMENT_NONE && track->m_PartIndex >= 0) {
            CString text;
            CInstrument* assigned = FindInstrument(track->m_InstrumentId);
            if (assigned)
                text.Format("Assigned: %s %s, Part %d", assigned->m_MakerName.GetString(), assigned->m_ModelName.GetString(),
                            track->m_PartIndex + 1);
            else
                text.Format("Assigned: Instrument %d, Part %d", track->m_InstrumentId, track->m_PartIndex + 1);
            // Texts are compared, so the track's own line appears only when it says something else
            // than the line made from the substitute.
            if (text != assignedLine)
                parent.Add(text, InstrumentImage(track->m_InstrumentId), MakeTrackIndexWord(TRACK_ROW_ASSIGNMENT, t, 0));
        }
    }

    const bool playable = EditorHasPlayableData();
    const bool showEvents = settings && settings->m_TrackViewShowNrEvents;
    // Entry s is read from both lists, so the loop ends with the shorter one.
    for (size_t s = 0; s < general.size(); ++s) {
        if (s >= element.size())
            break;
        // With grouping by instruments the settings of the general song decide.
        const CSubstitute& r = byTrack && individual ? element[s] : general[s];
        // r supplies the settings and the sound to show, and c the channel and event count listed
        // under the original. For a track with its own settings they are the same entry.
        const CSubstitute& c = element[s];
        const bool belongs = byTrack ? r.m_Track == t : r.m_InstrumentId == instrumentId && r.m_PartIndex == part;
        if (!belongs || !playable || r.m_Track == -1)
            continue;
        const int index = static_cast<int>(s) + 1;
        // Grouped by instrument there is no track to name: the word gets TRACK_NONE and the prefix
        // starts with 0. For t = 2 the prefix starts with 3.
        const int rowTrack = byTrack ? t : TRACK_NONE;
        char letter[4] = {};
        SubTrackLetter(r.m_SubPart, letter);
        CString prefix;
        prefix.Format("%d-%s", byTrack ? t + 1 : 0, letter);
        CString text;
        int image = 17;
        CInstrument* assigned = r.m_pInstrument ? r.m_pInstrument : FindInstrument(r.m_InstrumentId);
        bool tables = false;
        // -1 means that there is no such key. At most one of the two is set below; a sound of
        // another origin sets neither.
        int chosenKey = -1;
        int suggestedKey = -1;
        if (assigned && r.m_SubPart >= 0) {
            std::int32_t sentKey = LUT_KEY_NONE;
            // The callback copies the sent key out, so no table pointer is used after the call.
            // When the call fails the sub-track gets no row at all; when no program was sent the
            // key stays LUT_KEY_NONE.
            if (!WithSubPartLut(assigned, r.m_PartIndex, r.m_SubPart, [&sentKey](PART_LUT*, SUBPART_LUT* sub) {
                    if (sub->SentFlags[PART_PARAMETER_PROGRAM] == 1)
                        sentKey = sub->SentKey;
                }))
                continue;
            tables = true;
            // The sound the sub-part plays: chosen, suggested, or one it plays until either is known.
            const SUBPART_SOUND playing = assigned->GetSubPartSound(r.m_PartIndex, r.m_SubPart);
            if (playing.Origin == SUBPART_SOUND_DEFINED)
                chosenKey = playing.Key;
            else if (playing.Origin == SUBPART_SOUND_SUGGESTED)
                suggestedKey = playing.Key;
            // A sound sent to the sub-part is what the instrument holds: named before a suggestion.
            const SOUND_TYPE* sent = playing.Origin == SUBPART_SOUND_SUGGESTED && assigned->HasSoundOfKey(sentKey)
                                         ? assigned->FindSoundByKey(sentKey, false)
                                         : nullptr;
            // The order decides the text: a sent sound's name comes before the notice that no
            // patch is selected, and that before the name of a defined or other sound. If the
            // part's sound has no record, its key is written as numbers instead. Picture 18 marks
            // a chosen sound and 19 the rest.
            if (sent) {
                CString name;
                RecordGetName(sent, &name);
                text.Format("%s: %s", prefix.GetString(), name.GetString());
                image = 19;
            } else if (playing.Origin == SUBPART_SOUND_SUGGESTED) {
                text.Format("%s: *** No Patch selected yet *** ", prefix.GetString());
                image = 19;
            } else if (playing.Origin != SUBPART_SOUND_NONE) {
                CString name;
                if (SOUND_TYPE* sound = assigned->FindPartSound(r.m_PartIndex, r.m_SubPart))
                    RecordGetName(sound, &name);
                else
                    name = FormatPatchText(playing.Key);
                text.Format("%s: %s", prefix.GetString(), name.GetString());
                image = chosenKey >= 0 ? 18 : 19;
            }
        } else if (!assigned) {
            // Without an instrument the file's own data names the sub-track: first the sound's
            // name, then its patch numbers. If both are missing the text stays empty and the
            // fallback below fills it.
            if (!r.m_OriginalSoundName.IsEmpty())
                text.Format("%s: %s (%s)", prefix.GetString(), r.m_OriginalSoundName.GetString(),
                            InstrumentName(r.m_OriginalInstrumentId).GetString());
            else if (r.m_OriginalPatch.Program != 0xFF)
                text.Format("%s: %s (%s)", prefix.GetString(), InstrumentName(r.m_OriginalInstrumentId).GetString(),
                            FormatPatchText(r.m_OriginalPatch).GetString());
        }
        // Reached when no branch above gave a name, for example for an instrument whose substitute
        // has no sub-part. Notes without a sound are reported as missing; a sub-track without
        // notes needs none.
        if (text.IsEmpty()) {
            if (r.m_HasNotes) {
                text.Format("%s: ** Patch not found/defined **", prefix.GetString());
                image = 8;
            } else {
                text.Format("%s: No patch required", prefix.GetString());
                image = 18;
            }
        }
        const std::uint64_t word = MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, rowTrack, index);
        VIEW_NODE& row = parent.Add(text, image, word);

        // A chosen sound needs no suggestion. Otherwise the row names the suggested patch or, if
        // there are notes, why none was found: the file has no program, or its patch matched
        // nothing.
        if (assigned && tables && chosenKey < 0) {
            CString suggestion;
            if (suggestedKey >= 0) {
                CString name;
                if (SOUND_TYPE* sound = assigned->FindPartSound(r.m_PartIndex, r.m_SubPart))
                    RecordGetName(sound, &name);
                suggestion.Format("Suggested Patch: %s %s", name.GetString(), FormatPatchText(suggestedKey).GetString());
            } else if (r.m_HasNotes) {
                if (r.m_OriginalPatch.Program == 0xFF)
                    suggestion = "No patch in track found!";
                else
                    suggestion.Format("Patch with (%s) not found!", FormatPatchText(r.m_OriginalPatch).GetString());
            }
            if (!suggestion.IsEmpty())
                row.Add(suggestion, 17, MakeTrackIndexWord(TRACK_ROW_SUGGESTION, rowTrack, index));
        }
        if (showEvents) {
            CString events;
            events.Format("MIDI Events: %d", r.m_EventCount);
            row.Add(events, 6, MakeTrackIndexWord(TRACK_ROW_EVENTS, rowTrack, index));
        }
        CString originalText;
        originalText.Format("Original (as defined in File): %s", r.m_OriginalTrackName.GetString());
        const std::uint64_t originalWord = MakeTrackIndexWord(TRACK_ROW_ORIGINAL, rowTrack, index);
        VIEW_NODE& original = row.Add(originalText, 2, originalWord);
        const CString fileInstrument = InstrumentName(r.m_OriginalInstrumentId);
        if (!fileInstrument.IsEmpty()) {
            CString line;
            line.Format("Instrument: %s", fileInstrument.GetString());
            original.Add(line, 5, MakeTrackIndexWord(TRACK_ROW_FILE_INSTRUMENT, TRACK_NONE, index));
        }
        if (r.m_OriginalPatch.Program != 0xFF) {
            CString line;
            line.Format("Patch: %s (%s)", r.m_OriginalSoundName.GetString(), FormatPatchText(r.m_OriginalPatch).GetString());
            original.Add(line, 1, MakeTrackIndexWord(TRACK_ROW_PATCH, TRACK_NONE, index));
        }
        // A negative channel means that there is nothing to list, so the row is left out. Channels
        // 0 to 15 are shown as 1 to 16, and higher values as having no channel.
        if (c.m_OriginalChannel >= 0) {
            CString channel;
            if (c.m_OriginalChannel <= 15)
                channel.Format("MIDI Ch %d", c.m_OriginalChannel + 1);
            else
                channel = "No MIDI Ch., ";
            CString line;
            line.Format("%s   (%d Events)", channel.GetString(), c.m_EventCount);
            original.Add(line, 6, MakeTrackIndexWord(TRACK_ROW_EVENTS, TRACK_NONE, index));
        }
        original.Expanded = Listed(originalWord) && !m_ExpandAll;
        if (m_pStyle)
            AddStyleModules(row, t, static_cast<int>(s));
        row.Expanded = Listed(word) && !m_ExpandAll;
    }
}

// Lists the divisions and variations of the style in which this substitute has events, numbered
// from 1, so MAIN with v = 0 reads "MAIN 1". It reads m_pStyle without a test and must be called
// only while a style is shown.
void CTrackView::AddStyleModules(VIEW_NODE& row, int t, int substitute)
{
    static const char* const kDivisions[STYLE_DIVISIONS] = {"INTRO", "MAIN", "ENDING", "FILL-UP", "FILL_DOWN"};
    const int index = substitute + 1;
    const std::uint64_t modulesWord = MakeTrackIndexWord(TRACK_ROW_STYLE_MODULES, t >= 0 ? t : TRACK_NONE, index);
    VIEW_NODE& modules = row.Add("Style Modules", 20, modulesWord);
    const int currentDivision = m_pStyle->GetDivision();
    const int currentVariation = m_pStyle->GetVariation();
    // The current element's track of this row: general settings (1) or its own (0).
    const bool currentGeneral = t >= 0 && t < SONG_TRACKS && m_pElementSong->m_Tracks[t].m_SettingsScope == 1;
    for (int d = 0; d < STYLE_DIVISIONS; ++d) {
        // INTRO, MAIN and ENDING have four variations and the fill divisions three, so v stops at
        // 2 for those.
        const int variations = d <= 2 ? 4 : 3;
        for (int v = 0; v < variations; ++v) {
            int events = 0;
            const int scope = m_pStyle->GetElementTrackSettings(d, v, 0, substitute, &events);
            if (events <= 0)
                continue;
            int image;
            // 23 + d is the division's own picture, so MAIN (d = 1) gets 24, and 22 is used for
            // the rest. For scope 0 the settings of the current element's track decide, otherwise
            // whether this is the division and variation now shown.
            if (scope == 0)
                image = currentGeneral ? 23 + d : 22;
            else
                image = d == currentDivision && v == currentVariation ? 23 + d : 22;
            CString text;
            text.Format("%s %d (%d Events)", kDivisions[d], v + 1, events);
            modules.Add(text, image, MakeStyleModuleWord(d, v, 0xF, index));
        }
    }
    modules.Expanded = Listed(modulesWord) && !m_ExpandAll;
}

void CTrackView::ResetSelection()
{
    m_Selection = TRACK_VIEW_SELECTION();
    m_Selection.PartIndex = 0;
}

// Turns a row's word into the selection and returns the menu that fits the row. Indexes are
// checked against the present lists, and the pointers stay null when they do not fit. Substitute
// points into the general song's vector, so it holds only until that vector changes; m_Flags is
// set for the commands of the row's kind.
UINT CTrackView::DecodeSelection(std::uint64_t word)
{
    DecodeItemWord(word, &m_Selection);
    m_Selection.Substitute = nullptr;
    m_Selection.SubTrack = -1;
    if (m_pGeneralSong && m_Selection.SubstituteIndex >= 0 &&
        m_Selection.SubstituteIndex < static_cast<int>(m_pGeneralSong->m_Substitutes.size())) {
        m_Selection.Substitute = &m_pGeneralSong->m_Substitutes[m_Selection.SubstituteIndex];
        m_Selection.SubTrack = m_Selection.Substitute->m_SubTrack;
    }
    m_Selection.Instrument = FindInstrument(m_Selection.InstrumentId);
    m_Selection.Part = nullptr;
    if (m_Selection.Instrument && m_Selection.PartIndex >= 0 && m_Selection.PartIndex < m_Selection.Instrument->m_PartCount &&
        m_Selection.Instrument->m_Parts)
        m_Selection.Part = m_Selection.Instrument->m_Parts[m_Selection.PartIndex];
    m_Flags = TrackCommandFlags(m_Selection.Kind);
    return TrackViewMenuForKind(m_Selection.Kind, m_pStyle != nullptr);
}

// Tells the part windows which part is selected, so m_Selection has to be decoded first. A
// substitute brings its own instrument, part and sub-part; without one the selection's part is
// sent with sub-part -1.
void CTrackView::UpdatePartWindows()
{
    CViewApplication* app = GetApplication();
    if (!app || !app->Instruments())
        return;
    PANEL_PAGE_TYPE page;
    PanelPageInit(&page);
    if (const CSubstitute* substitute = m_Selection.Substitute) {
        page.Page = substitute->m_PartIndex;
        page.SubPart = substitute->m_SubPart;
        page.InstrumentId = substitute->m_InstrumentId;
    } else {
        page.Page = m_Selection.PartIndex;
        page.SubPart = -1;
        page.InstrumentId = m_Selection.InstrumentId;
    }
    app->Instruments()->UpdatePartDocuments(page);
}

// Clears the old selection even when no row is selected, so commands do not act on a row that is
// gone. Just the track and sub-track rows pass their part on to the part windows.
void CTrackView::OnSelection(QTreeWidgetItem* item)
{
    ResetSelection();
    if (!item)
        return;
    DecodeSelection(CViewTree::ItemWord(item));
    if (m_Selection.Kind == TRACK_ROW_SONG_TRACK || m_Selection.Kind == TRACK_ROW_SUB_TRACK)
        UpdatePartWindows();
}

// Records a row as the user opens or closes it, so that the next rebuild can restore it. A word is
// added only if it is not there yet, so erasing one entry is enough to forget the row.
void CTrackView::OnExpansion(std::uint64_t word, bool expanded)
{
    auto found = std::find(m_Expanded.begin(), m_Expanded.end(), word);
    if (expanded) {
        if (found == m_Expanded.end())
            m_Expanded.push_back(word);
    } else if (found != m_Expanded.end()) {
        m_Expanded.erase(found);
    }
}

void CTrackView::ShowContextMenu(QTreeWidgetItem* item, QPoint global)
{
    ResetSelection();
    if (!item)
        return;
    // Selecting updates the part windows, which may rebuild the tree: the row's word is kept.
    const std::uint64_t word = CViewTree::ItemWord(item);
    if (m_wndTree.SelectedItem() != item)
        m_wndTree.SelectItem(item);
    // The selection was cleared at the start and selecting the row may have changed it again, so
    // it is decoded here in either case. A row without a menu still leaves its selection in place.
    const UINT menuId = DecodeSelection(word);
    if (!menuId)
        return;
    // popup returns while the menu is still open, so an earlier one may still be showing and is
    // closed before its pointer is replaced.
    if (m_pMenu)
        m_pMenu->close();
    m_pMenu = MakeViewMenu(menuId, this, this);
    if (m_pMenu)
        m_pMenu->popup(global);
}
