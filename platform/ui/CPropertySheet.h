// A property sheet: pages (CPropertyPage) on tabs above the buttons OK, Cancel and Apply (Apply left
// out with PSH_NOAPPLYNOW in m_psh.dwFlags). Run modally with DoModal; the pages stay the caller's
// objects. OK takes every made page's data (a page that does not validate keeps the sheet open)
// and ends with IDOK; Cancel ends with IDCANCEL; Apply runs OnApply of the modified pages and is
// enabled while a page is modified.
#pragma once

#include <vector>

#include "platform/ui/CDialog.h"

class CPropertyPage;
class QTabWidget;

constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr int ID_APPLY_NOW = 0x3021;

struct PROPSHEETHEADER_FLAGS {
    DWORD dwFlags = 0;
};

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows the page (made first when needed); FALSE for an index outside the pages.
    BOOL SetActivePage(int index);
    void SetTitle(const char* caption);

    // A page that goes before the sheet leaves it.
    void ForgetPage(CPropertyPage* page);
    // A page changed its modified mark: the Apply button follows.
    void OnPageModified();

    BOOL OnCommand(UINT id) override;

    PROPSHEETHEADER_FLAGS m_psh;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DestroyChildren() override;
    // Apply: OnApply of every modified page.
    void OnApplyNow();

private:
    void OnTabChanged(int index);

    CString m_Caption;
    std::vector<CPropertyPage*> m_Pages;
    UINT m_StartPage;
    QTabWidget* m_pTabs = nullptr;
    int m_Active = -1;
};
