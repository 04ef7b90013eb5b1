// CMiruvoApp: the object, its look-ups and what the instruments use of it.
#include "app/application/CMiruvoApp.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/application/AppWindows.h"
#include "app/application/CUpdateCheckThread.h"
#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/COutputMIDI.h"
#include "app/shared/FolderKinds.h"
#include "app/shared/ThreadMessages.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/UIThread.h"
#include "suite/Miruvo.h"

// Keeps the program's central state in one object and answers the other components' requests by
// instrument id. An id is resolved to a member object, a list entry or a user-defined record, and
// the settings record of that id supplies device names and enabled state. Task state, flags and
// dirty marks are atomics, because MIDI and worker threads reach them too; window work goes
// through m_pWindows, directly or by a call or post to the user-interface thread. The list
// searches find nothing until start-up has filled the lists, and the destructor ends threads
// before it frees the data they use.
CMiruvoApp* g_pMiruvoApp = nullptr;

namespace {

// Controller ids count downwards, so the subtraction turns -101, -102 and -103 into 0, 1 and 2.
// Any other id gives -1, which callers must test before they index an array.
int ControllerIndex(int id)
{
    return IsControllerId(id) ? INSTRUMENT_CONTROLLER_1 - id : -1;
}

// What the profile keeps of the application besides its settings.
APP_STORED_VALUES StoredValues(const CMiruvoApp& app)
{
    APP_STORED_VALUES values;
    std::copy(std::begin(app.m_NoticeBits), std::end(app.m_NoticeBits), values.m_NoticeBits);
    // The names are read through the public getter because m_ControllerNames is private to the
    // class.
    for (int i = 0; i < 3; ++i)
        values.m_ControllerNames[i] = app.GetControllerName(INSTRUMENT_CONTROLLER_1 - i);
    return values;
}

// A display name for an id that has no instrument object. FindInstrument gives null for -11 to
// -18, so GetInstrumentName falls through to this table.
struct REFERENCE_NAME {
    int Id;
    const char* Name;
};
constexpr REFERENCE_NAME kReferenceNames[] = {
    {-11, "Zorvan M-30"},       {-12, "Zorvan T-24"}, {-13, "Zorvan T-21/T-22"},   {-14, "Korg PA 600"},
    {-15, "Korg PA 900"},       {-16, "Yamaha PSR-S Series"}, {-17, "Yamaha Tyros 4"}, {-18, "Yamaha Tyros 5"},
};

} // namespace

CMiruvoApp::CMiruvoApp()
{
    // Both structures need their init call before use; the destructor pairs them with
    // SubstitutionTableFree and SysExJobClear.
    SubstitutionTableInit(&m_SubstitutionTable);
    SysExJobInit(&m_SysExJob);
}

CMiruvoApp::~CMiruvoApp()
{
    // Threads that a shutdown did not end (it did not run) end before what they use goes.
    if (m_pMessageThread || AnyThreadRuns()) {
        // The arrangers' own threads are stopped before the general termination and the message
        // thread, while the objects they work on still exist.
        for (CInstrumentQL& arranger : m_ArrangersQL)
            arranger.StopThreads();
        TerminateThreads();
        StopMessageThread();
    }
    StopNewsThread();
    m_SoundScan.Close(nullptr);
    KillTimers();
    SysExJobClear(&m_SysExJob);
    SubstitutionTableFree(&m_SubstitutionTable);
    FreeUserInstruments();
    // The global pointers are cleared only when they name this object, so one that already points
    // to another object stays valid.
    if (g_pMiruvoApp == this)
        g_pMiruvoApp = nullptr;
    if (GetInstrumentApplication() == this)
        SetInstrumentApplication(nullptr);
}

// Judges by the thread pointers alone: a pointer that is not null counts as a running thread.
// Instruments outside the two lists are not looked at.
bool CMiruvoApp::AnyThreadRuns()
{
    auto runs = [](CInstrument* instrument) {
        return instrument->GetInputThread() || instrument->GetOutputThread() || instrument->GetProcessThread();
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (runs(m_InstrumentList[i]))
            return true;
    for (int i = 0; i < ControllerListSize(); ++i)
        if (runs(m_ControllerList[i]))
            return true;
    return false;
}

int CMiruvoApp::GetOperationMode()
{
    return m_Settings.m_OperationMode.load();
}

void CMiruvoApp::SetTaskState(int state)
{
    if (!IsValidTaskState(state)) {
        LogWrite(LogCategory::General, "  Task state %d is not valid and was not set\n", state);
        return;
    }
    // The state and the two flags are separate atomics, so another thread can briefly see the new
    // state with the old flags.
    m_TaskState.store(state);
    if (state == 2 || state == 3) {
        m_Busy.store(1);
    } else if (state == 5) {
        // Going from state 2 to 5 leaves both flags at 1, as neither branch clears the other's
        // flag; a following state 1 sets both to 0.
        m_Playing.store(1);
    } else {
        m_Busy.store(0);
        m_Playing.store(0);
    }
}

void CMiruvoApp::RememberFolder(const char* chosen, int kind)
{
    CString path(chosen ? chosen : "");
    if (path.IsEmpty())
        return;
    CString folder = ExtractPath(&path);
    // LastFolder gives null for a kind without a stored folder; the save below runs all the same.
    if (CString* last = LastFolder(&m_Settings, kind))
        *last = folder;
    SaveSettings(false);
}

bool CMiruvoApp::LoadSettings()
{
    // Filled with the present values first, so that whatever the load leaves untouched is copied
    // back unchanged.
    APP_STORED_VALUES values = StoredValues(*this);
    bool complete = m_Settings.LoadFromRegistry(&values);
    // Copied back even when the load reports that it was incomplete; the caller learns of that
    // only from the result.
    std::copy(std::begin(values.m_NoticeBits), std::end(values.m_NoticeBits), m_NoticeBits);
    std::copy(std::begin(values.m_ControllerNames), std::end(values.m_ControllerNames), m_ControllerNames);
    return complete;
}

bool CMiruvoApp::SaveSettings(bool toLog)
{
    APP_STORED_VALUES values = StoredValues(*this);
    return m_Settings.SaveToRegistry(toLog, &values);
}

int CMiruvoApp::SelectActiveArranger()
{
    int id = m_Settings.GetActiveQLModel();
    m_ActiveArrangerId.store(id);
    return id;
}

bool CMiruvoApp::ExchangeTaskState(int expected, int state)
{
    // The state is checked first, so an invalid one is never swapped in; unlike SetTaskState, the
    // refusal is not logged. On a mismatch compare_exchange_strong writes the actual state into
    // `expected`, which is a local copy, so the caller does not see it.
    if (!IsValidTaskState(state) || !m_TaskState.compare_exchange_strong(expected, state))
        return false;
    // The same flag rules as in SetTaskState; a change to one must be made in the other.
    if (state == 2 || state == 3) {
        m_Busy.store(1);
    } else if (state == 5) {
        m_Playing.store(1);
    } else {
        m_Busy.store(0);
        m_Playing.store(0);
    }
    return true;
}

CInstrumentQL* CMiruvoApp::GetActiveArrangerQL()
{
    // Null while the stored id is not that of a QL arranger, so callers must test the result.
    return FindArrangerQL(m_ActiveArrangerId.load());
}

CString CMiruvoApp::GetControllerName(int id) const
{
    int index = ControllerIndex(id);
    return index < 0 ? CString() : m_ControllerNames[index];
}

void CMiruvoApp::SetControllerName(int id, const CString& name)
{
    int index = ControllerIndex(id);
    if (index >= 0)
        m_ControllerNames[index] = name;
}

// ---- Look-ups.

CInstrument* CMiruvoApp::FindInstrument(int id)
{
    // The ids named here lead straight to members and are found even before start-up has filled
    // the lists.
    switch (id) {
    case INSTRUMENT_SOUND_MODULE:
        return &m_SoundModule;
    case INSTRUMENT_QL_4M:
    case INSTRUMENT_QL_3:
    case INSTRUMENT_QL_6:
        // Relies on the three QL ids being consecutive and in the order of the array: the id two
        // above INSTRUMENT_QL_4M gives index 2.
        return &m_ArrangersQL[id - INSTRUMENT_QL_4M];
    case INSTRUMENT_GM:
        return &m_InstrumentGM;
    case INSTRUMENT_GM2:
        return &m_InstrumentGM2;
    case INSTRUMENT_UNKNOWN_MODEL:
    case INSTRUMENT_NONE:
        return nullptr;
    default:
        break;
    }
    if (IsControllerId(id))
        return FindController(id);
    // Ids with only a reference name (-11 to -18) and those of user-defined instruments (500 and
    // up) have no CInstrument. For -14 this returns null, though GetInstrumentName still finds a
    // name for it.
    if ((id <= -11 && id >= -18) || id > 499)
        return nullptr;
    // Any other id: an instrument of the list whose id it is. The controllers' ids are theirs only.
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (m_InstrumentList[i] && m_InstrumentList[i]->m_TypeId == id)
            return m_InstrumentList[i];
    return nullptr;
}

CInstrumentQL* CMiruvoApp::FindArrangerQL(int id)
{
    return IsArrangerId(id) ? &m_ArrangersQL[id - INSTRUMENT_QL_4M] : nullptr;
}

CController* CMiruvoApp::FindController(int id)
{
    // The list holds controller i as id -101 - i once start-up has put it there.
    int index = ControllerIndex(id);
    // The index must also lie below the published count: -103 gives index 2 and stays null until
    // three controllers are listed.
    return index >= 0 && index < ControllerListSize() ? m_ControllerList[index] : nullptr;
}

CSoundBox* CMiruvoApp::FindUserInstrument(int id)
{
    // A record that carries the empty id is never returned, even when it is in the list.
    if (id == SOUND_BOX_EMPTY_ID)
        return nullptr;
    // The first match wins. The vector keeps ownership, so the pointer is good only while the
    // record stays in it.
    for (auto& box : m_UserInstruments)
        if (box && box->GetId() == id)
            return box.get();
    return nullptr;
}

// Sorts an id by a fixed table, without looking at any instrument object. For example, -12 gives
// level 2 and arranger 1, while -17 gives level 2 and GM2 family 1; both return 0.
int CMiruvoApp::ClassifyInstrument(int id, int* gmLevel, int* arranger, int* gm2Family)
{
    int level = 0, family = 0, gm2 = 0, result = 0;
    switch (id) {
    case -1:
        level = 1;
        break;
    case 0:
    case -14:
    case -15:
        level = 2;
        break;
    case 1:
    case 2:
    case 3:
    case -11:
    case -12:
    case -13:
        level = 2;
        family = 1;
        break;
    case -2:
    case -16:
    case -17:
    case -18:
        level = 2;
        gm2 = 1;
        break;
    default:
        result = 836;
        break;
    }
    // Each output may be null. Those given are written in the failing case too, as 0.
    if (gmLevel)
        *gmLevel = level;
    if (arranger)
        *arranger = family;
    if (gm2Family)
        *gm2Family = gm2;
    return result;
}

bool CMiruvoApp::GetInstrumentName(int id, CString* text)
{
    // One blank, length 1, stands for "no name", which makes the length test at the end return
    // true.
    CString name(" ");
    if (CInstrument* instrument = FindInstrument(id)) {
        // Empty maker and model names leave just the blank of the format, so such an instrument
        // also counts as unnamed.
        name.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
    } else if (id > 499) {
        if (CSoundBox* box = FindUserInstrument(id))
            name = box->m_Name;
    } else {
        for (const REFERENCE_NAME& reference : kReferenceNames)
            if (reference.Id == id)
                name = reference.Name;
    }
    if (text)
        *text = name;
    return name.GetLength() < 2;
}

int CMiruvoApp::FindInstrumentByMidiIn(const char* deviceName)
{
    if (!deviceName)
        return INSTRUMENT_NONE;
    // Stricter than FindInstrumentByDeviceName: besides an enabled record with this MIDI IN name,
    // the input thread must exist and have its port open.
    auto match = [&](CInstrument* instrument) {
        const INSTRUMENT_SETTINGS* record = instrument ? m_Settings.GetInstrumentSettings(instrument->m_TypeId) : nullptr;
        if (!record || !record->m_Enabled || record->m_MidiInDeviceName != deviceName)
            return false;
        CInputMIDI* input = instrument->GetInputThread();
        return input && input->HasOpenPort();
    };
    // Instruments are searched before controllers, so an instrument wins when both use the device.
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (match(m_InstrumentList[i]))
            return m_InstrumentList[i]->m_TypeId;
    for (int i = 0; i < ControllerListSize(); ++i)
        if (match(m_ControllerList[i]))
            return m_ControllerList[i]->m_TypeId;
    return INSTRUMENT_NONE;
}

int CMiruvoApp::FindInstrumentByDeviceName(const char* deviceName)
{
    if (!deviceName)
        return INSTRUMENT_NONE;
    // Either direction matches, and the settings alone decide; whether a port is open plays no
    // part.
    auto match = [&](CInstrument* instrument) {
        const INSTRUMENT_SETTINGS* record = instrument ? m_Settings.GetInstrumentSettings(instrument->m_TypeId) : nullptr;
        return record && record->m_Enabled &&
               (record->m_MidiInDeviceName == deviceName || record->m_MidiOutDeviceName == deviceName);
    };
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (match(m_InstrumentList[i]))
            return m_InstrumentList[i]->m_TypeId;
    for (int i = 0; i < ControllerListSize(); ++i)
        if (match(m_ControllerList[i]))
            return m_ControllerList[i]->m_TypeId;
    return INSTRUMENT_NONE;
}

SOUND_TYPE* CMiruvoApp::FindInstrumentSound(int id, const int* packedPatch, const MIDI_PATCH_TYPE* patch,
                                            const int* soundIndex)
{
    CInstrument* instrument = FindInstrument(id);
    if (!instrument)
        return nullptr;
    // An index out of range is not an error: the search goes on with the patch, then with the
    // packed patch.
    if (soundIndex && *soundIndex >= 0 && *soundIndex < instrument->m_SoundCount)
        return instrument->GetSound(*soundIndex);
    if (patch) {
        BYTE key[3] = {patch->BankMSB, patch->BankLSB, patch->Program};
        return instrument->FindSound(key, false);
    }
    if (packedPatch) {
        // The packed form holds the program in bits 0 to 7, the bank MSB in 8 to 15 and the LSB in
        // 16 to 23. 0x014005 becomes the key {64, 1, 5}.
        BYTE key[3] = {static_cast<BYTE>(*packedPatch >> 8 & 0xFF), static_cast<BYTE>(*packedPatch >> 16 & 0xFF),
                       static_cast<BYTE>(*packedPatch & 0xFF)};
        return instrument->FindSound(key, false);
    }
    return nullptr;
}

void CMiruvoApp::FormatPatchText(const MIDI_PATCH_TYPE* patch, const int* packedPatch, CString* text)
{
    if (!text)
        return;
    *text = "Invalid Sound";
    int program, msb, lsb;
    // Here the packed patch goes before the structure, the reverse of the order in
    // FindInstrumentSound.
    if (packedPatch) {
        program = *packedPatch & 0xFF;
        msb = *packedPatch >> 8 & 0xFF;
        lsb = *packedPatch >> 16 & 0xFF;
    } else if (patch) {
        program = patch->Program;
        msb = patch->BankMSB;
        lsb = patch->BankLSB;
    } else {
        return;
    }
    // 255 marks a value as absent. Without a program the text stays "Invalid Sound".
    if (program == 255)
        return;
    // Absent bank bytes are left out: 0x014005 gives "PC = 005, CC00 = 064, CC32 = 001", and
    // 0xFF4005 gives "PC = 005, CC00 = 064".
    if (msb == 255) {
        if (lsb == 255)
            text->Format("PC = %03d", program);
        else
            text->Format("PC = %03d, CC32 = %03d", program, lsb);
    } else if (lsb == 255) {
        text->Format("PC = %03d, CC00 = %03d", program, msb);
    } else {
        text->Format("PC = %03d, CC00 = %03d, CC32 = %03d", program, msb, lsb);
    }
}

int CMiruvoApp::GetFirstEnabledInstrument()
{
    // Entries are used without a null test, so start-up must store the pointer before it raises
    // the count.
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (m_Settings.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId))
            return m_InstrumentList[i]->m_TypeId;
    return INSTRUMENT_NONE;
}

int CMiruvoApp::CountEnabledInstruments()
{
    // Controllers are not counted, even when enabled.
    int count = 0;
    for (int i = 0; i < InstrumentListSize(); ++i)
        if (m_Settings.IsInstrumentEnabled(m_InstrumentList[i]->m_TypeId))
            ++count;
    return count;
}

int CMiruvoApp::ControllerNumber(const CController* controller) const
{
    // Compares addresses with the member array, not ids; the result counts from 1, and 0 means the
    // pointer is none of the three.
    for (int i = 0; i < 3; ++i)
        if (controller == &m_MidiControllers[i])
            return i + 1;
    return 0;
}

// ---- What the instruments use.

CSubstituteList* CMiruvoApp::GetSettingsOwner(int substitute)
{
    return m_EditorPlayer.GetSettingsOwner(substitute);
}

void CMiruvoApp::GetMidiInDeviceName(int id, CString* name)
{
    if (!name)
        return;
    // The online monitor's own input thread opens the port last chosen for it.
    if (id == CAPTURE_MONITOR_THREAD_ID) {
        *name = m_OnlineMonitor.GetDeviceName();
        return;
    }
    const INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    *name = record ? record->m_MidiInDeviceName : CString();
}

// The output number is ignored: each output of an id gets the one MIDI OUT name of its record. An
// id without a record gives an empty name.
void CMiruvoApp::GetMidiOutDeviceName(int id, int, CString* name)
{
    if (!name)
        return;
    const INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    *name = record ? record->m_MidiOutDeviceName : CString();
}

void CMiruvoApp::SetInstrumentFlag(int id, BYTE value)
{
    m_Settings.SetInstrumentFlag(id, value, &m_ActiveArrangerId);
    // The look-up-table dialog lists the enabled instruments only.
    m_LookUpTableDirty.store(true);
}

CInputMIDI* CMiruvoApp::BeginInputThread()
{
    return AfxBeginThread<CInputMIDI>(THREAD_PRIORITY_NORMAL);
}

COutputMIDI* CMiruvoApp::BeginOutputThread()
{
    return AfxBeginThread<COutputMIDI>(THREAD_PRIORITY_NORMAL);
}

int CMiruvoApp::ShowMessageBox(const char* text, UINT style)
{
    return AfxMessageBox(text ? text : "", style);
}

int CMiruvoApp::ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title)
{
    // Without windows no dialog appears and the answer is 1.
    return m_pWindows ? m_pWindows->ShowDisconnectedDialog(inFound, outFound, text, title) : 1;
}

bool CMiruvoApp::ChooseMidiDevices(int kind, int id, CString* outName, CString* inName)
{
    return m_pWindows && m_pWindows->ChooseMidiDevices(kind, id, outName, inName);
}

bool CMiruvoApp::ChooseMidiDevicesFor(int kind, int id, INSTRUMENT_SETTINGS* record, const CWorkspaceSettings* settings)
{
    if (!m_pWindows || !record)
        return false;
    // The in-use check of the choice reads the edited settings, whichever dialog makes it.
    const CWorkspaceSettings* former = m_pEditedSettings;
    m_pEditedSettings = settings;
    const bool chosen = m_pWindows->ChooseMidiDevicesFor(kind, id, record, settings);
    // The former pointer is put back rather than null, so a choice made inside another leaves the
    // outer one's settings in force.
    m_pEditedSettings = former;
    return chosen;
}

void CMiruvoApp::ShowBusyDisplay(int step, const char* text)
{
    // Calls the overload with the arguments in the other order; the step is passed as its bitmap
    // argument.
    ShowBusyDisplay(text, step);
}

void CMiruvoApp::ReportProgress(const char* text, int options, int id)
{
    ReportProgress(text, options, id, 0, 0);
}

void CMiruvoApp::WriteLogMarker(const char* text, int inId, int outId, bool withBlank)
{
    // The recorder keeps the texts in its ring; the threads get the index.
    m_Recorder.SetLogging(m_Logging.load());
    // Like the logging switch, the separator is handed over before each marker, so a change since
    // the last one takes effect here.
    m_Recorder.m_CsvSeparator = m_CsvSeparator;
    m_Recorder.WriteLogMarker(text, inId, outId, withBlank);
}

void CMiruvoApp::UpdatePartPane(int, int)
{
    // Off the user-interface thread, or without windows, the pane is only marked and the display
    // timer does the work.
    if (!IsUIThread() || !m_pWindows) {
        SetPartPaneDirty();
        return;
    }
    // Cleared before the rebuild, so that a mark set by another thread during it is kept for the
    // next timer turn.
    m_PartPaneDirty.store(0);
    m_pWindows->UpdatePartView();
}

void CMiruvoApp::UpdatePartDocuments(const PANEL_PAGE_TYPE& page)
{
    if (m_pWindows)
        m_pWindows->UpdatePartDocuments(page);
}

void CMiruvoApp::RequestTableViewUpdate(int id, int part, int subPart)
{
    // Any thread: the table pane and the dialog's position follow at the display timer's turn.
    m_TrackTablePanesDirty.fetch_or(2);
    // There is one slot only: a later request replaces a position not yet shown. The fetch_or
    // above sets the table pane's bit and leaves the track pane's as it is.
    m_PendingTablePosition.store(PackTablePosition(id, part, subPart));
}

bool CMiruvoApp::GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page)
{
    return m_pWindows && m_pWindows->GetViewPage(view, page);
}

DWORD CMiruvoApp::GetProcessThreadId(int instrumentId)
{
    CInstrument* instrument = FindInstrument(instrumentId);
    CWinThread* thread = instrument ? instrument->GetProcessThread() : nullptr;
    // 0 stands for an unknown instrument as well as for one without a processing thread.
    return thread ? thread->m_nThreadID : 0;
}

int CMiruvoApp::GetArrangerChannel(int arrangerId, int kind)
{
    const CInstrumentQL* arranger = FindArrangerQL(arrangerId);
    return arranger ? arranger->GetArrangerChannel(kind) : -1;
}

void CMiruvoApp::AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction)
{
    if (CAppWindows* windows = m_pWindows)
        windows->AddMonitorEvent(instrumentId, bytes, length, direction);
}

CString CMiruvoApp::GetLogFolder()
{
    // The returned copy is made before the lock is released, so the caller's text does not change
    // with a later write to the member.
    std::lock_guard<std::mutex> lock(m_TextLock);
    return m_LogDirectory;
}

CString CMiruvoApp::GetLogMarkerText(int n)
{
    return m_Recorder.GetMarkerText(n);
}

bool CMiruvoApp::ChooseSaveFile(const char* title, const char* filter, const char* defaultExtension,
                                const char* initialFolder, const char* initialName, CString* path)
{
    if (!path)
        return false;
    // Folder "/a" and name "b.csv" propose "/a/b.csv"; without a folder the name stands alone, and
    // a null name counts as empty.
    CString proposal;
    if (initialFolder && *initialFolder)
        proposal.Format("%s/%s", initialFolder, initialName ? initialName : "");
    else
        proposal = initialName ? initialName : "";
    (void)title;
    // Shown on the user-interface thread; the asking thread waits for the answer.
    CString chosen = proposal;
    // Capturing by reference is sound only because the call waits: `chosen` and the arguments live
    // on this thread's stack.
    int ok = UIThreadCall([&] { return m_pWindows && m_pWindows->ChooseFile(false, filter, defaultExtension, &chosen); });
    // The caller's path is written only after a choice; when the dialog is cancelled or there are
    // no windows it keeps its text.
    if (ok)
        *path = chosen;
    return ok != 0;
}

bool CMiruvoApp::ShellOpenFile(const char* path)
{
    return UIThreadCall([&] { return m_pWindows && m_pWindows->OpenWithShell(path); }) != 0;
}

void CMiruvoApp::SetCsvExportFolder(const CString& folder)
{
    // Posted without waiting, so the folder is captured by value: the caller's string may be gone
    // when this runs. The settings are then changed and saved on the user-interface thread.
    UIThreadPost([this, folder] {
        m_Settings.m_FolderCsvExport = folder;
        SaveSettings(false);
    });
}
