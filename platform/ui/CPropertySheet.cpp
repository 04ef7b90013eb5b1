/*
 * Shows a set of pages as tabs of one dialog and makes a page's window only when the page is first
 * activated. A tab click reaches OnTabChanged, which asks the page being left and then calls
 * SetActivePage; m_Active moves only when both pages agree, and otherwise the tab is switched
 * back. OK, Apply and Cancel pass over pages without a window. The pages belong to the caller, so
 * they are detached before the sheet's own controls are deleted.
 */
#include "platform/ui/CPropertySheet.h"

#include <cstddef>

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/gdi/Text1252.h"
#include "platform/ui/CPropertyPage.h"

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : CDialog(0, parent), m_StartPage(selectPage)
{
    if (caption)
        m_Caption = caption;
}

CPropertySheet::~CPropertySheet()
{
    // The pages are the caller's: they leave the tabs before the window's controls go.
    for (CPropertyPage* page : m_Pages) {
        if (page->GetSafeHwnd())
            page->DestroyWindow();
        // A page still parented to its tab's holder would be deleted by Qt together with the
        // holder.
        if (page->parentWidget())
            page->setParent(nullptr);
        // Keeps the page's destructor from calling ForgetPage on a sheet that is gone.
        page->m_pSheet = nullptr;
    }
}

void CPropertySheet::ForgetPage(CPropertyPage* page)
{
    for (size_t i = 0; i < m_Pages.size(); ++i) {
        if (m_Pages[i] != page)
            continue;
        m_Pages.erase(m_Pages.begin() + static_cast<std::ptrdiff_t>(i));
        // m_Active is an index into m_Pages and has to follow the removal: with page 2 active,
        // removing page 0 makes it 1, and removing page 2 leaves no page active.
        if (m_Active == static_cast<int>(i))
            m_Active = -1;
        else if (m_Active > static_cast<int>(i))
            --m_Active;
        return;
    }
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    // The link is set here, before the page has a window, so SetModified and the page's destructor
    // can already reach the sheet.
    page->m_pSheet = this;
    m_Pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_Pages[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_Active);
}

int CPropertySheet::GetActiveIndex() const
{
    return m_Active;
}

void CPropertySheet::SetTitle(const char* caption)
{
    m_Caption = caption ? caption : "";
    if (GetSafeHwnd())
        SetWindowText(m_Caption);
}

void CPropertySheet::BuildDialog()
{
    SetWindowText(m_Caption);
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    for (CPropertyPage* page : m_Pages) {
        // Each tab gets an empty holder, in the order of m_Pages. SetActivePage relies on tab
        // index and page index being equal when it picks the holder for a page.
        auto* holder = new QWidget(m_pTabs);
        auto* rows = new QVBoxLayout(holder);
        rows->setContentsMargins(0, 0, 0, 0);
        CString caption = page->m_Caption;
        m_pTabs->addTab(holder, FromWindows1252(caption.GetString()));
    }
    layout->addWidget(m_pTabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
        CButton* apply = AddButton(ID_APPLY_NOW, "&Apply");
        apply->setEnabled(false);
        buttons->addWidget(apply);
    }
    layout->addLayout(buttons);
    // Connected only after the tabs are added, because the first addTab already makes a tab
    // current and would activate a page while the dialog is still being built.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
}

BOOL CPropertySheet::OnInitDialog()
{
    // With -1 the start page goes through the whole activation; SetActivePage returns early for a
    // page that is already active.
    m_Active = -1;
    // A start page past the end falls back to the first: with 3 pages, 5 becomes 0.
    const int start = static_cast<int>(m_StartPage) < GetPageCount() ? static_cast<int>(m_StartPage) : 0;
    SetActivePage(start);
    adjustSize();
    return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || !m_pTabs)
        return FALSE;
    if (index == m_Active)
        return TRUE;
    if (!page->GetSafeHwnd())
        page->CreatePage(this, m_pTabs->widget(index));
    // A page that refuses keeps the window just made for it, while m_Active still names the
    // previous page.
    if (!page->OnSetActive())
        return FALSE;
    m_Active = index;
    if (m_pTabs->currentIndex() != index) {
        // Blocking the signal keeps this switch from coming back through OnTabChanged.
        QSignalBlocker blocker(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    return TRUE;
}

void CPropertySheet::OnTabChanged(int index)
{
    CPropertyPage* current = GetActivePage();
    // The tab widget has already switched when the signal arrives, while m_Active still names the
    // old page. A refusal therefore has to switch the tab back, with signals blocked so that the
    // page is not asked again.
    if (current && index != m_Active && !current->OnKillActive()) {
        QSignalBlocker blocker(m_pTabs);
        m_pTabs->setCurrentIndex(m_Active);
        return;
    }
    if (!SetActivePage(index) && m_Active >= 0) {
        QSignalBlocker blocker(m_pTabs);
        m_pTabs->setCurrentIndex(m_Active);
    }
}

void CPropertySheet::OnPageModified()
{
    bool any = false;
    for (CPropertyPage* page : m_Pages)
        any = any || page->IsModified();
    // The test covers a sheet without the button, as with PSH_NOAPPLYNOW.
    if (auto* apply = GetDlgItemAs<QPushButton>(ID_APPLY_NOW))
        apply->setEnabled(any);
}

BOOL CPropertySheet::OnCommand(UINT id)
{
    if (id == static_cast<UINT>(ID_APPLY_NOW)) {
        OnApplyNow();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

void CPropertySheet::OnApplyNow()
{
    // The active page has not been asked yet, while pages left by a tab click were asked then.
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
        return;
    for (CPropertyPage* page : m_Pages)
        if (page->GetSafeHwnd() && page->IsModified())
            page->OnApply();
}

void CPropertySheet::OnOK()
{
    if (CPropertyPage* active = GetActivePage(); active && !active->OnKillActive())
        return;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_Pages[static_cast<size_t>(i)];
        // Unlike Apply, this runs for unmodified pages too, as long as they have a window. The
        // first page that refuses is brought to the front and the sheet stays open; the pages
        // before it have already applied their data.
        if (page->GetSafeHwnd() && !page->OnApply()) {
            SetActivePage(i);
            return;
        }
    }
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    for (CPropertyPage* page : m_Pages)
        if (page->GetSafeHwnd())
            page->OnCancel();
    EndDialog(IDCANCEL);
}

void CPropertySheet::DestroyChildren()
{
    // The pages come out of the tabs before the base deletes the children, or they would be
    // deleted too.
    for (CPropertyPage* page : m_Pages) {
        if (page->GetSafeHwnd())
            page->DestroyWindow();
        if (page->parentWidget())
            page->setParent(nullptr);
    }
    // Without tabs SetActivePage returns FALSE until BuildDialog has run again.
    m_pTabs = nullptr;
    m_Active = -1;
    CDialog::DestroyChildren();
}
