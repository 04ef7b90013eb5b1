/*
 * Paints a picture in a frame with a progress bar at the bottom edge. Open creates the window,
 * which builds the bar, binds it to m_Bar and loads the bitmaps for the current picture-only flag;
 * SetProgress then moves the bar. The flag is read only while the window is made, so it must be
 * set before Open to take effect.
 */
#include "app/ui/frame/CDialogProgress.h"

#include <QVBoxLayout>

#include "app/ui/frame/FrameBitmaps.h"
#include "app/ui/frame/FrameIds.h"

CDialogProgress::CDialogProgress() : CDialog(IDD_PROGRESS)
{
    RegisterFrameBitmaps();
}

BOOL CDialogProgress::Open()
{
    BOOL created = Create(IDD_PROGRESS, nullptr);
    // Without the reset, a first position equal to the last one of an earlier run would be skipped
    // by SetProgress.
    if (created)
        m_LastPosition = 0;
    return created;
}

void CDialogProgress::SetProgress(int position, BYTE pictureOnly)
{
    m_bPictureOnly = pictureOnly;
    if (position == m_LastPosition)
        return;
    // Before the window exists m_Bar has no control; the position is then only remembered, and
    // Open sets it back to 0.
    if (m_Bar.GetSafeHwnd()) {
        m_Bar.SetPos(position);
        m_Bar.setUpdatesEnabled(true);
    }
    m_LastPosition = position;
}

void CDialogProgress::BuildDialog()
{
    SetWindowText("VEXA");
    setWindowFlag(Qt::FramelessWindowHint, true);
    setMinimumSize(400, 170);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->addStretch(1);
    CProgressCtrl* bar = AddControl<CProgressCtrl>(IDC_PROGRESS_BAR);
    bar->setFixedHeight(16);
    layout->addWidget(bar);
}

void CDialogProgress::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROGRESS_BAR, m_Bar);
    m_Bar.SetBarColor(RGB(255, 100, 0));
    m_Bar.SetBkColor(RGB(255, 255, 255));
}

BOOL CDialogProgress::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        CRect mainRect, ownRect;
        main->GetWindowRect(&mainRect);
        GetWindowRect(&ownRect);
        SetWindowPos(nullptr, (mainRect.Width() - ownRect.Width()) / 2, (mainRect.Height() - ownRect.Height()) / 2,
                     0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Flag 0 shows the bar and any other value hides it, but only the value 1 picks the
    // picture-only bitmap.
    m_Bar.ShowWindow(m_bPictureOnly == 0 ? SW_SHOW : SW_HIDE);
    // The dialog object can be opened again, so each bitmap of the last run is released before the
    // new one is loaded.
    m_Picture.DeleteObject();
    m_Picture.LoadBitmap(m_bPictureOnly == 1 ? IDB_PROGRESS_PICTURE_ONLY : IDB_PROGRESS_PICTURE);
    m_Frame.DeleteObject();
    m_Frame.LoadBitmap(IDB_PROGRESS_FRAME);
    m_BkBitmap.DeleteObject();
    m_BkBitmap.LoadBitmap(IDB_PROGRESS_BACKGROUND);
    return TRUE;
}

BOOL CDialogProgress::OnEraseBkgnd(CDC* dc)
{
    CDialog::OnEraseBkgnd(dc);
    BITMAP picture, frame, background;
    if (!m_Picture.GetBitmap(&picture))
        return TRUE;
    CRect client;
    GetClientRect(&client);
    int w = client.Width();
    int h = client.Height();
    if (m_Frame.GetBitmap(&frame))
        dc->StretchBitmap(m_Frame, 0, 0, w, h, 0, 0, frame.bmWidth, frame.bmHeight);
    // The inset leaves a border of 2 on each side; this check also keeps h - 4 from being zero in
    // the division below.
    if (w <= 4 || h <= 4)
        return TRUE;
    if (m_BkBitmap.GetBitmap(&background))
        dc->StretchBitmap(m_BkBitmap, 2, 2, w - 4, h - 4, 0, 0, background.bmWidth, background.bmHeight);
    // The picture keeps its aspect ratio: the source area has the inset's ratio and starts at the
    // picture's top-left corner; what lies beyond the picture leaves the background showing.
    double ratio = static_cast<double>(w - 4) / (h - 4);
    int sourceWidth, sourceHeight;
    // For a client of 404 by 204 the inset is 400 by 200, ratio 2. A picture of 300 by 200 (1.5)
    // gives a source of 400 by 200, so the right quarter shows the background; one of 600 by 200
    // (3) gives 600 by 300, and the bottom third does.
    if (ratio > static_cast<double>(picture.bmWidth) / picture.bmHeight) {
        sourceWidth = static_cast<int>(picture.bmHeight * ratio);
        sourceHeight = picture.bmHeight;
    } else {
        sourceWidth = picture.bmWidth;
        sourceHeight = static_cast<int>(picture.bmWidth / ratio);
    }
    dc->StretchBitmap(m_Picture, 2, 2, w - 4, h - 4, 0, 0, sourceWidth, sourceHeight);
    return TRUE;
}
