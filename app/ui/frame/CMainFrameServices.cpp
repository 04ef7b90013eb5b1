// What the rest of the program asks of the main window: the output panes, the other panes, the
// toolbar combos and the document tabs.
#include "app/ui/frame/CMainFrame.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>

#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/ui/frame/CDialogCustomize.h"
#include "app/ui/frame/CDialogWindows.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/COutputWnd.h"
#include "app/ui/frame/MainFrameIds.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "platform/gdi/Text1252.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CColourTabWidget.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CToolBar.h"

namespace {

CWorkspaceSettings* Settings()
{
    // Null while there is no application object, so each caller tests the pointer before reading a
    // setting.
    CFrameApplication* app = GetFrameApplication();
    return app ? &app->GetSettings() : nullptr;
}

struct ComboEntry {
    const char* text;
    int data;
};

// Rows are added in this order, which is not the order of the division numbers: " INTRO" comes
// second but carries 0, and " FILL_DOWN" (4) comes before " FILL-UP" (3). A division number
// therefore must not be used as a row index; SelectData finds the row by its data.
const ComboEntry kDivisions[] = {{" MAIN", 1}, {" INTRO", 0}, {"ENDING", 2}, {" FILL_DOWN", 4}, {" FILL-UP", 3}};
const ComboEntry kChordTypes[] = {{" MAJOR", 0}, {" minor", 1}, {" 7th", 2}};

void Empty(CComboBox* combo)
{
    // Clears and disables the box, so it shows no stale choice while there is nothing to choose
    // from.
    combo->ResetContent();
    combo->setEnabled(false);
    combo->SetCurSel(-1);
}

// A toolbar box as wide as its longest entry needs, never narrower than it was made.
void FitToEntries(CComboBox* combo)
{
    // The minimum width is itself the result of the previous call, so it can grow with longer
    // entries but does not shrink when shorter ones follow.
    combo->setMinimumWidth(std::max(combo->minimumWidth(), combo->sizeHint().width()));
}

// Selects the first row whose stored number equals data. With no match the selection is cleared,
// so the box never shows a value that differs from the one asked for.
void SelectData(CComboBox* combo, int data)
{
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (static_cast<int>(combo->GetItemData(i)) == data) {
            combo->SetCurSel(i);
            return;
        }
    }
    combo->SetCurSel(-1);
}

}  // namespace

// Output panes.

void CMainFrame::AddOutputTab(CString label, int instrumentId, BYTE selector)
{
    if (COutputWnd* pane = OutputPane(selector))
        pane->AddTab(label, instrumentId, selector ? selector : 0);
}

int CMainFrame::RemoveOutputTab(int instrumentId, BYTE selector)
{
    if (COutputWnd* pane = OutputPane(selector))
        pane->RemoveTab(instrumentId, selector);
    // The result is 0 whether or not there was a pane, so it tells the caller nothing about
    // success.
    return 0;
}

int CMainFrame::RemoveOutputTabs(BYTE selector)
{
    if (COutputWnd* pane = OutputPane(selector))
        pane->RemoveAllTabs();
    return 0;
}

void CMainFrame::ActivateOutputTab(int instrumentId, int flag, BYTE selector)
{
    if (COutputWnd* pane = OutputPane(selector))
        pane->SelectTab(instrumentId, flag, selector);
}

void CMainFrame::AddMessageLine(const char* text, int category, int instrumentId, int reserved, int activate)
{
    if (m_wndOutput)
        m_wndOutput->AddMessageLine(text, category, instrumentId, reserved, activate);
}

void CMainFrame::AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, DWORD reserved, int direction)
{
    // Nothing is posted or locked here: the pane is called directly, on whatever thread the caller
    // runs.
    if (m_wndMonitor)
        m_wndMonitor->AddMonitorEvent(instrumentId, bytes, length, reserved, direction);
}

bool CMainFrame::IsOutputPaneVisible(BYTE selector) const
{
    COutputWnd* pane = OutputPane(selector);
    return pane && pane->IsPaneVisible();
}

void CMainFrame::SetOutputPaneAutoHide(BOOL on, BYTE selector, char edge)
{
    COutputWnd* pane = OutputPane(selector);
    if (!pane)
        return;
    // Only the MIDI monitor can go to the right edge, and only for 'r'. The message window
    // (selector 0) goes left whatever edge is passed, as does any other letter.
    Qt::DockWidgetArea area = selector && edge == 'r' ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
    pane->SetAutoHideMode(on, area);
}

void CMainFrame::ShowOutputPane(BOOL show, BYTE selector)
{
    COutputWnd* pane = OutputPane(selector);
    if (!pane)
        return;
    CWorkspaceSettings* settings = Settings();
    // The monitor's docking setting is passed for both panes; SetOutputPaneAutoHide ignores it for
    // the message window. Without settings the left edge is used.
    char edge = settings ? settings->m_MonitorDocking : 'l';
    // A pane already in auto-hide mode stays in that mode and is only slid out or in.
    if (pane->IsAutoHideMode()) {
        pane->Slide(show, FALSE);
    } else if (show) {
        // A pane not in auto-hide mode is shown by switching that mode off and then showing it.
        pane->Slide(TRUE, TRUE);
        SetOutputPaneAutoHide(FALSE, selector, edge);
        pane->ShowPane(TRUE, FALSE, TRUE);
    } else {
        // Hiding does not close the pane: it is put into auto-hide mode first and then slid in.
        SetOutputPaneAutoHide(TRUE, selector, edge);
        pane->Slide(FALSE, TRUE);
    }
}

// Other panes.

void CMainFrame::ShowPartView()
{
    if (!m_wndPartView)
        return;
    // stackUnder works only between widgets that share a parent, so both panes must stay children
    // of the same window.
    m_wndPartView->ShowPane(TRUE, FALSE, TRUE);
    // Right behind the Track View.
    if (m_wndTrackView)
        m_wndPartView->stackUnder(m_wndTrackView);
}

void CMainFrame::SetPartViewState(BYTE state)
{
    if (m_wndPartView)
        m_wndPartView->SetSelectionTracking(state);
}

void CMainFrame::UpdatePartView(int /*unused*/)
{
    if (m_wndPartView)
        m_wndPartView->FillPartView();
}

void CMainFrame::UpdateTableView(int updateType)
{
    if (m_wndTableView)
        m_wndTableView->UpdateView(updateType);
}

void CMainFrame::UpdateTrackView(CEditorSong* song, CEditorStyle* style, CSongMIDI* elementSong, int updateType)
{
    if (m_wndTrackView)
        m_wndTrackView->UpdateView(song, style, elementSong, updateType);
}

// Toolbar combos.

bool CMainFrame::ToolbarsUsable() const
{
    CWorkspaceSettings* settings = Settings();
    // Both settings must be exactly 1; missing settings count as not usable.
    return settings && settings->m_ToolbarsDisplay == 1 && settings->m_Toolbars == 1;
}

CComboBox* CMainFrame::FindModeComboButton(UINT id) const
{
    if (!ToolbarsUsable())
        return nullptr;
    // The first toolbar holding a combo with this id wins. A control of another type under the
    // same id fails the cast and the search goes on. The image toolbar and the user toolbars are
    // not searched.
    for (CToolBar* toolbar : {m_wndToolBar, m_wndToolBarStyles, m_wndToolBarSongs, m_wndToolBarMIDI, m_wndToolBarPerformances}) {
        if (!toolbar)
            continue;
        if (auto* combo = dynamic_cast<CComboBox*>(toolbar->FindControl(id)))
            return combo;
    }
    return nullptr;
}

CComboBox* CMainFrame::FindComboButton(UINT id) const
{
    return FindModeComboButton(id);
}

void CMainFrame::UpdateModeCombo(int /*unused1*/, int /*unused2*/)
{
    RefreshModeCombo();
}

void CMainFrame::UpdateToolbarCombos(CEditorStyle* style, int flag)
{
    // A null style is accepted when flag is not 0. The style is only tested here: the refreshes
    // below ask the application for the current element instead.
    if (!ToolbarsUsable() || (!style && flag == 0))
        return;
    RefreshDivisionCombo();
    RefreshVariationCombo();
    RefreshChordTypeCombo();
}

void CMainFrame::RefreshModeCombo()
{
    CWorkspaceSettings* settings = Settings();
    CFrameApplication* app = GetFrameApplication();
    if (!settings || settings->m_ToolbarsDisplay == 0 || !app)
        return;
    CComboBox* combo = FindModeComboButton(ID_COMBO_OPERATION_MODE);
    if (!combo)
        return;
    combo->setEnabled(true);
    combo->ResetContent();
    for (int mode = 0; mode < OperationModeCount; ++mode) {
        CString name;
        name.Format("%s", app->GetOperationModeName(mode).GetString());
        int index = combo->AddString(name);
        // The mode is stored at the index AddString returned, so it stays tied to its name
        // wherever the row lands.
        combo->SetItemData(index, static_cast<DWORD_PTR>(mode));
    }
    SelectData(combo, app->GetOperationMode());
    FitToEntries(combo);
    combo->update();
}

// Common body of the three style refreshes: it reads the current style element, then either
// empties the box of the id or refills it and selects the element's value.
void CMainFrame::FillStyleCombo(UINT id)
{
    CWorkspaceSettings* settings = Settings();
    CFrameApplication* app = GetFrameApplication();
    if (!settings || settings->m_ToolbarsDisplay == 0 || !app)
        return;
    CComboBox* combo = FindComboButton(id);
    if (!combo)
        return;
    // A value left at -1 counts as not set.
    int division = -1, variation = -1, chordType = -1;
    bool current = app->GetCurrentStyleElement(&division, &variation, &chordType);
    bool needsIndexes = id == ID_COMBO_STYLE_DIVISION || id == ID_COMBO_STYLE_VARIATION;
    // The division box needs a division, the variation box needs both numbers, and the chord type
    // box needs only a current element. With division 1 and variation -1, the division box is
    // filled and the variation box emptied.
    if (!current || (needsIndexes && (division < 0 || (id == ID_COMBO_STYLE_VARIATION && variation < 0)))) {
        Empty(combo);
    } else {
        combo->setEnabled(true);
        combo->ResetContent();
        if (id == ID_COMBO_STYLE_DIVISION) {
            for (const ComboEntry& entry : kDivisions)
                combo->SetItemData(combo->AddString(entry.text), static_cast<DWORD_PTR>(entry.data));
            SelectData(combo, division);
        } else if (id == ID_COMBO_STYLE_VARIATION) {
            // The fills have three variations.
            int count = division == 3 || division == 4 ? 3 : 4;
            for (int i = 0; i < count; ++i) {
                // Shown from 1 but stored from 0: variation 2 reads "  3".
                CString text;
                text.Format("  %d", i + 1);
                combo->SetItemData(combo->AddString(text), static_cast<DWORD_PTR>(i));
            }
            // Variation 3 on a fill is cut to row 2, the last of three. Negative values were
            // sorted out above.
            combo->SetCurSel(std::min(variation, count - 1));
        } else {
            for (const ComboEntry& entry : kChordTypes)
                combo->SetItemData(combo->AddString(entry.text), static_cast<DWORD_PTR>(entry.data));
            SelectData(combo, chordType);
        }
        FitToEntries(combo);
    }
    if (m_wndToolBarStyles)
        m_wndToolBarStyles->update();
}

void CMainFrame::RefreshDivisionCombo()
{
    FillStyleCombo(ID_COMBO_STYLE_DIVISION);
}

void CMainFrame::RefreshVariationCombo()
{
    FillStyleCombo(ID_COMBO_STYLE_VARIATION);
}

void CMainFrame::RefreshChordTypeCombo()
{
    FillStyleCombo(ID_COMBO_STYLE_CHORD_TYPE);
}

void CMainFrame::PostRefreshToolbarCombos()
{
    // Posts on every call, also from the UI thread, so the combos are not yet refreshed on return.
    // postEvent may be called from any thread and takes ownership of the event. The type is
    // QEvent::User (1000) plus the low byte of the message: 0x8045 gives 0x45, or 69, hence 1069.
    // The receiver must compute it the same way.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(QEvent::User + (UM_REFRESH_TOOLBAR_COMBOS & 0xFF))));
}

int CMainFrame::OnRefreshToolbarCombos()
{
    CWorkspaceSettings* settings = Settings();
    CFrameApplication* app = GetFrameApplication();
    if (!settings || settings->m_ToolbarsDisplay != 1 || !app)
        return 0;
    int division, variation, chordType;
    // The call serves only as a test for a current element; each refresh fetches the numbers
    // again. Without an element the style combos are left as they are, while the mode combo is
    // refreshed either way.
    if (settings->m_Toolbars == 1 && app->GetCurrentStyleElement(&division, &variation, &chordType)) {
        RefreshDivisionCombo();
        RefreshVariationCombo();
        RefreshChordTypeCombo();
    }
    RefreshModeCombo();
    return 0;
}

// Document tabs.

int CMainFrame::ActivateDocumentTab(const char* title)
{
    // The title arrives as Windows-1252 bytes and must be converted before it is compared with the
    // tab's Unicode text. The first matching tab wins.
    QString wanted = FromWindows1252(title);
    CColourTabWidget* tabs = GetDocumentArea();
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            tabs->setCurrentIndex(i);
            return 0;
        }
    }
    return 1;
}

void CMainFrame::SetActiveTabColour(COLORREF colour)
{
    CColourTabWidget* tabs = GetDocumentArea();
    int index = tabs->currentIndex();
    // The index is -1 when there are no tabs.
    if (index >= 0)
        tabs->GetTabBar()->SetTabColour(index, colour);
}

// Dialogs.

void CMainFrame::OnViewCustomize()
{
    CDialogCustomize dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnWindowManager()
{
    CDialogWindows dialog(this);
    dialog.DoModal();
}
