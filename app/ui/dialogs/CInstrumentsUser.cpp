/*
 * Manages the list of user-defined instruments: adding them from .ins files, deleting, renaming
 * and switching their GM map flag. The handlers work directly on the application's records and
 * call Fill afterwards, so Cancel does not take back what was done. A row carries its record
 * number as item data, because emptied records are not shown and row and record numbers therefore
 * differ. SelectedRecords translates the marked rows into record numbers for the handlers.
 */
#include "app/ui/dialogs/CInstrumentsUser.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSoundBox.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/songs/CSongApplication.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/frame/CDialogEditName.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/FileDialogs.h"

BEGIN_MESSAGE_MAP(CInstrumentsUser, CDialog)
    ON_BN_CLICKED(IDC_USER_ADD, OnAdd)
    ON_BN_CLICKED(IDC_USER_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_USER_RENAME, OnRename)
    ON_BN_CLICKED(IDC_USER_GM_MAP, OnGmMap)
END_MESSAGE_MAP()

namespace {

constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;
constexpr int kIconCount = 8;
// Positions in the picture strip. Fill chooses between these two by the record's m_Flag.
constexpr int kIconGmMap = 3;
constexpr int kIconPlain = 6;

// Eight small pictures on white: a keyboard in the colour of each; the GM-map one carries a green
// dot.
QImage DrawIcons()
{
    QImage strip(kIconWidth * kIconCount, kIconHeight, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < kIconCount; ++i) {
        const QColor colour = i == kIconGmMap ? QColor(40, 140, 60) : QColor(90, 90, 110);
        // The keyboard is 13 by 9 pixels and starts one pixel inside its 16 pixel cell.
        const QRect body(i * kIconWidth + 1, 4, kIconWidth - 3, kIconHeight - 6);
        p.setPen(colour.darker(150));
        p.setBrush(Qt::white);
        p.drawRect(body);
        p.setPen(colour);
        // Three lines at 3, 6 and 9 pixels separate four white keys. The two black keys below sit
        // on the first and the third line.
        for (int k = 1; k < 4; ++k)
            p.drawLine(body.left() + k * 3, body.top(), body.left() + k * 3, body.bottom());
        p.fillRect(QRect(body.left() + 2, body.top(), 2, 4), colour);
        p.fillRect(QRect(body.left() + 8, body.top(), 2, 4), colour);
        if (i == kIconGmMap) {
            p.setBrush(QColor(40, 200, 60));
            p.setPen(Qt::NoPen);
            // The dot covers the pixels 9 to 14 of the cell, so it does not reach into the next
            // picture.
            p.drawEllipse(QRect(i * kIconWidth + 9, 0, 6, 6));
        }
    }
    return strip;
}

} // namespace

CInstrumentsUser::CInstrumentsUser(CSongApplication* app, CWnd* parent)
    : CDialog(IDD_INSTRUMENTS_USER, parent), m_pApp(app)
{
}

void CInstrumentsUser::BuildDialog()
{
    SetWindowText("User-defined Instruments");
    auto* layout = new QHBoxLayout(this);
    auto* list = AddControl<CListBox>(IDC_USER_LIST);
    list->setMinimumSize(340, 220);
    layout->addWidget(list);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddButton(IDC_USER_ADD, "Add"));
    buttons->addWidget(AddButton(IDC_USER_DELETE, "Delete"));
    buttons->addWidget(AddButton(IDC_USER_RENAME, "Rename"));
    buttons->addWidget(AddButton(IDC_USER_GM_MAP, "GM Map"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

// Pictures and image list have to be ready before the base class runs, since its data exchange
// fills the list. m_Filled is reset so that each run of the dialog shows the current records.
BOOL CInstrumentsUser::OnInitDialog()
{
    if (!FindBitmapResource(IDB_USER_INSTRUMENT_ICONS))
        RegisterBitmapResource(IDB_USER_INSTRUMENT_ICONS, kIconWidth * kIconCount, kIconHeight, 32, DrawIcons);
    if (!m_Images.IsCreated()) {
        m_Images.Create(kIconWidth, kIconHeight);
        CBitmap strip;
        if (strip.LoadBitmap(IDB_USER_INSTRUMENT_ICONS))
            m_Images.Add(&strip);
    }
    m_List.m_pImageList = &m_Images;
    m_Filled = false;
    return CDialog::OnInitDialog();
}

void CInstrumentsUser::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_USER_LIST, m_List);
    // A later exchange, such as the one on OK, must not rebuild the list. The extended selection
    // style lets several rows be marked, which is what SelectedRecords is made for.
    if (!m_Filled) {
        m_Filled = true;
        m_List.ModifyStyle(0, LBS_EXTENDEDSEL);
        Fill();
    }
}

void CInstrumentsUser::Fill()
{
    if (!m_List.GetSafeHwnd())
        return;
    m_List.ResetContent();
    int count = 0;
    // The application gives no count, so the records are counted up to the first null. Emptied
    // ones are included, as they still occupy a number.
    while (m_pApp && m_pApp->GetUserInstrument(count))
        ++count;
    // Rows are added from the highest record number down. With records 0 to 2 and record 1
    // emptied, record 2 is added first, then record 0.
    for (int index = count - 1; index >= 0; --index) {
        CSoundBox* box = m_pApp->GetUserInstrument(index);
        if (!box || box->GetId() == SOUND_BOX_EMPTY_ID)
            continue;
        CString text;
        text.Format("  %s", box->m_Name.GetString());
        m_List.AddItem(text, box->m_Flag ? kIconGmMap : kIconPlain, 0, static_cast<DWORD>(index));
    }
}

// Walks the marked rows backwards, which undoes the descending order in which Fill added them. The
// numbers are collected before a handler changes anything, so they do not depend on the list any
// more.
std::vector<int> CInstrumentsUser::SelectedRecords() const
{
    std::vector<int> records;
    const std::vector<int> rows = m_List.GetSelectedIndices();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        records.push_back(static_cast<int>(m_List.GetItemData(*row) & 0x00FFFFFFu));
    return records;
}

void CInstrumentsUser::OnAdd()
{
    if (!m_pApp)
        return;
    CWorkspaceSettings* settings = m_pApp->Instruments() ? m_pApp->Instruments()->GetWorkspaceSettings() : nullptr;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.owner = this;
    request.filter = "Instrument File (*.ins)|*.ins|";
    request.defaultExt = "ins";
    request.multiSelect = true;
    request.mustExist = true;
    CString proposed;
    proposed.Format("%s/Instrument.ins", settings ? settings->m_FolderUserInstruments.GetString() : "");
    request.initialPath = proposed.GetString();
    const FileDialogAnswer answer = ShowFileDialog(request);
    // A cancelled file dialog ends here, before a record has been added.
    if (!answer.ok)
        return;
    // Each chosen file gets a record of its own, which must exist before the file can be loaded
    // into it. If no record can be had, the remaining files are dropped, while those already
    // loaded stay and are shown by Fill.
    for (const std::string& path : answer.paths) {
        CSoundBox* box = m_pApp->AddUserInstrument();
        if (!box) {
            AfxMessageBox("Memory Problems");
            break;
        }
        // A file that fails leaves an empty record (its own message told why).
        box->LoadInsFile(path.c_str(), false);
    }
    Fill();
}

// Asks for each marked instrument separately, and No skips just that one. The record is cleared in
// place and not removed from the list, so the record numbers still to be handled keep their
// meaning.
void CInstrumentsUser::OnDelete()
{
    for (int record : SelectedRecords()) {
        CSoundBox* box = m_pApp ? m_pApp->GetUserInstrument(record) : nullptr;
        if (!box)
            continue;
        CString text;
        text.Format("Do you want to delete\n\"%s\"?", box->m_Name.GetString());
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
            box->Clear();
    }
    Fill();
}

// Opens the name dialog once for each marked instrument, with the present name filled in. Cancel
// keeps that name and goes on to the next one.
void CInstrumentsUser::OnRename()
{
    for (int record : SelectedRecords()) {
        CSoundBox* box = m_pApp ? m_pApp->GetUserInstrument(record) : nullptr;
        if (!box)
            continue;
        CDialogEditName dialog(this);
        dialog.m_Text = box->m_Name;
        if (dialog.DoModal() == IDOK)
            box->m_Name = dialog.m_Text;
    }
    Fill();
}

// Switches each marked record by itself, so in a mixed selection the set flags are cleared and the
// cleared ones set. Filling again shows the new icons, but the rows are no longer marked
// afterwards.
void CInstrumentsUser::OnGmMap()
{
    for (int record : SelectedRecords())
        if (CSoundBox* box = m_pApp ? m_pApp->GetUserInstrument(record) : nullptr)
            box->m_Flag = box->m_Flag ? 0 : 1;
    Fill();
}
