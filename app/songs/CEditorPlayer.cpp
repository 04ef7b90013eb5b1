/*
 * Owns the song and style open in the editors and links the user interface with the playback
 * thread. Commands enter at OnPlayCommand and go to the thread as posted messages; its reports
 * come back through OnPlayStatus, which sets the task state and the play panel. StartPlayThread
 * has to run first, since commands without a thread are dropped. A document is freed after the
 * panel has let go of it and the thread is idle, which ReleaseFromPlayback sees to. Opening,
 * saving and closing ask the user about unsaved changes before anything is lost.
 */
#include "app/songs/CEditorPlayer.h"

#include <new>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/midi/CDeviceListMIDI.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/songs/CSongApplication.h"
#include "app/songs/SongsInternal.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/UIThread.h"

namespace {

constexpr const char kProgramName[] = "VEXA";
constexpr int kInstrumentListSize = 4;  // instruments 0 to 3
constexpr DWORD kStopSlice = 50;        // ms per wait while the thread stops

// The application the connect-device callback works with (the one whose transport started).
CSongApplication* g_CallbackApp = nullptr;

// The sender mark of the stops the transport asks for itself.
constexpr int kTransportMark = 0x010000;

// Whether a track of the song or style sends to the instrument.
bool PlaysInto(CEditorSong* document, int instrumentId)
{
    if (!document)
        return false;
    auto into = [instrumentId](const CEditorTrack& track) {
        return track.m_pInstrument && track.m_pInstrument->m_TypeId == instrumentId;
    };
    // The control track is a member of its own, so the loop over m_Tracks does not reach it.
    if (into(document->m_ControlTrack))
        return true;
    for (const CEditorTrack& track : document->m_Tracks)
        if (into(track))
            return true;
    return false;
}

bool IsEnabled(CSongApplication* app, int id)
{
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    CWorkspaceSettings* settings = instruments ? instruments->GetWorkspaceSettings() : nullptr;
    return settings && settings->IsInstrumentEnabled(id);
}

} // namespace

// Picks the instrument for a file to be loaded: a single enabled one is taken without a question,
// several bring up the choice. INSTRUMENT_NONE stands for a cancelled choice as well as for a
// failure already shown in a box, so the caller need not show another.
int ChooseSongInstrument(CSongApplication* app)
{
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    if (!instruments)
        return INSTRUMENT_NONE;
    int enabled = 0;
    int first = INSTRUMENT_NONE;
    for (int id = 0; id < kInstrumentListSize; ++id) {
        if (instruments->FindInstrument(id) && IsEnabled(app, id)) {
            // With instruments 1 and 3 enabled, enabled ends at 2 and first stays 1.
            if (enabled++ == 0)
                first = id;
        }
    }
    CString text;
    if (enabled == 0) {
        text.Format("No instruument enabled in %s.\nNot possible to load the file.\nPlease enable one instrument and "
                    "try it again!",
                    kProgramName);
        SongBox(app, text, MB_OK | MB_ICONEXCLAMATION);
        return INSTRUMENT_NONE;
    }
    int chosen = first;
    if (enabled > 1) {
        chosen = INSTRUMENT_NONE;
        if (app->ChooseInstrument(&chosen) != IDOK)
            return INSTRUMENT_NONE;
    }
    // Checks the answer of the dialog. For a single enabled instrument this repeats the test it
    // has just passed.
    if (!IsEnabled(app, chosen)) {
        text.Format("The instrument you selected is not enabled in %s.\nBut the song can only be processed with an "
                    "enabled instrument.\nNot possible to load the file.\nPlease enable the instrument and try it "
                    "again!",
                    kProgramName);
        SongBox(app, text, MB_OK | MB_ICONEXCLAMATION);
        return INSTRUMENT_NONE;
    }
    return chosen;
}

// The thread goes first, since it works on the documents. EndPlayThread can leave a song open when
// its save is cancelled; the two calls after it free what is left without asking.
CEditorPlayer::~CEditorPlayer()
{
    EndPlayThread();
    DeleteSong();
    DeleteStyle();
}

// ---- Thread and state ----

bool CEditorPlayer::StartPlayThread(CSongApplication* app)
{
    // The members are set before the thread starts, because it is handed this player and may look
    // at them at once.
    m_pApp = app;
    m_RepeatCommand = 0;
    m_pPlayThread = nullptr;
    m_pStyle.store(nullptr);
    m_State = PLAYER_NONE;
    g_CallbackApp = app;
    m_pPlayThread =
        CWorkerThread::Start<CPlayThread>(GetUIThreadId(), THREAD_PRIORITY_NORMAL, CWorkerThread::kReadyBound, app, this);
    if (!m_pPlayThread) {
        // Only start-up starts it, and the start ends then and tells why, once: the text goes to the log.
        LogWrite(LogCategory::Thread, "%s",
                 "Cannot start the thread required for playing styles/songs in Editors.\nPlease close program and "
                 "start it again!");
        return false;
    }
    m_pPlayThread->SetThreadName("Play Song");
    return true;
}

// Queues a command and returns without waiting for its effect. Without a playback thread the
// command is dropped.
void CEditorPlayer::PostCommand(int command, int senderMark, LPARAM argument)
{
    if (m_pPlayThread)
        ::PostThreadMessage(m_pPlayThread->m_nThreadID, TM_PLAY_COMMAND, PlayCommandWParam(command, senderMark),
                            argument);
}

// Tells the thread twice: directly through its own RequestStop, then by a posted command that also
// carries the sender mark and the argument. Any state other than PLAY_STATE_PAUSE is posted as a
// stop.
void CEditorPlayer::RequestStop(int playState, int senderMark, int argument)
{
    if (!m_pPlayThread)
        return;
    m_pPlayThread->RequestStop(playState);
    PostCommand(playState == PLAY_STATE_PAUSE ? PLAY_THREAD_PAUSE : PLAY_THREAD_STOP, senderMark, argument);
}

// Blocks the caller until the thread is idle or kThreadWait has passed. False means that the
// thread may still be using the document, so nothing it reads may be freed.
bool CEditorPlayer::StopPlayingAndWait()
{
    CPlayThread* thread = m_pPlayThread;
    if (!thread || thread->GetPlayState() == PLAY_STATE_IDLE)
        return true;
    RequestStop(PLAY_STATE_STOP, kTransportMark, -1);
    // The deadline is fixed once, so the 50 ms slices together stay within kThreadWait instead of
    // each starting the time anew.
    const ClockTime deadline = ClockDeadline(kThreadWait);
    while (thread->GetPlayState() != PLAY_STATE_IDLE) {
        if (ClockNow() >= deadline) {
            LogWrite(LogCategory::Thread, "The playback thread did not stop playing within %u ms", kThreadWait);
            return false;
        }
        // The event just paces the loop: the play state decides, so a missed signal costs one
        // slice at most.
        WaitForSingleObject(&m_EventPlayFinished, kStopSlice);
    }
    return true;
}

// Takes the document away from its two users, the panel first and then the thread. A false result
// forbids freeing it.
bool CEditorPlayer::ReleaseFromPlayback()
{
    if (m_pApp)
        m_pApp->PlayPanelSetSong(nullptr);
    return StopPlayingAndWait();
}

void CEditorPlayer::DeleteSong()
{
    // The pointer is taken out before the wait, so GetSong gives null from here on and nobody
    // picks the song up anew while it is going away. A second call finds null and returns.
    CEditorSong* song = m_pSong.exchange(nullptr);
    if (!song)
        return;
    if (!ReleaseFromPlayback())
        return;  // still walked by the thread: left to the end of the program rather than freed
    // No save question is asked at this point; CloseSong has put it before it comes here.
    song->ResetModifiedFlag();
    song->DeleteAll();
    delete song;
}

// Shuts playback down in a fixed order: stop, wait until idle, close the documents while the
// thread still exists, then let the thread quit and wait for its end.
void CEditorPlayer::EndPlayThread()
{
    CPlayThread* thread = m_pPlayThread;
    if (!thread)
        return;
    const int task = m_pApp ? m_pApp->Instruments()->GetTaskState() : 0;
    if ((task == 2 || thread->GetPlayState() == PLAY_STATE_PLAYING) && (GetSong() || GetStyle()) &&
        (m_State == PLAYER_SONG_EDITOR || m_State == PLAYER_STYLE_EDITOR))
        RequestStop(PLAY_STATE_STOP, kTransportMark, -1);
    StopPlayingAndWait();
    CloseSong();
    CloseStyle();

    // The shared pointer keeps the event alive for the last wait, even if the thread object goes
    // away when the thread ends.
    const std::shared_ptr<CEvent> ended = thread->m_hThread;
    // Reset before the quit is posted: an old signal would end the wait too early, and a later
    // reset could wipe out the thread's answer.
    m_EventThreadEnded.ResetEvent();
    PostCommand(PLAY_THREAD_QUIT, 0, 0);
    // The second wait runs if the first one succeeded, so this takes at most twice kThreadWait. A
    // failure is logged and shutdown goes on.
    if (WaitForSingleObject(&m_EventThreadEnded, kThreadWait) != WAIT_OBJECT_0 ||
        WaitForSingleObject(ended.get(), kThreadWait) != WAIT_OBJECT_0)
        LogWrite(LogCategory::Thread, "The playback thread did not end within %u ms", kThreadWait);
    m_pPlayThread = nullptr;
}

// Sets which editor the player serves and frees the open documents, even if the mode stays the
// same. It asks nothing, so AskDiscard has to come before it when changes matter.
void CEditorPlayer::SetMode(int mode)
{
    m_State = mode == OPERATION_MODE_STYLE_EDITOR  ? PLAYER_STYLE_EDITOR
              : mode == OPERATION_MODE_SONG_EDITOR ? PLAYER_SONG_EDITOR
                                                   : PLAYER_NONE;
    DetachDocuments();
}

// The player owns its song and style: letting go of them frees them.
void CEditorPlayer::DetachDocuments()
{
    DeleteSong();
    DeleteStyle();
}

bool CEditorPlayer::IsPanelOpen()
{
    return m_pApp && m_pApp->IsPlayPanelOpen();
}

bool CEditorPlayer::IsStyleEditing() const
{
    const int mode = m_pApp ? m_pApp->Instruments()->GetOperationMode() : -1;
    // A loaded style counts as being edited in the controllers mode too, not just in the style
    // editor.
    return GetStyle() && (mode == OPERATION_MODE_STYLE_EDITOR || mode == OPERATION_MODE_CONTROLLERS);
}

// Finds the document that holds a substitute's settings. Without a style it is the song; with one,
// the track's scope decides: 1 gives the style, 0 the current element. Any other scope, or no such
// track, gives null, which callers must expect.
CEditorSong* CEditorPlayer::GetSettingsOwner(int substitute)
{
    CEditorStyle* style = GetStyle();
    if (!style)
        return GetSong();
    // The current element's track of the substitute decides: general settings are the style's.
    CEditorSong* element = style->GetCurrentElement(nullptr, nullptr, nullptr);
    CEditorTrack* track = element ? element->GetSubstituteTrack(substitute) : nullptr;
    if (!track)
        return nullptr;
    return track->m_SettingsScope == 1 ? style : track->m_SettingsScope == 0 ? element : nullptr;
}

CInstrument* CEditorPlayer::FindInstrument(int id)
{
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    return instruments ? instruments->FindInstrument(id) : nullptr;
}

bool CEditorPlayer::IsEditorMode() const
{
    const int mode = m_pApp ? m_pApp->Instruments()->GetOperationMode() : -1;
    return ModeFlag(mode, MODE_FLAG_EDITOR);
}

// ---- Commands and reports ----

void CEditorPlayer::OnPlayCommand(int command, int argument, int senderMark)
{
    CEditorSong* song = GetSong();
    CEditorStyle* style = GetStyle();
    // A command needs a thread, a document and an editor state; otherwise it is ignored without a
    // message.
    if (!m_pPlayThread || (!song && !style) || m_State == PLAYER_NONE)
        return;
    // The tempo and resolution of the style when one is loaded, else of the song.
    CEditorSong* timing = style ? static_cast<CEditorSong*>(style) : song;
    // Unpacks a word like those kept in m_RepeatCommand: 0xF00016 becomes command 0x16 with
    // argument 1, and 0x0F0016 the same command with argument -1. The rest of the function then
    // treats it as a direct command.
    if (command == PLAY_COMMAND_REPEAT_TICK) {
        const std::uint32_t word = static_cast<std::uint32_t>(argument);
        command = static_cast<int>(word & 0xFFFF);
        argument = (word & 0xF00000u) == 0xF00000u ? 1 : (word & 0x0F0000u) == 0x0F0000u ? -1 : 0;
    }
    switch (command) {
    case PLAY_COMMAND_PLAY:
        // Done before the start is queued, so playback cannot begin on the old channel states.
        m_pApp->ResetInputChannelStates();
        PostCommand(PLAY_THREAD_START, senderMark, argument);
        break;
    case PLAY_COMMAND_STOP:
        RequestStop(PLAY_STATE_STOP, senderMark, argument);
        break;
    case PLAY_COMMAND_PAUSE:
        RequestStop(PLAY_STATE_PAUSE, senderMark, argument);
        break;
    // A positive argument stores the word for steps up, a negative one for steps down; 0 clears it
    // and takes no step.
    case PLAY_COMMAND_TEMPO_REPEAT:
        // The press steps at once; the timer repeats the step while the button is held.
        m_RepeatCommand = argument == 0 ? 0 : argument > 0 ? 0xF00016 : 0x0F0016;
        if (argument != 0)
            OnPlayCommand(PLAY_COMMAND_TEMPO_STEP, argument, senderMark);
        break;
    case PLAY_COMMAND_TEMPO_STEP: {
        // At a tempo limit the value stays, but it is still stored and shown, and the timer is
        // started again.
        int tempo = timing->GetTempo();
        if (argument > 0 && tempo < SONG_TEMPO_MAX)
            ++tempo;
        else if (argument < 0 && tempo > SONG_TEMPO_MIN)
            --tempo;
        timing->SetTempo(tempo);
        m_pApp->PlayPanelShowTempo(tempo);
        if (argument != 0)
            m_pApp->StartPlayerRepeatTimer(250);
        break;
    }
    // Works like the tempo repeat, with the word for position steps.
    case PLAY_COMMAND_POSITION_REPEAT:
        m_RepeatCommand = argument == 0 ? 0 : argument > 0 ? 0xF00020 : 0x0F0020;
        if (argument != 0)
            OnPlayCommand(PLAY_COMMAND_POSITION_STEP, argument, senderMark);
        break;
    case PLAY_COMMAND_POSITION_STEP: {
        const int position = SongPosition.load();
        const int resolution = timing->GetResolution();
        // A resolution of 0 would make the remainder below divide by zero.
        if (resolution == 0)
            break;
        int step;
        // With a resolution of 120, position 240 moves by 120. Position 260 moves by 20 until it
        // reaches 360, a multiple of 120, and goes on from there in steps of 120. Position 250
        // fits neither grid, so it stays and the repeat is cleared.
        if (position % resolution == 0) {
            step = resolution;
        } else if (position % 20 == 0) {
            step = 20;
        } else {
            m_RepeatCommand = 0;
            break;
        }
        int moved = position;
        // Going back ends at 0. Going forward has no upper limit here.
        if (argument < 0)
            moved = position - step < 0 ? 0 : position - step;
        else if (argument > 0)
            moved = position + step;
        SongPosition.store(moved);
        m_pApp->PlayPanelUpdatePosition(moved);
        if (argument != 0)
            m_pApp->StartPlayerRepeatTimer(100);
        break;
    }
    case PLAY_COMMAND_TITLE:
        // The style's name goes first and the song's second; the one that is not loaded is passed
        // as empty text.
        m_pApp->PlayPanelSetTitle(style ? style->m_FileName.GetString() : "", song ? song->m_FileName.GetString() : "");
        break;
    default:
        break;
    }
}

// Runs the instrument set-up of the open song once more. The modified flag is put back if it was
// clear, so this alone does not lead to a save question later.
void CEditorPlayer::GiveSongSoundsAgain()
{
    CEditorSong* song = GetSong();
    if (!m_pApp || !song || m_State != PLAYER_SONG_EDITOR)
        return;
    const bool modified = song->GetModifiedFlag();
    song->SetUpInstruments(song, false, true);
    if (!modified)
        song->ResetModifiedFlag();
}

void CEditorPlayer::KeepChosenSongSounds(int instrumentId)
{
    if (CEditorSong* song = GetSong(); song && m_State == PLAYER_SONG_EDITOR)
        song->KeepChosenSounds(instrumentId);
}

// Stops playback when the lost port belongs to an instrument that a track of the song or style
// sends to. Playback that does not use the instrument goes on, and an idle player is left alone.
void CEditorPlayer::OnOutputPortLost(int instrumentId)
{
    CPlayThread* thread = m_pPlayThread;
    const int state = thread ? thread->GetPlayState() : PLAY_STATE_IDLE;
    if (state != PLAY_STATE_PREPARING && state != PLAY_STATE_PLAYING)
        return;
    if (PlaysInto(GetSong(), instrumentId) || PlaysInto(GetStyle(), instrumentId))
        OnPlayCommand(PLAY_COMMAND_STOP, -1, kTransportMark);
}

// Brings the thread's reports into the task state and the panel. It is the return path of the
// commands that OnPlayCommand posts.
void CEditorPlayer::OnPlayStatus(int kind, int value)
{
    if (!m_pApp)
        return;
    switch (kind) {
    case PLAY_STATUS_STARTED:
        // 3 while a style element plays (as the playback thread set it), 2 for a song.
        m_pApp->SetTaskState(
            GetStyle() && m_pApp->Instruments()->GetOperationMode() == OPERATION_MODE_STYLE_EDITOR ? 3 : 2);
        m_pApp->PlayPanelUpdatePosition(SongPosition.load());
        break;
    case PLAY_STATUS_STOPPED:
        m_pApp->SetTaskState(TASK_READY);
        m_pApp->PlayPanelUpdatePosition(SongPosition.load());
        break;
    case PLAY_STATUS_STOPPED_RECORDING:
        // A stop during recording ends the capture as well, before the task state turns ready.
        m_pApp->StopRecordCapture();
        m_pApp->SetTaskState(TASK_READY);
        m_pApp->PlayPanelUpdatePosition(SongPosition.load());
        break;
    case PLAY_STATUS_POSITION:
        // Shows the position sent with the report, not SongPosition, which may have moved on
        // since.
        m_pApp->PlayPanelUpdatePosition(value);
        break;
    default:
        break;
    }
}

// ---- Documents ----

int CEditorPlayer::OpenSongFile(int kind)
{
    if (!m_pApp)
        return 1;
    const SONG_FILE_KIND* file = FindSongFileKind(SongFileDialog::OpenSong, kind);
    if (!file)
        return 1;
    CString path;
    // A cancelled dialog gives 1, the same as an unknown file kind.
    if (!m_pApp->ChooseFile(true, file->Filter, file->Extension, SongFileProposal(m_pApp, *file, "New"), &path))
        return 1;
    const int result = CreateSong(path);
    if (result != 0)
        return result;
    // The folder is kept for the next dialog only after the song has loaded, so a failed file does
    // not change it.
    SongFileKeepFolder(m_pApp, *file, path);
    if (CEditorSong* song = GetSong())
        song->SelectActiveSubParts(0);
    m_pApp->OpenEditorView();
    UpdateEditorViews(GetSong(), nullptr, nullptr, path);
    const bool open = true;
    ShowPlayPanel(&open, false);
    return 0;
}

// Loads the song at path, or makes a new one when path is null or empty, and returns 0 on success.
// The open song is closed and the song editor mode entered before the new object is made, so a
// refusal up to there leaves nothing to clean up.
int CEditorPlayer::CreateSong(const char* path)
{
    if (!m_pApp)
        return 1;
    if (!m_pApp->QueryDiscardChanges())
        return SONG_DISCARD_REFUSED;
    // A song still open is closed first (it stays when its save question is cancelled).
    if (GetSong() && !CloseSong())
        return SONG_DISCARD_REFUSED;
    m_pApp->DestroyPlayPanel();
    if (m_pApp->Instruments()->GetOperationMode() != OPERATION_MODE_SONG_EDITOR &&
        m_pApp->SelectOperationMode(OPERATION_MODE_SONG_EDITOR, true) != 0)
        return SONG_MODE_REFUSED;

    // The nothrow form returns null when memory runs out, which the test below depends on.
    CEditorSong* song = new (std::nothrow) CEditorSong(m_pApp);
    if (!song) {
        SongBox(m_pApp, "Memory Problems.\nCannot load file!", MB_OK | MB_ICONSTOP);
        return SONG_NO_MEMORY;
    }
    song->Init(m_pApp);
    int result;
    if (path && *path) {
        song->m_PathName = path;
        result = song->LoadSong(path, 2, false);
        if (result == 0) {
            // The song becomes visible to GetSong only after loading has succeeded, so no one
            // meets a half-read song.
            m_pSong.store(song);
            m_pApp->AddToRecentFileList(path);
            song->SelectActiveSubParts(0);
            UpdateEditorViews(song, nullptr, nullptr, song->m_PathName);
            m_pApp->RedrawViews();
        }
    } else {
        // Index 0 is 4/4, the value the choice starts from.
        int index = 0;
        result = m_pApp->ChooseTimeSignature(&index) == IDOK ? 0 : SONG_CANCELLED;
        if (result == 0 && song->SetTimeSignatureByIndex(index) != 0)
            result = SONG_CANCELLED;
        if (result == 0) {
            CWorkspaceSettings* settings = m_pApp->Instruments()->GetWorkspaceSettings();
            CString name;
            name.Format("%s/New Song.%s", settings ? settings->m_FolderSongsSMF.GetString() : "", "mid");
            song->SetFileNames(name);
            m_pSong.store(song);
            song->SelectActiveSubParts(0);
            m_pApp->RedrawViews();
        }
    }
    if (result != 0) {
        // The failed song was not stored in m_pSong, so neither the panel nor the thread got it
        // from there and it can be deleted without waiting for playback.
        song->DeleteAll();
        delete song;
        SongBox(m_pApp, "Error while loading the new song!", MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}

// Writes the open song and, on success, refreshes the views, since WriteSongFile itself does not
// touch them. Without an open song it returns 1.
int CEditorPlayer::SaveSongFile(int kind, bool ask)
{
    CEditorSong* song = GetSong();
    const int result = WriteSongFile(song, kind, ask);
    if (result == 0)
        UpdateEditorViews(song, nullptr, nullptr, song->m_PathName);
    return result;
}

// Returns 0 when saved, 1 without a song or for an unknown kind, 2 when the user backed out and 3
// when writing failed. Callers use 2 to tell a choice from an error that was already shown.
int CEditorPlayer::WriteSongFile(CEditorSong* song, int kind, bool ask)
{
    if (!m_pApp || !song)
        return 1;
    const SONG_FILE_KIND* file = FindSongFileKind(SongFileDialog::SaveSong, kind);
    if (!file) {
        SongBox(m_pApp, "File Format not supported!", MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    const char* extension = file->Extension;
    CString path;
    // A song without a path brings up the dialog even if ask is false.
    if (ask || song->m_PathName.IsEmpty()) {
        CString proposed;
        // The last four characters are taken for a dot and a three-letter extension: Tune.mid
        // loses .mid and gets the extension of the chosen kind. A path of four characters or fewer
        // would leave no name, so a proposal is used.
        if (song->m_PathName.GetLength() > 4)
            proposed.Format("%s.%s", song->m_PathName.Left(song->m_PathName.GetLength() - 4).GetString(), extension);
        else
            proposed = SongFileProposal(m_pApp, *file, "New Song");
        if (!m_pApp->ChooseFile(false, file->Filter, extension, proposed, &path))
            return 2;
        SongFileKeepFolder(m_pApp, *file, path);
        // The file written carries the kind's extension: the dialog asked about the name typed,
        // so a file of the changed name is asked about here.
        const CString typed = SongPathExtension(path);
        if (typed != extension) {
            // With the extension mid, both Tune and Tune.txt end up as Tune.mid.
            const CString base = typed.IsEmpty() ? path : SongPathWithoutExtension(path);
            path.Format("%s.%s", base.GetString(), extension);
            // Kind 3 gets no question at this point; a refusal during SaveFile comes back as 2
            // below.
            if (kind != 3 && FileExists(path)) {
                CString question;
                question.Format("File %s exists already.\nDo you want to overwrite it?", path.GetString());
                if (SongBox(m_pApp, question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                    return 2;
            }
        }
    } else {
        path = song->m_PathName;
    }
    const int result = song->SaveFile(path, kind);
    if (result == 2)
        return 2;  // the user kept the file there
    if (result != 0) {
        SongBox(m_pApp, "Error while saving the song.\nSong not saved correctly.\nPlease try it again!",
                MB_OK | MB_ICONEXCLAMATION);
        return 3;
    }
    return 0;
}

// Returns true when the song was closed. False also covers having no song, or having a style
// loaded, so it does not by itself mean that the user refused.
bool CEditorPlayer::CloseSong()
{
    CEditorSong* song = GetSong();
    if (!song || GetStyle())
        return false;
    if (song->GetModifiedFlag()) {
        // Answering no goes on and loses the changes; answering yes goes on only after a
        // successful save.
        const int answer = SongBox(m_pApp,
                                   "You have not saved the current song yet.\nYour modifications of the current\nsong "
                                   "will be lost.\nDo you want to save the current song\nbefore you continue?",
                                   MB_YESNO | MB_ICONQUESTION);
        // A save that was cancelled or failed keeps the song open.
        if (answer == IDYES && SaveSongFile(2, true) != 0)
            return false;
    }
    // Has to come before DeleteSong, which frees the song.
    song->ReleaseParts();
    DeleteSong();
    // No view keeps the song closed.
    if (m_pApp) {
        m_pApp->UpdateTrackPane(nullptr, nullptr, nullptr, -1);
        m_pApp->RedrawViews();
    }
    return true;
}

// Asks and changes nothing, so a caller can put the question early and act later through
// CloseDiscarding. Without unsaved changes in the current editor mode it returns true at once.
bool CEditorPlayer::AskDiscard()
{
    const int mode = m_pApp ? m_pApp->Instruments()->GetOperationMode() : -1;
    CEditorSong* song = GetSong();
    if (mode == OPERATION_MODE_SONG_EDITOR && song && song->GetModifiedFlag())
        return SongBox(m_pApp,
                       "The modifications of the song have not been saved yet.\nIf you continue, all modifications "
                       "will be lost.\nDo you really want to continue?",
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (mode == OPERATION_MODE_STYLE_EDITOR && GetStyle() && GetStyle()->GetModifiedFlag())
        return SongBox(m_pApp,
                       "The modifications of the style have not been saved yet.\nIf you continue, all modifications "
                       "will be lost.\nDo you really want to continue?",
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
    return true;
}

bool CEditorPlayer::CloseDiscarding()
{
    const int mode = m_pApp ? m_pApp->Instruments()->GetOperationMode() : -1;
    // The user chose to lose them: closing asks no more.
    if (mode == OPERATION_MODE_SONG_EDITOR && GetSong())
        GetSong()->ResetModifiedFlag();
    if (mode == OPERATION_MODE_STYLE_EDITOR && GetStyle())
        GetStyle()->ResetModifiedFlag();
    // The flags above go by the operation mode, the closing by m_State. With nothing open the
    // result is true.
    if (m_State == PLAYER_SONG_EDITOR && GetSong())
        return CloseSong();
    if (m_State == PLAYER_STYLE_EDITOR && GetStyle())
        return CloseStyle();
    return true;
}

// A refused question closes nothing, since the second call is then skipped.
bool CEditorPlayer::QueryClose()
{
    return AskDiscard() && CloseDiscarding();
}

void CEditorPlayer::SetModifiedFlag(int mode)
{
    // Modes other than the two editors, and an editor without a document, are ignored.
    if (mode == OPERATION_MODE_SONG_EDITOR) {
        if (CEditorSong* song = GetSong())
            song->SetModifiedFlag();
    } else if (mode == OPERATION_MODE_STYLE_EDITOR) {
        if (CEditorStyle* style = GetStyle())
            style->SetModifiedFlag();
    }
}

// A null open switches the panel over, otherwise it points at the wanted state. ask puts a
// question before closing and has no effect on opening.
void CEditorPlayer::ShowPlayPanel(const bool* open, bool ask)
{
    if (!m_pApp)
        return;
    const bool isOpen = m_pApp->IsPlayPanelOpen();
    const bool wanted = open ? *open : !isOpen;
    if (isOpen && !wanted) {
        if (ask && SongBox(m_pApp,
                           "You must close the song control panel before you can continue.\nDo you want to close the "
                           "panel?",
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_pApp->DestroyPlayPanel();
        return;
    }
    // The panel is opened in editor modes alone; a request elsewhere is dropped without a message.
    if (isOpen || !wanted || !IsEditorMode())
        return;
    // The panel has to exist before it can be given its document, and the thread is handed over
    // last.
    m_pApp->CreatePlayPanel();
    const int mode = m_pApp->Instruments()->GetOperationMode();
    CEditorStyle* style = GetStyle();
    CEditorSong* song = GetSong();
    if (mode == OPERATION_MODE_STYLE_EDITOR && style) {
        m_pApp->PlayPanelSetSong(style);
        UpdateEditorViews(nullptr, style->GetCurrentElement(nullptr, nullptr, nullptr), style, style->m_PathName);
    } else {
        m_pApp->PlayPanelSetSong(song);
        if (song)
            UpdateEditorViews(song, nullptr, nullptr, song->m_PathName);
    }
    m_pApp->PlayPanelSetThread(m_pPlayThread);
}

// Brings the title, panes and panel in line with the open document. The track pane shows what the
// caller passes, while the panel gets the loaded document, the style before the song, whatever the
// arguments are.
void CEditorPlayer::UpdateEditorViews(CEditorSong* song, CEditorSong* element, CEditorStyle* style, const char* path)
{
    if (!m_pApp || !IsEditorMode())
        return;
    CEditorStyle* loadedStyle = GetStyle();
    CEditorSong* loaded = loadedStyle ? static_cast<CEditorSong*>(loadedStyle) : GetSong();
    if (path && loaded && !loadedStyle) {
        // The name text follows the path; the song itself is not changed by it.
        loaded->SetFileNameText(path);
        m_pApp->PlayPanelSetTitle("", loaded->m_FileName);
    } else if (path && loadedStyle) {
        m_pApp->PlayPanelSetTitle(path, "");
    }
    m_pApp->ShowTrackPane(true);
    // The last argument is 21 with a style, else 5 with a song, else -1; the style wins when both
    // are passed.
    m_pApp->UpdateTrackPane(song, element, style, style ? 21 : song ? 5 : -1);
    m_pApp->ShowPartPane(true);
    m_pApp->PlayPanelSetSong(loaded);
    const int mode = m_pApp->Instruments()->GetOperationMode();
    if (style || mode == OPERATION_MODE_STYLE_EDITOR)
        m_pApp->UpdateToolbars();
}

// ---- Connect-device callback ----

int CEditorPlayer::ConnectDevice(int request, int instrumentId)
{
    // Works through g_CallbackApp, which StartPlayThread sets. Request 0 looks for the ports and 1
    // lets the user choose them, each answering 1 or 0; other requests give -1.
    if (!g_CallbackApp)
        return 1;
    if (request == 0)
        return IsModelPortPresent(instrumentId) ? 1 : 0;
    if (request == 1)
        return EditInstrumentPorts(instrumentId) ? 1 : 0;
    return -1;
}

bool CEditorPlayer::IsModelPortPresent(int instrumentId)
{
    CSongApplication* app = g_CallbackApp;
    if (instrumentId != 1) {
        SongBox(app, "Selected instrument not supported!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    CDeviceListMIDI* devices = app ? app->Instruments()->GetMidiDevices() : nullptr;
    if (!devices)
        return false;
    // The device list is read anew first, so the search does not run on an old list.
    devices->Enumerate(false);
    const char* name = "QL-4m";
    // Both searches have to succeed; a device found one way only counts as not present.
    return devices->FindDevice(name, 2) >= 0 && devices->FindDevice(name, 1) >= 0;
}

// Returns false when the instrument or its settings record is not there. A cancelled choice still
// returns true.
bool CEditorPlayer::EditInstrumentPorts(int instrumentId)
{
    CSongApplication* app = g_CallbackApp;
    CInstrumentApplication* instruments = app ? app->Instruments() : nullptr;
    CInstrument* instrument = instruments ? instruments->FindInstrument(instrumentId) : nullptr;
    CWorkspaceSettings* settings = instruments ? instruments->GetWorkspaceSettings() : nullptr;
    INSTRUMENT_SETTINGS* record = settings ? settings->GetInstrumentSettings(instrumentId) : nullptr;
    if (!instrument || !record)
        return false;
    // The dialog works on copies, so cancelling leaves the record as it was.
    CString outName = record->m_MidiOutDeviceName;
    CString inName = record->m_MidiInDeviceName;
    if (instruments->ChooseMidiDevices(0, instrumentId, &outName, &inName)) {
        record->m_MidiOutDeviceName = outName;
        record->m_MidiInDeviceName = inName;
        // The names are in the record by now, since OpenPorts gets the settings to work from. The
        // old ports close before the new ones open, and the choice is saved last.
        instrument->ClosePorts(true, true, false, instruments);
        instrument->OpenPorts(true, true, instruments, settings, false);
        instruments->SaveSettings();
    }
    return true;
}
