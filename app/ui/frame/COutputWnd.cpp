/*
 * Runs a dockable pane with a row of output tabs, either the message window (kind 0) or the MIDI
 * monitor (kind 1). CreateContents makes a fixed set of tab objects once; adding and removing tabs
 * only takes these slots into use and frees them, and slot i has to stay tab i of the tab widget.
 * Monitor events are queued in a locked inbox, and one posted call moves the whole batch into the
 * tabs on the user-interface thread. Message lines from other threads are posted one by one as
 * copies. The toolbar commands act on the current tab, and the rectangle of a floating pane is
 * kept in the application's settings.
 */
#include "app/ui/frame/COutputWnd.h"

#include <algorithm>

#include <QMoveEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWndToolBar.h"
#include "app/ui/frame/MainFrameIds.h"
#include "platform/base/Clock.h"
#include "platform/gdi/Text1252.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/CColourTabWidget.h"

namespace {

// The arranger's status data-set reply: at least 23 bytes, F0 41 10 42 12 00, 6E as the eighth.
bool IsStatusDataReply(const BYTE* bytes, int length)
{
    // The length is tested first, so comparing six bytes and reading bytes[7] stay within the
    // message. A reply of 22 bytes is not recognised; the seventh byte may have any value.
    static const BYTE head[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00};
    return length >= 23 && std::equal(std::begin(head), std::end(head), bytes) && bytes[7] == 0x6E;
}

// Accepts 0 to 3 and -103 to -101. RemoveTab uses it to pass over every other id without a search.
bool IsKnownInstrument(int id)
{
    return (id >= 0 && id <= 3) || (id >= -103 && id <= -101);
}

// The list's window id: group 2 for the sound module, 1 for the arrangers, 0 otherwise, times 256,
// plus 1 for the sound module and 2 to 4 for the controllers.
int ListId(int id)
{
    // Id 0 gives 2 * 256 + 1 = 513, and ids 1 to 3 all give 256. For -101 the sub number is 1 -
    // (-1) = 2 and for -103 it is 1 - (-3) = 4, with group 0. Other ids give 0.
    int group = id == 0 ? 2 : (id >= 1 && id <= 3) ? 1 : 0;
    int sub = id == 0 ? 1 : (id <= -101 && id >= -103) ? 1 - (id + 100) : 0;
    return group * 256 + sub;
}

// Gives the kind that COutputTab::AddMessageLine expects: 2 for id 0, 1 for ids 1 to 3. All
// others, the controllers included, count as general and give 0.
int SourceKind(int id)
{
    return id == 0 ? 2 : (id >= 1 && id <= 3) ? 1 : 0;
}

}  // namespace

// Colours, format and auto-scroll have toggle ids of their own here, as one button flips what the
// tab's menu sets. The two monitor switches keep the menu's ids, which lets their update handlers
// pass the request on to the tab.
BEGIN_MESSAGE_MAP(COutputWnd, CWnd)
    ON_COMMAND(ID_OUTPUT_HIDE, OnHideMonitor)
    ON_COMMAND(ID_OUTPUT_CLEAR, OnClearDisplay)
    ON_COMMAND(ID_OUTPUT_COLOURS_TOGGLE, OnToggleColours)
    ON_COMMAND(ID_OUTPUT_FORMAT_TOGGLE, OnToggleFormat)
    ON_COMMAND(ID_OUTPUT_AUTO_SCROLL_TOGGLE, OnToggleAutoScroll)
    ON_COMMAND(ID_OUTPUT_SHOW_ON_NEW, OnShowOnNewMessages)
    ON_COMMAND(ID_MONITOR_MIDI_IN, OnMonitorMidiIn)
    ON_COMMAND(ID_MONITOR_MIDI_OUT, OnMonitorMidiOut)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_COLOURS_TOGGLE, OnUpdateToggleColours)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_FORMAT_TOGGLE, OnUpdateToggleFormat)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_AUTO_SCROLL_TOGGLE, OnUpdateToggleAutoScroll)
    ON_UPDATE_COMMAND_UI(ID_OUTPUT_SHOW_ON_NEW, OnUpdateShowOnNewMessages)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_MIDI_IN, OnUpdateMonitorMidiIn)
    ON_UPDATE_COMMAND_UI(ID_MONITOR_MIDI_OUT, OnUpdateMonitorMidiOut)
END_MESSAGE_MAP()

COutputWnd::COutputWnd() : m_pInbox(std::make_shared<Inbox>())
{
    // The inbox is shared, not a plain member: calls waiting in the user-interface queue hold it
    // too, so it can outlive the pane.
    m_pInbox->owner = this;
}

COutputWnd::~COutputWnd()
{
    // Calls still waiting find a null owner and do nothing. They use the owner after releasing the
    // lock, so the pane has to be destroyed on the user-interface thread, where none of them can
    // be running at the same time.
    std::lock_guard<std::mutex> guard(m_pInbox->lock);
    m_pInbox->owner = nullptr;
    m_pInbox->events.clear();
}

BOOL COutputWnd::CreateContents(int height)
{
    // The contents are built once; a second call changes nothing and returns FALSE.
    if (m_pBody)
        return FALSE;
    m_pBody = new QWidget;
    m_pLayout = new QVBoxLayout(m_pBody);
    m_pLayout->setContentsMargins(1, 1, 1, 1);
    m_pLayout->setSpacing(1);
    // A pane of height 500 gets no toolbar, one of 501 does.
    if (height > 500) {
        m_pToolBar = new COutputWndToolBar(this);
        m_pToolBar->setParent(m_pBody);
        m_pLayout->addWidget(m_pToolBar);
        m_bToolBar = 1;
    }
    m_pTabs = new CColourTabWidget(m_pBody);
    m_pTabs->setTabPosition(QTabWidget::South);
    m_pTabs->setDocumentMode(true);
    m_pTabs->setTabsClosable(false);
    m_pTabs->setMaximumWidth(1000);
    m_pLayout->addWidget(m_pTabs, 1);
    // All slots are filled here, hidden and not yet in use. As children of the tab widget they are
    // deleted by Qt along with it.
    for (COutputTab*& tab : m_Tabs) {
        tab = new COutputTab;
        tab->setParent(m_pTabs);
        tab->hide();
        tab->MarkCreated(false);
    }
    SetContent(m_pBody);
    return TRUE;
}

int COutputWnd::GetTabCount() const
{
    // Zero before CreateContents, which lets the loops over the tabs run without a test of their
    // own.
    return m_pTabs ? m_pTabs->count() : 0;
}

COutputTab* COutputWnd::GetTab(int index) const
{
    if (index < 0 || index >= GetTabCount() || index >= MaxTabs)
        return nullptr;
    return m_Tabs[static_cast<size_t>(index)];
}

// Returns -1 when there are no contents yet or all MaxTabs slots are taken, otherwise 0. Used
// slots stand in front without gaps, so the tab count is also the index of the first free slot.
int COutputWnd::AddTab(const char* label, int instrumentId, int monitorFlag)
{
    if (!m_pTabs)
        return -1;
    int position = m_pTabs->count();
    if (position >= MaxTabs)
        return -1;
    COutputTab* tab = m_Tabs[static_cast<size_t>(position)];
    // A slot that is still marked in use is left alone, and the result is 0 although no tab was
    // added.
    if (tab->m_bInUse)
        return 0;
    // A pane 750 wide gives 1.5 and one 400 wide gives 1.0: the columns are widened in a wide pane
    // but never narrowed.
    double scale = std::max(1.0, width() / 500.0);
    CWnd::SetControlId(tab, ListId(instrumentId));
    // Must come before the IsMonitor test below, since it decides which columns and which form the
    // model has.
    tab->InitTab(instrumentId, GetKind(), monitorFlag != 0, scale);
    m_pTabs->addTab(tab, FromWindows1252(label));
    if (!tab->GetModel()->IsMonitor()) {
        // A message tab takes its instrument's colour.
        DWORD colour = RGB(0x70, 0x70, 0x70);
        CFrameApplication* app = GetFrameApplication();
        // Grey is set again when the lookup fails, so the result does not depend on what the call
        // left in the variable.
        if (!app || !app->GetInstrumentBaseColour(instrumentId, &colour))
            colour = RGB(0x70, 0x70, 0x70);
        m_pTabs->GetTabBar()->SetTabColour(position, colour);
    }
    return 0;
}

// Looks from the last tab to the first, so of two matches the later one wins. A negative kind
// matches every kind. The result is -1 when nothing matches, also before CreateContents.
int COutputWnd::FindSlot(int instrumentId, int kind) const
{
    for (int i = GetTabCount() - 1; i >= 0; --i) {
        const COutputTab* tab = m_Tabs[static_cast<size_t>(i)];
        if (tab->m_bInUse && tab->m_InstrumentId == instrumentId && (kind < 0 || tab->m_Kind == kind))
            return i;
    }
    return -1;
}

// Returns 0 when the tab was removed or the id is unknown, and -2 when a known instrument has no
// tab here.
int COutputWnd::RemoveTab(int instrumentId, int /*paneSelector*/)
{
    if (!IsKnownInstrument(instrumentId))
        return 0;
    int slot = FindSlot(instrumentId, -1);
    if (slot < 0)
        return -2;
    if (slot >= MaxTabs)
        return -3;
    COutputTab* tab = m_Tabs[static_cast<size_t>(slot)];
    // The monitors are stopped first because ToggleMonitors ignores a slot once ReleaseTab has
    // cleared its in-use mark.
    tab->ToggleMonitors(FALSE, TRUE, TRUE, TRUE);
    tab->ReleaseTab();
    // removeTab takes the page out without deleting it, so the slot can be used again. The
    // widget's later tabs move down by one and the rotation makes the slots follow: with A, B, C
    // in use, removing B leaves A, C and then the free slots, with B last.
    m_pTabs->removeTab(slot);
    // The freed slot goes behind the others, so that slot i stays tab i.
    std::rotate(m_Tabs.begin() + slot, m_Tabs.begin() + slot + 1, m_Tabs.end());
    return 0;
}

int COutputWnd::RemoveAllTabs()
{
    for (COutputTab* tab : m_Tabs) {
        if (!tab->m_bInUse)
            continue;
        // Same order as in RemoveTab: stop the monitors, then release.
        tab->ToggleMonitors(FALSE, TRUE, TRUE, TRUE);
        tab->ReleaseTab();
    }
    if (m_pTabs) {
        // Removes page 0 repeatedly because the others move down each time. The slots need no
        // rotation, as all of them are free now.
        while (m_pTabs->count() > 0)
            m_pTabs->removeTab(0);
    }
    return 0;
}

void COutputWnd::SelectTab(int instrumentId, int /*flag*/, int /*paneSelector*/)
{
    int slot = FindSlot(instrumentId, -1);
    // A slot is found only if the widget has tabs, so m_pTabs needs no test here. Without a match
    // the current tab stays.
    if (slot >= 0)
        m_pTabs->setCurrentIndex(slot);
}

// Gives the current tab whatever the kind of the pane. The result is null without contents,
// without tabs (the widget's index is then -1) or when the slot is not in use, so each toolbar
// handler tests it.
COutputTab* COutputWnd::GetActiveMonitorTab() const
{
    if (!m_pTabs)
        return nullptr;
    int index = m_pTabs->currentIndex();
    if (index < 0 || index >= MaxTabs || index >= GetTabCount())
        return nullptr;
    COutputTab* tab = m_Tabs[static_cast<size_t>(index)];
    return tab->m_bInUse ? tab : nullptr;
}

void COutputWnd::AddMonitorEvent(int instrumentId, const BYTE* bytes, int length, DWORD /*reserved*/, int direction)
{
    // Shown or not, the pane lists what its tabs' switches let through; a filtered reply costs a
    // few atomic reads.
    if (GetKind() != 1 || !bytes || length <= 0)
        return;
    // The flag stands alone and no other data depends on it, so relaxed order is enough.
    if (!m_bShowStatusReplies.load(std::memory_order_relaxed) && IsStatusDataReply(bytes, length))
        return;
    // The bytes are copied and the time is taken here, on arrival, so the caller may reuse its
    // buffer and a busy user-interface thread does not shift the times.
    PendingEvent event{instrumentId, direction, timeGetTime(), std::vector<BYTE>(bytes, bytes + length)};
    // The posted call holds this pointer and not the pane, which may be gone by the time it runs.
    std::shared_ptr<Inbox> inbox = m_pInbox;
    bool post = false;
    {
        std::lock_guard<std::mutex> guard(inbox->lock);
        inbox->events.push_back(std::move(event));
        // Only the first event of a batch posts a call. If three events arrive before the
        // user-interface thread gets to run, there is one call and it finds all three.
        post = !inbox->posted;
        inbox->posted = true;
    }
    if (!post)
        return;
    bool posted = UIThreadPost([inbox] {
        COutputWnd* owner = nullptr;
        {
            // The owner is read under the lock, but the drain is called without it:
            // DrainMonitorEvents locks the same mutex, which cannot be locked twice by one thread.
            std::lock_guard<std::mutex> guard(inbox->lock);
            owner = inbox->owner;
        }
        if (owner)
            owner->DrainMonitorEvents();
    });
    if (!posted) {
        // No user-interface thread: nobody shows them.
        std::lock_guard<std::mutex> guard(inbox->lock);
        // The mark is cleared along with the events; if it stayed set, no later event would ever
        // post a call again.
        inbox->events.clear();
        inbox->posted = false;
    }
}

void COutputWnd::DrainMonitorEvents()
{
    // The batch is swapped out so that the lock is held only briefly and not while rows are added.
    // Clearing the mark in the same locked section means that an event arriving afterwards posts a
    // new call and is not left behind.
    std::vector<PendingEvent> events;
    {
        std::lock_guard<std::mutex> guard(m_pInbox->lock);
        events.swap(m_pInbox->events);
        m_pInbox->posted = false;
    }
    // Notes which tabs received rows, so each is shown once per batch: 50 events for one
    // instrument cause 50 added messages but a single flush.
    std::array<bool, MaxTabs> touched{};
    for (const PendingEvent& event : events) {
        // Looked up for each event on this thread, so events for a tab that was removed in the
        // meantime are dropped.
        int slot = FindSlot(event.instrumentId, 1);
        if (slot < 0)
            continue;  // no tab for the instrument: dropped
        m_Tabs[static_cast<size_t>(slot)]->AddMonitorLine(event.bytes.data(), static_cast<int>(event.bytes.size()),
                                                          event.direction, event.time);
        touched[static_cast<size_t>(slot)] = true;
    }
    for (int i = 0; i < MaxTabs; ++i) {
        if (touched[static_cast<size_t>(i)])
            m_Tabs[static_cast<size_t>(i)]->FlushRows();
    }
}

// May be called from any thread; another thread gets its line posted and returns at once. Nothing
// is shown in a pane of another kind or when the instrument has no message tab.
void COutputWnd::AddMessageLine(const char* text, int category, int instrumentId, int reserved, int activate)
{
    if (!IsUIThread()) {
        // The line travels as an owned copy.
        std::shared_ptr<Inbox> inbox = m_pInbox;
        // A string object cannot tell null from empty, so the difference travels separately and
        // the second call gets a null pointer again.
        bool hasText = text != nullptr;
        CString copy(text);
        // Calls this same method on the user-interface thread, where the thread test passes and
        // the line is added. The pane is reached through the inbox, as for monitor events.
        UIThreadPost([inbox, hasText, copy, category, instrumentId, reserved, activate] {
            COutputWnd* owner = nullptr;
            {
                std::lock_guard<std::mutex> guard(inbox->lock);
                owner = inbox->owner;
            }
            if (owner)
                owner->AddMessageLine(hasText ? copy.GetString() : nullptr, category, instrumentId, reserved, activate);
        });
        return;
    }
    if (GetKind() != 0 || !m_pTabs)
        return;
    int slot = FindSlot(instrumentId, 0);
    if (slot < 0 || slot >= MaxTabs || slot >= GetTabCount())
        return;
    // Instrument lines go to their instrument's tab, general lines to the general tab; the row
    // takes the columns of the tab that shows it.
    int target = slot;
    COutputTab* tab = m_Tabs[static_cast<size_t>(target)];
    // The kind comes from the tab that was found and not from the caller.
    int sourceKind = SourceKind(tab->m_InstrumentId);
    tab->AddMessageLine(sourceKind, instrumentId, category, text);
    tab->FlushRows();
    // Any value other than 1 adds the line without bringing its tab to the front.
    if (activate == 1)
        m_pTabs->setCurrentIndex(target);
}

void COutputWnd::OnPaneVisibilityChanged(bool visible)
{
    // Rows added while the pane was away: the auto-scrolling tabs show their last one.
    if (!visible)
        return;
    for (int i = 0; i < GetTabCount(); ++i) {
        COutputTab* tab = m_Tabs[static_cast<size_t>(i)];
        // Tabs with auto-scrolling off keep their position.
        if (tab->m_bInUse && tab->m_bAutoScroll == 1)
            tab->scrollToBottom();
    }
}

// Returns the width the pane would like when it slides out; 0 means it has no wish of its own.
int COutputWnd::SlideOutNeed(bool vertical) const
{
    // The monitor slides out wide enough for the columns of its tabs.
    if (!vertical || GetKind() != 1 || !m_pLayout)
        return 0;
    int widest = 0;
    for (int i = 0; i < GetTabCount(); ++i) {
        const COutputTab* tab = m_Tabs[static_cast<size_t>(i)];
        if (tab->m_bInUse)
            widest = std::max(widest, tab->ColumnsWidth());
    }
    // Without columns the margins alone would make a meaningless width of 2, so 0 is returned.
    if (widest == 0)
        return 0;
    const QMargins margins = m_pLayout->contentsMargins();
    // With tabs needing 600 and 640 and the margins of 1 on each side set in CreateContents, the
    // result is 642.
    return widest + margins.left() + margins.right();
}

void COutputWnd::AdjustLayout()
{
    if (m_pLayout)
        m_pLayout->activate();
    StoreFloatingRect();
}

void COutputWnd::StoreFloatingRect()
{
    // Both panes keep the rectangle of the last one that floated.
    CFrameApplication* app = GetFrameApplication();
    // The position of a docked or hidden pane must not replace the remembered floating rectangle.
    if (!app || !IsFloating() || !isVisible())
        return;
    // Qt's geometry leaves out the window frame, so this is the inner area. The last two values
    // stored are width and height, not the right and bottom edges.
    QRect frame = geometry();
    app->GetSettings().m_MonitorRect = WINDOW_RECT{frame.x(), frame.y(), frame.width(), frame.height()};
}

void COutputWnd::moveEvent(QMoveEvent* event)
{
    // The base class handles the event first, so the rectangle is stored after the pane has
    // reacted. Resizing does the same.
    CDockablePane::moveEvent(event);
    StoreFloatingRect();
}

void COutputWnd::resizeEvent(QResizeEvent* event)
{
    CDockablePane::resizeEvent(event);
    StoreFloatingRect();
}

// Commands of the monitor's toolbar, applied to the active tab.

void COutputWnd::OnHideMonitor()
{
    if (CFrameApplication* app = GetFrameApplication())
        app->UpdateStatusPanes(true);
}

void COutputWnd::OnClearDisplay()
{
    if (COutputTab* tab = GetActiveMonitorTab())
        tab->OnClearDisplay();
}

void COutputWnd::OnToggleColours()
{
    if (COutputTab* tab = GetActiveMonitorTab()) {
        // Switches between no colours and event types. From the directions mode (1) the first
        // click gives 0 and the next gives 2, so directions can be chosen only in the tab's menu.
        tab->m_ColourMode = tab->m_ColourMode == 0 ? 2 : 0;
        tab->Redraw();
    }
}

void COutputWnd::OnToggleFormat()
{
    if (COutputTab* tab = GetActiveMonitorTab()) {
        tab->m_Format = tab->m_Format == 1 ? 2 : 1;
        // Takes the same path as the menu's format commands, including the question about
        // clearing.
        tab->ApplyDisplaySettings(TRUE);
    }
}

void COutputWnd::OnToggleAutoScroll()
{
    if (COutputTab* tab = GetActiveMonitorTab())
        tab->OnAutoScroll();
}

void COutputWnd::OnShowOnNewMessages()
{
    if (CFrameApplication* app = GetFrameApplication()) {
        // The same application setting that the tab's menu changes, so it works without an active
        // tab.
        int& mode = app->GetSettings().m_OutputWindowMode;
        mode = mode == 0 ? 1 : 0;
    }
}

void COutputWnd::OnMonitorMidiIn()
{
    if (COutputTab* tab = GetActiveMonitorTab())
        tab->OnMonitorMidiIn();
}

void COutputWnd::OnMonitorMidiOut()
{
    if (COutputTab* tab = GetActiveMonitorTab())
        tab->OnMonitorMidiOut();
}

void COutputWnd::OnUpdateToggleColours(CCmdUI* ui)
{
    COutputTab* tab = GetActiveMonitorTab();
    // With no tab to act on, the button is greyed and unchecked.
    ui->Enable(tab != nullptr);
    ui->SetCheck(tab && tab->m_ColourMode != 0);
}

void COutputWnd::OnUpdateToggleFormat(CCmdUI* ui)
{
    COutputTab* tab = GetActiveMonitorTab();
    ui->Enable(tab != nullptr);
    // The button appears pressed for hexadecimal and released for decimal.
    ui->SetCheck(tab && tab->m_Format == 2);
}

void COutputWnd::OnUpdateToggleAutoScroll(CCmdUI* ui)
{
    COutputTab* tab = GetActiveMonitorTab();
    ui->Enable(tab != nullptr);
    ui->SetCheck(tab && tab->m_bAutoScroll == 1);
}

void COutputWnd::OnUpdateShowOnNewMessages(CCmdUI* ui)
{
    CFrameApplication* app = GetFrameApplication();
    ui->SetCheck(app && app->GetSettings().m_OutputWindowMode == 1);
}

void COutputWnd::OnUpdateMonitorMidiIn(CCmdUI* ui)
{
    COutputTab* tab = GetActiveMonitorTab();
    // A tab without an instrument has nothing to monitor, so the button is settled here and the
    // tab is not asked.
    if (!tab || !tab->HasInstrument()) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        return;
    }
    // The request carries the same command id as the tab's menu item, so the tab's own update
    // handler sets the button and both show the same state.
    tab->OnUpdateCmdUI(ui);
}

void COutputWnd::OnUpdateMonitorMidiOut(CCmdUI* ui)
{
    COutputTab* tab = GetActiveMonitorTab();
    if (!tab || !tab->HasInstrument()) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        return;
    }
    // Through the tab's handler the button also stays unchecked for the controllers.
    tab->OnUpdateCmdUI(ui);
}
