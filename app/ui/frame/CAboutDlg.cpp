/*
 * Builds the About box and paints its logo as part of the background rather than as a control. The
 * constructor loads the logo and font, BuildDialog lays out the controls below a gap kept for the
 * logo, and DoDataExchange fills in version and build. OnInitDialog then attaches the link and the
 * font, and OnEraseBkgnd draws the logo to fit the client width.
 */
#include "app/ui/frame/CAboutDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/FrameBitmaps.h"
#include "app/ui/frame/FrameIds.h"

namespace {
constexpr int kLogoWidthBase = 500;  // the client width at which the logo is shown at its size
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX)
{
    // The logo's id must be registered before LoadBitmap below can find it.
    RegisterFrameBitmaps();
    m_Font.CreateFont(35, 0, 0, 900, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Tahoma");
    m_Bitmap.LoadBitmap(IDB_VEXA_LOGO);
}

void CAboutDlg::BuildDialog()
{
    SetWindowText("About");
    setMinimumWidth(kLogoWidthBase);
    auto* layout = new QVBoxLayout(this);
    // Room for the logo, which the background draws.
    BITMAP logo;
    // Without a logo a height of 96 is reserved, so the layout still works.
    int logoHeight = m_Bitmap.GetBitmap(&logo) ? logo.bmHeight : 96;
    // The 10 is the y at which OnEraseBkgnd draws the logo; change the two together. The 6 is the
    // gap below it.
    layout->addSpacing(10 + logoHeight + 6);

    auto* middle = new QHBoxLayout;
    middle->addWidget(AddPicture(IDC_ABOUT_PICTURE, IDB_ABOUT_PICTURE), 0, Qt::AlignTop);
    auto* product = new QGroupBox(this);
    auto* productLayout = new QVBoxLayout(product);
    CStatic* name = AddControl<CStatic>(IDC_PRODUCT_NAME, "VEXA");
    name->setMinimumHeight(44);
    productLayout->addWidget(name);
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(AddControl<CStatic>(IDC_VERSION, "V"));
    versionRow->addWidget(AddControl<CStatic>(IDC_BUILD, "Build"));
    versionRow->addStretch(1);
    productLayout->addLayout(versionRow);
    productLayout->addWidget(AddControl<CStatic>(0, "A member of the MIRUVO Suite"));
    middle->addWidget(product, 1);
    layout->addLayout(middle);

    auto* maker = new QGridLayout;
    maker->addWidget(AddControl<CStatic>(0, kMakerName), 0, 0, 1, 2);
    maker->addWidget(AddControl<CStatic>(0, "MIDI software for musicians"), 1, 0, 1, 2);
    maker->addWidget(AddControl<CStatic>(0, "Web:"), 2, 0);
    // Created as a plain static; OnInitDialog lets m_Link take it over.
    maker->addWidget(AddControl<CStatic>(IDC_LINK, kMakerWebAddress), 2, 1);
    maker->addWidget(AddControl<CStatic>(0, "Mail:"), 3, 0);
    maker->addWidget(AddControl<CStatic>(0, kMakerSupportMail), 3, 1);
    maker->setColumnStretch(1, 1);
    layout->addLayout(maker);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    layout->addLayout(buttons);
}

void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PRODUCT_NAME, m_Static);
    // The zeros stay when there is no application object, and the box then shows "V 0.0" and
    // "Build 0".
    int major = 0, minor = 0, build = 0;
    if (CFrameApplication* app = GetFrameApplication())
        app->GetVersion(&major, &minor, &build);
    CString text;
    text.Format("V %d.%d", major, minor);
    SetDlgItemText(IDC_VERSION, text);
    text.Format("Build %d", build);
    SetDlgItemText(IDC_BUILD, text);
}

BOOL CAboutDlg::OnInitDialog()
{
    m_Link.SubclassDlgItem(IDC_LINK, this);
    // The base call runs the data exchange that binds m_Static to its control, so the font can be
    // set only afterwards.
    BOOL result = CDialog::OnInitDialog();
    // Set once: a font set in every paint would repaint without end.
    m_Static.SetFont(&m_Font, TRUE);
    return result;
}

BOOL CAboutDlg::OnEraseBkgnd(CDC* dc)
{
    CDialog::OnEraseBkgnd(dc);
    BITMAP info;
    if (!m_Bitmap.GetBitmap(&info))
        return TRUE;
    CRect client;
    GetClientRect(&client);
    // Width and height share one factor, which keeps the proportions. With a client width of 750
    // it is 1.5: a logo 400 wide becomes 600 and starts at x = (750 - 600) / 2 = 75.
    double scale = static_cast<double>(client.Width()) / kLogoWidthBase;
    int width = static_cast<int>(info.bmWidth * scale);
    int height = static_cast<int>(info.bmHeight * scale);
    // A logo as wide as the client or wider starts at the left edge and is cut off on the right.
    int x = width < client.Width() ? (client.Width() - width) / 2 : 0;
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap* previous = memory.SelectObject(&m_Bitmap);
    dc->StretchBlt(x, 10, width, height, &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // Puts the old bitmap back so that m_Bitmap is not still selected when the memory context goes
    // away.
    memory.SelectObject(previous);
    return TRUE;
}
