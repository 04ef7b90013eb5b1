// CVexaApp: the application's commands and menus, the panel windows, the display timer's jobs,
// the user-interface thread's messages of the application object and the hooks of the traffic
// recorder and the online monitor.
#include "app/instruments/CInputMIDI.h"
#include "app/main/CAppCommands.h"
#include "app/main/CVexaApp.h"
#include "app/shared/ThreadMessages.h"
#include "app/shared/UiMessages.h"
#include "app/ui/dialogs/CDialogExStylesQL.h"
#include "app/ui/dialogs/CDialogSysExWQ.h"
#include "app/ui/dialogs/CEditorEventsMIDI.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/panel/CMiruvoDoc.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelWindows.h"
#include "platform/base/Log.h"
#include "platform/ui/CCmdUI.h"
#include "suite/LogFile.h"

// Ties the application object to the command layer and passes calls on to it. CreateCommands
// builds m_Commands once the main window exists, publishes it as m_App.m_pDisplayJobs and gives
// the recorder and the online monitor callbacks that capture this; DestroyCommands takes all of
// that back. In between, commands, menu updates and thread messages go through m_Commands, and
// panel requests go on to its GetPanels(). Functions that need m_Commands test it first, so
// without it they do nothing or return false or an empty list, and command routing falls back to
// CWinApp alone.
void CVexaApp::CreateCommands()
{
    // A repeated call leaves the existing commands and hooks in place.
    if (!m_MainFrame || m_Commands)
        return;
    m_Commands = std::make_unique<CAppCommands>(&m_App, m_MainFrame.get());
    m_Commands->CreateMenus();
    // This is a second, non-owning pointer to the object m_Commands owns, so it has to be cleared
    // before m_Commands is reset.
    m_App.m_pDisplayJobs = m_Commands.get();

    // The log switch starts and stops MIRUVO's log file.
    CTrafficRecorder& recorder = m_App.m_Recorder;
    recorder.SetLogging(m_App.m_Logging.load());
    recorder.m_CsvSeparator = m_App.m_CsvSeparator;
    // m_Logging is set before StartLogFile runs and read again afterwards, so the recorder
    // receives the state that StartLogFile leaves, not an assumed success.
    recorder.StartLogFile = [this] {
        m_App.m_Logging.store(true);
        m_App.StartLogFile();
        return m_App.m_Logging.load();
    };
    recorder.StopLogFile = [this] {
        LogFileStop();
        m_App.m_Logging.store(false);
    };
    // The online monitor asks for a port with the device selection of the program.
    m_App.m_OnlineMonitor.ChooseDevice = [this](bool output, CString* name) {
        return ChooseMonitorDevice(output, name);
    };
    // The event list of the captured traffic, told of each captured event while it is open.
    m_App.m_OnlineMonitor.ShowEditor = [this] {
        // DoModal returns only when the editor closes, so the listener is in place for exactly
        // that time and is cleared before the local editor is destroyed.
        m_App.m_OnlineMonitor.SetListener(CEditorEventsMIDI::CaptureListener());
        CEditorEventsMIDI editor(&m_App, EVENT_SOURCE_CAPTURE, 0, nullptr, EVENT_EDITOR_NO_PRESET,
                                 EVENT_EDITOR_NO_PRESET, m_MainFrame.get());
        editor.DoModal();
        m_App.m_OnlineMonitor.SetListener(nullptr);
    };
}

void CVexaApp::DestroyCommands()
{
    // The pointer and the callbacks go first and the object last, so m_pDisplayJobs never points
    // to destroyed commands.
    m_App.m_pDisplayJobs = nullptr;
    m_App.m_Recorder.StartLogFile = nullptr;
    m_App.m_Recorder.StopLogFile = nullptr;
    m_App.m_OnlineMonitor.ChooseDevice = nullptr;
    m_App.m_OnlineMonitor.ShowEditor = nullptr;
    m_Commands.reset();
}

BOOL CVexaApp::OnCmdMsg(UINT id)
{
    // The message map wins here: an id that CWinApp handles never reaches m_Commands.
    // OnUpdateCmdUI asks in the opposite order.
    if (CWinApp::OnCmdMsg(id))
        return TRUE;
    return m_Commands ? m_Commands->OnCmdMsg(id) : FALSE;
}

BOOL CVexaApp::OnUpdateCmdUI(CCmdUI* ui)
{
    // The rules of the command table first; the program's own update handlers for the rest.
    if (m_Commands && m_Commands->OnUpdateCmdUI(ui))
        return TRUE;
    return CWinApp::OnUpdateCmdUI(ui);
}

// The thread message handlers get no message number, so several of them add their own constant and
// share this one dispatch.
void CVexaApp::OnUiMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_Commands)
        HandleUiMessage(m_Commands.get(), message, wParam, lParam, nullptr);
}

void CVexaApp::OnProgramChangeSent(WPARAM wParam, LPARAM lParam)
{
    OnUiMessage(TM_UI_PROGRAM_CHANGE_SENT, wParam, lParam);
}

void CVexaApp::OnPartChanged(WPARAM wParam, LPARAM lParam)
{
    OnUiMessage(TM_UI_PART_CHANGED, wParam, lParam);
}

void CVexaApp::OnLookUpTableChanged(WPARAM wParam, LPARAM lParam)
{
    OnUiMessage(TM_UI_LUT_CHANGED, wParam, lParam);
}

void CVexaApp::OnUiStep(WPARAM wParam, LPARAM lParam)
{
    OnUiMessage(TM_UI_STEP, wParam, lParam);
}

// Does not depend on m_Commands; a report is dropped only while m_DlgSysEx is null.
void CVexaApp::OnJobProgress(WPARAM wParam, LPARAM lParam)
{
    // The composer takes every report, with its window or without.
    if (m_App.m_DlgSysEx)
        m_App.m_DlgSysEx->OnJobProgress(static_cast<int>(wParam), static_cast<int>(lParam));
}

int CVexaApp::ShowExternalStyleSendNotice(bool* dontShowAgain)
{
    return RunExternalStyleSendNotice(dontShowAgain, m_MainFrame.get());
}

void CVexaApp::UpdatePartDocuments(const PANEL_PAGE_TYPE& page)
{
    if (m_Commands)
        m_Commands->GetPanels()->UpdatePartDocuments(page);
}

bool CVexaApp::GetViewPage(CMiruvoView* view, PANEL_PAGE_TYPE* page)
{
    // Without m_Commands the result is false and *page stays untouched.
    return m_Commands && m_Commands->GetPanels()->GetViewPage(view, page);
}

void CVexaApp::MarkViewsDirty(int kind, int part)
{
    if (m_Commands)
        m_Commands->MarkViewsDirty(kind, part);
}

std::vector<PANEL_DOCUMENT> CVexaApp::GetPanelDocuments()
{
    std::vector<PANEL_DOCUMENT> documents;
    if (!m_Commands)
        return documents;
    CPanelWindows* panels = m_Commands->GetPanels();
    for (CMiruvoDoc* document : panels->GetDocuments()) {
        // Documents with no page yet have nothing to report, and closing ones are left out so that
        // callers do not act on a window that is going away.
        if (!document->IsPageSet() || panels->IsClosing(document))
            continue;
        PANEL_DOCUMENT entry;
        entry.Document = document;
        // Preset so that the entry holds a defined id even if GetPage does not write one.
        int id = INSTRUMENT_NONE;
        document->GetPage(&entry.Page.Page, &entry.Page.SubPart, &entry.Page.ViewKind, &id);
        entry.Page.InstrumentId = id;
        entry.Page.Extra = static_cast<std::int32_t>(document->GetExtra());
        entry.View = panels->GetView(document);
        documents.push_back(entry);
    }
    return documents;
}

bool CVexaApp::OpenPanelWindow(const PANEL_PAGE_TYPE& page)
{
    // True means that a window came back from OpenInstrumentWindow, not merely that the request
    // was passed on.
    return m_Commands && m_Commands->GetPanels()->OpenInstrumentWindow(page) != nullptr;
}

void CVexaApp::ClosePanelDocument(CMiruvoDoc* document)
{
    if (m_Commands)
        m_Commands->GetPanels()->CloseDocument(document);
}

void CVexaApp::RedrawPanelDocument(CMiruvoDoc* document, int left, int top, int right, int bottom)
{
    if (!m_Commands)
        return;
    // A document may have no view, in which case there is nothing to invalidate.
    if (CMiruvoView* view = m_Commands->GetPanels()->GetView(document))
        view->InvalidatePanelRect(left, top, right, bottom);
}

void CVexaApp::RefreshEditorsAndPanes()
{
    if (m_Commands)
        m_Commands->GetPanels()->RedrawAll();
}
