#include "app/ui/frame/CNewsTickerDisplay.h"

#include <QBoxLayout>
#include <QTimer>

#include "app/ui/frame/FrameBitmaps.h"
#include "app/ui/frame/FrameIds.h"
#include "app/ui/frame/ShellRoutines.h"
#include "platform/ui/CListBox.h"

namespace {

constexpr int kPictureWidth = 340;
constexpr int kPictureHeight = 262;

} // namespace

CNewsTickerDisplay::CNewsTickerDisplay() : CDialog(IDD_NEWS_TICKER), m_wndLink(kMakerWebAddress)
{
    RegisterFrameBitmaps();
    // The title's font; a sans font serves where Tahoma is missing.
    m_TitleFont.CreateFont(35, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Tahoma");
}

BOOL CNewsTickerDisplay::Open()
{
    if (IsOpen())
        return FALSE;
    // A window that OK closed may wait for its end still.
    if (GetSafeHwnd())
        DestroyWindow();
    if (!m_Bitmap.GetSafeHandle())
        m_Bitmap.LoadBitmap(IDB_NEWS_PICTURE);
    return Create(IDD_NEWS_TICKER, nullptr);
}

void CNewsTickerDisplay::SetNews(const NEWS_TICKER_CONTENT& content, int stage)
{
    m_News = content;
    m_bVersions = content.Versions;
    if (stage == 0)
        return;
    m_Stage = stage;
    FillList();
    ShowHeadings();
}

void CNewsTickerDisplay::FillList()
{
    if (!GetSafeHwnd())
        return;
    auto* list = GetDlgItemAs<CListBox>(IDC_NEWS_LIST);
    if (!list)
        return;
    bool hasUpdate = false;
    std::vector<CString> rows = NewsTickerRows(m_News, m_Stage, &hasUpdate);
    // The button belongs to the items listed: a new fetch hides it until its items come.
    m_bHasUpdate = m_Stage == NEWS_STAGE_ITEMS && hasUpdate;
    list->setUpdatesEnabled(false);
    list->ResetContent();
    for (const CString& row : rows)
        list->AddString(row);
    list->setUpdatesEnabled(true);
    list->scrollToBottom();
}

void CNewsTickerDisplay::ShowHeadings()
{
    if (!GetSafeHwnd())
        return;
    SetDlgItemText(IDC_PRODUCT_NAME, m_bVersions ? "Versions" : "NEWS");
    SetDlgItemText(IDC_NEWS_SUBTITLE, m_bVersions ? "The latest versions directly from the MIRUVO lab"
                                                  : "The latest news directly from the MIRUVO team");
    if (QWidget* button = GetDlgItem(IDC_NEWS_DOWNLOAD))
        button->setVisible(m_bHasUpdate && !m_News.DownloadUrl.IsEmpty());
}

void CNewsTickerDisplay::OnDownload()
{
    if (!m_News.DownloadUrl.IsEmpty())
        ShellOpenFile(m_News.DownloadUrl);
}

void CNewsTickerDisplay::BuildDialog()
{
    SetWindowText("Newsticker: MIRUVO");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The picture is drawn into this frame by the background.
    CStatic* frame = AddControl<CStatic>(IDC_NEWS_PICTURE);
    frame->setFixedSize(kPictureWidth, kPictureHeight);
    top->addWidget(frame, 0, Qt::AlignTop);
    auto* headings = new QVBoxLayout;
    headings->setContentsMargins(0, 0, 8, 0);
    CStatic* title = AddControl<CStatic>(IDC_PRODUCT_NAME, "NEWS");
    title->setMinimumHeight(48);
    headings->addWidget(title);
    CStatic* subtitle = AddControl<CStatic>(IDC_NEWS_SUBTITLE, "");
    subtitle->setWordWrap(true);
    headings->addWidget(subtitle);
    headings->addSpacing(12);
    headings->addWidget(AddControl<CStatic>(IDC_LINK, kMakerWebAddress));
    headings->addStretch(1);
    top->addLayout(headings, 1);
    layout->addLayout(top);

    auto* list = AddControl<CListBox>(IDC_NEWS_LIST);
    list->setMinimumSize(640, 190);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Rows of one line each: the list need not measure every one.
    list->setUniformItemSizes(true);
    layout->addWidget(list, 1);

    auto* buttons = new QHBoxLayout;
    CButton* download = AddButton(IDC_NEWS_DOWNLOAD, "Download of the latest Version");
    download->hide();
    QSizePolicy policy = download->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    download->setSizePolicy(policy);
    buttons->addWidget(download);
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    layout->addLayout(buttons);
}

BOOL CNewsTickerDisplay::OnInitDialog()
{
    m_wndLink.SubclassDlgItem(IDC_LINK, this);
    BOOL result = CDialog::OnInitDialog();
    // Set once: a font set in every paint would repaint without end.
    m_wndTitle.SetFont(&m_TitleFont, TRUE);
    return result;
}

void CNewsTickerDisplay::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PRODUCT_NAME, m_wndTitle);
    FillList();
    ShowHeadings();
}

BOOL CNewsTickerDisplay::OnEraseBkgnd(CDC* dc)
{
    CDialog::OnEraseBkgnd(dc);
    BITMAP info;
    QWidget* frame = GetDlgItem(IDC_NEWS_PICTURE);
    if (!frame || !m_Bitmap.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return TRUE;
    // The picture fills the frame with its proportions: a wider one is cut at the right, a taller
    // one loses equal strips at the top and the bottom.
    const QRect box = frame->geometry();
    int sourceWidth = info.bmWidth;
    int sourceHeight = info.bmHeight;
    int sourceY = 0;
    if (static_cast<long long>(info.bmWidth) * box.height() > static_cast<long long>(info.bmHeight) * box.width()) {
        sourceWidth = static_cast<int>(static_cast<long long>(info.bmHeight) * box.width() / box.height());
    } else {
        sourceHeight = static_cast<int>(static_cast<long long>(info.bmWidth) * box.height() / box.width());
        sourceY = (info.bmHeight - sourceHeight) / 2;
    }
    dc->StretchBitmap(m_Bitmap, box.x(), box.y(), box.width(), box.height(), 0, sourceY, sourceWidth, sourceHeight);
    return TRUE;
}

BOOL CNewsTickerDisplay::OnCmdMsg(UINT id)
{
    if (id == static_cast<UINT>(IDC_NEWS_DOWNLOAD)) {
        OnDownload();
        return TRUE;
    }
    return CDialog::OnCmdMsg(id);
}

void CNewsTickerDisplay::OnOK()
{
    // The window goes at once for everybody who asks; its controls after the click that closed it.
    hide();
    QTimer::singleShot(0, this, [this] {
        if (GetSafeHwnd() && !isVisible())
            DestroyWindow();
    });
}

void CNewsTickerDisplay::OnCancel()
{
    OnOK();
}
