// CAppCommands: the MIDI tools: the check of the arrangers' MIDI settings, the connection test, the
// event list of the song or style, the two message senders and the SysEx composer; the list of the
// MIDI devices.
#include "app/application/CMiruvoApp.h"
#include "app/shared/OperationMode.h"
#include "app/shared/TaskState.h"
#include "app/main/CAppCommands.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CPlayThread.h"
#include "app/ui/dialogs/CDialogDevicesMIDI.h"
#include "app/ui/dialogs/CDialogMessageSenderMIDI.h"
#include "app/ui/dialogs/CDialogSysExWQ.h"
#include "app/ui/dialogs/CDialogTestMIDI.h"
#include "app/ui/dialogs/CEditorEventsMIDI.h"
#include "app/ui/frame/CMainFrame.h"

// The loop reads the instrument count again with acquire order on each pass. An instrument needs
// both its enabled setting and its two open ports to be checked, and the others are passed over
// without a message.
void CAppCommands::RunMidiChecks()
{
    CMiruvoApp& app = *m_pApp;
    // Every enabled instrument that is connected; the arrangers have the check.
    for (int i = 0; i < app.m_InstrumentCount.load(std::memory_order_acquire); ++i) {
        CInstrument* instrument = app.m_InstrumentList[i];
        if (app.m_Settings.IsInstrumentEnabled(instrument->m_TypeId) && instrument->ArePortsOpen(true, true))
            instrument->RunMidiCheck(&app);
    }
}

// Returns silently unless the task state is TASK_READY and the playback thread, if there is one,
// is idle, so the event list is not opened on data that is being played.
void CAppCommands::OpenEventEditor()
{
    CMiruvoApp& app = *m_pApp;
    CPlayThread* play = app.m_EditorPlayer.GetPlayThread();
    if (app.m_TaskState.load() != TASK_READY || (play && play->GetPlayState() != PLAY_STATE_IDLE))
        return;
    const bool style = app.GetOperationMode() == OPERATION_MODE_STYLE_EDITOR;
    // The cast gives both branches one pointer type. A missing style or song stays null and ends
    // the method below.
    CEditorSong* song = style ? static_cast<CEditorSong*>(app.m_EditorPlayer.GetStyle()) : app.m_EditorPlayer.GetSong();
    if (!song)
        return;
    CEditorEventsMIDI editor(&app, style ? EVENT_SOURCE_STYLE : EVENT_SOURCE_SONG, 1,
                             app.FindInstrument(song->m_TargetInstrumentId), EVENT_EDITOR_NO_PRESET,
                             EVENT_EDITOR_NO_PRESET, m_pFrame);
    editor.DoModal();
}

// The first call makes the dialog object and later calls only create or destroy its window. The
// index must be a slot of m_DlgMessageSender; slot 0 opens in mode 0, the other in mode 1.
void CAppCommands::ToggleMessageSender(int index)
{
    UiObject<CDialogMessageSenderMIDI>& sender = m_pApp->m_DlgMessageSender[index];
    if (!sender)
        sender = MakeUiObject<CDialogMessageSenderMIDI>(m_pApp);
    if (sender->HasWindow())
        sender->DestroyWindow();
    else
        sender->CreateModeless(index == 0 ? 0 : 1, m_pFrame);
}

void CAppCommands::ToggleSysExComposer()
{
    // A reference to the owner in the application, so the object made here outlives the call and
    // is released by DestroyHeldWindows.
    UiObject<CDialogSysExWQ>& composer = m_pApp->m_DlgSysEx;
    if (!composer)
        composer = MakeUiObject<CDialogSysExWQ>(m_pApp);
    if (composer->HasWindow())
        composer->DestroyWindow();
    else
        composer->CreateModeless();
}

void CAppCommands::TestMidiConnection()
{
    CDialogTestMIDI dialog(m_pApp, 0, m_pFrame);
    dialog.DoModal();
}

void CAppCommands::ShowMidiDevices()
{
    // Enumerated first, because the dialog works on the application's own list through a pointer.
    m_pApp->m_MidiDevices.Enumerate(true);
    CDialogDevicesMIDI dialog(&m_pApp->m_MidiDevices, m_pFrame);
    dialog.DoModal();
}
