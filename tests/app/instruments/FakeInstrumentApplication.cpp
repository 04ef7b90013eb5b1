/*
 * Stands in for the application that instruments and MIDI threads call, without any windows.
 * Lookups are answered from maps and settings that the test fills, and dialogs from queues of
 * scripted answers, with a fixed result once a queue is empty. Calls that can come from other
 * threads are appended to records under m_Lock, and the reading methods return copies taken under
 * the same lock. Posts to the user interface also signal m_Posted, which lets a test wait for them
 * in WaitForUiPosts. The task state is kept apart from the lock and is accessed atomically.
 */
#include "tests/app/instruments/FakeInstrumentApplication.h"

#include <chrono>

#include "app/instruments/CController.h"
#include "platform/base/MessageBox.h"
#include "platform/thread/CWinThread.h"

FakeInstrumentApplication::FakeInstrumentApplication()
{
    // GetViewPage hands out copies of this page, so it needs valid contents even when a test never
    // sets it.
    PanelPageInit(&m_ViewPage);
}

FakeInstrumentApplication::~FakeInstrumentApplication()
{
    // Unregisters only itself. An object that was never installed, or was replaced by a later one,
    // leaves the current application alone.
    if (GetInstrumentApplication() == this)
        SetInstrumentApplication(nullptr);
}

CInstrument* FakeInstrumentApplication::FindInstrument(int id)
{
    auto it = m_Instruments.find(id);
    return it == m_Instruments.end() ? nullptr : it->second;
}

// Arrangers have a map of their own: an object entered only in m_Instruments is not found here,
// and the reverse. An unknown id gives null.
CInstrument* FakeInstrumentApplication::FindArranger(int id)
{
    auto it = m_Arrangers.find(id);
    return it == m_Arrangers.end() ? nullptr : it->second;
}

CController* FakeInstrumentApplication::FindController(int id)
{
    auto it = m_Controllers.find(id);
    return it == m_Controllers.end() ? nullptr : it->second;
}

void FakeInstrumentApplication::GetMidiInDeviceName(int id, CString* name)
{
    // The monitor's thread id is tested before the settings, because its device name comes from
    // the monitor object. Without a monitor the id is looked up like any other, and an id with no
    // record gives an empty name.
    if (id == CAPTURE_MONITOR_THREAD_ID && m_OnlineMonitor) {
        *name = m_OnlineMonitor->GetDeviceName();
        return;
    }
    const INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    *name = record ? record->m_MidiInDeviceName : CString();
}

void FakeInstrumentApplication::GetMidiOutDeviceName(int id, int, CString* name)
{
    const INSTRUMENT_SETTINGS* record = m_Settings.GetInstrumentSettings(id);
    *name = record ? record->m_MidiOutDeviceName : CString();
}

void FakeInstrumentApplication::SetInstrumentFlag(int id, BYTE value)
{
    m_Settings.SetInstrumentFlag(id, value, nullptr);
}

bool FakeInstrumentApplication::SaveSettings()
{
    ++m_Saves;
    return true;
}

CInputMIDI* FakeInstrumentApplication::BeginInputThread()
{
    // The test for an empty function is needed because calling an empty std::function throws.
    return m_MakeInput ? m_MakeInput() : nullptr;
}

COutputMIDI* FakeInstrumentApplication::BeginOutputThread()
{
    return m_MakeOutput ? m_MakeOutput() : nullptr;
}

int FakeInstrumentApplication::ShowMessageBox(const char* text, UINT style)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The box is recorded before its answer is chosen, so it shows up in Boxes() whether the
    // answer is scripted or the default for its style.
    m_Boxes.push_back({text ? text : "", style});
    if (m_BoxAnswers.empty())
        return MessageBoxDefaultAnswer(style);
    int answer = m_BoxAnswers.front();
    m_BoxAnswers.pop_front();
    return answer;
}

int FakeInstrumentApplication::ShowNotice(int notice, int, int)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Notices.push_back(notice);
    return m_NoticeAnswer;
}

int FakeInstrumentApplication::ShowDisconnectedDialog(bool inFound, bool outFound, const char* text, const char* title)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Text and title are turned into std::string without a null check, so both must be real
    // strings, unlike the text of ShowMessageBox.
    m_Dialogs.push_back({inFound, outFound, text, title});
    if (m_DialogAnswers.empty())
        return 1;
    int answer = m_DialogAnswers.front();
    m_DialogAnswers.pop_front();
    return answer;
}

bool FakeInstrumentApplication::ChooseMidiDevices(int, int, CString* outName, CString* inName)
{
    // On a refusal both names keep what the caller had in them.
    if (!m_ChooseAnswer)
        return false;
    *outName = m_ChosenOut;
    *inName = m_ChosenIn;
    return true;
}

void FakeInstrumentApplication::ShowBusyDisplay(int, const char* text)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Shares one list with ReportProgress, so the order between the two kinds of call is kept; the
    // "busy: " prefix tells them apart.
    m_Progress.push_back(std::string("busy: ") + (text ? text : ""));
}

void FakeInstrumentApplication::ReportProgress(const char* text, int, int)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Progress.push_back(text ? text : "");
}

void FakeInstrumentApplication::WriteLogMarker(const char* text, int, int, bool)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_LogMarkers.push_back(text ? text : "");
}

void FakeInstrumentApplication::UpdatePartPane(int id, int part)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_PartPaneUpdates.emplace_back(id, part);
}

void FakeInstrumentApplication::UpdatePartDocuments(const PANEL_PAGE_TYPE& page)
{
    m_Documents.push_back(page);
}

void FakeInstrumentApplication::RequestTableViewUpdate(int id, int part, int subPart)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_TableViewUpdates.push_back({id, part, subPart});
}

std::vector<std::vector<int>> FakeInstrumentApplication::TableViewUpdates() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_TableViewUpdates;
}

bool FakeInstrumentApplication::GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page)
{
    // A null view has no page, even when m_ViewPageOf is set. After that the function decides if
    // there is one, and its false is passed on.
    if (!view)
        return false;
    if (m_ViewPageOf)
        return m_ViewPageOf(view, page);
    *page = m_ViewPage;
    return true;
}

FILE* FakeInstrumentApplication::ChooseConfigurationFile(int, CInstrument*)
{
    return m_ConfigurationFile;
}

std::vector<FakeInstrumentApplication::Box> FakeInstrumentApplication::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Boxes;
}

std::vector<std::string> FakeInstrumentApplication::Progress() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Progress;
}

std::vector<std::string> FakeInstrumentApplication::LogMarkers() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LogMarkers;
}

std::vector<FakeInstrumentApplication::Dialog> FakeInstrumentApplication::Dialogs() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Dialogs;
}

std::vector<int> FakeInstrumentApplication::Notices() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Notices;
}

void FakeInstrumentApplication::ShowProgressDialog(bool show)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ProgressEvents.push_back(show ? "progress on" : "progress off");
}

void FakeInstrumentApplication::UpdateProgressDialog(int position, int total)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Position 3 of 10 is recorded as "progress 3/10", in the same list as the on and off events,
    // so a test can check the whole sequence.
    m_ProgressEvents.push_back("progress " + std::to_string(position) + "/" + std::to_string(total));
}

std::vector<std::string> FakeInstrumentApplication::ProgressEvents() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ProgressEvents;
}

void FakeInstrumentApplication::SetTaskState(int state)
{
    std::atomic_ref<int>(m_TaskState).store(state);
}

bool FakeInstrumentApplication::ExchangeTaskState(int expected, int state)
{
    // The state changes only if it still equals expected, in one atomic step, so of two threads
    // trying to leave the same state for another one, just one succeeds. On failure the value
    // found is not passed back, because expected is a copy.
    return std::atomic_ref<int>(m_TaskState).compare_exchange_strong(expected, state);
}

DWORD FakeInstrumentApplication::GetProcessThreadId(int instrumentId)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // An id set with SetProcessThread goes first, even if it is 0, which lets a test pretend that
    // no thread runs. Next come the arranger and then the controller with this id, and 0 means
    // that no thread was found.
    auto it = m_ProcessThreads.find(instrumentId);
    if (it != m_ProcessThreads.end())
        return it->second;
    // Else the arranger's or controller's own processing thread, when it runs.
    auto arranger = m_Arrangers.find(instrumentId);
    CWinThread* thread = arranger != m_Arrangers.end() && arranger->second ? arranger->second->GetProcessThread() : nullptr;
    auto controller = m_Controllers.find(instrumentId);
    if (!thread && controller != m_Controllers.end() && controller->second)
        thread = controller->second->GetProcessThread();
    return thread ? thread->m_nThreadID : 0;
}

void FakeInstrumentApplication::SetProcessThread(int instrumentId, DWORD threadId)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ProcessThreads[instrumentId] = threadId;
}

int FakeInstrumentApplication::GetArrangerChannel(int, int kind)
{
    // Kinds 0 to 3 index the array; any other kind gives -1, the same value as a channel that was
    // not set. The arranger's id plays no part.
    return kind >= 0 && kind < 4 ? m_ArrangerChannels[kind] : -1;
}

bool FakeInstrumentApplication::PostToUserInterface(UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        // The inner block releases the lock before the notify, so a woken waiter does not run
        // straight into a held mutex. The record is added under the lock, so a waiter cannot miss
        // it between its check and its sleep.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_UiPosts.push_back({message, wParam, lParam, std::string(), false});
    }
    m_Posted.notify_all();
    return true;
}

bool FakeInstrumentApplication::PostTextToUserInterface(UINT message, WPARAM wParam, const CString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The text is copied, so the caller's string may change afterwards. The true marks it as a
        // text post, which keeps an empty text distinct from a post without one.
        m_UiPosts.push_back({message, wParam, 0, std::string(text.GetString()), true});
    }
    m_Posted.notify_all();
    return true;
}

void FakeInstrumentApplication::AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, int direction)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Copies length bytes, so the caller may reuse its buffer at once.
    m_MonitorRows.push_back({instrumentId, std::vector<BYTE>(bytes, bytes + length), direction});
}

CString FakeInstrumentApplication::GetLogFolder()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return CString(m_LogFolder);
}

CString FakeInstrumentApplication::GetLogMarkerText(int n)
{
    CString text;
    // Number 7 gives "Marker 7", the text that the IN log test looks for.
    text.Format("Marker %d", n);
    return text;
}

bool FakeInstrumentApplication::ChooseSaveFile(const char* title, const char*, const char*, const char*,
                                               const char* initialName, CString* path)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Recorded before the answer is known, so cancelled dialogs are listed too. On a cancel the
    // path is left unchanged.
    m_SaveDialogs.push_back(std::string(title ? title : "") + "|" + (initialName ? initialName : ""));
    if (m_SaveAnswers.empty())
        return false;
    *path = m_SaveAnswers.front().c_str();
    m_SaveAnswers.pop_front();
    return true;
}

bool FakeInstrumentApplication::ShellOpenFile(const char* path)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ShellOpens.push_back(path ? path : "");
    return true;
}

void FakeInstrumentApplication::SetCsvExportFolder(const CString& folder)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_CsvFolder = folder.GetString();
}

std::vector<FakeInstrumentApplication::UiPost> FakeInstrumentApplication::UiPosts() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_UiPosts;
}

std::vector<FakeInstrumentApplication::UiPost> FakeInstrumentApplication::UiPosts(UINT message) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<UiPost> posts;
    for (const UiPost& post : m_UiPosts)
        if (post.message == message)
            posts.push_back(post);
    return posts;
}

bool FakeInstrumentApplication::WaitForUiPosts(size_t count, UINT message, int milliseconds) const
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The condition is checked before the first sleep and counts the posts already recorded, not
    // just new ones. If enough are there it returns at once, so a test that wants later posts has
    // to call ClearRecords first. When the time runs out the result is false unless the count was
    // reached by then.
    return m_Posted.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        size_t n = 0;
        for (const UiPost& post : m_UiPosts)
            if (post.message == message)
                ++n;
        return n >= count;
    });
}

std::vector<FakeInstrumentApplication::MonitorRow> FakeInstrumentApplication::MonitorRows() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_MonitorRows;
}

std::vector<std::string> FakeInstrumentApplication::SaveDialogs() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_SaveDialogs;
}

std::vector<std::string> FakeInstrumentApplication::ShellOpens() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ShellOpens;
}

void FakeInstrumentApplication::ClearRecords()
{
    // Empties these six records only. Progress, log markers, dialogs, notices and progress events
    // stay, as do the scripted answers and the counters, so a test that checks those after a clear
    // still sees the earlier entries.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Boxes.clear();
    m_UiPosts.clear();
    m_MonitorRows.clear();
    m_SaveDialogs.clear();
    m_ShellOpens.clear();
    m_TableViewUpdates.clear();
}
