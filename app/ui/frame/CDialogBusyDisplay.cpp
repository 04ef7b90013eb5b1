/*
 * Shows a status text over a stretched bitmap while work runs. Open stores the text and bitmap id
 * before Create, because the data exchange that runs as the window is made puts both on screen. On
 * an open window SetText does the same through SetBitmap and ShowText. OnEraseBkgnd then paints
 * whatever m_Background holds at each erase.
 */
#include "app/ui/frame/CDialogBusyDisplay.h"

#include <QGridLayout>

#include "app/ui/frame/FrameBitmaps.h"
#include "app/ui/frame/FrameIds.h"
#include "platform/ui/CListBox.h"
#include "platform/ui/CStatic.h"

CDialogBusyDisplay::CDialogBusyDisplay() : CDialog(IDD_BUSY_DISPLAY)
{
    RegisterFrameBitmaps();
}

BOOL CDialogBusyDisplay::Open(const char* text, int bitmapId)
{
    m_Text = text;
    if (bitmapId != -1) {
        m_BitmapId = bitmapId;
        m_Background.DeleteObject();
        m_Background.LoadBitmap(static_cast<UINT>(bitmapId));
    }
    return Create(IDD_BUSY_DISPLAY, nullptr);
}

void CDialogBusyDisplay::SetText(const char* text, int bitmapId)
{
    if (bitmapId != m_BitmapId && bitmapId != -1)
        SetBitmap(bitmapId);
    m_Text = text;
    ShowText();
}

void CDialogBusyDisplay::SetBitmap(int bitmapId)
{
    if (bitmapId == -1 || bitmapId == -2)
        return;
    if (bitmapId != m_BitmapId) {
        m_Background.DeleteObject();
        m_Background.LoadBitmap(static_cast<UINT>(bitmapId));
    }
    m_BitmapId = bitmapId;
    // The logo and the picture would cover the bitmap painted behind them.
    if (QWidget* logo = GetDlgItem(IDC_BUSY_LOGO))
        logo->hide();
    if (QWidget* picture = GetDlgItem(IDC_BUSY_PICTURE))
        picture->hide();
    Invalidate();
}

void CDialogBusyDisplay::ShowText()
{
    auto* list = GetDlgItemAs<CListBox>(IDC_STATUS_LIST);
    if (!list)
        return;
    list->ResetContent();
    list->AddString(m_Text);
    // RDW_UPDATENOW paints before the call returns, so the text appears even when the caller goes
    // straight on with its work and handles no messages.
    list->RedrawWindow(nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CDialogBusyDisplay::BuildDialog()
{
    SetWindowText("VEXA");
    setFixedSize(460, 180);
    auto* layout = new QGridLayout(this);
    CStatic* logo = AddPicture(IDC_BUSY_LOGO, IDB_VEXA_LOGO);
    logo->setScaledContents(true);
    logo->setFixedSize(220, 86);
    CStatic* picture = AddPicture(IDC_BUSY_PICTURE, IDB_BUSY_PICTURE);
    // Hidden pictures keep their place in the grid; otherwise the list would move when SetBitmap
    // hides them.
    for (CStatic* s : {logo, picture}) {
        QSizePolicy policy = s->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        s->setSizePolicy(policy);
    }
    auto* list = AddControl<CListBox>(IDC_STATUS_LIST);
    list->setFixedHeight(list->fontMetrics().height() + 10);
    list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(logo, 0, 0, 1, 2, Qt::AlignHCenter);
    layout->addWidget(picture, 1, 0);
    layout->addWidget(list, 1, 1);
    layout->setColumnStretch(1, 1);
}

void CDialogBusyDisplay::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The id equals m_BitmapId here, so nothing is reloaded; the call hides the pictures and asks
    // for a repaint.
    SetBitmap(m_BitmapId);
    ShowText();
}

BOOL CDialogBusyDisplay::OnEraseBkgnd(CDC* dc)
{
    CDialog::OnEraseBkgnd(dc);
    BITMAP info;
    // Without a loaded bitmap only the background of the base class shows.
    if (m_Background.GetBitmap(&info)) {
        CRect client;
        GetClientRect(&client);
        dc->StretchBitmap(m_Background, 0, 0, client.Width(), client.Height(), 0, 0, info.bmWidth, info.bmHeight);
    }
    return TRUE;
}
