// CMiruvoApp: the MIDI ports of all instruments and controllers: opening, closing and re-opening,
// devices in use, the port threads' reports, loop probes and THRU, the blocked-MIDI title and the
// MIDI commands.
#include "app/application/CMiruvoApp.h"

#include <chrono>

#include "app/application/AppWindows.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/COutputMIDI.h"
#include "app/instruments/InstrumentPause.h"
#include "app/instruments/ParameterMessage.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// Milliseconds that CloseMidiPorts gives WaitForPortsClosed. It is one limit for all ports
// together, not one for each port.
constexpr DWORD kPortCloseBound = 5000;

} // namespace

// Looks at the enabled instruments only. A closed controller port does not make the result false,
// and with no instrument enabled the result is true. OnConnect uses it to choose between opening
// the ports and offering to disconnect.
bool CMiruvoApp::AreAllInstrumentsConnected()
{
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        bool inOpen = false, outOpen = false;
        instrument->GetOpenPorts(&inOpen, &outOpen);
        if (!inOpen || !outOpen)
            return false;
    }
    return true;
}

// An enabled instrument adds up to 2, an enabled controller up to 1 for its MIDI IN. An instrument
// with only MIDI IN open plus one closed controller gives 1 + 1 = 2. OnPortStatus holds back its
// loop probes until the count is 0, so controllers must be counted here too.
int CMiruvoApp::CountClosedPorts()
{
    int closed = 0;
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        bool inOpen = false, outOpen = false;
        instrument->GetOpenPorts(&inOpen, &outOpen);
        closed += (outOpen ? 0 : 1) + (inOpen ? 0 : 1);
    }
    for (int i = 0; i < ControllerListSize(); ++i) {
        CController* controller = m_ControllerList[i];
        if (!m_Settings.IsInstrumentEnabled(controller->m_TypeId))
            continue;
        bool inOpen = false;
        controller->GetOpenPorts(&inOpen, nullptr);
        closed += inOpen ? 0 : 1;
    }
    return closed;
}

// Asks each enabled instrument and controller to open its ports. The result is 0 in every case, so
// it says nothing about whether a port opened; callers look at GetOpenPorts or at the reports that
// reach OnPortStatus.
int CMiruvoApp::OpenMidiPorts(bool check, bool closedOnly)
{
    auto open = [&](CInstrument* instrument) {
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            return;
        // Without closedOnly both flags stay false, so both ports are asked for whatever their
        // state. With closedOnly and an instrument whose MIDI IN is open and MIDI OUT closed, the
        // call becomes OpenPorts(false, true, ...) and the open port is left alone.
        bool inOpen = false, outOpen = false;
        if (closedOnly) {
            instrument->GetOpenPorts(&inOpen, &outOpen);
            // A controller has a MIDI IN only.
            outOpen = outOpen || instrument->IsController();
            if (inOpen && outOpen)
                return;
        }
        instrument->OpenPorts(!inOpen, !outOpen, this, &m_Settings, check);
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        open(m_InstrumentList[i]);
    for (int i = 0; i < ControllerListSize(); ++i)
        open(m_ControllerList[i]);
    return 0;
}

// Finds the first port owner that is still open, waits on its close event, then searches again
// from the start, until none is open or the bound has run out. The deadline is set once, so
// several slow ports share the bound. With nothing open it returns true without waiting.
bool CMiruvoApp::WaitForPortsClosed(DWORD bound)
{
    ClockTime deadline = ClockDeadline(bound);
    auto open = [](CInstrument* instrument) {
        bool inOpen = false, outOpen = false;
        instrument->GetOpenPorts(&inOpen, &outOpen);
        return inOpen || outOpen;
    };
    auto firstOpen = [&]() -> CInstrument* {
        for (int i = 0; i < InstrumentListSize(); ++i)
            if (m_Settings.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId) && open(m_InstrumentList[i]))
                return m_InstrumentList[i];
        for (int i = 0; i < ControllerListSize(); ++i)
            if (open(m_ControllerList[i]))
                return m_ControllerList[i];
        return nullptr;
    };
    for (;;) {
        CInstrument* instrument = firstOpen();
        if (!instrument)
            return true;
        ClockTime now = ClockNow();
        // The rest is rounded up to whole milliseconds: 0.4 ms left gives a wait of 1. Cut down
        // instead, it would become 0 and the wait would be given up before the deadline. So left
        // is 0 only when the deadline has been reached.
        DWORD left = now >= deadline ? 0
                                     : static_cast<DWORD>(
                                           std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        if (left == 0) {
            LogWrite(LogCategory::Midi, "The MIDI ports of %s did not close within %u ms",
                     instrument->m_ModelName.GetString(), static_cast<unsigned>(bound));
            return false;
        }
        // Both ports of an instrument set one event: it is taken back after each wake and the
        // ports are looked at again, so that no close is missed.
        CEvent* closed = instrument->GetEvent(EVENT_PORT_CLOSED);
        // The result of the wait is not needed. After a timeout the ports are looked at once more,
        // so a close at the last moment still counts, and only then does left == 0 end the loop
        // with the log line.
        WaitForSingleObject(closed, left);
        closed->ResetEvent();
    }
}

// All closes are asked for before the one wait, so the ports can close side by side within the
// same bound. A timeout is only logged by WaitForPortsClosed: the result stays 0 and the caller
// goes on.
int CMiruvoApp::CloseMidiPorts()
{
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            instrument->ClosePorts(true, true, true, this);
    }
    for (int i = 0; i < ControllerListSize(); ++i) {
        CController* controller = m_ControllerList[i];
        if (m_Settings.IsInstrumentEnabled(controller->m_TypeId))
            controller->ClosePorts(true, true, true, this);
    }
    WaitForPortsClosed(kPortCloseBound);
    return 0;
}

// Sends the loop probes first, then sets THRU for every instrument and controller. The second
// argument of SetMidiThru switches THRU off, so disabled ones are called too instead of being
// skipped. The first non-zero result ends the call, and those later in the lists are then not
// reached.
int CMiruvoApp::SetMidiThruAfterConnect(int probe)
{
    SendLoopProbes(probe);
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (int result = instrument->SetMidiThru(&m_Settings, !m_Settings.IsInstrumentEnabled(instrument->m_TypeId)))
            return result;
    }
    for (int i = 0; i < ControllerListSize(); ++i) {
        CController* controller = m_ControllerList[i];
        if (int result = controller->SetMidiThru(&m_Settings, !m_Settings.IsInstrumentEnabled(controller->m_TypeId)))
            return result;
    }
    return 0;
}

// Switches both MIDI flags off, checks devices and threads, opens the ports, and switches the
// flags on again. Returns 0 on success and 1 when the user declines another try at the threads.
// OnReconnect closes the ports before it calls this, because the open here asks for both ports of
// each enabled instrument.
int CMiruvoApp::ReopenMidiConnections(bool restoreViews, bool giveSongSounds)
{
    m_MidiActive.store(0);
    m_MidiOutActive.store(0);
    ShowBusyDisplay("Re-Open MIDI Connections", BUSY_BITMAP);
    ReportProgress("Re-Open MIDI Connections", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    UpdateOutputTabs();
    ReportProgress("Check MIDI ports", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 1);
    ReportProgress("Check MIDI ports", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    CheckMidiDevices();
    int result = 0;
    // Repeats for as long as the threads cannot be started and the user answers Yes. Ports are
    // opened only after CheckMidiThreads returns 0; any answer but Yes leaves with result 1 and no
    // ports opened here.
    for (;;) {
        if (CheckMidiThreads(true, true, false) == 0) {
            ReportProgress("Open MIDI connections", TEXT_CLASS_PLAIN, TAB_GENERAL, 0, 1);
            OpenMidiPorts(false);
            // MIDI on before the loop probes: with MIDI OUT off they would never leave.
            m_MidiActive.store(1);
            m_MidiOutActive.store(1);
            SetMidiThruAfterConnect(2);
            break;
        }
        if (ShowMessageBox("Cannot start all threads required for communication with MIDI.\nYou can try again to start "
                           "the input threads\nor you can close the application and try it after a re-start.\n\nDo "
                           "you want to try it again?",
                           MB_YESNO | MB_ICONQUESTION) != IDYES) {
            ShowMessageBox("The software is no longer stable and relevant modules for the communication with the "
                           "instruments are disabled.\nPlease save your data and close the application!",
                           MB_OK | MB_ICONERROR);
            result = 1;
            break;
        }
    }
    if (result == 0) {
        if (restoreViews) {
            ReopenInstrumentViews();
            RefreshEditorsAndPanes();
        }
        ShowBusyDisplay("MIDI Ports restored!", BUSY_CLOSE);
        ReportProgress("MIDI Ports restored!", TEXT_CLASS_PORTS, TAB_GENERAL, 0, 0);
    }
    // On success both flags are 1 already. This is for the way out after a declined retry, where
    // they are still 0 from the start of the call and MIDI would otherwise stay switched off.
    m_MidiActive.store(1);
    m_MidiOutActive.store(1);
    // Comes after the MIDI flags are back on, and only if the ports were asked to open: after a
    // declined retry the player is not called.
    if (result == 0 && giveSongSounds)
        m_EditorPlayer.GiveSongSoundsAgain();
    return result;
}

// Whether no other enabled instrument of the settings uses the device (MIDI IN: the instruments
// and the controllers; MIDI OUT: the instruments); else the refusal's box.
bool CMiruvoApp::CheckDeviceFree(int id, const char* deviceName, bool input, const CWorkspaceSettings* settings)
{
    // Without settings from the caller, those being edited go before the stored ones, so a device
    // chosen there but not yet in m_Settings already counts as used.
    if (!settings)
        settings = m_pEditedSettings ? m_pEditedSettings : &m_Settings;
    // The order matters: the four instruments come first, then the controllers. For MIDI OUT only
    // the first 4 entries are searched, which leaves the controllers out; MIDI IN searches all 7.
    // A new entry needs its place in this order and a change of both counts below.
    static const int kWithInputs[] = {0, 1, 2, 3, INSTRUMENT_CONTROLLER_1, INSTRUMENT_CONTROLLER_2,
                                      INSTRUMENT_CONTROLLER_3};
    const int candidates = input ? 7 : 4;
    int match = INSTRUMENT_NONE;
    for (int i = 0; i < candidates; ++i) {
        const int other = kWithInputs[i];
        const INSTRUMENT_SETTINGS* record = settings->GetInstrumentSettings(other);
        // The instrument's own record is skipped, so choosing the device it already has is not
        // refused. A disabled instrument does not hold its device either.
        if (!record || !record->m_Enabled || other == id)
            continue;
        // The search does not stop at a match, so the last one is named in the box: with the
        // device used by 1 and 3, match ends as 3. A null deviceName matches nothing and the
        // device counts as free.
        const CString& used = input ? record->m_MidiInDeviceName : record->m_MidiOutDeviceName;
        if (deviceName && used == deviceName)
            match = other;
    }
    if (match == INSTRUMENT_NONE)
        return true;
    CString text;
    // A match comes from the settings, and there need not be an instrument object for it; the
    // second text then does without maker and model.
    if (CInstrument* instrument = FindInstrument(match))
        text.Format("Device \"%s\"\nalready used by %s %s.\nSelection not allowed!", deviceName,
                    instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
    else
        text.Format("Device \"%s\"\nalready used by another instrument.\nSelection not allowed!", deviceName);
    ShowMessageBox(text, MB_OK);
    return false;
}

bool CMiruvoApp::CheckMidiInDeviceFree(int id, const char* deviceName, const CWorkspaceSettings* settings)
{
    return CheckDeviceFree(id, deviceName, true, settings);
}

bool CMiruvoApp::CheckMidiOutDeviceFree(int id, const char* deviceName, const CWorkspaceSettings* settings)
{
    return CheckDeviceFree(id, deviceName, false, settings);
}

// Stores the new name, saves, then closes and opens the port. The name must be in m_Settings
// before OpenPorts, which is given these settings. An id without a record or an instrument changes
// and saves nothing; a null name is stored as an empty one.
void CMiruvoApp::ChangeMidiDevice(int id, const char* deviceName, bool input)
{
    INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    CInstrument* instrument = FindInstrument(id);
    if (!record || !instrument)
        return;
    (input ? record->m_MidiInDeviceName : record->m_MidiOutDeviceName) = deviceName ? deviceName : "";
    SaveSettings(false);
    // Only the direction that changed is touched: for MIDI IN the flags are (true, false), for
    // MIDI OUT (false, true), so the other port is left as it is. OpenPorts is asked to check only
    // for MIDI IN, by its last argument.
    instrument->ClosePorts(input, !input, true, this);
    instrument->OpenPorts(input, !input, this, &m_Settings, input);
}

void CMiruvoApp::ChangeMidiInDevice(int id, const char* deviceName)
{
    ChangeMidiDevice(id, deviceName, true);
}

void CMiruvoApp::ChangeMidiOutDevice(int id, const char* deviceName)
{
    ChangeMidiDevice(id, deviceName, false);
}

// The probe number is handed on unchanged: OnConnect and ReopenMidiConnections send 2 by way of
// SetMidiThruAfterConnect, OnPortStatus sends 4. Controllers get no probe.
void CMiruvoApp::SendLoopProbes(int probe)
{
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        // An arranger of the QL kind is probed only while it has its process thread; the other
        // instruments are probed without that condition.
        if (!instrument->IsArrangerQL() || instrument->GetProcessThread())
            instrument->SendLoopProbe(probe, this);
    }
}

void CMiruvoApp::RequestVersionInfos()
{
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (m_Settings.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId))
            m_InstrumentList[i]->RequestVersionInfo(this);
}

// Goes through the QL arrangers directly and does not ask whether they are enabled in the
// settings. What counts is m_ConnectionCheck, which OnToggleSysExRequests can change, and an
// output thread to send with.
void CMiruvoApp::SendConnectionChecks(bool repeat)
{
    for (CInstrumentQL& arranger : m_ArrangersQL)
        if (arranger.m_ConnectionCheck && arranger.GetOutputThread())
            arranger.SendConnectionCheck(repeat);
}

// With thru false, THRU goes off everywhere and no probes are sent. With thru true, the probes go
// out first, as in SetMidiThruAfterConnect. The first non-zero result ends the call.
int CMiruvoApp::SetMidiThruAll(bool thru, int probe)
{
    if (thru)
        SendLoopProbes(probe);
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        // THRU stays on only if it is wanted and the instrument is enabled; each of the other
        // three combinations gives off = true.
        bool off = !(thru && m_Settings.IsInstrumentEnabled(instrument->m_TypeId));
        if (int result = instrument->SetMidiThru(&m_Settings, off))
            return result;
    }
    for (int i = 0; i < ControllerListSize(); ++i) {
        CController* controller = m_ControllerList[i];
        bool off = !(thru && m_Settings.IsInstrumentEnabled(controller->m_TypeId));
        if (int result = controller->SetMidiThru(&m_Settings, off))
            return result;
    }
    return 0;
}

// A check is started only for a connected instrument whose input thread carries a recheck time
// equal to the instrument's own connect time. A time that differs belongs to no check of the
// present connection and is passed over.
void CMiruvoApp::RecheckConnections()
{
    auto recheck = [this](CInstrument* instrument) {
        CInputMIDI* input = instrument->GetInputThread();
        if (instrument->m_ConnectionState.load() == CONNECTION_CONNECTED && input &&
            input->m_RecheckTime.load() == instrument->m_ConnectTime)
            instrument->CheckConnection(&m_MidiDevices, &m_Settings, this);
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        recheck(m_InstrumentList[i]);
    for (int i = 0; i < ControllerListSize(); ++i)
        recheck(m_ControllerList[i]);
}

// An instrument counts as connected only with both ports open; one open port still makes it
// blocked. One complete instrument and one with MIDI IN only give connected 1, blocked 1 and the
// title "VEXA [MIDI PARTLY BLOCKED]". Controllers do not count. The number of blocked instruments
// is returned even when there is no main window to show the title.
int CMiruvoApp::UpdateBlockedTitle()
{
    int connected = 0, blocked = 0;
    for (int i = 0; i < InstrumentListSize(); ++i) {
        CInstrument* instrument = m_InstrumentList[i];
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            continue;
        bool inOpen = false, outOpen = false;
        instrument->GetOpenPorts(&inOpen, &outOpen);
        if (inOpen && outOpen)
            ++connected;
        else
            ++blocked;
    }
    if (m_pWindows && m_pWindows->HasMainWindow()) {
        if (blocked > 0)
            m_FrameTitle.Format(connected > 0 ? "%s [MIDI PARTLY BLOCKED]" : "%s [MIDI BLOCKED]", "VEXA");
        else
            m_FrameTitle = "VEXA";  // a mark of an earlier check goes once all are connected
        m_pWindows->SetTitle(m_FrameTitle);
    }
    return blocked;
}

void CMiruvoApp::ResetLookUpTables()
{
    for (int i = 0; i < InstrumentListSize(); ++i)
        m_InstrumentList[i]->ClearReceivedValues();
}

// Tells the user once per stop, though several ports may report the same one. OnPortStatus clears
// the mark when a port has opened again, so a later stop is told anew. While the application is
// closing nothing is said.
void CMiruvoApp::TellMidiServerStopped()
{
    if (m_MidiServerStopTold || m_TaskState.load() == TASK_CLOSING)
        return;
    // Set before the box is shown, so that a further report handled while the box is open returns
    // at the top and brings no second box.
    m_MidiServerStopTold = true;
    const char* line = "The JACK server has stopped: the MIDI links to the instruments are blocked. Start the server "
                       "again, then choose \"Re-Connect all MIDI Links between PC and Instruments\" (Shift+F12).";
    LogWrite(LogCategory::General, "%s\n", line);
    if (m_pWindows && m_pWindows->HasMainWindow())
        m_pWindows->AddMessageLine(line, TEXT_CLASS_DEVICES, TAB_GENERAL, 0, 1);
    ShowMessageBox("The JACK server has stopped.\nThe MIDI links to the instruments are blocked.\n\nStart the JACK "
                   "server again, then choose\n\"Re-Connect all MIDI Links between PC and Instruments\" (Shift+F12)\n"
                   "in the menu \"MIDI\".",
                   MB_OK | MB_ICONWARNING);
}

// Handles one report of a port thread. wParam is the instrument's id. In lParam, bits 0 and 1 are
// the port (1 MIDI IN, 2 MIDI OUT), 0x30 masks the kind (0x10 opening, 0x20 closed) and 0x80 marks
// a failure. So 0x91 = 0x80 + 0x10 + 1 is a MIDI IN that failed to open, and 0x22 a MIDI OUT that
// closed.
void CMiruvoApp::OnPortStatus(WPARAM wParam, LPARAM lParam)
{
    // A port closed (also because its device went) shows in the title in any task state; a song
    // or style playing into a lost MIDI OUT port stops, before any box.
    if ((lParam & 0x30) == 0x20) {
        if ((lParam & 0xFF) == PORT_STATUS_OUT_CLOSED)
            m_EditorPlayer.OnOutputPortLost(static_cast<int>(static_cast<std::int32_t>(wParam)));
        UpdateBlockedTitle();
        if (lParam & PORT_STATUS_SERVER_STOPPED)
            TellMidiServerStopped();
    } else if ((lParam & 0x30) == 0x10 && !(lParam & 0x80)) {
        // A port that opened without failure shows that the server is back, so its next stop may
        // be told again.
        m_MidiServerStopTold = false;
    }
    int state = m_TaskState.load();
    // In the other task states the report ends here: player, title and the server notice have been
    // dealt with, but there is no text, no probe and no change of THRU.
    if (state != 0 && state != 6)
        return;
    int id = static_cast<int>(static_cast<std::int32_t>(wParam));
    CInstrument* instrument = FindInstrument(id);
    if (!instrument)
        return;
    bool inOpen = false, outOpen = false;
    // The ports are read as they are now, not as they were when the report was posted. The texts
    // below depend on the other port: an opening is told only if the other one is open, a close
    // only if the other one is closed too. When MIDI IN opens first, its report gives no text and
    // that of MIDI OUT then says "now ready to send".
    instrument->GetOpenPorts(&inOpen, &outOpen);
    int port = static_cast<int>(lParam & 3);
    int kind = static_cast<int>(lParam & 0x30);
    bool failure = (lParam & 0x80) != 0;
    CString text;
    int textClass = port == 1 ? 2 : 3;
    if (kind == 0x10) {
        if (port == 1 && outOpen)
            text.Format("\t%s is %s to receive MIDI messages", "VEXA", failure ? "not yet able" : "now ready");
        else if (port == 2 && inOpen)
            text.Format("\t%s is %s to send MIDI messages", "VEXA", failure ? "not yet able" : "now ready");
    } else if (kind == 0x20) {
        if (port == 1 && !outOpen)
            text.Format("\t%s terminated the MIDI IN connection", "VEXA");
        else if (port == 2 && !inOpen)
            text.Format("\t%s terminated the MIDI OUT connection", "VEXA");
    }
    if (!text.IsEmpty()) {
        ReportProgress(text, textClass, id, 0, 1);
        ReportProgress("", textClass, id, 0, 0);
    }
    // From here on only for openings, failed ones included: a closed port calls for neither probes
    // nor THRU.
    if (kind != 0x10)
        return;
    // Probes wait for the last port. With two instruments and one controller enabled, five ports
    // must be open; the reports before that send none.
    if (CountClosedPorts() == 0)
        SendLoopProbes(4);
    // The first failure ends both loops, so the user gets one box at most for each report.
    bool failed = false;
    for (int i = 0; i < InstrumentListSize() && !failed; ++i) {
        CInstrument* each = m_InstrumentList[i];
        failed = each->SetMidiThru(&m_Settings, !m_Settings.IsInstrumentEnabled(each->m_TypeId)) != 0;
    }
    for (int i = 0; i < ControllerListSize() && !failed; ++i) {
        CController* each = m_ControllerList[i];
        failed = each->SetMidiThru(&m_Settings, !m_Settings.IsInstrumentEnabled(each->m_TypeId)) != 0;
    }
    if (failed)
        ShowMessageBox("Problems with the internal MIDI THRU connection.\nPlease check your settings and re-start the "
                       "software again!",
                       MB_OK | MB_ICONERROR);
}

void CMiruvoApp::OnMidiLoopDetected(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1 || !m_pWindows)
        return;
    bool doNotShow = false;
    m_pWindows->ShowInformation(3, static_cast<int>(lParam), &doNotShow);
}

void CMiruvoApp::OnThruPortCount(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 5)
        return;
    LogWrite(LogCategory::Midi, "Number of THRU ports: %d", static_cast<int>(lParam));
}

// One command for both directions. If an enabled instrument lacks a port, the closed ports are
// opened; a partly connected setup is therefore completed and never disconnected. Only when all
// instruments are connected does it ask about disconnecting, even if a controller is closed. The
// title is brought up to date in each case.
void CMiruvoApp::OnConnect()
{
    if (!AreAllInstrumentsConnected()) {
        // What is connected stays so: a controller playing on keeps its port.
        OpenMidiPorts(true, true);
        // As a re-open ends: the loop probes, then THRU of every instrument.
        SetMidiThruAfterConnect(2);
    } else if (ShowMessageBox("Do you really want to disconnect\nthe MIDI links to the instruments?",
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
        CloseMidiPorts();
    }
    UpdateBlockedTitle();
}

void CMiruvoApp::OnReconnect()
{
    // Asked for again: missing devices are told of, and asked about, anew.
    m_MidiDevices.ForgetReported();
    // Cleared before the ports are opened again, and for disabled instruments too, so that no
    // earlier refusal outlasts this command.
    for (int i = 0; i < InstrumentListSize(); ++i)
        m_InstrumentList[i]->m_DevicesDeclined = false;
    for (int i = 0; i < ControllerListSize(); ++i)
        m_ControllerList[i]->m_DevicesDeclined = false;
    // Closed, then opened again as the global settings re-open them: probes and THRU included.
    CloseMidiPorts();
    ReopenMidiConnections(false);
    UpdateBlockedTitle();
}

// Sends the switch messages to the one arranger INSTRUMENT_QL_4M, first for block 0x10, then for
// 0x18. Without that arranger nothing is sent.
void CMiruvoApp::SendEffectSwitch(bool on)
{
    // Own-address messages: block, 0, 35, switch 41 or 42, then the value.
    constexpr int kEffectSwitchKind = 351;
    constexpr int kBlocks[2] = {0x10, 0x18};
    constexpr int kAddress = 35;
    constexpr int kFirstSwitch = 41;
    constexpr int kSecondSwitch = 42;
    constexpr DWORD kPauseMs = 200;
    CInstrument* arranger = FindInstrument(INSTRUMENT_QL_4M);
    if (!arranger)
        return;
    for (const int block : kBlocks) {
        PARAMETER_MESSAGE_TYPE first;
        PARAMETER_MESSAGE_TYPE second;
        ParameterMessageInit(&first);
        ParameterMessageInit(&second);
        ParameterMessageSet(&first, kEffectSwitchKind, block, 0, kAddress, kFirstSwitch, 0);
        ParameterMessageSet(&second, kEffectSwitchKind, block, 0, kAddress, kSecondSwitch, 0);
        arranger->SendPartParameterFull(-1, -1, -1, 1, nullptr, &first, this);
        if (on) {
            arranger->SendPartParameterFull(-1, -1, -1, 0, nullptr, &first, this);
            arranger->SendPartParameterFull(-1, -1, -1, 0, nullptr, &second, this);
        } else {
            arranger->SendPartParameterFull(-1, -1, -1, 1, nullptr, &first, this);
        }
        // The pause follows each block, the last one included, which makes 2 x 200 = 400 ms of
        // pauses per call.
        InstrumentPause(kPauseMs);
    }
}

// Flips only the flag; the ports stay open. ReopenMidiConnections sets it back to 1, so switching
// MIDI IN off does not outlast a re-connect.
void CMiruvoApp::OnMidiInAllPorts()
{
    m_MidiActive.store(m_MidiActive.load() ? 0 : 1);
}

// Works like the MIDI IN switch, on its own flag. While it is 0, loop probes do not leave either.
void CMiruvoApp::OnMidiOutAllPorts()
{
    m_MidiOutActive.store(m_MidiOutActive.load() ? 0 : 1);
}

void CMiruvoApp::OnAllNotesOff()
{
    auto silence = [this](CInstrument* instrument) {
        if (!m_Settings.IsInstrumentEnabled(instrument->m_TypeId))
            return;
        // Each of the 16 channels gets two control changes, 32 messages per instrument. Controller
        // 0x79 resets the controllers, which also releases a held sustain pedal, then 0x78 cuts
        // what still sounds. The channel is in the low four bits of the status byte: channel index
        // 9 gives 0xB9.
        for (int channel = 0; channel < 16; ++channel) {
            for (BYTE controller : {BYTE{0x79}, BYTE{0x78}}) {
                MIDI_MESSAGE message;
                const BYTE bytes[3] = {static_cast<BYTE>(0xB0 | channel), controller, 0};
                MidiMessageSet(&message, bytes, 3);
                instrument->SendMessage(&message, 0, -1, -1, 0);
            }
        }
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        silence(m_InstrumentList[i]);
    for (int i = 0; i < ControllerListSize(); ++i)
        silence(m_ControllerList[i]);
}

// Flips the m_ConnectionCheck of this one arranger, the flag SendConnectionChecks tests before it
// sends. Other QL arrangers keep their own setting.
void CMiruvoApp::OnToggleSysExRequests()
{
    CInstrumentQL* arranger = FindArrangerQL(INSTRUMENT_QL_4M);
    BYTE now = arranger && arranger->m_ConnectionCheck ? 0 : 1;
    if (arranger)
        arranger->m_ConnectionCheck = now;
    ShowMessageBox(now ? "Sys-Ex Data Requests enabled!" : "Sys-Ex Data Requests disabled!", MB_OK | MB_ICONINFORMATION);
}
