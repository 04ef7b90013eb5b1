// The windows dialog (command 132): the open panel windows; activate one or close the chosen ones.
#pragma once

#include "platform/ui/CDialog.h"

class CMainFrame;
class QListWidget;

class CDialogWindows : public CDialog {
public:
    explicit CDialogWindows(CMainFrame* frame);

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;

    void OnActivate();
    void OnCloseWindows();

    DECLARE_MESSAGE_MAP()

private:
    void Fill();

    CMainFrame* m_pFrame;
    QListWidget* m_pList = nullptr;
};
