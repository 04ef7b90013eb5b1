// The world of the application object's tests without windows: the test world with the user's data
// directory in its folder, the test's thread as the user-interface thread (its TM_UI_ messages go to
// the application object as the program's Qt class hands them on), a recording stand-in for the
// windows, and the application object itself. Instruments start with the real MIDI threads on the
// virtual back-end, against the simulated instruments.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/application/AppWindows.h"
#include "app/application/CMiruvoApp.h"
#include "app/arranger/PerformanceRecord.h"
#include "app/application/CNewsTickerData.h"
#include "app/shared/ThreadMessages.h"
#include "data/patchcharts/PatchCharts.h"
#include "platform/thread/CWinThread.h"
#include "platform/thread/ThreadPayload.h"
#include "platform/thread/UIThread.h"
#include "suite/LogFile.h"
#include "tests/support/TestWorld.h"

// The windows as the application sees them: what it shows is recorded, dialogs answer by script.
class FakeAppWindows : public CAppWindows {
public:
    // One AddMessageLine call with its arguments as given; a null text is kept as an empty string,
    // so a test can't tell the two apart.
    struct Line {
        std::string text;
        int textClass;
        int tabId;
        int flag;
        int activate;
    };

    bool HasMainWindow() override { return mainWindow; }
    void AddMessageLine(const char* text, int textClass, int tabId, int flag, int activate) override
    {
        lines.push_back({text ? text : "", textClass, tabId, flag, activate});
    }
    void SetOutputPaneAutoHide(bool, int, char) override {}
    // Shown and hidden share one list: a shown pane is stored as its number, a hidden one as -1 -
    // pane. Hiding pane 0 gives -1 and hiding pane 2 gives -3, so hiding pane 0 stays distinct
    // from showing it.
    void ShowOutputPane(bool show, int pane) override { shownPanes.push_back(show ? pane : -1 - pane); }
    void ActivateOutputTab(int, bool, int) override {}
    // The pane indexes a two-element array without a check, so it must be 0 or 1; the same holds
    // for AddOutputTab.
    void RemoveOutputTabs(int pane) override { tabs[pane].clear(); }
    void AddOutputTab(const char* label, int, int pane) override { tabs[pane].push_back(label); }
    void SetTitle(const char* text) override { title = text; }
    bool GetWindowRect(WINDOW_RECT*) override { return false; }
    void UpdateToolbarCombos() override {}
    void ShowToolbars() override {}
    void ShowTrackPane(bool) override {}
    void ShowTablePane(bool) override {}
    void ShowPartPane(bool) override {}
    void UpdateTrackView(CEditorSong*, CEditorSong*, CEditorStyle*, int) override {}
    int ChooseInstrument(int*) override { return IDCANCEL; }
    int ChooseTimeSignature(int*) override { return IDCANCEL; }
    void UpdateTrackPane(int) override {}
    void UpdateTablePane(int) override {}
    bool HasBusyDisplay() override { return busyOpen; }
    void OpenBusyDisplay(const char* text, int) override
    {
        busyOpen = true;
        busyTexts.push_back(text ? text : "");
    }
    // Goes into the same list as the opening text, so busyTexts holds the full sequence across all
    // displays opened, not just the current text.
    void SetBusyText(const char* text, int) override { busyTexts.push_back(text ? text : ""); }
    void CloseBusyDisplay() override { busyOpen = false; }
    bool HasProgressDialog() override { return progressOpen; }
    void OpenProgressDialog(int) override { progressOpen = true; }
    void SetProgress(int percent, int) override { progress.push_back(percent); }
    void CloseProgressDialog() override { progressOpen = false; }
    int ShowInformation(int notice, int id, bool* doNotShow) override
    {
        // Recorded before the answer, so notices lists a call whatever noticeAnswer says. The tick
        // is written only when the caller passed a place for it.
        notices.push_back({notice, id});
        if (doNotShow)
            *doNotShow = noticeDoNotShow;
        return noticeAnswer;
    }
    // Answers by script, one queue entry per call, and notes the proposed directory first, even if
    // the call is then cancelled. With directoryAnswers {"cancel", "/a"} the first call returns
    // IDCANCEL, the second sets "/a" and returns IDOK, and the third finds the queue empty and
    // returns IDCANCEL.
    int ChooseSystemDirectory(CString* directory) override
    {
        proposals.push_back(directory ? directory->GetString() : "");
        if (directoryAnswers.empty())
            return IDCANCEL;
        std::string answer = directoryAnswers.front();
        directoryAnswers.pop_front();
        if (answer == "cancel")
            return IDCANCEL;
        *directory = answer.c_str();
        return IDOK;
    }
    int ShowDisconnectedDialog(bool, bool, const char*, const char*) override { return 1; }
    // The count runs over the life of this object and isn't reset. From the third call on,
    // noticeAnswer is overwritten with 1, which replaces a value the test set and is what
    // ShowInformation then returns.
    bool ChooseMidiDevices(int, int, CString*, CString*) override
    {
        // Cancelled; a user asked a third time goes on without the connection at the next notice.
        if (++deviceDialogs >= 3)
            noticeAnswer = 1;
        return false;
    }
    int EditInstrumentSettings(int id, INSTRUMENT_SETTINGS* record, int*, int* error) override
    {
        settingsDialogs.push_back(id);
        // Cancel; with a missing device the dialog asked and the copy's enable byte holds the answer.
        if (error)
            *error = settingsError;
        // The enable byte is changed although the dialog returns IDCANCEL, so the caller has to
        // read the record even after a cancel. With settingsError 0 the record stays as it came.
        if (settingsError != 0 && record)
            record->m_Enabled = settingsDisableAnswer ? 0 : 1;
        return IDCANCEL;
    }
    int EditGlobalSettings(CWorkspaceSettings* settings) override
    {
        ++globalDialogs;
        // An empty globalEdit stands for Cancel and leaves the settings alone; otherwise it edits
        // the caller's object in place before OK. The dialog is counted in both cases.
        if (!globalEdit)
            return IDCANCEL;
        globalEdit(*settings);
        return IDOK;
    }
    bool ChooseFile(bool, const char*, const char*, CString* path) override
    {
        // Each accepted call uses up one path; an empty queue means the dialog was cancelled and
        // the caller's path is left unchanged.
        if (fileAnswers.empty())
            return false;
        *path = fileAnswers.front().c_str();
        fileAnswers.pop_front();
        return true;
    }
    int ChooseConversion(int*, int[3]) override { return IDCANCEL; }
    void SetWaitCursor(bool) override {}
    bool OpenWithShell(const char*) override { return false; }
    void AddMonitorEvent(int, const BYTE*, int, int) override {}
    int ShowTransferSettings(DWORD*) override { return IDCANCEL; }
    void ShowTransferDialog(bool, bool, bool) override {}
    void AddTransferLogLine(const CString&) override {}
    void SetTransferProgress(int, int) override {}
    void StepTransferProgress(int step) override
    {
        // Stored before the callback runs, so onTransferStep already finds this step in
        // transferSteps. The callback runs inside the application's own call.
        transferSteps.push_back(step);
        if (onTransferStep)
            onTransferStep();
    }
    bool ChooseOpenFiles(const char* title, const char*, const char* proposed, bool multiple,
                         std::vector<CString>* paths) override
    {
        // One string per dialog: title, a bar, the proposed path, and "|*" at the end when several
        // files may be chosen, as in "Open|x.ups" or "Open|x.ups|*".
        openDialogs.push_back(std::string(title ? title : "") + "|" + (proposed ? proposed : "") +
                              (multiple ? "|*" : ""));
        if (openAnswers.empty())
            return false;
        // Answers are appended, not assigned, and all are handed over even if multiple is false,
        // so cutting down to a single path is left to the caller. Unlike fileAnswers, they aren't
        // used up: the next dialog gives the same paths again.
        for (const std::string& path : openAnswers)
            paths->push_back(path.c_str());
        return true;
    }
    int ShowExternalStyleNotice(bool* dontShowAgain) override
    {
        ++styleNotices;
        *dontShowAgain = styleTicked;
        return IDOK;
    }
    int ShowExternalStyleReminder(const char* externalStyle, const char* internalStyle, bool* remember) override
    {
        // Both names are kept as "external|internal", with a null name as an empty part.
        reminders.push_back(std::string(externalStyle ? externalStyle : "") + "|" +
                            (internalStyle ? internalStyle : ""));
        *remember = styleTicked;
        return reminderAnswer;
    }
    int ChooseOriginalInstrument(CEditorSong*, CEditorSong*, int* id) override
    {
        ++originalDialogs;
        // Any scripted answer but IDOK goes back as it is, with the caller's id untouched.
        if (originalAnswer != IDOK)
            return originalAnswer;
        *id = originalId;
        return IDOK;
    }
    int ChooseStyleFreezeScope(int, int, int, STYLE_FREEZE_SCOPE*) override
    {
        return IDCANCEL;
    }
    bool IsNewsTickerOpen() override { return tickerOpen; }
    void OpenNewsTicker() override
    {
        tickerOpen = true;
        ++tickerOpened;
    }
    void SetNews(const NEWS_TICKER_CONTENT& content, int stage) override
    {
        // Stored by value with its stage, so a later SetNews adds an entry and leaves the earlier
        // ones for comparison.
        news.push_back({stage, content});
    }
    bool HasTransferDialogWindow() override { return transferWindow; }
    bool AskPerformanceName(PERFORMANCE_NAME_REQUEST* request) override
    {
        ++nameDialogs;
        // A null nameAnswer means cancelled: the request keeps the name it came with.
        if (!nameAnswer)
            return false;
        request->name = nameAnswer;
        return true;
    }

    // The texts of the lines shown, in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Line& line : lines)
            texts.push_back(line.text);
        return texts;
    }
    bool Shows(const std::string& text) const
    {
        // Compares whole texts, not parts: a line "Port opened" isn't found by "Port".
        for (const Line& line : lines)
            if (line.text == text)
                return true;
        return false;
    }

    bool mainWindow = true;
    std::vector<Line> lines;
    // The news ticker: each SetNews with its stage, in order.
    struct News {
        int stage;
        NEWS_TICKER_CONTENT content;
    };
    std::vector<News> news;
    bool tickerOpen = false;
    int tickerOpened = 0;
    bool transferWindow = false;
    std::vector<int> shownPanes;
    // Tab labels per pane, in the order added since the pane was last cleared.
    std::vector<std::string> tabs[2];
    std::string title;
    bool busyOpen = false;
    std::vector<std::string> busyTexts;
    bool progressOpen = false;
    std::vector<int> progress;
    std::vector<std::pair<int, int>> notices;
    int noticeAnswer = -1;
    bool noticeDoNotShow = false;
    std::deque<std::string> directoryAnswers;
    std::vector<std::string> proposals;
    std::vector<int> settingsDialogs;
    int settingsError = 0;
    bool settingsDisableAnswer = false;
    int globalDialogs = 0;
    // The user's changes in Global Settings before OK; none: Cancel.
    std::function<void(CWorkspaceSettings&)> globalEdit;
    std::deque<std::string> fileAnswers;
    std::vector<int> transferSteps;
    std::function<void()> onTransferStep;
    int deviceDialogs = 0;
    std::vector<std::string> openDialogs;
    std::vector<std::string> openAnswers;
    int styleNotices = 0;
    bool styleTicked = false;
    std::vector<std::string> reminders;
    int reminderAnswer = 1;
    int nameDialogs = 0;
    // A plain pointer, not a copy: the text must live until the last name dialog of the test, as a
    // string literal does.
    const char* nameAnswer = nullptr;
    int originalDialogs = 0;
    int originalAnswer = IDCANCEL;
    int originalId = -120;
};

// The test's thread as the user-interface thread: the UI messages go to the application object.
class AppUiThread : public CWinThread {
public:
    // The handlers below use it without a null check, so it has to be set before this thread is
    // attached and messages are pumped.
    CMiruvoApp* app = nullptr;

protected:
    void OnPortStatus(WPARAM wParam, LPARAM lParam) { app->OnPortStatus(wParam, lParam); }
    void OnLoop(WPARAM wParam, LPARAM lParam) { app->OnMidiLoopDetected(wParam, lParam); }
    void OnThruCount(WPARAM wParam, LPARAM lParam) { app->OnThruPortCount(wParam, lParam); }
    void OnStatusText(WPARAM wParam, LPARAM lParam)
    {
        // The text travels as a payload behind lParam and is taken over here; without one nothing
        // is passed on.
        if (auto text = TakeThreadPayload<CString>(lParam))
            app->OnStatusText(wParam, *text);
    }
    void OnStep(WPARAM wParam, LPARAM lParam)
    {
        // Messages with another wParam are dropped; for 1, lParam carries the argument of the scan
        // step as an int.
        if (wParam == 1)
            app->SoundScanStep(static_cast<int>(lParam));
    }
    void OnNewsStatus(WPARAM wParam, LPARAM lParam) { app->OnNewsStatus(wParam, lParam); }
    DECLARE_THREAD_MESSAGE_MAP()
};

// The application object with the input threads a test chooses (null: the program's own).
class TestMiruvoApp : public CMiruvoApp {
public:
    std::function<CInputMIDI*()> makeInput;
    // The base version is called by its qualified name; a plain call would come back to this
    // override and recurse without end.
    CInputMIDI* BeginInputThread() override { return makeInput ? makeInput() : CMiruvoApp::BeginInputThread(); }
};

// Ties the pieces together for one test. The usual order is StoreSettings, StartModel, the actions
// under test, then Pump to deliver what they posted; the destructor stops what still runs.
class AppTest : public ::testing::Test {
protected:
    // m_DataHome is initialised before the body runs, so it saves the old XDG_DATA_HOME before
    // setenv replaces it.
    AppTest() : m_DataHome("XDG_DATA_HOME")
    {
        ::setenv("XDG_DATA_HOME", m_World.File("data").c_str(), 1);
        std::filesystem::create_directories(m_World.File("install"));
        m_UiThread.app = &m_App;
        UIThreadAttach(&m_UiThread);
        m_App.m_pWindows = &m_Windows;
        NameOfTool = "VEXA";
    }
    ~AppTest() override
    {
        // Threads a test left running end before their instruments go.
        if (m_App.m_TaskState.load() != 11) {
            // The closing state is set before any thread is stopped. A test that has already set
            // state 11 skips this whole block and must have ended its threads itself.
            m_App.SetTaskState(11);
            for (CInstrumentQL& arranger : m_App.m_ArrangersQL)
                arranger.StopThreads();
            m_App.TerminateThreads();
            m_App.StopMessageThread();
            m_App.KillTimers();
        }
        // m_App is destroyed only after this body, so its own destructor finds neither windows nor
        // an attached user-interface thread.
        m_App.m_pWindows = nullptr;
        UIThreadDetach();
    }

    // The start-up of the model, as the program's class runs it, up to the ports opened (no main
    // window steps): the application installed, the rings, the settings as the profile holds them,
    // the system directory, instruments, controllers, devices, threads and ports.
    void StartModel()
    {
        m_App.ResetRunTimeState();
        m_App.SetProgramPath((m_World.File("install") + "/VEXA").c_str());
        // Reads the stored profile, so StoreSettings has to come before StartModel for its changes
        // to count.
        m_App.ReadRegistry();
        // A failed assertion leaves only StartModel, not the test: the body goes on with no
        // instruments allocated unless it checks HasFatalFailure().
        ASSERT_TRUE(m_App.CheckSystemDirectory());
        PatchChartsGenerate(true);
        m_App.AllocateInstruments();
        m_App.AllocateControllers();
        m_App.CheckMidiDevices();
        m_App.StartControllerThreads();
        m_App.CheckMidiThreads(false, true, false);
        // Both activity flags are raised before the ports open, and the task state becomes 1 only
        // once everything above has been done.
        m_App.m_MidiActive.store(1);
        m_App.m_MidiOutActive.store(1);
        m_App.OpenMidiPorts(false);
        m_App.SetTaskState(1);
    }
    // Runs what was posted to the user-interface thread.
    int Pump() { return PumpUIThread(); }

    // A complete profile with every instrument disabled, then edit.
    void StoreSettings(const std::function<void(CWorkspaceSettings&)>& edit = {})
    {
        CWorkspaceSettings settings;
        APP_STORED_VALUES values;
        for (INSTRUMENT_SETTINGS& record : settings.m_Instruments)
            record.m_Enabled = 0;
        // Runs after all records were disabled, so what edit enables stays enabled.
        if (edit)
            edit(settings);
        ASSERT_TRUE(settings.SaveToRegistry(false, &values));
        // Reached only if saving succeeded, since the assertion returns early.
        TestProfile::Reopen();
    }
    // Uses one device name for both input and output. The id must belong to an existing record, as
    // the pointer is used unchecked.
    static void Enable(CWorkspaceSettings& settings, int id, const char* device)
    {
        INSTRUMENT_SETTINGS* record = settings.GetInstrumentSettings(id);
        record->m_Enabled = 1;
        record->m_MidiInDeviceName = device;
        record->m_MidiOutDeviceName = device;
    }
    // Builds the path only and creates nothing; the folder is the XDG_DATA_HOME set in the
    // constructor plus the tool's name.
    std::string DataFile(const std::string& name) const { return m_World.File("data") + "/VEXA/" + name; }

    // Member order matters: members are destroyed in reverse, so the application object goes
    // first, while the windows and thread object it was given still exist, then the environment is
    // restored, and the world goes last.
    TestWorld m_World;
    struct SavedEnvironment {
        explicit SavedEnvironment(const char* name) : name(name)
        {
            // The value is copied because the pointer from getenv may become invalid once setenv
            // changes the variable.
            if (const char* value = std::getenv(name))
                old = value;
        }
        ~SavedEnvironment()
        {
            // An empty optional means the variable didn't exist, so it is removed again; one that
            // was set but empty gets its empty value back.
            if (old)
                ::setenv(name, old->c_str(), 1);
            else
                ::unsetenv(name);
        }
        const char* name;
        std::optional<std::string> old;
    } m_DataHome;
    FakeAppWindows m_Windows;
    AppUiThread m_UiThread;
    TestMiruvoApp m_App;
};
