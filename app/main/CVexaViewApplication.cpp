/*
 * Serves the view panes by forwarding their requests to the application object, the main frame,
 * the current panel windows or a modal dialog. It keeps only the pointer to the program and looks
 * up the rest on each call, so a frame or panel windows that are absent just make the request do
 * nothing. The Can methods report whether a command applies at the moment. The Run methods
 * separate two outcomes: the return value tells whether the dialog was confirmed, and the result's
 * Error tells what came of reading it.
 */
#include "app/main/CVexaViewApplication.h"

#include "app/application/CMiruvoApp.h"
#include "app/main/CVexaApp.h"
#include "app/shared/OperationMode.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/COnlineMonitorMIDI.h"
#include "app/ui/dialogs/CDialogTrackAdd.h"
#include "app/ui/dialogs/CDialogTrackEditor.h"
#include "app/ui/dialogs/CEditorEventsMIDI.h"
#include "app/ui/frame/CDialogEditName.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CPanelWindows.h"
#include "app/ui/views/ViewIds.h"
#include "platform/base/MessageBox.h"

CVexaViewApplication::CVexaViewApplication(CVexaApp* program) : m_pProgram(program) {}

CMiruvoApp& CVexaViewApplication::App()
{
    return m_pProgram->m_App;
}

void CVexaViewApplication::FillPanes()
{
    CMainFrame* frame = m_pProgram->GetMainFrame();
    if (!frame)
        return;
    // The panes are rebuilt before the Part View's selection tracking is switched on at the end,
    // so a selection made during the rebuild does not open windows.
    frame->UpdatePartView(0);
    // A plain rebuild that expands the top levels once.
    frame->UpdateTableView(0);
    // A style takes precedence over a song. With neither in the player, the Track View is not
    // updated here.
    CEditorPlayer& player = App().m_EditorPlayer;
    if (CEditorStyle* style = player.GetStyle())
        frame->UpdateTrackView(nullptr, style, style->GetCurrentElement(nullptr, nullptr, nullptr), 21);
    else if (CEditorSong* song = player.GetSong())
        frame->UpdateTrackView(song, nullptr, nullptr, 5);
    // From now on selecting a part in the Part View opens its windows.
    frame->SetPartViewState(1);
}

CInstrumentApplication* CVexaViewApplication::Instruments()
{
    return &App();
}

std::vector<int> CVexaViewApplication::GetInstrumentList()
{
    std::vector<int> ids;
    // One acquire load of the count serves the whole loop, and the list's size limits it too. Null
    // entries are skipped, so the result can be shorter than the count and its positions need not
    // match those in the application's list.
    const int count = App().m_InstrumentCount.load(std::memory_order_acquire);
    for (int i = 0; i < count && i < static_cast<int>(App().m_InstrumentList.size()); ++i)
        if (CInstrument* instrument = App().m_InstrumentList[static_cast<size_t>(i)])
            ids.push_back(instrument->m_TypeId);
    return ids;
}

bool CVexaViewApplication::IsSettingsIncomplete()
{
    // Set while start-up could not take the stored settings, until the settings were applied.
    return App().m_InitialConfigPending;
}

bool CVexaViewApplication::IsPlaying()
{
    return App().m_Playing.load() != 0;
}

bool CVexaViewApplication::IsEditorPlayback()
{
    // Only task states 2 and 3 count as editor playback. This is separate from IsPlaying, which
    // reads another flag.
    const int state = App().m_TaskState.load();
    return state == 2 || state == 3;
}

int CVexaViewApplication::GetCaptureState()
{
    return App().m_OnlineMonitor.GetInKind();
}

CEditorPlayer* CVexaViewApplication::GetEditorPlayer()
{
    return &App().m_EditorPlayer;
}

RECORD_TARGET* CVexaViewApplication::GetRecordTarget()
{
    return &App().m_OnlineMonitor.m_RecordTarget;
}

SUBSTITUTION_TABLE* CVexaViewApplication::GetSubstitutionTable()
{
    return &App().m_SubstitutionTable;
}

// ---- Panel windows: through the program's panel windows while it has them.

void CVexaViewApplication::UpdateDocument(const PANEL_PAGE_TYPE& page)
{
    // The current panel windows are fetched for each call and not kept; while there are none, the
    // update is dropped.
    if (CPanelWindows* windows = CPanelWindows::Current())
        windows->UpdateDocument(&page);
}

void CVexaViewApplication::OpenInstrumentWindow(const PANEL_PAGE_TYPE& page)
{
    if (CPanelWindows* windows = CPanelWindows::Current())
        windows->OpenInstrumentWindow(page);
}

void CVexaViewApplication::CloseInstrumentDocuments(int instrumentId, bool withTitleWindows)
{
    App().CloseInstrumentDocuments(instrumentId, withTitleWindows);
}

void CVexaViewApplication::OpenInstrumentViews(int instrumentId)
{
    // The pages of the instrument's mode with its instrument page.
    App().OpenInstrumentViews(instrumentId, false, true, nullptr);
}

// ---- Workspace.

void CVexaViewApplication::SetModifiedFlag()
{
    App().SetModifiedFlag();
}

void CVexaViewApplication::RedrawViews()
{
    // The panes (type 69) and the Part View, then the panel windows.
    App().RedrawViews();
    if (CPanelWindows* windows = CPanelWindows::Current())
        windows->RedrawAll();
}

void CVexaViewApplication::RefreshPartPane()
{
    // Two refreshes are needed: the application's part pane first, then the main frame's Part View
    // if the frame exists.
    App().UpdatePartPane(-1, -1);
    if (CMainFrame* frame = m_pProgram->GetMainFrame())
        frame->UpdatePartView(0);
}

bool CVexaViewApplication::IsTrackAssignmentValid(CEditorSong* song, int track)
{
    // The song's check requires an output for its flag, but the panes only need the yes or no.
    // Without a song the answer is false.
    int flag = 0;
    return song && song->IsTrackAssignmentValid(track, &flag);
}

bool CVexaViewApplication::CanAssignAllSubstitutions()
{
    // The suggestions of a song in the song editor.
    CEditorPlayer& player = App().m_EditorPlayer;
    // A loaded style rules the command out even when a song is present too, and so does running
    // editor playback.
    return !player.GetStyle() && player.GetSong() && App().GetOperationMode() == OPERATION_MODE_SONG_EDITOR &&
           !IsEditorPlayback();
}

void CVexaViewApplication::AssignAllSubstitutions()
{
    // The condition is checked again here, so a call made after the state has changed does nothing
    // and does not mark the workspace as modified.
    if (!CanAssignAllSubstitutions())
        return;
    // The song redraws the views itself.
    App().m_EditorPlayer.AcceptAllSuggestions();
    App().SetModifiedFlag();
}

bool CVexaViewApplication::CanFreezeData()
{
    return EditorHasPlayableData(&App()) && !IsEditorPlayback();
}

void CVexaViewApplication::FreezeSongData()
{
    // CanFreezeData is not consulted here, so checking it is up to the caller. The redraw goes
    // through this class's own RedrawViews, which covers the panel windows as well.
    App().m_EditorPlayer.FreezeSongData();
    RedrawViews();
}

bool CVexaViewApplication::CanOpenControlPanel()
{
    // The panel opens on what the transport can play.
    return EditorHasPlayableData(&App());
}

void CVexaViewApplication::OpenControlPanel()
{
    App().m_EditorPlayer.ShowPlayPanel(nullptr, true);
}

bool CVexaViewApplication::ExecuteAssignments(CEditorSong* song, CSubstitute* substitute)
{
    // A result of true means that the request reached the song, not that a sound was assigned.
    if (!song || !substitute)
        return false;
    // With its redraw flag the song redraws the views when it assigned a sound.
    song->ExecuteAssignments(substitute, true);
    return true;
}

int CVexaViewApplication::AssignSubstitute(CEditorSong* song, CSubstitute* oldRecord, CSubstitute* newRecord,
                                           int soundIndex)
{
    // -1 reports a missing argument. A soundIndex of 0 is a real sound and is passed by address,
    // while -1 is passed as a null pointer. That address is the local parameter's, so it is valid
    // only during the call.
    if (!song || !oldRecord || !newRecord)
        return -1;
    // With its refresh flag the song redraws the views; an instrument alone is assigned without a
    // sound.
    return song->AssignSubstitute(oldRecord, newRecord, soundIndex >= 0 ? &soundIndex : nullptr, true, true);
}

int CVexaViewApplication::AssignTrack(CEditorSong* song, const char* name, int instrumentId, int part, int track)
{
    // Without a song the result is 2, not the -1 that AssignSubstitute gives.
    return song ? song->AssignTrack(name, instrumentId, part, track) : 2;
}

// ---- Dialogs: the name editor, the track, look-up-table, device and instrument settings dialogs are
// there; HasDialog is false for the others.

bool CVexaViewApplication::HasDialog(ViewDialog dialog)
{
    // A dialog must be listed here to be reported as present; any value not named gives false, so
    // a newly added one stays disabled until it is entered.
    return dialog == ViewDialog::EditName || dialog == ViewDialog::EventList || dialog == ViewDialog::TrackEditor ||
           dialog == ViewDialog::TrackAdd || dialog == ViewDialog::LookUpTable || dialog == ViewDialog::LookUpTables ||
           dialog == ViewDialog::MidiDevice || dialog == ViewDialog::InstrumentSettings;
}

void CVexaViewApplication::ShowInstrumentSettings(int instrumentId)
{
    App().EditInstrumentSettings(instrumentId);
}

void CVexaViewApplication::EditMidiConnection(int instrumentId)
{
    // This goes to the program, which runs the connection dialog itself, whereas the instrument
    // settings above go through the application object.
    m_pProgram->EditMidiConnection(instrumentId);
}

bool CVexaViewApplication::IsLookUpTableDialogOpen()
{
    return App().IsLookUpTableDialogOpen();
}

void CVexaViewApplication::ShowLookUpTableDialog(bool show, int instrumentId, int part, int subPart)
{
    App().ShowLookUpTableDialog(show, instrumentId, part, subPart);
}

void CVexaViewApplication::ShowLookUpTablesDialog()
{
    App().ShowLookUpTablesDialog(true);
}

int CVexaViewApplication::RunTrackEditor(CEditorSong* song, CSubstitute* record, int mode, TRACK_EDITOR_RESULT* result)
{
    if (!record || !result)
        return IDCANCEL;
    // Only the sound's editing shows the sub-track's original sound and gives a sound.
    const bool sound = mode == TRACK_EDITOR_MODE_SOUND;
    CDialogTrackEditor dialog(&App(), song, *record, !sound, mode, m_pProgram->GetMainFrame());
    // Failed is asked first, so a dialog that could not be set up is never shown and counts as
    // cancelled.
    if (dialog.Failed() || dialog.DoModal() != IDOK)
        return IDCANCEL;
    // In modes other than the sound's editing a null pointer is passed for the sound, so
    // result->SoundIndex keeps what the caller put there. IDOK is returned even when Error reports
    // a problem, so callers have to check both.
    result->Error = dialog.GetResult(&result->InstrumentId, &result->PartIndex, &result->DestinationTrack,
                                     sound ? &result->SoundIndex : nullptr, &result->AddToTable);
    return IDOK;
}

int CVexaViewApplication::RunTrackAdd(CEditorSong* song, const char*, TRACK_ADD_RESULT* result)
{
    if (!result)
        return IDCANCEL;
    // The constructor reports a failure through this flag, so it has to exist, set to false,
    // before the dialog is built.
    bool failed = false;
    CDialogTrackAdd dialog(&App(), song, &failed, m_pProgram->GetMainFrame());
    if (failed || dialog.DoModal() != IDOK)
        return IDCANCEL;
    // As in RunTrackEditor, IDOK only says that the dialog was confirmed; whether the values are
    // usable is in result->Error. The default name the caller passes is not used.
    result->Error = dialog.GetResult(&result->Name, &result->InstrumentId, &result->PartIndex, &result->Track, nullptr);
    return IDOK;
}

void CVexaViewApplication::ShowEventList(int source, CInstrument* instrument, int track, int subTrack)
{
    // The editor is modal and local, so this returns only after it has been closed.
    CEditorEventsMIDI editor(&App(), source, 0, instrument, track, subTrack, m_pProgram->GetMainFrame());
    editor.DoModal();
}

int CVexaViewApplication::EditName(CString* text)
{
    if (!text)
        return IDCANCEL;
    CDialogEditName dialog(m_pProgram->GetMainFrame());
    // The dialog works on its own copy of the text, which is written back only after OK; a
    // cancelled edit leaves the caller's string as it was.
    dialog.m_Text = *text;
    const int answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
        *text = dialog.m_Text;
    return answer;
}
