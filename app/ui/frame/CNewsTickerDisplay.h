// The news ticker (dialog 584, "Newsticker: MIRUVO"): a modeless window that shows the stages of a
// news or versions download and then the lines of the new items, over picture 578, with the maker's
// web address as a link and, when an update is listed, a button that opens the newest program's
// address. It keeps a copy of what it shows, so it can be opened again after its fetch ended.
// OK and Escape close it (the window goes); it is open exactly while its window exists.
#pragma once

#include "app/application/CNewsTickerData.h"
#include "app/ui/frame/CStaticLink.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CFont.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CStatic.h"

class CNewsTickerDisplay : public CDialog {
public:
    CNewsTickerDisplay();

    // Loads the picture and creates the window (nothing when it exists).
    BOOL Open();
    // The window exists and was not closed.
    bool IsOpen() const { return GetSafeHwnd() != nullptr && isVisible(); }
    // Takes a copy of what a fetch found; with a stage other than 0 the stage too, and the list is
    // filled again.
    void SetNews(const NEWS_TICKER_CONTENT& content, int stage);
    // The list for the current stage (while open), the last row in view.
    void FillList();
    // Button 1176: the newest program's address opened by the desktop.
    void OnDownload();

    CBitmap m_Bitmap;         // picture 578
    CStatic m_wndTitle;       // control 1039
    CStaticLink m_wndLink;    // takes over control 1038
    CFont m_TitleFont;
    NEWS_TICKER_CONTENT m_News;
    bool m_bVersions = false;
    bool m_bHasUpdate = false;
    int m_Stage = NEWS_STAGE_NONE;

protected:
    void BuildDialog() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnCmdMsg(UINT id) override;
    // OK closes the window; Escape and the close box do the same.
    void OnOK() override;
    void OnCancel() override;

private:
    // The title, subtitle and button of the current data.
    void ShowHeadings();
};
