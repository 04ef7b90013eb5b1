/*
 * Asks for which instrument a song or style was made and keeps the answer as a signed 16-bit id.
 * The constructor adds up the patch statistics and prepares the text, OnInitDialog gets the
 * pictures ready, and the first data exchange fills the list and takes over the row selected
 * there. Each row carries its id, shifted by ORIGINAL_ITEM_OFFSET, in its item data. Fill writes
 * this form and TakeSelection turns it back into an id. Two special item values are no ids, and
 * TakeSelection handles them before converting.
 */
#include "app/ui/dialogs/CInstrumentOriginal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/instruments/CController.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSoundBox.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/shared/OperationMode.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CSongApplication.h"
#include "app/ui/dialogs/CInstrumentsUser.h"
#include "app/ui/dialogs/DialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/gdi/BitmapResources.h"
#include "platform/gdi/CBitmap.h"

namespace {

constexpr int kIconWidth = 24;
constexpr int kIconHeight = 23;
constexpr int kIconCount = 8;
constexpr int kInstrumentListSize = 4;  // ids 0 to 3
// The position gives the number shown to the user: -101 is listed as Controller 1, -103 as
// Controller 3.
constexpr int kControllerIds[3] = {-101, -102, -103};

// Rows: icon number and group of each kind.
constexpr DWORD kIconGm = 7, kGroupGm = 1;
constexpr DWORD kIconInstrument = 6, kGroupInstrument = 2;
constexpr DWORD kIconController = 5, kGroupController = 3;
constexpr DWORD kIconUser = 3, kGroupUser = 4;

// Eight small pictures on white: a keyboard-like bar in the colour of each kind.
QImage DrawIcons()
{
    // One strip of eight cells side by side, 8 * 24 = 192 pixels wide. The image list cuts it into
    // single pictures, so each drawing has to stay inside its own cell.
    QImage strip(kIconWidth * kIconCount, kIconHeight, QImage::Format_RGB32);
    strip.fill(Qt::white);
    const QColor colours[kIconCount] = {QColor(120, 120, 120), QColor(160, 90, 40), QColor(40, 130, 160),
                                        QColor(200, 150, 30), QColor(90, 160, 60), QColor(60, 150, 80),
                                        QColor(40, 80, 180), QColor(180, 40, 40)};
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kIconCount; ++i) {
        // The bar is 20 by 13 pixels, two pixels in from the left and right edges of its cell.
        const QRectF body(i * kIconWidth + 2, 5, kIconWidth - 4, kIconHeight - 10);
        p.setPen(QPen(colours[i].darker(140), 1));
        p.setBrush(colours[i]);
        p.drawRoundedRect(body, 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Four white keys in the lower half, 4.5 pixels apart. The last starts at 2 + 3 * 4.5 =
        // 15.5 and ends at 18.5, still inside the 20 pixel bar.
        for (int k = 0; k < 4; ++k)
            p.drawRect(QRectF(body.left() + 2 + k * 4.5, body.top() + body.height() / 2, 3, body.height() / 2 - 2));
    }
    return strip;
}

// Registers the strip under its resource id once. Later dialogs find it there and skip this. It
// has to happen before LoadBitmap asks for the id.
void RegisterIcons()
{
    if (!FindBitmapResource(IDB_INSTRUMENT_ICONS))
        RegisterBitmapResource(IDB_INSTRUMENT_ICONS, kIconWidth * kIconCount, kIconHeight, 32, DrawIcons);
}

} // namespace

CInstrumentOriginal::CInstrumentOriginal(CSongApplication* app, CEditorSong* song, CEditorSong* second, int currentId,
                                         CWnd* parent)
    : CDialog(IDD_INSTRUMENT_ORIGINAL, parent),
      m_pApp(app),
      m_pSettings(app && app->Instruments() ? app->Instruments()->GetWorkspaceSettings() : nullptr),
      m_InstrumentId(static_cast<std::int16_t>(currentId))
{
    // Each song is counted into fresh local variables and then added to the members, so a style
    // with two songs shows one total.
    for (CEditorSong* each : {song, second}) {
        if (!each)
            continue;
        int tracks = 0, full = 0, partial = 0, program = 0;
        each->GetPatchStatistics(&tracks, &full, &partial, &program);
        m_TrackCount += tracks;
        m_FullPatches += full;
        m_PartialPatches += partial;
        m_ProgramPatches += program;
    }
    const int patches = m_FullPatches + m_PartialPatches + m_ProgramPatches;
    // Full, partial and program-only patches together are the number of patches. With 10, 2 and 4
    // of them the text names 16 patches, 4 of them without bank select. Without any patch the text
    // stays empty, except in controllers mode, where it explains the list.
    if (patches > 0) {
        m_Text.Format("The song contains %d tracks with %d sound patches.\n  => Patches without bank select (only PC): "
                      "%d\n  =>  Patches with full bank selection (MSB and LSB): %d",
                      m_TrackCount, patches, m_ProgramPatches, m_FullPatches + m_PartialPatches);
    } else if (InControllersMode()) {
        m_Text = "The currently connected and enabled instruments and controllers are listed here.\nYou can add more "
                 "controllers in the \"Global Settings\"";
    }
}

// Without an id pointer the dialog starts with INSTRUMENT_NONE and the choice is not handed back.
// On Cancel *id is left as it was.
int CInstrumentOriginal::Choose(CSongApplication* app, CEditorSong* song, CEditorSong* second, int* id, CWnd* parent)
{
    CInstrumentOriginal dialog(app, song, second, id ? *id : INSTRUMENT_NONE, parent);
    const int result = static_cast<int>(dialog.DoModal());
    if (result == IDOK && id)
        *id = static_cast<std::int16_t>(dialog.GetInstrumentId());
    return result == IDOK ? IDOK : IDCANCEL;
}

// Without an application or its instruments this is false, so the list then falls back to the GM
// rows.
bool CInstrumentOriginal::InControllersMode() const
{
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    return instruments && instruments->GetOperationMode() == OPERATION_MODE_CONTROLLERS;
}

void CInstrumentOriginal::BuildDialog()
{
    SetWindowText("Original Instrument");
    auto* layout = new QVBoxLayout(this);
    auto* group = AddControl<QGroupBox>(IDC_ORIGINAL_GROUP, "Instrument the Song or Style was made for");
    auto* inside = new QVBoxLayout(group);
    auto* text = AddControl<QLabel>(IDC_ORIGINAL_TEXT);
    text->setMinimumHeight(60);
    inside->addWidget(text);
    auto* combo = AddControl<CIconComboBox>(IDC_ORIGINAL_COMBO);
    combo->setMinimumWidth(560);
    inside->addWidget(combo);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

// The image list has to be attached before the base class runs, because its data exchange fills
// the combo box with rows that use the pictures.
BOOL CInstrumentOriginal::OnInitDialog()
{
    RegisterIcons();
    // The member image list outlives one run of the dialog. The check keeps a second run from
    // adding the strip again.
    if (!m_Images.IsCreated()) {
        m_Images.Create(kIconWidth, kIconHeight);
        CBitmap strip;
        if (strip.LoadBitmap(IDB_INSTRUMENT_ICONS))
            m_Images.Add(&strip);
    }
    m_Instruments.m_pImageList = &m_Images;
    const BOOL result = CDialog::OnInitDialog();
    // Dropping the old connection first leaves exactly one, however often the dialog is
    // initialised. It is made after the first fill, so only later changes arrive here.
    QObject::disconnect(m_SelectionChanged);
    m_SelectionChanged =
        QObject::connect(&m_Instruments, &QComboBox::currentIndexChanged, this, [this](int) { TakeSelection(); });
    return result;
}

void CInstrumentOriginal::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ORIGINAL_COMBO, m_Instruments);
    if (InControllersMode())
        SetDlgItemText(IDC_ORIGINAL_GROUP, "Instrument or Controller Sending MIDI Messages");
    SetDlgItemText(IDC_ORIGINAL_TEXT, m_Text);
    // The exchange can run more than once, for example again on OK, but the list is filled only
    // the first time. TakeSelection must follow, because Fill may have selected a default row
    // whose id is not yet in m_InstrumentId.
    if (!m_Filled) {
        m_Filled = true;
        Fill();
        TakeSelection();
    }
}

// Builds the rows anew and selects the one of m_InstrumentId, without changing that member.
// TakeSelection relies on this to go back to the former choice after a row that is no instrument.
void CInstrumentOriginal::Fill()
{
    if (!m_Instruments.GetSafeHwnd())
        return;
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    const bool controllersMode = InControllersMode();
    // Clearing the list and setting the selection would otherwise call TakeSelection, which itself
    // calls Fill for the special rows.
    const QSignalBlocker quiet(&m_Instruments);
    m_Instruments.ResetContent();
    auto add = [this](const CString& text, DWORD icon, DWORD group, int id) {
        // The offset makes the negative ids fit into the low 16 bits without touching the bits
        // above: -1 becomes 14999, -101 becomes 14899, and instrument 0 becomes 15000.
        const DWORD value = static_cast<DWORD>((id + ORIGINAL_ITEM_OFFSET) & 0xFFFF);
        // The item data's layout: the group in bits 28 to 31 (the picture drawn), the icon number in
        // 24 to 27 (the colour class of the text).
        return m_Instruments.AddItem(text, group << 28, icon << 24, value);
    };
    if (!controllersMode) {
        // These two are rows 0 and 1 whenever they are listed. The default selection below counts
        // on that order.
        add("GENERAL MIDI    GM Level 1 - Patch Selection only with PC and without bank select CC", kIconGm, kGroupGm, -1);
        add("GENERAL MIDI    GM Level 2 - Patch Selection with PC and bank select CC", kIconGm, kGroupGm, -2);
    }
    for (int id = 0; id < kInstrumentListSize && instruments; ++id) {
        CInstrument* instrument = instruments->FindInstrument(id);
        // Whether an instrument is enabled matters in controllers mode only. Otherwise each
        // existing one is offered, as a song may have been made for a device that is not in use.
        if (!instrument || (controllersMode && !(m_pSettings && m_pSettings->IsInstrumentEnabled(id))))
            continue;
        CString text;
        text.Format("INSTRUMENT      %s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        add(text, kIconInstrument, kGroupInstrument, instrument->m_TypeId);
    }
    if (controllersMode) {
        for (int number = 0; number < 3 && instruments; ++number) {
            const int id = kControllerIds[number];
            CController* controller = instruments->FindController(id);
            if (!controller || !(m_pSettings && m_pSettings->IsInstrumentEnabled(id)))
                continue;
            CString text;
            text.Format("CONTROLLER      Controller %d: %s", number + 1, controller->m_ModelName.GetString());
            add(text, kIconController, kGroupController, id);
        }
    } else {
        // The user-defined records have no count here; the first null ends the loop. An emptied
        // record keeps its number, so it is skipped and does not end the list.
        for (int index = 0; m_pApp; ++index) {
            CSoundBox* box = m_pApp->GetUserInstrument(index);
            if (!box)
                break;
            if (box->GetId() == INSTRUMENT_NONE)
                continue;  // an emptied record is not listed
            CString text;
            text.Format("USER-DEF        %s", box->m_Name.GetString());
            add(text, kIconUser, kGroupUser, box->GetId());
        }
        // The offset is subtracted because add puts it on again: 14882 - 15000 = -118 goes in, and
        // the row holds 14882, which TakeSelection recognises.
        add("USER-DEF        Add further instruments to list ... (defined with a *.ins file)", kIconUser, kGroupUser,
            ORIGINAL_ITEM_ADD_INSTRUMENTS - ORIGINAL_ITEM_OFFSET);
    }
    // The current id's row; without one the first instrument when a patch has both bank bytes, else GM2.
    int selected = -1;
    for (int i = 0; i < m_Instruments.GetCount(); ++i) {
        const int id = static_cast<int>(m_Instruments.GetItemData(i) & 0xFFFF) - ORIGINAL_ITEM_OFFSET;
        if (id == m_InstrumentId) {
            selected = i;
            break;
        }
    }
    if (selected < 0)
        selected = m_FullPatches > 0 ? 2 : 1;
    // The default row may not exist in a short list. With a single row the selection becomes 0,
    // and with an empty list -1, which means no selection.
    if (selected >= m_Instruments.GetCount())
        selected = m_Instruments.GetCount() - 1;
    m_Instruments.SetCurSel(selected);
}

// Turns the selected row into m_InstrumentId. The two special rows return before the assignment,
// so the former id is still there for Fill to select again.
void CInstrumentOriginal::TakeSelection()
{
    if (!m_Instruments.GetSafeHwnd())
        return;
    const int index = m_Instruments.GetCurSel();
    if (index < 0)
        return;
    const int item = static_cast<int>(m_Instruments.GetItemData(index) & 0xFFFF);
    if (item == ORIGINAL_ITEM_NONE) {
        AfxMessageBox("Selection not allowed!");
        Fill();
        return;
    }
    // The user-defined instruments may have been changed in that dialog whichever button closed
    // it, so the list is rebuilt in any case.
    if (item == ORIGINAL_ITEM_ADD_INSTRUMENTS) {
        CInstrumentsUser users(m_pApp, this);
        users.DoModal();
        Fill();
        return;
    }
    // Reverses the offset: 14998 gives -2, and 15003 gives 3.
    m_InstrumentId = static_cast<std::int16_t>(item - ORIGINAL_ITEM_OFFSET);
}
