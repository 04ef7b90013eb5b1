// CMiruvoApp: the developer tools of the three hidden keys: the sound scan of the arranger's
// bank-select and program keys, the dump of the loaded song and the look-up tables, and the
// conversion check of a folder of style files.
#include "app/application/CMiruvoApp.h"

#include <initializer_list>

#include "app/application/AppWindows.h"
#include "app/application/CStyleFolderCheck.h"
#include "app/application/CommandRules.h"
#include "app/instruments/CInputMIDI.h"
#include "app/shared/TaskState.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/ThreadMessages.h"
#include "platform/thread/ThreadTimers.h"
#include "platform/thread/UIThread.h"

namespace {

// How long, in milliseconds, one key waits for its reply before the scan goes on without it.
constexpr UINT kScanStepMs = 2500;

void ScanTimerProc(void*, UINT, UINT_PTR id, DWORD)
{
    if (g_pMiruvoApp)
        g_pMiruvoApp->OnScanStepTimer(id);
}

} // namespace

CString CMiruvoApp::DeveloperFolder(const char* name)
{
    CString folder = UserDataDirectory();
    folder += "/";
    folder += name;
    CreateDirectoryTree(folder);
    return folder + "/";
}

// The log's folder is used only while logging; otherwise, or if it is empty, the user's data
// directory serves and is created first. The result ends with a separator: "a/log" becomes
// "a/log/", and "a/log/" stays.
CString CMiruvoApp::GetOutputFolder()
{
    CString folder = m_Logging.load() ? GetLogFolder() : CString();
    if (folder.IsEmpty()) {
        folder = UserDataDirectory();
        CreateDirectoryTree(folder);
    }
    if (!IsPathSeparator(folder[folder.GetLength() - 1]))
        folder += "/";
    return folder;
}

// ---- The sound scan.

void CMiruvoApp::OnSoundScan()
{
    // The same command ends a scan that is open or about to open.
    if (m_SoundScan.IsOpen() || m_SoundScan.IsStarting()) {
        EndSoundScan();
        return;
    }
    ReportProgress("Start Scan Mode ... \n", TEXT_CLASS_PLAIN, TAB_GENERAL, 1, 1);
    // Nothing else refreshes or hides the windows while the keys go out.
    if (m_DisplayTimer)
        KillTimer(nullptr, m_DisplayTimer);
    m_DisplayTimer = 0;
    if (m_StatusTimer)
        KillTimer(nullptr, m_StatusTimer);
    m_StatusTimer = 0;
    // Keeps RestartStatusTimer from setting the timer again until EndSoundScan puts back 1.
    m_AutoHideOutput = 0;
    m_SoundScan.SetStarting(true);
    // The last argument 1 marks the step that may open the file; later steps are posted with 0.
    PostToUserInterface(TM_UI_STEP, 1, 1);
}

// Serves the toggle, the completed scan, a failed open and the shutdown, so it has to cope with a
// scan that never opened. At TASK_CLOSING it returns before the timers are set again.
void CMiruvoApp::EndSoundScan()
{
    UINT_PTR timer = 0;
    m_SoundScan.Close(&timer);
    if (timer)
        KillTimer(nullptr, timer);
    if (m_ScanTimer)
        KillTimer(nullptr, m_ScanTimer);
    m_ScanTimer = 0;
    if (m_TaskState.load() == TASK_CLOSING)
        return;
    // The windows are refreshed and hide themselves again.
    OnDisplayTimer();
    m_AutoHideOutput = 1;
    RestartStatusTimer();
}

// One step sends one key and sets a timer for its answer; then either SoundScanReply or
// OnScanStepTimer posts the next step. A step that arrives after the scan has ended finds it
// closed and is dropped.
void CMiruvoApp::SoundScanStep(int create)
{
    if (!m_SoundScan.IsOpen()) {
        // Only the first step of a scan the toggle started opens the file.
        if (create != 1 || !m_SoundScan.IsStarting())
            return;
        CString path = DeveloperFolder("QL") + "PatchChart.h";
        if (!m_SoundScan.Open(path)) {
            CString text;
            text.Format("    Cannot create the scan file \"%s\": the sound scan did not start.\n", path.GetString());
            m_SoundScan.SetStarting(false);
            ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 1, 1);
            EndSoundScan();
            return;
        }
        CString text;
        text.Format("    Write Sound Patch to \"%s\"\n", path.GetString());
        ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 1, 1);
    }
    // The callback looks up a program's name among the General MIDI tones: program 5 is sought
    // with the key 0, 0, 5, and "------" stands for a missing tone.
    SOUND_SCAN_STEP step = m_SoundScan.Advance([this](int program) {
        const BYTE key[3] = {0, 0, static_cast<BYTE>(program)};
        SOUND_TYPE* sound = m_InstrumentGM.FindSound(key, false);
        return sound ? CString(sound->Name) : CString("------");
    });
    if (step.Completed) {
        ReportProgress("    ==> Scan completed! File saved!", TEXT_CLASS_PLAIN, TAB_GENERAL, 1, 1);
        EndSoundScan();
        return;
    }
    if (step.RowStart) {
        CString text;
        text.Format("    ==> PC %03d   CC00 %03d   CC32 %03d", step.Key.Program, step.Key.MSB, 0);
        ReportProgress(text, TEXT_CLASS_PLAIN, TAB_GENERAL, 1, 1);
    }
    CInstrument* arranger = FindInstrument(INSTRUMENT_QL_4M);
    if (!arranger)
        return;
    MIDI_MESSAGE message;
    // One message buffer serves all four sends, so it is cleared each time. checksumStart is 0 for
    // the three channel messages and 5 for the last one, the index of the byte after 0x11.
    auto send = [&](std::initializer_list<BYTE> bytes, int checksumStart) {
        MidiMessageClear(&message);
        for (BYTE b : bytes)
            message.Data[message.Length++] = b;
        arranger->SendMessage(&message, checksumStart, -1, -1, 0);
    };
    // The key awaits its answer before it goes out: the arranger may answer its program change at
    // once.
    m_ScanTimer = SetTimer(nullptr, 0, kScanStepMs, ScanTimerProc);
    m_SoundScan.Await(m_ScanTimer);
    // Bank select high, bank select low, program change: by the MIDI standard the bank takes
    // effect with the program change after it, so this order must stay.
    send({0xB0, 0x00, step.Key.MSB}, 0);
    send({0xB0, 0x20, step.Key.LSB}, 0);
    send({0xC0, step.Key.Program}, 0);
    send({0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x03, 0x00, 0x00, 0x00, 0xF7}, 5);
}

void CMiruvoApp::OnScanStepTimer(UINT_PTR timer)
{
    // A step timer repeats until it is killed; one that a reply stopped already is stale.
    KillTimer(nullptr, timer);
    // m_ScanTimer is 0 or a newer timer's id if a reply came first; going on would end the wait of
    // another key.
    if (timer != m_ScanTimer)
        return;
    m_ScanTimer = 0;
    if (m_SoundScan.TimeOut())
        PostToUserInterface(TM_UI_STEP, 1, 0);
}

void CMiruvoApp::SoundScanReply(CInstrument* arranger, int internalMSB, int internalLSB, bool partHasSound,
                                int definedKey)
{
    UINT_PTR timer = 0;
    if (!m_SoundScan.Reply(arranger, internalMSB, internalLSB, partHasSound, definedKey, &timer))
        return;
    // The timer is killed on the user-interface thread, whatever thread brings the reply.
    // m_ScanTimer is cleared only if it still names this timer, so the id of a newer one is kept.
    UIThreadPost([this, timer] {
        if (timer)
            KillTimer(nullptr, timer);
        if (m_ScanTimer == timer)
            m_ScanTimer = 0;
    });
    PostToUserInterface(TM_UI_STEP, 1, 0);
}

// ---- The song dump.

void CMiruvoApp::OnSongDump()
{
    CEditorSong* song = m_EditorPlayer.GetSong();
    if (!song)
        return;
    const CString folder = GetOutputFolder();
    const CString path = folder + "Song.txt";
    bool written = false;
    {
        // The block ends the file object before a message is shown. A failed open and a failed
        // commit are reported alike.
        AtomicFile file;
        if (file.Open(path)) {
            song->ExportSubstitutes(file.Stream(), false);
            written = file.Commit();
        }
    }
    if (!written)
        ShowMessageBox("Cannot write to Debug Output!", MB_OK);

    // Every instrument's tables into one file: emptied here, each input thread appends its own.
    const CString tables = folder + "Look Up Table.csv";
    // Committed empty before the posts, so that old content is gone when the first input thread
    // appends. The threads write in their own time, so this file may still grow while the question
    // below is shown.
    AtomicFile empty;
    if (!empty.Open(tables) || !empty.Commit())
        LogWrite(LogCategory::Files, "Cannot write \"%s\"", tables.GetString());
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (CInputMIDI* input = m_InstrumentList[i]->GetInputThread())
            ::PostThreadMessage(input->m_nThreadID, TM_IN_LUT_SET, static_cast<WPARAM>(LUT_WRITE_APPEND) << 8,
                                LUT_COMMAND_WRITE_ALL);

    // A failed song dump ends here, but the tables have been requested all the same.
    if (!written)
        return;
    CString question;
    question.Format("Log data saved in file\n\"%s\".\n\nDo you want to open the file with \"Notepad\"?", path.GetString());
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
        ShellOpenFile(path);
}

// ---- The conversion check of a style folder.

int CMiruvoApp::ConvertStyleFolder(const char* extension)
{
    // Returns 0 if the user declines or the state is not TASK_READY, and 1 after a run, even if
    // styles failed.
    const CString folder = DeveloperFolder("MIRUVO");
    CString text;
    text.Format("*.%s Files in Directory\n\"%s\"\nwill be converted!", extension, folder.GetString());
    if (ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    // Reading blocks MIDI (task state 9): only from the ready state, which comes back at the end.
    int ready = TASK_READY;
    // Test and change are one atomic step, so two commands cannot both take the ready state.
    if (!m_TaskState.compare_exchange_strong(ready, TASK_TRANSFER)) {
        ShowMessageBox(kBusyCommandText, MB_OK);
        return 0;
    }

    CStyleFolderCheck check;
    check.OnStart = [this] {
        ShowTransferDialog(true, true, true);
        if (m_pWindows)
            m_pWindows->AddTransferLogLine("Start scan of directory ...");
    };
    check.OnStyle = [this](const char* name) {
        StepTransferDialog(1000);
        if (m_pWindows)
            m_pWindows->AddTransferLogLine(name);
    };
    check.ShowMessage = [this](const char* message) { ShowMessageBox(message, MB_OK); };
    STYLE_FOLDER_RESULT result = check.Run(folder, extension);
    const int failed = result.Failed, succeeded = result.Succeeded;

    text.Format("Total number of styles processed : %d\n\n%d Styles were not processed successfully.\n%d Styles were "
                "processed successfully.",
                failed + succeeded, failed, succeeded);
    ShowMessageBox(text, MB_OK);
    ShowTransferDialog(false, true, true);
    int converting = TASK_TRANSFER;
    // Goes back to ready only from TASK_TRANSFER: a state set meanwhile, such as TASK_CLOSING, is
    // not overwritten.
    m_TaskState.compare_exchange_strong(converting, TASK_READY);
    return 1;
}
