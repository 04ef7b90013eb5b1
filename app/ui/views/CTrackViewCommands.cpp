// The commands of the Track View: display options, grouping, track and sub-track commands, the
// transport and the workspace-wide commands, with their enabling.
#include <algorithm>
#include <cstring>

#include "app/application/CommandRules.h"
#include "app/application/TrackDialogs.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundRecord.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/instruments/SuggestedSound.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/views/CTrackView.h"
#include "app/ui/views/CViewApplication.h"
#include "app/ui/views/ViewIds.h"
#include "app/ui/views/ViewTables.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CCmdUI.h"

namespace {
// Third argument of OnPlayCommand for plain Play, Stop, Pause and stepping. It is a different
// single bit from kSoloMark, which goes with a solo play and its stop, so the two sources stay
// distinguishable.
constexpr int kButtonMark = 0x20000;
constexpr int kSoloMark = 0x40000;
// The MIDI controller number of All Notes Off.
constexpr int kAllNotesOff = 123;
}  // namespace

// The channel, chord type and division ids are not listed here: OnCmdMsg and OnUpdateCmdUI take
// them before the map is consulted. Several entries share one update handler, which tells its
// commands apart by ui->m_nID, so a new id routed to a shared handler needs a look at that
// handler's switch or comparison. ID_TRACK_STRUCTURE and ID_DRUMS_TRACK have an update handler but
// no command handler.
BEGIN_MESSAGE_MAP(CTrackView, CDockablePane)
    ON_COMMAND(ID_SHOW_NUMBER_EVENTS, OnShowNumberEvents)
    ON_COMMAND(ID_HIDE_NUMBER_EVENTS, OnHideNumberEvents)
    ON_COMMAND(ID_SHOW_CHANNEL, OnShowChannel)
    ON_COMMAND(ID_HIDE_CHANNEL, OnHideChannel)
    ON_COMMAND(ID_SHOW_ASSIGNMENT, OnShowAssignment)
    ON_COMMAND(ID_HIDE_ASSIGNMENT, OnHideAssignment)
    ON_UPDATE_COMMAND_UI(ID_SHOW_NUMBER_EVENTS, OnUpdateOption)
    ON_UPDATE_COMMAND_UI(ID_HIDE_NUMBER_EVENTS, OnUpdateOption)
    ON_UPDATE_COMMAND_UI(ID_SHOW_CHANNEL, OnUpdateOption)
    ON_UPDATE_COMMAND_UI(ID_HIDE_CHANNEL, OnUpdateOption)
    ON_UPDATE_COMMAND_UI(ID_SHOW_ASSIGNMENT, OnUpdateOption)
    ON_UPDATE_COMMAND_UI(ID_HIDE_ASSIGNMENT, OnUpdateOption)
    ON_COMMAND(ID_GROUP_BY_TRACKS, OnGroupByTracks)
    ON_COMMAND(ID_GROUP_BY_INSTRUMENTS, OnGroupByInstruments)
    ON_UPDATE_COMMAND_UI(ID_GROUP_BY_TRACKS, OnUpdateGrouping)
    ON_UPDATE_COMMAND_UI(ID_GROUP_BY_INSTRUMENTS, OnUpdateGrouping)
    ON_COMMAND(ID_SAME_INSTRUMENT, OnSameInstrument)
    ON_UPDATE_COMMAND_UI(ID_SAME_INSTRUMENT, OnUpdateSameInstrument)
    ON_COMMAND(ID_DIFFERENT_INSTRUMENTS, OnDifferentInstruments)
    ON_UPDATE_COMMAND_UI(ID_DIFFERENT_INSTRUMENTS, OnUpdateDifferentInstruments)
    ON_COMMAND(ID_EDIT_NAME, OnEditName)
    ON_UPDATE_COMMAND_UI(ID_EDIT_NAME, OnUpdateEditName)
    ON_COMMAND(ID_MUTE_TRACK, OnMuteTrack)
    ON_UPDATE_COMMAND_UI(ID_MUTE_TRACK, OnUpdateMuteTrack)
    ON_COMMAND(ID_DELETE_TRACK, OnDeleteTrack)
    ON_UPDATE_COMMAND_UI(ID_DELETE_TRACK, OnUpdateDeleteTrack)
    ON_COMMAND(ID_ASSIGN_INSTRUMENT, OnAssignInstrument)
    ON_UPDATE_COMMAND_UI(ID_ASSIGN_INSTRUMENT, OnUpdateAssignInstrument)
    ON_COMMAND(ID_PLAY_TRACK, OnPlayTrack)
    ON_UPDATE_COMMAND_UI(ID_PLAY_TRACK, OnUpdatePlaySolo)
    ON_COMMAND(ID_PLAY_SUB_TRACK, OnPlaySubTrack)
    ON_UPDATE_COMMAND_UI(ID_PLAY_SUB_TRACK, OnUpdatePlaySolo)
    ON_COMMAND(ID_RECORD_TRACK, OnRecordTrack)
    ON_UPDATE_COMMAND_UI(ID_RECORD_TRACK, OnUpdateRecordTrack)
    ON_COMMAND(ID_ADD_TRACK, OnAddTrack)
    ON_UPDATE_COMMAND_UI(ID_ADD_TRACK, OnUpdateAddTrack)
    ON_COMMAND(ID_DISPLAY_EVENTS, OnDisplayEvents)
    ON_UPDATE_COMMAND_UI(ID_DISPLAY_EVENTS, OnUpdateDisplayEvents)
    ON_COMMAND(ID_SELECT_SOUND, OnSelectSound)
    ON_UPDATE_COMMAND_UI(ID_SELECT_SOUND, OnUpdateSelectSound)
    ON_COMMAND(ID_ASSIGN_SUGGESTED, OnAssignSuggested)
    ON_UPDATE_COMMAND_UI(ID_ASSIGN_SUGGESTED, OnUpdateAssignSuggested)
    ON_COMMAND(ID_SELECT_SUGGESTED, OnSelectSuggested)
    ON_UPDATE_COMMAND_UI(ID_SELECT_SUGGESTED, OnUpdateSelectSuggested)
    ON_COMMAND(ID_EXTRACT_SUB_TRACK, OnExtractSubTrack)
    ON_UPDATE_COMMAND_UI(ID_EXTRACT_SUB_TRACK, OnUpdateSubTrackEdit)
    ON_COMMAND(ID_DELETE_SUB_TRACK_EVENTS, OnDeleteSubTrackEvents)
    ON_UPDATE_COMMAND_UI(ID_DELETE_SUB_TRACK_EVENTS, OnUpdateSubTrackEdit)
    ON_COMMAND(ID_ASSIGN_ALL_SUGGESTED, OnAssignAllSuggested)
    ON_UPDATE_COMMAND_UI(ID_ASSIGN_ALL_SUGGESTED, OnUpdateAssignAllSuggested)
    ON_COMMAND(ID_FREEZE_DATA, OnFreezeData)
    ON_UPDATE_COMMAND_UI(ID_FREEZE_DATA, OnUpdateFreezeData)
    ON_COMMAND(ID_SONG_CONTROL_PANEL, OnControlPanel)
    ON_UPDATE_COMMAND_UI(ID_SONG_CONTROL_PANEL, OnUpdateControlPanel)
    ON_COMMAND(ID_PLAY_SONG, OnPlaySong)
    ON_UPDATE_COMMAND_UI(ID_PLAY_SONG, OnUpdatePlaySong)
    ON_COMMAND(ID_STOP_SONG, OnStopSong)
    ON_UPDATE_COMMAND_UI(ID_STOP_SONG, OnUpdateStopSong)
    ON_COMMAND(ID_PAUSE_SONG, OnPauseSong)
    ON_UPDATE_COMMAND_UI(ID_PAUSE_SONG, OnUpdateStopSong)
    ON_COMMAND(ID_FAST_REWIND, OnStepCommand)
    ON_UPDATE_COMMAND_UI(ID_FAST_REWIND, OnUpdateStep)
    ON_COMMAND(ID_FAST_FORWARD, OnStepCommand)
    ON_UPDATE_COMMAND_UI(ID_FAST_FORWARD, OnUpdateStep)
    ON_UPDATE_COMMAND_UI(ID_TRACK_STRUCTURE, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_DRUMS_TRACK, OnUpdateDisabled)
    ON_COMMAND(ID_GENERAL_SETTINGS, OnGeneralSettings)
    ON_COMMAND(ID_INDIVIDUAL_SETTINGS, OnIndividualSettings)
    ON_UPDATE_COMMAND_UI(ID_GENERAL_SETTINGS, OnUpdateSettingsScope)
    ON_UPDATE_COMMAND_UI(ID_INDIVIDUAL_SETTINGS, OnUpdateSettingsScope)
END_MESSAGE_MAP()

// ---- Ranges: channels and style modules ---------------------------------------------------------

namespace {
// The chord type of "Major", "minor" and "7th"; -1 for other ids.
int ChordTypeOfCommand(UINT id)
{
    int type = -1;
    // The return value decides, not the content of type, so the result is -1 whenever the id is no
    // chord command, whatever was written through the pointer.
    return ChordOfCommand(id, &type) ? type : -1;
}

// The channel index of "Channel  1" to "Channel 16"; -1 for other ids.
int ChannelOfCommand(UINT id)
{
    // Tested apart from the others because the range below starts at ID_CHANNEL_2; nothing here
    // relies on the first id lying next to it.
    if (id == ID_CHANNEL_1)
        return 0;
    // Needs the ids of channels 2 to 16 to be consecutive. ID_CHANNEL_2 then gives 0 + 1 = 1 and
    // ID_CHANNEL_16 gives 14 + 1 = 15, the zero-based channel that the tracks store.
    if (id >= ID_CHANNEL_2 && id <= ID_CHANNEL_16)
        return static_cast<int>(id - ID_CHANNEL_2) + 1;
    return -1;
}
}  // namespace

// Commands that come as id ranges are decoded here first; everything else goes on to the base
// class. A range id must be decoded the same way in OnUpdateCmdUI, or a menu item would show one
// state and carry out another.
BOOL CTrackView::OnCmdMsg(UINT id)
{
    const int channel = ChannelOfCommand(id);
    if (channel >= 0) {
        SetTrackChannel(channel);
        return TRUE;
    }
    int division = 0;
    int variation = 0;
    const int chordType = ChordTypeOfCommand(id);
    // DivisionOfCommand runs only when the id is no chord type, so division and variation are
    // meaningful only in the branch where chordType is negative.
    if (chordType >= 0 || DivisionOfCommand(id, &division, &variation)) {
        CEditorPlayer* player = Player();
        if (player && player->IsStyleEditing()) {
            if (chordType >= 0)
                player->SelectChordType(chordType);
            else
                player->SelectDivisionVariation(division, variation);
        }
        // The id counts as handled even when no style is being edited; it then simply has no
        // effect and is not passed on.
        return TRUE;
    }
    return CDockablePane::OnCmdMsg(id);
}

BOOL CTrackView::OnUpdateCmdUI(CCmdUI* ui)
{
    const int channel = ChannelOfCommand(ui->m_nID);
    if (channel >= 0) {
        // Channel items stay enabled for every kind of row. SetTrackChannel makes its own checks
        // and returns without a change when the row is no song track.
        ui->Enable(TRUE);
        // The range test comes before m_Tracks is indexed below, since the selection can hold a
        // negative track.
        const bool track = m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 &&
                           m_Selection.Track < SONG_TRACKS && m_pElementSong;
        ui->SetCheck(track && m_pElementSong->m_Tracks[m_Selection.Track].GetChannel() == channel ? 1 : 0);
        return TRUE;
    }
    int division = 0;
    int variation = 0;
    const int chordType = ChordTypeOfCommand(ui->m_nID);
    if (chordType >= 0 || DivisionOfCommand(ui->m_nID, &division, &variation)) {
        CEditorPlayer* player = Player();
        // The same condition guards the command itself, so an enabled chord or division item is
        // one that OnCmdMsg will act on.
        const bool editing = player && player->IsStyleEditing();
        ui->Enable(editing);
        bool selected = false;
        if (editing)
            selected = chordType >= 0 ? player->IsChordTypeSelected(chordType)
                                      : player->IsDivisionVariationSelected(division, variation);
        ui->SetCheck(selected ? 1 : 0);
        return TRUE;
    }
    return CDockablePane::OnUpdateCmdUI(ui);
}

// ---- Helpers ------------------------------------------------------------------------------------

bool CTrackView::AskYesNo(const char* text) const
{
    CViewApplication* app = GetApplication();
    // A missing application or instrument application counts as the answer No, so a command that
    // needs confirmation is not carried out when the question cannot be shown.
    return app && app->Instruments() && app->Instruments()->ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CTrackView::Message(const char* text) const
{
    CViewApplication* app = GetApplication();
    // Without an instrument application the text is dropped silently; callers must not depend on
    // the user having seen it.
    if (app && app->Instruments())
        app->Instruments()->ShowMessageBox(text, MB_OK);
}

void CTrackView::SetOption(BYTE* setting, BYTE value)
{
    // Choosing the state that is already set skips the rebuild of the tree. The pointer must not
    // be null, which VIEW_SETTING ensures by leaving the handler when there are no settings.
    if (*setting == value)
        return;
    *setting = value;
    FillTrackView();
}

// ---- Display options and grouping ---------------------------------------------------------------

#define VIEW_SETTING(member)                                                                          \
    CViewApplication* app = GetApplication();                                                        \
    CWorkspaceSettings* settings = app && app->Instruments() ? app->Instruments()->GetWorkspaceSettings() : nullptr; \
    if (!settings)                                                                                   \
        return;                                                                                      \
    BYTE* setting = &settings->member

void CTrackView::OnShowNumberEvents()
{
    // The macro declares app, settings and setting in the handler's own scope and returns from the
    // handler when there are no workspace settings. It can therefore stand once per function, and
    // the lines after it may use setting unchecked.
    VIEW_SETTING(m_TrackViewShowNrEvents);
    SetOption(setting, 1);
}

void CTrackView::OnHideNumberEvents()
{
    VIEW_SETTING(m_TrackViewShowNrEvents);
    SetOption(setting, 0);
}

void CTrackView::OnShowChannel()
{
    VIEW_SETTING(m_TrackViewShowChannel);
    SetOption(setting, 1);
}

void CTrackView::OnHideChannel()
{
    VIEW_SETTING(m_TrackViewShowChannel);
    SetOption(setting, 0);
}

void CTrackView::OnShowAssignment()
{
    VIEW_SETTING(m_TrackViewShowInstruments);
    SetOption(setting, 1);
}

void CTrackView::OnHideAssignment()
{
    VIEW_SETTING(m_TrackViewShowInstruments);
    SetOption(setting, 0);
}

#undef VIEW_SETTING

// Each Show and Hide pair works like two radio items over one setting byte: the switch picks the
// byte, the selection flag that enables the pair, and which of the two is being updated.
void CTrackView::OnUpdateOption(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    CWorkspaceSettings* settings = app && app->Instruments() ? app->Instruments()->GetWorkspaceSettings() : nullptr;
    BYTE value = 0;
    BYTE flag = 0;
    bool show = true;
    switch (ui->m_nID) {
    case ID_SHOW_NUMBER_EVENTS:
    case ID_HIDE_NUMBER_EVENTS:
        // Without settings the value is taken as 0, so the Hide item carries the check mark.
        value = settings ? settings->m_TrackViewShowNrEvents : 0;
        flag = m_Flags.NumberEvents;
        show = ui->m_nID == ID_SHOW_NUMBER_EVENTS;
        break;
    case ID_SHOW_CHANNEL:
    case ID_HIDE_CHANNEL:
        value = settings ? settings->m_TrackViewShowChannel : 0;
        flag = m_Flags.ChannelOptions;
        show = ui->m_nID == ID_SHOW_CHANNEL;
        break;
    // Takes both assignment ids, and would take any further id mapped to this handler as well.
    default:
        value = settings ? settings->m_TrackViewShowInstruments : 0;
        flag = m_Flags.AssignmentOptions;
        show = ui->m_nID == ID_SHOW_ASSIGNMENT;
        break;
    }
    // Enabling depends on the selected row, through the flags that decoding the selection filled
    // in, and not on the setting.
    ui->Enable(flag != 0);
    // Show is checked at exactly 1 and Hide at exactly 0; any other byte value would leave both
    // unchecked.
    ui->SetCheck(show ? value == 1 : value == 0);
}

void CTrackView::SetGrouping(int grouping)
{
    // The tree shows the new grouping at its next rebuild.
    if (m_Grouping == grouping)
        return;
    m_Grouping = grouping;
    // The button is null when the toolbar's first button is no menu button; the grouping is stored
    // all the same.
    if (CTrackViewMenuButton* button = m_wndToolBar.GetMenuButton()) {
        button->SetImage(grouping);
        m_wndToolBar.update();
    }
}

void CTrackView::OnGroupByTracks()
{
    SetGrouping(0);
}

void CTrackView::OnGroupByInstruments()
{
    SetGrouping(1);
}

void CTrackView::OnUpdateGrouping(CCmdUI* ui)
{
    ui->Enable(TRUE);
    // Two truth values are compared so that one line serves both items. With m_Grouping 1, the
    // tracks item gives true == false, unchecked, and the instruments item gives false == false,
    // checked.
    ui->SetCheck((ui->m_nID == ID_GROUP_BY_TRACKS) == (m_Grouping == 0) ? 1 : 0);
}

void CTrackView::OnSameInstrument()
{
    // Both members are results of the last rebuild. A count above zero without a single instrument
    // means that the assigned sub-tracks do not agree on one, and the command is refused with an
    // explanation.
    if (!m_pSingleInstrument && m_AssignedCount > 0) {
        Message("Not all tracks of the song are assigned to the same instrument.\nPlease assign all of them to the same "
                "instrument and then\nyou can reselct this option!");
        return;
    }
    // The count is cleared first and then worked out afresh by the rebuild, together with the
    // single instrument.
    m_AssignedCount = 0;
    FillTrackView();
}

void CTrackView::OnUpdateSameInstrument(CCmdUI* ui)
{
    // A count of 0 or 1 leaves the option open; from 2 instruments on there can be no single one,
    // so the item is disabled.
    ui->Enable(m_AssignedCount < 2);
    ui->SetCheck(m_pSingleInstrument ? 1 : 0);
}

void CTrackView::OnDifferentInstruments()
{
    m_pSingleInstrument = nullptr;
    FillTrackView();
}

void CTrackView::OnUpdateDifferentInstruments(CCmdUI* ui)
{
    ui->Enable(TRUE);
    ui->SetCheck(m_pSingleInstrument ? 0 : 1);
}

// ---- Song track and control track ---------------------------------------------------------------

void CTrackView::OnEditName()
{
    CViewApplication* app = GetApplication();
    if (!app || !app->HasDialog(ViewDialog::EditName) || !m_pElementSong)
        return;
    // Points at the string the selected kind of row displays: the track's name, the substitute's
    // original track name, or a local copy of the file name. The editing below is then the same
    // for the three.
    CString* text = nullptr;
    CString fileName;
    switch (m_Selection.Kind) {
    case TRACK_ROW_SONG_TRACK:
        if (m_Selection.Track < 0 || m_Selection.Track >= SONG_TRACKS)
            return;
        text = &m_pElementSong->m_Tracks[m_Selection.Track].m_Name;
        break;
    case TRACK_ROW_ORIGINAL:
        if (!m_Selection.Substitute)
            return;
        text = &m_Selection.Substitute->m_OriginalTrackName;
        break;
    case TRACK_ROW_ROOT:
        // The song offers no string to write to directly here, so the name is formatted into a
        // local and later handed back through SetFileNameText. Assigning through text would change
        // just the local.
        m_pElementSong->FormatFileName(&fileName);
        text = &fileName;
        break;
    default:
        return;
    }
    // The dialog works on a copy, so a cancelled edit leaves the stored name as it was.
    CString edited = *text;
    if (app->EditName(&edited) == IDOK) {
        if (m_Selection.Kind == TRACK_ROW_ROOT)
            m_pElementSong->SetFileNameText(edited.GetString());
        else
            *text = edited;
    }
    FillTrackView();
    app->SetModifiedFlag();
}

void CTrackView::OnUpdateEditName(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(m_Flags.EditName && app && app->HasDialog(ViewDialog::EditName));
}

void CTrackView::OnMuteTrack()
{
    if (!m_pElementSong)
        return;
    // Stays null for rows that are neither a song track nor the control track, and for a track
    // number out of range; the command then does nothing.
    CEditorTrack* track = nullptr;
    if (m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 && m_Selection.Track < SONG_TRACKS)
        track = &m_pElementSong->m_Tracks[m_Selection.Track];
    else if (m_Selection.Kind == TRACK_ROW_CONTROL)
        track = &m_pElementSong->m_ControlTrack;
    if (!track)
        return;
    // One command both mutes and unmutes. The check mark set by OnUpdateMuteTrack tells the user
    // which state is current.
    track->SetMute(!track->IsMuted());
    FillTrackView();
    GetApplication()->SetModifiedFlag();
}

void CTrackView::OnUpdateMuteTrack(CCmdUI* ui)
{
    const bool kind = m_Selection.Kind == TRACK_ROW_SONG_TRACK || m_Selection.Kind == TRACK_ROW_CONTROL;
    ui->Enable(kind && m_pElementSong);
    // Remains false when no track can be found for the row, so the item is shown without a check
    // mark instead of keeping one from the row before.
    bool muted = false;
    if (m_pElementSong && m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 && m_Selection.Track < SONG_TRACKS)
        muted = m_pElementSong->m_Tracks[m_Selection.Track].IsMuted();
    else if (m_pElementSong && m_Selection.Kind == TRACK_ROW_CONTROL)
        muted = m_pElementSong->m_ControlTrack.IsMuted();
    ui->SetCheck(muted ? 1 : 0);
}

// Nothing is touched before the user confirms. The views are redrawn and the workspace marked as
// modified only when something was deleted, as the other paths return early.
void CTrackView::OnDeleteTrack()
{
    CViewApplication* app = GetApplication();
    if (!m_pElementSong || !app)
        return;
    if (m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 && m_Selection.Track < SONG_TRACKS) {
        if (!AskYesNo("Are you sure you want to delete this song track?"))
            return;
        m_pElementSong->RemoveTrackAssignment(m_Selection.Track, true);
        // With a style, the element and its settings song are separate objects and both hold an
        // assignment for the track. With a plain song both pointers are the same, and the
        // comparison keeps the removal from running twice.
        if (m_pGeneralSong && m_pGeneralSong != m_pElementSong)
            m_pGeneralSong->RemoveTrackAssignment(m_Selection.Track, true);
    } else if (m_Selection.Kind == TRACK_ROW_CONTROL) {
        if (!AskYesNo("Are you sure you want to delete the control track?"))
            return;
        // The control track is a member of the song, so it is emptied in place rather than
        // removed.
        m_pElementSong->m_ControlTrack.Clear();
    } else {
        return;
    }
    // Goes through the application rather than FillTrackView, because a deleted track concerns
    // more than this tree.
    app->RedrawViews();
    app->SetModifiedFlag();
}

void CTrackView::OnUpdateDeleteTrack(CCmdUI* ui)
{
    ui->Enable(m_Selection.Kind == TRACK_ROW_SONG_TRACK || m_Selection.Kind == TRACK_ROW_CONTROL);
}

void CTrackView::OnAssignInstrument()
{
    CViewApplication* app = GetApplication();
    if (!app || !app->HasDialog(ViewDialog::TrackEditor))
        return;
    EditSubstitution(TRACK_EDITOR_MODE_INSTRUMENT);
    FillTrackView();
}

void CTrackView::OnUpdateAssignInstrument(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(m_Flags.AssignInstrument && app && app->HasDialog(ViewDialog::TrackEditor));
}

// Changes the channel of the song track at once, then offers to move the receive channel of the
// instrument part it is assigned to. Answering No keeps the track's new channel and leaves the
// part alone.
void CTrackView::SetTrackChannel(int channel)
{
    CViewApplication* app = GetApplication();
    if (!app || !m_pElementSong || m_Selection.Kind != TRACK_ROW_SONG_TRACK || m_Selection.Track < 0 ||
        m_Selection.Track >= SONG_TRACKS)
        return;
    // May be null for a track without an instrument. The track's channel is still changed then,
    // and the question about the part is left out.
    CInstrument* instrument = FindInstrument(m_Selection.InstrumentId);
    // A part that is not active in the instrument's current mode blocks the whole command,
    // including the change to the track.
    if (instrument && !instrument->IsPartActiveInMode(m_Selection.PartIndex, app->Instruments()))
        return;
    // Track and part are copied before the tree is rebuilt, so the question and the change to the
    // part below do not depend on what the rebuild leaves in m_Selection.
    const int track = m_Selection.Track;
    const int part = m_Selection.PartIndex;
    m_pElementSong->m_Tracks[track].SetChannel(channel);
    FillTrackView();
    if (instrument && part >= 0 && part < instrument->m_PartCount && instrument->m_Parts && instrument->m_Parts[part]) {
        CInstrumentPart* partObject = instrument->m_Parts[part];
        const int current = partObject->GetRxChannel();
        CString question;
        // Tracks, parts and channels count from 0 inside and from 1 in the text: channel index 9
        // is shown as 10.
        question.Format("Track %d is assigned to part %d of %s %s.\n\nDo you want to change the MIDI channel of part "
                        "%d?\n(New channel %d instead of current channel %d)",
                        track + 1, part + 1, instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString(),
                        part + 1, channel + 1, current + 1);
        if (AskYesNo(question.GetString())) {
            // The song is passed along with the old and new channel, so current must be read
            // before this call. The two marks that follow record the change on the part and on the
            // instrument.
            instrument->SetPartRxChannel(m_pElementSong, part, current, channel, app->Instruments());
            partObject->m_ChannelChanged = 1;
            instrument->MarkPartChanged(part);
        }
    }
    app->SetModifiedFlag();
}

// ---- Playing solo and recording -----------------------------------------------------------------

void CTrackView::PlaySolo(int track, int subTrack)
{
    // Starts a solo play, or stops playback when any is running. The track is 0 or higher for a
    // song track and -2 for the control track; subTrack is -1 for the whole track.
    CEditorPlayer* player = Player();
    if (!m_pElementSong || !m_pGeneralSong || !player)
        return;
    // A second press acts as Stop, whatever is playing. The remembered solo is cleared with it, so
    // that OnUpdatePlaySolo no longer matches a row.
    if (IsPlayingOrPaused()) {
        player->OnPlayCommand(PLAY_COMMAND_STOP, -1, kSoloMark);
        m_SoloTrack = -1;
        m_SoloSubTrack = -1;
        return;
    }
    int first;
    // For the control track any event gives the start, as there is no sub-track to choose. A song
    // track starts at its first note-on, looked up with subTrack + 1, where 0 stands for the whole
    // track.
    if (track == -2)
        first = m_pElementSong->m_ControlTrack.GetFirstEventTick();
    else if (track >= 0 && track < SONG_TRACKS)
        first = m_pElementSong->m_Tracks[track].GetFirstNoteOnTick(subTrack + 1);
    else
        return;
    // A negative tick means there is nothing to play; playback and the remembered solo stay
    // untouched.
    if (first < 0)
        return;
    // The position is stored before the play command is sent, so playback starts near the first
    // note and not at the old position. The resolution comes from the settings song, which for a
    // style is not the element.
    SongPosition.store(SoloStartTick(first, m_pGeneralSong->GetResolution()));
    m_SoloTrack = track;
    m_SoloSubTrack = subTrack + 1;
    // Packs sub-track + 1 into the upper 16 bits and the track into the lower 16. Track 3 with
    // sub-track 1 gives 2 << 16 | 3 = 0x20003. The mask matters for the control track: -2 becomes
    // 0xFFFE instead of filling the upper half with ones.
    player->OnPlayCommand(PLAY_COMMAND_PLAY, (subTrack + 1) << 16 | (track & 0xFFFF), kSoloMark);
}

void CTrackView::OnPlayTrack()
{
    if (m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 && m_Selection.Track < SONG_TRACKS)
        PlaySolo(m_Selection.Track, -1);
    else if (m_Selection.Kind == TRACK_ROW_CONTROL)
        PlaySolo(-2, -1);
}

void CTrackView::OnPlaySubTrack()
{
    // A sub-track below 0 is refused here, because PlaySolo would read -1 as the whole track.
    if (m_Selection.Kind == TRACK_ROW_SUB_TRACK && m_Selection.Track >= 0 && m_Selection.Track < SONG_TRACKS &&
        m_Selection.SubTrack >= 0)
        PlaySolo(m_Selection.Track, m_Selection.SubTrack);
}

void CTrackView::OnUpdatePlaySolo(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    if (!app || !app->IsEditorPlayback()) {
        ui->Enable(TRUE);
        ui->SetCheck(0);
        return;
    }
    if (!EditorHasPlayableData()) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        return;
    }
    // With nothing playing, each solo item can start a play, so both are enabled and unchecked.
    if (!IsPlayingOrPaused()) {
        ui->Enable(TRUE);
        ui->SetCheck(0);
        return;
    }
    bool playing;
    // During playback only the row that is being played solo keeps its item enabled, and pressing
    // it stops. The stored sub-track is one higher than the row's: 0 means the whole track, so row
    // sub-track 1 matches a stored 2.
    if (ui->m_nID == ID_PLAY_TRACK) {
        const int track = m_Selection.Kind == TRACK_ROW_CONTROL ? -2 : m_Selection.Track;
        playing = m_SoloSubTrack == 0 && track == m_SoloTrack;
    } else {
        playing = m_Selection.Track == m_SoloTrack && m_Selection.SubTrack + 1 == m_SoloSubTrack;
    }
    ui->Enable(playing);
    ui->SetCheck(playing ? 1 : 0);
}

void CTrackView::OnRecordTrack()
{
    CViewApplication* app = GetApplication();
    if (app && m_pElementSong && m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 &&
        m_Selection.Track < SONG_TRACKS)
        m_pElementSong->RecordTrack(m_Selection.Track, app->GetRecordTarget());
}

void CTrackView::OnUpdateRecordTrack(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    CEditorPlayer* player = Player();
    // The basic pointers are tested first, and the state queries below run only when all of them
    // exist.
    bool enable = app && app->Instruments() && m_pElementSong;
    if (enable) {
        const int state = app->Instruments()->GetTaskState();
        // Recording needs the song editor without a style, no capture under way, and a song track
        // that holds no events yet. The track range is tested before m_Tracks is indexed, so the
        // order of the last conditions matters.
        enable = state != 2 && state != 3 && !(player && player->m_pStyle) &&
                 app->Instruments()->GetOperationMode() == OPERATION_MODE_SONG_EDITOR && app->GetCaptureState() == 0 &&
                 m_Selection.Kind == TRACK_ROW_SONG_TRACK && m_Selection.Track >= 0 &&
                 m_Selection.Track < SONG_TRACKS && !m_pElementSong->m_Tracks[m_Selection.Track].HasEvents();
    }
    ui->Enable(enable);
    ui->SetCheck(0);
}

void CTrackView::OnAddTrack()
{
    CViewApplication* app = GetApplication();
    // Repeats the conditions of OnUpdateAddTrack, since a command can arrive without its menu
    // state having been refreshed, and also requires the settings song.
    if (!app || !app->HasDialog(ViewDialog::TrackAdd) || m_pStyle || m_Selection.Kind != TRACK_ROW_ROOT || !m_pGeneralSong)
        return;
    TRACK_ADD_RESULT result;
    // The dialog can be closed with OK and still report an error in the result; both have to be
    // good before a track is assigned.
    if (app->RunTrackAdd(m_pGeneralSong, "New Track", &result) != IDOK || result.Error != 0)
        return;
    // Zero means success. On failure the tree and the modified state stay as they are.
    if (app->AssignTrack(m_pGeneralSong, result.Name.GetString(), result.InstrumentId, result.PartIndex, result.Track) == 0) {
        FillTrackView();
        app->SetModifiedFlag();
    }
}

void CTrackView::OnUpdateAddTrack(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(!m_pStyle && m_Selection.Kind == TRACK_ROW_ROOT && app && app->HasDialog(ViewDialog::TrackAdd));
}

void CTrackView::OnDisplayEvents()
{
    CViewApplication* app = GetApplication();
    if (!app || !app->HasDialog(ViewDialog::EventList))
        return;
    // The sub-track stays -1, meaning the whole track, unless the row has a substitute; then both
    // numbers come from the substitute, which knows where its events lie.
    int track = m_Selection.Track;
    int subTrack = -1;
    if (m_Selection.Kind == TRACK_ROW_CONTROL) {
        // The event list takes -1 for the control track, unlike PlaySolo, which takes -2.
        track = -1;
    } else if (m_Selection.Substitute) {
        track = m_Selection.Substitute->m_Track;
        subTrack = m_Selection.Substitute->m_SubTrack;
    }
    app->ShowEventList(m_pStyle ? 1 : 0, FindInstrument(m_Selection.InstrumentId), track, subTrack);
}

void CTrackView::OnUpdateDisplayEvents(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(m_Flags.DisplayEvents && app && app->HasDialog(ViewDialog::EventList));
}

// ---- Sub-tracks ---------------------------------------------------------------------------------

bool CTrackView::EditSubstitution(int mode)
{
    // Describes the present assignment in p and the wanted one in q, then lets the application
    // carry out the step from one to the other. False covers a cancelled dialog, an unchanged
    // choice and a failed assignment alike.
    CViewApplication* app = GetApplication();
    if (!app || !m_pElementSong || !m_pGeneralSong)
        return false;
    CSubstitute p;
    // A song track row is described from the selection itself, with the event count taken from the
    // whole track. Other rows need a substitute, which is copied so that the dialog works on p and
    // not on the song's own entry.
    if (m_Selection.Kind == TRACK_ROW_SONG_TRACK) {
        p.m_Track = m_Selection.Track;
        p.m_SubTrack = m_Selection.SubTrack;
        p.m_InstrumentId = m_Selection.InstrumentId;
        p.m_pInstrument = m_Selection.Instrument;
        p.m_PartIndex = m_Selection.PartIndex;
        if (m_Selection.Track >= 0 && m_Selection.Track < SONG_TRACKS)
            p.m_EventCount = static_cast<int>(m_pElementSong->m_Tracks[m_Selection.Track].m_EventList.GetCount());
    } else if (m_Selection.Substitute) {
        p = *m_Selection.Substitute;
    } else {
        return false;
    }
    TRACK_EDITOR_RESULT result;
    if (app->RunTrackEditor(m_pGeneralSong, &p, mode, &result) != IDOK)
        return false;
    // Starts as a copy, so whatever the dialog does not choose is carried over from p, and only
    // instrument and part are replaced.
    CSubstitute q = p;
    q.m_InstrumentId = static_cast<std::int16_t>(result.InstrumentId);
    q.m_PartIndex = result.PartIndex;
    int soundIndex = result.SoundIndex;
    if (result.Error != 0)
        return false;
    SOUND_TYPE* sound = nullptr;
    if (mode == TRACK_EDITOR_MODE_INSTRUMENT) {
        // Assigning an instrument chooses no sound; -1 tells AssignSubstitute so, whatever index
        // the dialog returned.
        soundIndex = -1;
        // The instrument and part the track has already: nothing moves.
        if (q.m_InstrumentId == p.m_InstrumentId && q.m_PartIndex == p.m_PartIndex)
            return false;
    } else {
        // The pointer copied from p still refers to the former instrument, so it is looked up
        // again from the chosen id before the sound is fetched from it. Either lookup may give
        // null, which leaves sound null.
        q.m_pInstrument = FindInstrument(q.m_InstrumentId);
        sound = q.m_pInstrument ? q.m_pInstrument->GetSound(soundIndex) : nullptr;
        q.m_SubPart = p.m_SubPart;
    }
    // A table entry is made only for a chosen sound that was really found in the instrument.
    if (result.AddToTable == 1 && sound && mode == TRACK_EDITOR_MODE_SOUND)
        AddToSubstitutionTable(p, sound, q.m_InstrumentId);
    CInstrumentApplication* instruments = app->Instruments();
    instruments->ReportProgress("Manual Substitution by User started", 0, INSTRUMENT_NONE);
    // Returns zero on success. Both descriptions are passed because the data has to be taken from
    // the old place as well as put in the new one.
    const int assigned = app->AssignSubstitute(m_pGeneralSong, &p, &q, soundIndex);
    instruments->ReportProgress(assigned != 0 ? "Manual Substitution aborted" : "Manual Substitution successful", 0,
                                INSTRUMENT_NONE);
    if (result.AddToTable == 1)
        instruments->ReportProgress("Substitution added to Substitution Table (for auto-substitution)", 0,
                                    INSTRUMENT_NONE);
    // Gets a message box of its own besides the progress text, because here data was lost and the
    // assignment not merely refused.
    if (assigned == PART_MOVE_NO_MEMORY)
        Message("Data for subtrack assignment lost due to memory problems!");
    if (assigned != 0)
        return false;
    app->SetModifiedFlag();
    return true;
}

// The entry maps the sub-track's original sound, by instrument, patch and name, to the chosen
// sound, by instrument and index. It is keyed on the original and not on the present sound, so it
// applies to other songs that use the same original.
void CTrackView::AddToSubstitutionTable(const CSubstitute& p, const SOUND_TYPE* sound, int soundInstrumentId)
{
    CViewApplication* app = GetApplication();
    if (!app || !sound || !app->GetSubstitutionTable())
        return;
    SOUND_SUBSTITUTION entry;
    SoundSubstitutionInit(&entry);
    entry.SourceInstrument = static_cast<std::int8_t>(p.m_OriginalInstrumentId);
    entry.SourcePatch.BankMSB = p.m_OriginalPatch.BankMSB;
    entry.SourcePatch.BankLSB = p.m_OriginalPatch.BankLSB;
    entry.SourcePatch.Program = p.m_OriginalPatch.Program;
    entry.Category = sound->Category;
    entry.Board = sound->Board;
    // strncpy writes no terminator when the name fills the space, so at most
    // SUBSTITUTION_NAME_SIZE - 1 characters are copied and the last byte is set by hand. Longer
    // names are cut off.
    std::strncpy(entry.SourceName, p.m_OriginalSoundName.GetString(), SUBSTITUTION_NAME_SIZE - 1);
    entry.SourceName[SUBSTITUTION_NAME_SIZE - 1] = '\0';
    // The instrument the chosen sound belongs to.
    entry.TargetInstrument = static_cast<std::int8_t>(soundInstrumentId);
    // An index into the sounds of the target instrument; it has a meaning only together with
    // TargetInstrument.
    entry.TargetSound = sound->Index;
    if (SubstitutionTableSet(app->GetSubstitutionTable(), &entry) != 0)
        Message("Not possible to save this sound substitution\nin the global substitution table!");
}

void CTrackView::OnSelectSound()
{
    CViewApplication* app = GetApplication();
    if (app && app->HasDialog(ViewDialog::TrackEditor))
        EditSubstitution(TRACK_EDITOR_MODE_SOUND);
}

void CTrackView::OnUpdateSelectSound(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(m_Flags.SoundSelection && app && app->HasDialog(ViewDialog::TrackEditor));
}

// Writes the suggested sound into the sub-part's table as the key to send, then has the
// application carry out the assignment for this substitute.
void CTrackView::OnAssignSuggested()
{
    CViewApplication* app = GetApplication();
    CSubstitute* substitute = m_Selection.Substitute;
    if (!app || !substitute || !m_pGeneralSong)
        return;
    // The direct pointer is preferred, with the id as fallback when the substitute has none. The
    // sub-track commands below find their instrument the same way.
    CInstrument* instrument = substitute->m_pInstrument ? substitute->m_pInstrument : FindInstrument(substitute->m_InstrumentId);
    if (!instrument)
        return;
    int suggested = -1;
    // The callback just reads and writes the table. The message box and the assignment wait until
    // it has returned, so the table is not held while the user answers. A false result means the
    // sub-part could not be reached, and the command ends.
    if (!WithSubPartLut(instrument, substitute->m_PartIndex, substitute->m_SubPart, [&](PART_LUT*, SUBPART_LUT* chosen) {
            // A suggestion the instrument lacks (one made for another instrument) is none.
            suggested = SuggestedSoundKey(instrument, chosen);
            if (suggested >= 0)
                chosen->SentKey = suggested;
        }))
        return;
    // A negative key means no usable suggestion; SentKey was left unchanged in that case.
    if (suggested < 0) {
        Message("No Sound / Patch suggested for this Sub-Track.\nNo assignment possible!");
        return;
    }
    app->ExecuteAssignments(m_pGeneralSong, substitute);
}

void CTrackView::OnUpdateAssignSuggested(CCmdUI* ui)
{
    ui->Enable(m_Flags.SoundSelection != 0);
}

void CTrackView::OnSelectSuggested()
{
    CViewApplication* app = GetApplication();
    // Unlike OnAssignSuggested, no suggestion is written to SentKey first: the assignment runs
    // with what the table holds already.
    if (app && m_pElementSong && m_Selection.Substitute)
        app->ExecuteAssignments(m_pElementSong, m_Selection.Substitute);
}

void CTrackView::OnUpdateSelectSuggested(CCmdUI* ui)
{
    ui->Enable(m_Selection.Kind == TRACK_ROW_SUGGESTION);
}

void CTrackView::OnUpdateSubTrackEdit(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    // Extracting and deleting work on songs whose events and settings are one object. A style's
    // element differs from its settings song, so the two pointers being equal rules it out.
    bool enable = m_Flags.SubTrackEdit && m_pElementSong && m_pElementSong == m_pGeneralSong;
    if (ui->m_nID == ID_EXTRACT_SUB_TRACK)
        enable = enable && app && app->HasDialog(ViewDialog::TrackEditor);
    ui->Enable(enable);
}

void CTrackView::OnExtractSubTrack()
{
    CViewApplication* app = GetApplication();
    if (app && app->HasDialog(ViewDialog::TrackEditor))
        ExtractSubTrack();
}

void CTrackView::ExtractSubTrack()
{
    // Moves one sub-track into an empty track and onto a sub-part of its own. Everything that can
    // be refused is tested before the first change; after that the order is target sub-part,
    // events, table, source sub-part and finally the substitute, since each step still needs the
    // numbers that a later one replaces.
    CViewApplication* app = GetApplication();
    CEditorSong* song = m_pElementSong;
    CSubstitute* substitute = m_Selection.Substitute;
    if (!app || !song || song != m_pGeneralSong || !substitute || substitute->m_Track < 0 ||
        substitute->m_Track >= SONG_TRACKS || substitute->m_SubTrack < 0)
        return;
    CInstrumentApplication* instruments = app->Instruments();
    const char* const failure = "Error during extraction of sub track.\nExtraction will be stopped!";

    // 1. An empty track to move the data into.
    bool empty = false;
    // Stops at the first track without events. It only establishes that a destination exists, so
    // the user is not led through the dialog in vain; the dialog's result names the actual track.
    for (int t = 0; t < SONG_TRACKS && !empty; ++t)
        empty = !song->m_Tracks[t].HasEvents();
    if (!empty) {
        Message("No empty track found to move the extracted subtrack data!");
        return;
    }
    // 2. The target.
    TRACK_EDITOR_RESULT result;
    if (app->RunTrackEditor(song, substitute, TRACK_EDITOR_MODE_EXTRACT, &result) != IDOK || result.Error != 0)
        return;
    const int destination = result.DestinationTrack;
    CInstrument* target = FindInstrument(result.InstrumentId);
    CInputMIDI* input = target ? target->GetInputThread() : nullptr;
    const int targetPart = result.PartIndex;
    // 3. The target part gets one sub-part.
    CInstrumentPart* targetObject = target && targetPart >= 0 && targetPart < target->m_PartCount && target->m_Parts
                                        ? target->m_Parts[targetPart]
                                        : nullptr;
    // Checks the dialog's choice again: the destination must be in range and still empty, and the
    // target part must have no sub-part yet. The part number is compared with the table count
    // first, as a part beyond it has no sub-parts to ask about.
    if (!input || !targetObject || destination < 0 || destination >= SONG_TRACKS ||
        song->m_Tracks[destination].HasEvents() ||
        (targetPart < input->GetPartLutCount() && target->GetSubPartCount(targetPart) >= 1)) {
        Message(failure);
        return;
    }
    targetObject->CreateSubParts(1, false);
    // Creation is judged by its effect, a count of exactly one. On failure no event has moved yet.
    if (target->GetSubPartCount(targetPart) != 1) {
        Message(failure);
        return;
    }
    // 4. The events.
    CEditorTrack& source = song->m_Tracks[substitute->m_Track];
    // Sub-tracks are numbered from 1 in this call, so sub-track 0 is passed as 1. If the move
    // fails, the sub-part just created is given up again through ResetInputTable.
    if (song->m_Tracks[destination].MoveSubTrack(&source, substitute->m_SubTrack + 1, false) != 0) {
        targetObject->ResetInputTable();
        Message(failure);
        return;
    }
    // 5. The target's sub-part takes the table of the moved sub-part.
    CInstrument* sourceInstrument =
        substitute->m_pInstrument ? substitute->m_pInstrument : FindInstrument(substitute->m_InstrumentId);
    const int sourcePart = substitute->m_PartIndex;
    const int removed = substitute->m_SubPart;
    // The table is taken over only within one instrument; with another target instrument its new
    // sub-part keeps what CreateSubParts gave it.
    if (sourceInstrument == target && removed >= 0) {
        SUBPART_LUT copy;
        BYTE drums = 0;
        // Copied out first: the two tables are never locked together.
        if (sourcePart != targetPart && WithSubPartLut(target, sourcePart, removed, [&](PART_LUT* lut, SUBPART_LUT* sub) {
                copy = *sub;
                drums = lut->DrumFlag;
            })) {
            // Runs only when the first callback filled the copy, so an unreachable source does not
            // overwrite the target. The drum flag belongs to the whole part and is therefore
            // carried over separately.
            WithSubPartLut(target, targetPart, 0, [&](PART_LUT* lut, SUBPART_LUT* sub) {
                SubPartLutClear(sub);
                SubPartLutAssign(sub, &copy);
                lut->DrumFlag = drums;
            });
        }
    }
    // 6. The source part loses the sub-part; the later sub-parts move down and so do the
    // substitutes that play through them.
    if (sourceInstrument && sourcePart >= 0 && sourcePart < sourceInstrument->m_PartCount && sourceInstrument->m_Parts &&
        sourceInstrument->m_Parts[sourcePart] && removed >= 0) {
        // Comes after the table was copied, since the sub-part is gone from here on. The higher
        // ones close the gap: with sub-part 1 removed, 2 and 3 become 1 and 2, and the loop below
        // lowers the substitutes to match. Without it they would point one sub-part too far.
        sourceInstrument->m_Parts[sourcePart]->DeleteSubPart(removed);
        for (CSubstitute& other : song->m_Substitutes) {
            // The moved substitute is left out because it gets its new numbers in step 7, and
            // sub-parts below the removed one keep theirs.
            if (&other == substitute || other.m_PartIndex != sourcePart || other.m_SubPart <= removed)
                continue;
            CInstrument* otherInstrument = other.m_pInstrument ? other.m_pInstrument : FindInstrument(other.m_InstrumentId);
            // Part numbers repeat between instruments, so an equal part is not enough: the
            // instrument has to be the same too.
            if (otherInstrument == sourceInstrument)
                --other.m_SubPart;
        }
        sourceInstrument->m_Parts[sourcePart]->m_ChannelChanged = 1;
        sourceInstrument->MarkPartChanged(sourcePart);
    }
    // A track whose last sub-track moved away gives up its instrument; one with events left keeps
    // it.
    if (!source.HasEvents())
        source.AssignInstrument(INSTRUMENT_NONE, -1, false, nullptr);
    song->m_Tracks[destination].AssignInstrument(target->m_TypeId, targetPart, false, instruments);
    // 7. The substitute follows its data.
    substitute->m_Track = destination;
    // The destination was empty and its part had no sub-parts, so the moved data is the first of
    // both: sub-track 0 and sub-part 0.
    substitute->m_SubTrack = 0;
    substitute->m_pInstrument = target;
    substitute->m_InstrumentId = target->m_TypeId;
    substitute->m_PartIndex = targetPart;
    substitute->m_SubPart = 0;
    // The target is marked after its table and the substitute are in their final state, both for
    // the part and for its sound. The source part was marked in step 6.
    target->MarkPartChanged(targetPart);
    target->MarkPartSoundChanged(targetPart);
    app->SetModifiedFlag();
    FillTrackView();
    app->RefreshPartPane();
}

void CTrackView::OnDeleteSubTrackEvents()
{
    CViewApplication* app = GetApplication();
    CSubstitute* substitute = m_Selection.Substitute;
    // A style is refused because its element differs from the settings song. The substitute must
    // also name a real track and sub-track before either is used as an index.
    if (!app || !m_pElementSong || m_pElementSong != m_pGeneralSong || !substitute || substitute->m_Track < 0 ||
        substitute->m_Track >= SONG_TRACKS || substitute->m_SubTrack < 0)
        return;
    if (!AskYesNo("Do you really want to delete all MIDI events of this subtrack?"))
        return;
    CInstrument* instrument = substitute->m_pInstrument ? substitute->m_pInstrument : FindInstrument(substitute->m_InstrumentId);
    const int part = substitute->m_PartIndex;
    if (instrument && instrument->GetInputThread() && part >= 0 && part < instrument->m_PartCount && instrument->m_Parts &&
        instrument->m_Parts[part] && substitute->m_SubPart >= 0) {
        // The notes the sub-track left sounding end before its events go.
        const int channel = instrument->m_Parts[part]->GetRxChannel();
        // The message kind sits in the lowest 4 bits, the part in bits 4 to 15 and the sub-part
        // from bit 16. Part 2 with sub-part 1 gives 0x10020 plus the kind.
        const WPARAM wParam = static_cast<WPARAM>(PART_MESSAGE_CONTROLLER) | static_cast<WPARAM>(part & 0xFFF) << 4 |
                              static_cast<WPARAM>(substitute->m_SubPart & 0xFFF) << 16;
        // The channel sits from bit 24 and the controller from bit 12, with the controller value
        // left at 0. Channel index 9 gives 0x09000000 | 0x7B000 = 0x0907B000.
        const LPARAM lParam = static_cast<LPARAM>(channel & 0xF) << 24 | static_cast<LPARAM>(kAllNotesOff) << 12;
        instrument->PostToInput(TM_IN_PART_MESSAGE, wParam, lParam);
    }
    // Read before ResetSelection clears it. The events are deleted next, while the substitute
    // pointer is still valid; erasing the entry from the vector below ends that.
    const int index = m_Selection.SubstituteIndex;
    m_pElementSong->m_Tracks[substitute->m_Track].DeleteSubTrackEvents(substitute->m_SubTrack + 1, true);
    if (index >= 0 && index < static_cast<int>(m_pGeneralSong->m_Substitutes.size()))
        m_pGeneralSong->m_Substitutes.erase(m_pGeneralSong->m_Substitutes.begin() + index);
    // The selection points into the vector of substitutes, where the erased entry's place is now
    // another's or past the end. It must be dropped before the views are redrawn.
    ResetSelection();
    app->RedrawViews();
    app->SetModifiedFlag();
}

// ---- Workspace and transport --------------------------------------------------------------------

void CTrackView::OnAssignAllSuggested()
{
    // The condition that enables the item is asked again, so a command sent by another route does
    // nothing while the assignment is not possible.
    if (CViewApplication* app = GetApplication(); app && app->CanAssignAllSubstitutions())
        app->AssignAllSubstitutions();
}

void CTrackView::OnUpdateAssignAllSuggested(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(app && app->CanAssignAllSubstitutions());
}

void CTrackView::OnFreezeData()
{
    CViewApplication* app = GetApplication();
    // A style is left alone here even when the application would allow freezing.
    if (app && !m_pStyle && app->CanFreezeData())
        app->FreezeSongData();
}

void CTrackView::OnUpdateFreezeData(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    ui->Enable(app && app->CanFreezeData());
}

void CTrackView::OnControlPanel()
{
    if (CViewApplication* app = GetApplication(); app && app->CanOpenControlPanel())
        app->OpenControlPanel();
}

void CTrackView::OnUpdateControlPanel(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    CEditorPlayer* player = Player();
    ui->Enable(app && app->CanOpenControlPanel() && EditorHasPlayableData());
    ui->SetCheck(player && player->IsPanelOpen() ? 1 : 0);
}

void CTrackView::OnPlaySong()
{
    // The second argument -1 names no track, so the whole song or style plays. A solo play passes
    // its packed track there.
    if (CEditorPlayer* player = Player())
        player->OnPlayCommand(PLAY_COMMAND_PLAY, -1, kButtonMark);
}

void CTrackView::OnStopSong()
{
    if (CEditorPlayer* player = Player())
        player->OnPlayCommand(PLAY_COMMAND_STOP, -1, kButtonMark);
}

void CTrackView::OnPauseSong()
{
    if (CEditorPlayer* player = Player())
        player->OnPlayCommand(PLAY_COMMAND_PAUSE, -1, kButtonMark);
}

void CTrackView::OnUpdatePlaySong(CCmdUI* ui)
{
    const bool playing = IsPlayingOrPaused();
    // Pause counts as playing, so Play stays disabled and checked until playback is stopped.
    ui->Enable(EditorHasPlayableData() && !playing);
    ui->SetCheck(playing ? 1 : 0);
}

void CTrackView::OnUpdateStopSong(CCmdUI* ui)
{
    // Serves Stop and Pause alike: both need something that is playing or already paused.
    ui->Enable(EditorHasPlayableData() && IsPlayingOrPaused());
}

void CTrackView::OnStepCommand()
{
    // Stepping runs while the toolbar button is held.
}

void CTrackView::OnUpdateStep(CCmdUI* ui)
{
    CViewApplication* app = GetApplication();
    // Stepping changes the song position, so it is offered only while nothing plays or pauses.
    ui->Enable(app && !app->IsEditorPlayback() && EditorHasPlayableData() && !IsPlayingOrPaused());
}

void CTrackView::OnUpdateDisabled(CCmdUI* ui)
{
    ui->Enable(FALSE);
}

void CTrackView::Step(int direction)
{
    // The second argument carries the direction here, -1 backwards and +1 forwards. CTrackToolBar
    // drives the stepping for as long as a button is held.
    if (CEditorPlayer* player = Player())
        player->OnPlayCommand(PLAY_COMMAND_POSITION_REPEAT, direction, kButtonMark);
}

// ---- Style modules ------------------------------------------------------------------------------

CEditorTrack* CTrackView::SelectedModuleTrack() const
{
    if (m_Selection.Kind != TRACK_ROW_STYLE_MODULE || !m_pElementSong || !m_pStyle || m_Selection.SubstituteIndex < 0)
        return nullptr;
    // The index of the row's substitute leads to the track of the style's current element, so the
    // scope is set per element and not for the style as a whole.
    return m_pElementSong->GetSubstituteTrack(m_Selection.SubstituteIndex);
}

void CTrackView::SetSettingsScope(BYTE scope)
{
    CEditorTrack* track = SelectedModuleTrack();
    if (!track)
        return;
    if (track->m_SettingsScope != scope)
        track->m_SettingsScope = scope;
    // Runs even when the scope was already the requested one, so choosing the checked item again
    // copies the settings afresh before the tree is rebuilt.
    m_pElementSong->CopySubstituteSettings(m_pStyle);
    FillTrackView();
}

void CTrackView::OnGeneralSettings()
{
    // The scope byte is 1 for general and 0 for individual settings; OnUpdateSettingsScope relies
    // on the same two values.
    SetSettingsScope(1);
}

void CTrackView::OnIndividualSettings()
{
    SetSettingsScope(0);
}

void CTrackView::OnUpdateSettingsScope(CCmdUI* ui)
{
    ui->Enable(TRUE);
    const CEditorTrack* track = SelectedModuleTrack();
    const BYTE scope = ui->m_nID == ID_GENERAL_SETTINGS ? 1 : 0;
    // Neither item is checked when the selected row is no style module, as there is no track to
    // read a scope from.
    ui->SetCheck(track && track->m_SettingsScope == scope ? 1 : 0);
}
