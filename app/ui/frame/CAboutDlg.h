// The About box (dialog 100): the VEXA logo scaled to the window's width, product name, version and
// build, the About picture and the maker with its web address as a link.
#pragma once

#include "app/ui/frame/CStaticLink.h"
#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CFont.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CStatic.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    CFont m_Font;        // Tahoma, 35, for the product name
    CBitmap m_Bitmap;    // bitmap 542, the logo
    CStatic m_Static;    // control 1039, the product name
    CStaticLink m_Link;  // takes over control 1038

protected:
    void BuildDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
};
