// The main window: the document area with the panel windows (CChildFrame) as tabs, the menu bar,
// six toolbars (four combo boxes: operation mode, style division, variation and chord type), the
// five docking panes (Part View, Track View, Table View, message window, MIDI monitor), and the
// services through which the rest of the program reaches them.
//
// The application makes it (LoadFrame), lays out its panes (InitPaneLayout), shows the toolbars of
// the operation mode (ShowToolbars) and destroys it at exit. Its commands other than its own go to
// the application object (AfxGetApp); what it needs of the application goes through
// CFrameApplication.
#pragma once

#include <memory>
#include <vector>

#include <QTimer>

#include "platform/base/CString.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/ui/CMDIFrameWndEx.h"

class CComboBox;
class CEditorSong;
class CEditorStyle;
class COutputWnd;
class CPartView;
class CSongMIDI;
class CTableView;
class CToolBar;
class CTrackView;
class QMenuBar;

class CMainFrame : public CMDIFrameWndEx {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creation: the window's place (PreCreateWindow) and its contents (OnCreate). FALSE when a bar
    // or a pane could not be made.
    BOOL LoadFrame();
    // The initial docking layout, once after creation.
    void InitPaneLayout();
    // Shows the toolbars that the settings and the operation mode ask for.
    void ShowToolbars();

    // Looks 210 to 218; any other id gives the silver look. Stores it in the profile.
    void OnApplicationLook(UINT id);
    UINT GetApplicationLook() const { return m_nAppLook; }

    // Output panes; a selector of 0 chooses the message window, any other value the MIDI monitor.
    void AddOutputTab(CString label, int instrumentId, BYTE selector);
    int RemoveOutputTab(int instrumentId, BYTE selector);
    int RemoveOutputTabs(BYTE selector);
    void ActivateOutputTab(int instrumentId, int flag, BYTE selector);
    void AddMessageLine(const char* text, int category, int instrumentId, int reserved, int activate);
    // From any thread.
    void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, DWORD reserved, int direction);
    bool IsOutputPaneVisible(BYTE selector) const;
    void SetOutputPaneAutoHide(BOOL on, BYTE selector, char edge);
    void ShowOutputPane(BOOL show, BYTE selector);

    // Other panes.
    void ShowPartView();
    void SetPartViewState(BYTE state);
    void UpdatePartView(int unused);
    void UpdateTableView(int updateType);
    void UpdateTrackView(CEditorSong* song, CEditorStyle* style, CSongMIDI* elementSong, int updateType);

    // Toolbar combos: the combo of the id, or null while the toolbars are not created or hidden.
    CComboBox* FindModeComboButton(UINT id) const;
    CComboBox* FindComboButton(UINT id) const;
    void UpdateModeCombo(int unused1, int unused2);
    void UpdateToolbarCombos(CEditorStyle* style, int flag);
    void RefreshModeCombo();
    void RefreshDivisionCombo();
    void RefreshVariationCombo();
    void RefreshChordTypeCombo();
    // Message 0x8045: refills the combos; posts itself when called from another thread.
    void PostRefreshToolbarCombos();
    int OnRefreshToolbarCombos();

    // Document tabs: 0 when a tab whose label equals the title (case ignored) was activated, else 1.
    int ActivateDocumentTab(const char* title);
    void SetActiveTabColour(COLORREF colour);

    // Runs the update handlers of the toolbars' buttons; the frame does it while idle.
    void UpdateCommandStates();

    // The panes and bars (null when not made).
    CPartView* GetPartView() const { return m_wndPartView; }
    CTrackView* GetTrackView() const { return m_wndTrackView; }
    CTableView* GetTableView() const { return m_wndTableView; }
    COutputWnd* GetOutputWnd() const { return m_wndOutput; }
    COutputWnd* GetMonitorWnd() const { return m_wndMonitor; }
    CToolBar* GetToolBarByResource(UINT resourceId) const;
    // The toolbars the user may show (the image toolbar left out), user toolbars included.
    std::vector<CToolBar*> GetCustomizableToolBars() const;
    // A new user toolbar (up to 10); null beyond.
    CToolBar* CreateUserToolBar(const char* title);
    void DeleteUserToolBar(CToolBar* toolbar);
    const std::vector<CToolBar*>& GetUserToolBars() const { return m_UserToolBars; }
    // The commands the menus show before they are expanded.
    static const std::vector<UINT>& GetBasicCommands();

    // The application's frame commands.
    void OnViewCustomize();
    void OnWindowManager();
    void OnClose();
    BOOL OnCloseDockingPane(CDockablePane* pane) override;

    BOOL OnCmdMsg(UINT id) override;
    BOOL OnUpdateCmdUI(CCmdUI* ui) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void OnUpdateModeCombo(CCmdUI* ui);
    void OnUpdateStyleCombo(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    void PreCreateWindow();
    int OnCreate();
    BOOL CreateToolBars();
    BOOL CreateDockingWindows();
    CToolBar* MakeToolBar(UINT resourceId, UINT disabledImages, const std::vector<UINT>& buttons, const char* title,
                          const char* objectName);
    void OnToolbarReset(UINT resourceId);
    void ApplyIconSize();
    COutputWnd* OutputPane(BYTE selector) const;
    Qt::DockWidgetArea MonitorEdge() const;
    // Puts a visible floating output pane away (auto-hide, slid in); true when it did.
    bool TuckAway(COutputWnd* pane, Qt::DockWidgetArea edge);
    bool ToolbarsUsable() const;
    CComboBox* MakeCombo(UINT id, int width, int dropHeight);
    void FillStyleCombo(UINT id);

    UINT m_nAppLook = 214;
    CToolBar* m_wndToolBar = nullptr;         // main ("Standard")
    CToolBar* m_wndImageToolBar = nullptr;    // the Track View's command images; never shown
    CToolBar* m_wndToolBarSongs = nullptr;
    CToolBar* m_wndToolBarPerformances = nullptr;
    CToolBar* m_wndToolBarMIDI = nullptr;
    CToolBar* m_wndToolBarStyles = nullptr;
    QMenuBar* m_wndMenuBar = nullptr;
    CPartView* m_wndPartView = nullptr;
    CTrackView* m_wndTrackView = nullptr;
    CTableView* m_wndTableView = nullptr;
    COutputWnd* m_wndOutput = nullptr;
    COutputWnd* m_wndMonitor = nullptr;
    std::vector<CToolBar*> m_UserToolBars;
    QTimer m_IdleTimer;
    bool m_bClosing = false;
    bool m_bInCloseEvent = false;
};
