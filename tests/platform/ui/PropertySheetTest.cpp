// The property sheet: pages made when first shown, the Apply button following the modified pages,
// OK taking every made page's data (a page that does not validate keeps the sheet open), Cancel,
// no Apply with PSH_NOAPPLYNOW.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/CEdit.h"
#include "platform/ui/CPropertyPage.h"
#include "platform/ui/CPropertySheet.h"
#include "platform/ui/ModalScript.h"
#include "tests/support/UiTestApp.h"

namespace {

constexpr int kEdit = 1001;

// A page with one edit of a number; 0 does not validate.
class NumberPage : public CPropertyPage {
public:
    explicit NumberPage(const char* caption) : CPropertyPage(100, caption) {}
    int value = 1;
    int builds = 0;
    int applied = 0;
    int resets = 0;

protected:
    void BuildDialog() override
    {
        ++builds;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(AddControl<CEdit>(kEdit, ""));
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kEdit, value);
        if (dx->m_bSaveAndValidate && value == 0)
            dx->m_bFail = true;
    }
    BOOL OnApply() override
    {
        ++applied;
        return CPropertyPage::OnApply();
    }
    void OnReset() override { ++resets; }
};

QPushButton* Apply(QDialog* window)
{
    return qobject_cast<QPushButton*>(FindDlgItem(window, ID_APPLY_NOW));
}

} // namespace

TEST(PropertySheet, PagesAreMadeWhenShownAndOkTakesTheirData)
{
    ModalScript script;
    NumberPage first("First"), second("Second");
    first.value = 3;
    CPropertySheet sheet("Numbers");
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    EXPECT_EQ(2, sheet.GetPageCount());
    script.Push([&](QDialog* window) {
        EXPECT_EQ(QStringLiteral("Numbers"), window->windowTitle());
        EXPECT_EQ(1, first.builds);
        EXPECT_EQ(0, second.builds);  // not shown yet
        ASSERT_NE(nullptr, Apply(window));
        EXPECT_FALSE(Apply(window)->isEnabled());
        EXPECT_EQ(QStringLiteral("3"), qobject_cast<QLineEdit*>(first.GetDlgItem(kEdit))->text());
        first.SetModified(TRUE);
        EXPECT_TRUE(Apply(window)->isEnabled());
        ASSERT_TRUE(sheet.SetActivePage(1));
        EXPECT_EQ(1, second.builds);
        EXPECT_EQ(&second, sheet.GetActivePage());
        // A value that does not validate keeps the sheet open on OK.
        CWnd::SetWidgetText(second.GetDlgItem(kEdit), "0");
        ClickDlgItem(window, IDOK);
        EXPECT_TRUE(window->isVisible());
        CWnd::SetWidgetText(second.GetDlgItem(kEdit), "7");
        ClickDlgItem(window, IDOK);
    });
    EXPECT_EQ(IDOK, sheet.DoModal());
    EXPECT_EQ(3, first.value);
    EXPECT_EQ(7, second.value);
    EXPECT_EQ(1, first.applied);
    EXPECT_FALSE(first.IsModified());
    EXPECT_FALSE(first.GetSafeHwnd());  // the pages go with the sheet's window

    // Again, opened on the second page; Apply runs the modified page only; Cancel resets the made
    // pages.
    first.applied = second.applied = 0;
    CPropertySheet again("Numbers", nullptr, 1);
    again.AddPage(&first);
    again.AddPage(&second);
    script.Push([&](QDialog* window) {
        EXPECT_EQ(1, again.GetActiveIndex());
        second.SetModified(TRUE);
        ClickDlgItem(window, ID_APPLY_NOW);
        EXPECT_EQ(1, second.applied);
        EXPECT_FALSE(Apply(window)->isEnabled());
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, again.DoModal());
    EXPECT_EQ(1, second.resets);
    EXPECT_EQ(0, first.resets);  // never made this time

    CPropertySheet live("Live");
    live.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    NumberPage only("Only");
    live.AddPage(&only);
    script.Push([](QDialog* window) {
        EXPECT_EQ(nullptr, Apply(window));
        ClickDlgItem(window, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, live.DoModal());
}

// A page destroyed before its sheet leaves it; a sheet destroyed first lets its pages go.
TEST(PropertySheet, PagesAndSheetMayGoInEitherOrder)
{
    auto sheet = std::make_unique<CPropertySheet>("Either");
    {
        NumberPage page("Short");
        sheet->AddPage(&page);
        EXPECT_EQ(1, sheet->GetPageCount());
    }
    EXPECT_EQ(0, sheet->GetPageCount());
    NumberPage kept("Kept");
    sheet->AddPage(&kept);
    sheet.reset();
    EXPECT_EQ(nullptr, kept.GetSheet());
}
