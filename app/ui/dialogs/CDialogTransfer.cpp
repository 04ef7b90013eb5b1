/*
 * Shows how a transfer is going in a modeless window whose colours, picture and counting direction
 * all follow m_State. CreateModeless opens the window, SetDirection picks the state, and the
 * transfer then reports through StepProgress or SetProgress and AddLogLine. m_Position doubles as
 * the sign that the window is open: it is -1 while closed, and StepProgress then does nothing. The
 * state and the last log line are kept without a window and are applied when one is made.
 */
#include "app/ui/dialogs/CDialogTransfer.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/dialogs/ArrangerDialogIds.h"
#include "app/ui/dialogs/DialogBitmaps.h"

namespace {

// The look of one state; start is the bar position it begins from.
struct StateLook {
    COLORREF bar;
    COLORREF background;
    int start;
};

// Indexed by m_State. State 1 starts at the full range because its bar runs down to 0.
const StateLook kStates[3] = {
    {RGB(255, 100, 0), RGB(255, 255, 255), 0},
    {RGB(255, 255, 255), RGB(75, 175, 205), CDialogTransfer::kRange},
    {RGB(75, 175, 205), RGB(255, 255, 255), 0},
};

} // namespace

CDialogTransfer::CDialogTransfer() : CDialog(IDD_TRANSFER)
{
    RegisterDialogBitmaps();
}

CDialogTransfer::~CDialogTransfer() = default;

// Returns FALSE and changes nothing when the window is already open.
BOOL CDialogTransfer::CreateModeless()
{
    if (GetSafeHwnd())
        return FALSE;
    BOOL created = Create(IDD_TRANSFER, nullptr);
    // Must be set before ApplyState, which leaves a negative position alone. In state 1 ApplyState
    // then moves it from 0 to 10000.
    m_Position = created ? 0 : -1;
    if (created)
        ApplyState();
    return created;
}

void CDialogTransfer::SetDirection(bool first, bool second)
{
    // The second flag wins: (true, true) gives 0, (true, false) gives 1 and (false, false) gives
    // 2.
    m_State = second ? 0 : first ? 1 : 2;
    ApplyState();
}

void CDialogTransfer::ApplyState()
{
    const StateLook& look = kStates[m_State];
    if (m_Position >= 0)
        m_Position = look.start;
    if (!m_Bar.GetSafeHwnd())
        return;
    m_Bar.SetBarColor(look.bar);
    m_Bar.SetBkColor(look.background);
    m_Bar.SetPos(look.start);
    // Has the background erased again, so the picture changes together with the colours.
    Invalidate();
}

// For example 37 puts the bar at 3700. m_Position is not touched, so a later StepProgress goes on
// from its own count and not from here.
void CDialogTransfer::SetProgress(int value)
{
    if (m_Bar.GetSafeHwnd())
        m_Bar.SetPos(value * 100);
}

void CDialogTransfer::StepProgress(int n)
{
    if (m_Position < 0)
        return;
    // Counting down, any overshoot is dropped: from 30 a step of 50 gives -20, which becomes
    // 10000. Counting up, it is carried over: from 9990 a step of 20 gives 10010, which becomes
    // 10.
    if (m_State == 1) {
        m_Position -= n;
        if (m_Position <= 0)
            m_Position = kRange;
    } else {
        m_Position += n;
        if (m_Position > kRange - 1)
            m_Position %= kRange;
    }
    if (m_Bar.GetSafeHwnd())
        m_Bar.SetPos(m_Position);
}

void CDialogTransfer::AddLogLine(const char* text)
{
    // Kept even without a window, so that OnInitDialog can show the line later.
    m_LastLine = text ? text : "";
    if (CListBox* list = GetDlgItemAs<CListBox>(IDC_TRANSFER_LOG)) {
        list->ResetContent();
        list->AddString(m_LastLine);
        // Paints immediately, without waiting for the event loop, which a running transfer may not
        // get back to for a while.
        list->repaint();
    }
}

BOOL CDialogTransfer::DestroyWindow()
{
    // Marks the window as closed first, so that steps reported from now on are ignored.
    m_Position = -1;
    return CDialog::DestroyWindow();
}

void CDialogTransfer::BuildDialog()
{
    SetWindowText("VEXA: Transfer");
    setMinimumSize(440, 230);
    resize(440, 230);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 14);
    layout->addStretch(1);
    CListBox* list = AddControl<CListBox>(IDC_TRANSFER_LOG);
    list->setFixedHeight(24);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget { background: rgba(255, 255, 255, 210); }"));
    layout->addWidget(list);
    CProgressCtrl* bar = AddControl<CProgressCtrl>(IDC_TRANSFER_PROGRESS);
    bar->setFixedHeight(16);
    layout->addWidget(bar);
}

void CDialogTransfer::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Ties m_Bar to the control on the window; the GetSafeHwnd checks elsewhere skip the bar until
    // this has happened.
    DDX_Control(dx, IDC_TRANSFER_PROGRESS, m_Bar);
}

BOOL CDialogTransfer::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_Bar, so the range can be set only after
    // it.
    CDialog::OnInitDialog();
    m_Bar.SetRange(0, kRange);
    static constexpr UINT kPictures[3] = {IDB_TRANSFER_FROM_INSTRUMENT, IDB_TRANSFER_TO_INSTRUMENT,
                                          IDB_TRANSFER_RUNNING};
    for (int i = 0; i < 3; ++i) {
        // The same object can open its window again, so the picture from the last time is released
        // before a new one is loaded. The order of kPictures is the one StateBitmap relies on.
        m_Bitmaps[i].DeleteObject();
        m_Bitmaps[i].LoadBitmap(kPictures[i]);
    }
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) {
        CRect mainRect, ownRect;
        main->GetWindowRect(&mainRect);
        GetWindowRect(&ownRect);
        SetWindowPos(nullptr, mainRect.Width() / 2 - ownRect.Width() / 2, mainRect.Height() / 2 - ownRect.Height() / 2, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    AddLogLine(m_LastLine);
    return TRUE;
}

CBitmap* CDialogTransfer::StateBitmap()
{
    // States 1 and 2 show the first two pictures, state 0 the third.
    return &m_Bitmaps[m_State == 1 ? 0 : m_State == 2 ? 1 : 2];
}

BOOL CDialogTransfer::OnEraseBkgnd(CDC* dc)
{
    CDialog::OnEraseBkgnd(dc);
    BITMAP picture;
    CBitmap* bitmap = StateBitmap();
    // Leaves the plain background when there is no usable picture; a height of zero would also
    // break the divisions below.
    if (!bitmap->GetBitmap(&picture) || picture.bmWidth <= 0 || picture.bmHeight <= 0)
        return TRUE;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    if (w <= 0 || h <= 0)
        return TRUE;
    // Cropped to the client area's aspect ratio: the picture's full width when it is relatively
    // taller than the window, else its full height; the crop is centred.
    const double ratio = static_cast<double>(w) / h;
    int sourceWidth = picture.bmWidth;
    int sourceHeight = picture.bmHeight;
    // For a 440 x 230 client area the ratio is about 1.91. An 800 x 600 picture has 1.33, so it
    // keeps its width of 800 and is cut to a height of 418, starting at y = 91.
    if (static_cast<double>(picture.bmWidth) / picture.bmHeight < ratio)
        sourceHeight = static_cast<int>(picture.bmWidth / ratio);
    else
        sourceWidth = static_cast<int>(picture.bmHeight * ratio);
    const int x = (picture.bmWidth - sourceWidth) / 2;
    const int y = (picture.bmHeight - sourceHeight) / 2;
    dc->StretchBitmap(*bitmap, 0, 0, w, h, x, y, sourceWidth, sourceHeight);
    return TRUE;
}
