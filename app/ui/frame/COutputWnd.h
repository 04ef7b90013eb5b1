// The message window (kind 0, "Messages") and the MIDI monitor (kind 1, "MIDI Monitor"): a docking
// pane with up to five tabs, each a COutputTab bound to one instrument id; the monitor has its
// toolbar (661).
//
// The monitor lists every event of its tabs' instruments, shown or not (the processing threads send
// only while a tab's MIDI IN or MIDI OUT switch is on).
//
// Threads: AddMonitorEvent may be called from any thread. It tests the status-reply filter on an
// atomic flag, takes the time from the clock on the calling thread, copies the bytes into the
// pane's inbox and, when the inbox was empty, posts one call to the
// user-interface thread, which takes the whole inbox and adds the rows. No caller waits for the
// user-interface thread. AddMessageLine off the user-interface thread posts its line the same way.
// Everything else runs on the user-interface thread.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/CString.h"
#include "platform/ui/CDockablePane.h"

class CColourTabWidget;
class COutputTab;
class COutputWndToolBar;
class QVBoxLayout;

class COutputWnd : public CDockablePane {
public:
    static constexpr int MaxTabs = 5;

    COutputWnd();
    ~COutputWnd() override;

    // Makes the pane's contents: the tab control and, for a pane higher than 500 pixels, the
    // toolbar.
    BOOL CreateContents(int height);
    void SetKind(int kind) { m_Kind.store(kind); }
    int GetKind() const { return m_Kind.load(); }

    // Tabs. AddTab: 0 added (or the next slot still in use), -1 five tabs already or no list.
    int AddTab(const char* label, int instrumentId, int monitorFlag);
    // 0 removed (also for an id other than 0 to 3 and -101 to -103, which is ignored), -2 no tab
    // of the id, -3 beyond the slots.
    int RemoveTab(int instrumentId, int paneSelector);
    int RemoveAllTabs();
    void SelectTab(int instrumentId, int flag, int paneSelector);
    int GetTabCount() const;
    // The tab at a position of the tab control, or null.
    COutputTab* GetTab(int index) const;
    COutputTab* GetActiveMonitorTab() const;

    // Rows.
    void AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, DWORD reserved, int direction);
    void AddMessageLine(const char* text, int category, int instrumentId, int reserved, int activate);
    // Runs on the user-interface thread: adds the rows of the events waiting in the inbox.
    void DrainMonitorEvents();
    // "Show Messages 6E": while off, the arranger's status data-set replies are not shown.
    void SetShowStatusReplies(bool show) { m_bShowStatusReplies.store(show); }

    // Pane commands (the monitor's toolbar), applied to the active tab.
    void OnClearDisplay();
    COutputWndToolBar* GetToolBar() const { return m_pToolBar; }
    CColourTabWidget* GetTabControl() const { return m_pTabs; }
    void AdjustLayout();

protected:
    void OnPaneVisibilityChanged(bool visible) override;
    int SlideOutNeed(bool vertical) const override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void OnHideMonitor();
    void OnToggleColours();
    void OnToggleFormat();
    void OnToggleAutoScroll();
    void OnShowOnNewMessages();
    void OnMonitorMidiIn();
    void OnMonitorMidiOut();
    void OnUpdateToggleColours(CCmdUI* ui);
    void OnUpdateToggleFormat(CCmdUI* ui);
    void OnUpdateToggleAutoScroll(CCmdUI* ui);
    void OnUpdateShowOnNewMessages(CCmdUI* ui);
    void OnUpdateMonitorMidiIn(CCmdUI* ui);
    void OnUpdateMonitorMidiOut(CCmdUI* ui);

    DECLARE_MESSAGE_MAP()

private:
    struct PendingEvent {
        int instrumentId;
        int direction;
        DWORD time;
        std::vector<BYTE> bytes;
    };
    // What other threads hand to the pane; outlives the pane while a posted drain is under way.
    struct Inbox {
        std::mutex lock;
        std::vector<PendingEvent> events;
        bool posted = false;
        COutputWnd* owner = nullptr;  // null once the pane is gone (user-interface thread only)
    };

    // The slot of the last tab in use with the id and the kind; -1 none.
    int FindSlot(int instrumentId, int kind) const;
    void StoreFloatingRect();

    std::atomic<int> m_Kind{0};
    std::atomic<bool> m_bShowStatusReplies{true};
    QWidget* m_pBody = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    CColourTabWidget* m_pTabs = nullptr;
    COutputWndToolBar* m_pToolBar = nullptr;
    BYTE m_bToolBar = 0;
    BYTE m_bAltDown = 0;
    // Slot i is tab i of the tab control; a removed tab's slot moves behind the slots in use.
    std::array<COutputTab*, MaxTabs> m_Tabs{};
    std::shared_ptr<Inbox> m_pInbox;
};
