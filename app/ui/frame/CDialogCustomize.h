// "Customize" (command 126): which toolbars are shown and which of their buttons; up to 10 user
// toolbars, made and deleted here, with buttons of any toolbar command. Changes apply at once.
#pragma once

#include <vector>

#include "platform/ui/CDialog.h"

class CMainFrame;
class CToolBar;
class QListWidget;

class CDialogCustomize : public CDialog {
public:
    explicit CDialogCustomize(CMainFrame* frame);

    // The toolbar whose buttons the right list shows, or null.
    CToolBar* GetSelectedToolBar() const;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;

    void OnNewToolBar();
    void OnDeleteToolBar();

    DECLARE_MESSAGE_MAP()

private:
    void FillToolBars();
    void FillButtons();
    // Every command of the program's toolbars, in toolbar order, each once.
    std::vector<UINT> AllCommands() const;

    CMainFrame* m_pFrame;
    QListWidget* m_pToolBars = nullptr;
    QListWidget* m_pButtons = nullptr;
    bool m_bFilling = false;
};
