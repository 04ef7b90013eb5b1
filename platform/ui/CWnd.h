// The window base of VEXA's windows, dialogs and controls. It is a mixin: every window class
// derives from a Qt widget class and from CWnd through CWndT<QtWidgetClass> (CWndT.h), so that it
// is the Qt widget itself and also has the window calls VEXA's code makes (control lookup by
// numeric id, 8-bit window texts, window timers, erase and paint hooks, destroy and re-create).
//
// As with the system's windows, the C++ object and its window live apart: the window exists from
// its creation (a dialog's Create or DoModal, a control's SubclassDlgItem) to DestroyWindow, and
// the object can create it again. m_hWnd is the widget while the window exists, null otherwise.
#pragma once

#include <map>

#include <QMetaObject>

#include "platform/base/CString.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/CCmdTarget.h"
#include "platform/ui/UiTypes.h"

class QTimer;
class QWidget;
class CFont;

class CWnd : public CCmdTarget {
public:
    explicit CWnd(QWidget* self);
    ~CWnd() override;

    QWidget* GetWidget() const { return m_pWidget; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromWidget(QWidget* widget);

    // Control ids live on the widgets; 0 is none.
    static void SetControlId(QWidget* control, int id);
    static int GetControlId(const QWidget* control);
    // The control of the id among the window's controls (also inside plain group boxes and
    // frames); null when none.
    static QWidget* FindControl(QWidget* window, int id);
    QWidget* GetDlgItem(int id) const { return FindControl(m_pWidget, id); }
    template <class T>
    T* GetDlgItemAs(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    int GetDlgCtrlID() const { return GetControlId(m_pWidget); }
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;

    // Window texts are 8-bit: a control's text (labels, buttons, edits, group boxes), else the
    // window's title.
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    static void SetWidgetText(QWidget* widget, const char* text);
    static CString GetWidgetText(const QWidget* widget);

    BOOL ShowWindow(int command);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    // A window's own Invalidate, UpdateWindow and RedrawWindow do nothing while it paints: the
    // paint covers what they ask for, and a paint that invalidates would start the next one.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* rect = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void GetClientRect(RECT* rect) const;
    // In screen coordinates, frame included where the platform reports one.
    void GetWindowRect(RECT* rect) const;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    // Centres the window over the given window, else over the main window, else on the screen.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    // Setting the font the window has already changes nothing and redraws nothing.
    void SetFont(CFont* font, BOOL redraw = TRUE);

    // Window timers: OnTimer(id) runs every elapse ms on the UI thread while the window exists.
    // Setting an id again restarts it. Returns the id, 0 on failure (no window).
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* procedure = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // Ends the window: OnDestroy, its timers and (dialogs) its controls go, the widget hides and
    // a control leaves its parent; PostNcDestroy runs last. FALSE when there is no window.
    virtual BOOL DestroyWindow();
    // Makes this object the control of the id in the parent window: it takes the place, text and
    // state of the control there, which is deleted. FALSE when this already has a window or the
    // parent has no such control.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Runs a command sent to this window (a button, a menu item): the command table first.
    virtual BOOL OnCommand(UINT id);

    // The window exists from now on. A control made from a dialog's layout is deleted with that
    // dialog's controls; others stay with their C++ owner.
    void MarkCreated(bool ownedByParent);
    bool IsOwnedByParent() const { return m_bOwnedByParent; }

    HWND m_hWnd = nullptr;

protected:
    virtual void OnTimer(UINT_PTR /*id*/) {}
    // The background: the default fills a top-level window with its window colour. Returns TRUE
    // when it erased.
    virtual BOOL OnEraseBkgnd(CDC* dc);
    // The default paints as the Qt widget does.
    virtual void OnPaint() { DefaultPaint(); }
    virtual void OnDestroy() {}
    virtual void PostNcDestroy() {}
    // Takes over the state of the control it replaces (SubclassDlgItem).
    virtual void TakeOver(QWidget* /*placeholder*/) {}
    // Removes the window's controls (dialogs).
    virtual void DestroyChildren() {}
    // The Qt widget's own painting, during a paint event.
    virtual void DefaultPaint() = 0;

    // Set by the paint event while OnEraseBkgnd and OnPaint run.
    bool m_bPainting = false;


private:
    void KillAllTimers();

    QWidget* const m_pWidget;
    std::map<UINT_PTR, QTimer*> m_Timers;
    QMetaObject::Connection m_CommandLink;  // a subclassed button's clicks
    bool m_bOwnedByParent = false;
};

// The main window of the program (AfxGetApp()->m_pMainWnd), or null.
CWnd* AfxGetMainWnd();
