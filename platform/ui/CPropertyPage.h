// One page of a property sheet (CPropertySheet): a dialog built into the sheet's tab of its caption.
// Its window is made when the page is first shown (BuildDialog, then OnInitDialog with its data
// exchange) and goes with the sheet's. A page that changed something asks for the sheet's Apply
// button with SetModified; Apply runs OnApply of every modified page, OK each page's OnOK (its data
// taken back) and Cancel each page's OnCancel.
#pragma once

#include "platform/ui/CDialog.h"

class CPropertySheet;
class QKeyEvent;
class QWidget;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, const char* caption = nullptr);
    ~CPropertyPage() override;

    // The tab's text (the dialog's title when empty).
    CString m_Caption;

    CPropertySheet* GetSheet() const { return m_pSheet; }
    void SetModified(BOOL changed = TRUE);
    bool IsModified() const { return m_bModified; }

    // The page becomes the shown one (its window made first when it has none): TRUE to show it.
    virtual BOOL OnSetActive() { return TRUE; }
    // The page is left: FALSE keeps it (its data did not validate).
    virtual BOOL OnKillActive();
    // Apply or OK: TRUE when the changes were taken; the modified mark is cleared.
    virtual BOOL OnApply();
    // Cancel of the sheet.
    virtual void OnReset() {}

    // Called by the sheet: the page made in the container (once per window), and its end.
    BOOL CreatePage(CPropertySheet* sheet, QWidget* container);
    void OnOK() override;
    void OnCancel() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    bool m_bModified = false;
};
