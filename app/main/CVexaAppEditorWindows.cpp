// CVexaApp: the windows of the editors and the performance lists that the application object asks
// for: the Performance List Manager, the play-control panel, the style export and import and the
// record dialog, and the box with two buttons of the caller's texts.
#include "app/main/CVexaApp.h"

#include "app/ui/dialogs/CDialogPerformanceList.h"
#include "app/ui/dialogs/CDialogPlayControlSong.h"
#include "app/ui/dialogs/CDialogTrackRecord.h"
#include "app/ui/dialogs/CExportStyleInSong.h"
#include "app/ui/dialogs/CImportSongInStyle.h"
#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/CMessageBox.h"

// The manager object is made once, kept in m_App and reused; only its window comes and goes. A
// result of false means there was no main frame to own the window or that Create failed, and in
// both cases Setup was not called.
bool CVexaApp::ShowPerformanceListManager(CPerformanceList* list, int instrumentId, int mode)
{
    if (!m_MainFrame)
        return false;
    if (!m_App.m_DlgPerformanceList)
        m_App.m_DlgPerformanceList = MakeUiObject<CDialogPerformanceList>();
    CDialogPerformanceList* manager = m_App.m_DlgPerformanceList.get();
    // Create runs only while no window exists, so a manager that is already open skips it and is
    // just given its new contents below.
    if (!manager->GetSafeHwnd() && !manager->Create(m_MainFrame.get()))
        return false;
    // Setup runs on every call, so asking again while the manager is open switches it to the new
    // list, instrument and mode instead of opening a second one.
    manager->Setup(list, instrumentId, mode, &m_App);
    manager->show();
    manager->raise();
    return true;
}

bool CVexaApp::IsPerformanceListManagerOpen()
{
    // The object outlives its window, so the pointer alone does not tell whether the manager is
    // open; the window handle has to be checked too.
    return m_App.m_DlgPerformanceList && m_App.m_DlgPerformanceList->GetSafeHwnd();
}

void CVexaApp::ClosePerformanceListManager()
{
    // Only the window is destroyed here. The pointer in m_App is not reset, and the next
    // ShowPerformanceListManager creates a window for it again.
    if (IsPerformanceListManagerOpen())
        m_App.m_DlgPerformanceList->DestroyWindow();
}

bool CVexaApp::IsPlayPanelOpen()
{
    return m_App.m_DlgPlayControl && m_App.m_DlgPlayControl->GetSafeHwnd();
}

void CVexaApp::CreatePlayPanel()
{
    if (!m_MainFrame)
        return;
    if (!m_App.m_DlgPlayControl)
        m_App.m_DlgPlayControl = MakeUiObject<CDialogPlayControlSong>(&m_App);
    // A call while the panel is open changes nothing. After DestroyPlayPanel the kept object gets
    // a new window here.
    if (!m_App.m_DlgPlayControl->GetSafeHwnd())
        m_App.m_DlgPlayControl->Create(m_MainFrame.get());
}

void CVexaApp::DestroyPlayPanel()
{
    if (IsPlayPanelOpen())
        m_App.m_DlgPlayControl->DestroyWindow();
}

// Like the other PlayPanel setters, this drops the value when no panel is open and stores nothing
// for later, so a panel created afterwards has to be given its song, thread and title again.
void CVexaApp::PlayPanelSetSong(CEditorSong* song)
{
    if (IsPlayPanelOpen())
        m_App.m_DlgPlayControl->SetSong(song);
}

void CVexaApp::PlayPanelSetThread(CPlayThread* thread)
{
    if (IsPlayPanelOpen())
        m_App.m_DlgPlayControl->SetThread(thread);
}

void CVexaApp::PlayPanelSetTitle(const char* path)
{
    if (IsPlayPanelOpen())
        m_App.m_DlgPlayControl->SetTitle(path);
}

void CVexaApp::PlayPanelShowTempo()
{
    if (IsPlayPanelOpen())
        m_App.m_DlgPlayControl->ShowTempo();
}

void CVexaApp::PlayPanelUpdatePosition(int position)
{
    if (IsPlayPanelOpen())
        m_App.m_DlgPlayControl->UpdatePosition(position);
}

void CVexaApp::RunStyleExport(CEditorStyle* style)
{
    if (!style)
        return;
    CExportStyleInSong dialog(&m_App, style, m_MainFrame.get());
    dialog.DoModal();
}

int CVexaApp::RunStyleImport(CEditorStyle* style, CSongMIDI* song, const char* fileName)
{
    if (!style || !song)
        return IDCANCEL;
    CImportSongInStyle dialog(&m_App, style, song, fileName, m_MainFrame.get());
    return static_cast<int>(dialog.DoModal());
}

int CVexaApp::RunTrackRecord(RECORDING_SETTINGS* settings, RECORD_TARGET* target)
{
    if (!settings || !target)
        return IDCANCEL;
    // The values enumerate the devices afresh; the choices follow them.
    const TRACK_RECORD_VALUES values = InitTrackRecord(&m_App, *target);
    // The callback captures this and works out the two comment lines from the values the dialog
    // passes in, not from the initial ones.
    CDialogTrackRecord dialog(
        values, TrackRecordDeviceChoices(&m_App), TrackInstrumentChoices(&m_App),
        [this](const TRACK_RECORD_VALUES& shown, CString* line1, CString* line2) {
            TrackRecordComments(shown, &m_App, line1, line2);
        },
        m_MainFrame.get());
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // Reached only after OK: the dialog's final values are turned into the caller's settings and
    // target here, so cancelling skips this step.
    TrackRecordResult(dialog.m_Values, &m_App, settings, target);
    return IDOK;
}

int CVexaApp::ShowMessageBoxButtons(const char* text, const char* first, const char* second)
{
    CMessageBox box;
    // The first button counts as OK and gives 1; every other result gives 2, so callers never see
    // a third value.
    return box.Show(text, first, second, 40, MB_OKCANCEL | MB_ICONQUESTION) == IDOK ? 1 : 2;
}
