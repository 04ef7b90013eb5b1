/*
 * Shows the substitutes of the loaded song or style in one list and half of the look-up table of
 * the chosen one in another. Filling runs one way: DoDataExchange fills the instruments, then the
 * first list; a change of row there fills the second. The two combo boxes store their choice in
 * m_InstrumentId and m_Half and refill the list that depends on it. m_Rows runs parallel to the
 * first list and leads from a row back to a position in the substitute list, which is fetched anew
 * for each fill.
 */
#include "app/ui/dialogs/CDialogLookUpTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSubstitute.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CEditorStyle.h"
#include "app/songs/CSongApplication.h"
#include "app/ui/dialogs/SoundDialogBitmaps.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "app/ui/frame/CIconListBox.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CComboBox.h"
#include "suite/PartParameters.h"

namespace {

constexpr int kEntryIcon = 7;
} // namespace

CDialogLookUpTables::CDialogLookUpTables(CSongApplication* app) : CDialog(IDD_LOOK_UP_TABLES), m_pApp(app) {}

CDialogLookUpTables::~CDialogLookUpTables()
{
    // Destroyed here, while m_Images still exists: both lists hold a pointer to it.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CDialogLookUpTables::Open()
{
    // A window already open is shown and raised with its lists as they stand; a refill takes
    // Refresh.
    if (!GetSafeHwnd())
        Create(IDD_LOOK_UP_TABLES);
    show();
    raise();
}

CSubstituteList* CDialogLookUpTables::Substitutes() const
{
    CEditorPlayer* player = m_pApp ? m_pApp->GetEditorPlayer() : nullptr;
    if (!player)
        return nullptr;
    // Without a style this falls through to the song, whose pointer may be null, so callers check
    // the result.
    if (CEditorStyle* style = player->GetStyle())
        return style;
    return player->GetSong();
}

void CDialogLookUpTables::BuildDialog()
{
    SetWindowText("Substitutes of the Song or Style");
    LoadLookUpTablesImages(&m_Images);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Instrument"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Table"), this), 0, 1);
    m_pInstruments = AddControl<CComboBox>(IDC_LUTS_INSTRUMENT);
    m_pHalf = AddControl<CComboBox>(IDC_LUTS_HALF);
    grid->addWidget(m_pInstruments, 1, 0);
    grid->addWidget(m_pHalf, 1, 1);
    m_pFirst = AddControl<CIconListBox>(IDC_LUTS_FIRST);
    m_pSecond = AddControl<CIconListBox>(IDC_LUTS_SECOND);
    for (CIconListBox* list : {m_pFirst, m_pSecond}) {
        list->ModifyStyle(0, LBS_USETABSTOPS);
        list->m_pImageList = &m_Images;
        list->setMinimumSize(260, 320);
    }
    // The first list's entries begin with a tab: track and sub-track, channel, part, sub-part.
    m_pFirst->SetTabStopsFor(2, {{QStringLiteral("Track - Subtrack"), QStringLiteral("99-W ")},
                                 {QStringLiteral("Ch"), QStringLiteral("99")},
                                 {QStringLiteral("Part"), QStringLiteral("99")},
                                 {QStringLiteral("Sub"), QStringLiteral("W")}});
    // The second's: the parameter's name, its value.
    std::vector<QString> names = {QStringLiteral("Parameter"), QStringLiteral("Sound Patch")};
    // The names gathered here go to SetTabStopsFor as the sample texts of the first column; "Sound
    // Patch" and "Parameter" are added by hand as they do not come from Controller4Parts.
    for (const PART_PARAMETER_TYPE& parameter : Controller4Parts)
        if (parameter.Kept == 1 && parameter.Name[0])
            names.push_back(FromWindows1252(parameter.Name));
    m_pSecond->SetTabStopsFor(0, {names, {QStringLiteral("Value")}});
    grid->addWidget(new CColumnTitles(m_pFirst, {{"Track - Subtrack", 1}, {"Ch", 2}, {"Part", 3}, {"Sub", 4}}, this), 2, 0);
    grid->addWidget(new CColumnTitles(m_pSecond, {{"Parameter", 0}, {"Value", 1}}, this), 2, 1);
    grid->addWidget(m_pFirst, 3, 0);
    grid->addWidget(m_pSecond, 3, 1);
    layout->addLayout(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_LUTS_REFRESH, "Refresh"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close", true));
    layout->addLayout(buttons);

    // The index of an entry is used directly as m_Half, so the order of these strings has to
    // follow the LUT_HALF_* values.
    for (const char* half : {"Received (MIDI)", "Defined (VEXA)", "Sent (MIDI)"})
        m_pHalf->AddString(half);
    QObject::connect(m_pHalf, &QComboBox::activated, this, [this](int index) {
        m_Half = index;
        FillSecond();
    });
    // The signal activated comes from a choice by the user, not from SetCurSel, so FillInstruments
    // can select an entry without starting a refill from here.
    QObject::connect(m_pInstruments, &QComboBox::activated, this, [this](int index) {
        // The item data is unsigned and may be wider than an int. Going back through 32 signed
        // bits restores a negative id: -1 is stored as 4294967295 and read as -1 again.
        m_InstrumentId = index < 0 ? INSTRUMENT_NONE
                                   : static_cast<int>(static_cast<std::int32_t>(m_pInstruments->GetItemData(index)));
        FillFirst();
    });
    QObject::connect(m_pFirst, &QListWidget::currentRowChanged, this, [this](int) { FillSecond(); });
}

void CDialogLookUpTables::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Nothing is read back from the controls, as the handlers store each choice when it is made.
    if (dx->m_bSaveAndValidate)
        return;
    // The instruments come first, because this call may set m_InstrumentId back to INSTRUMENT_NONE
    // and FillFirst filters by it.
    FillInstruments();
    m_pHalf->SetCurSel(m_Half);
    FillFirst();
}

void CDialogLookUpTables::FillInstruments()
{
    m_pInstruments->ResetContent();
    int index = m_pInstruments->AddString("All Instruments");
    m_pInstruments->SetItemData(index, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(INSTRUMENT_NONE)));
    m_pInstruments->SetCurSel(index);
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    CWorkspaceSettings* settings = instruments ? instruments->GetWorkspaceSettings() : nullptr;
    // Without settings the loop does not start and "All Instruments" stays the single entry.
    for (int id = 0; id <= 3 && settings; ++id) {
        CInstrument* instrument = instruments->FindInstrument(id);
        if (!instrument || !settings->IsInstrumentEnabled(id))
            continue;
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        index = m_pInstruments->AddString(text);
        m_pInstruments->SetItemData(index, static_cast<DWORD_PTR>(id));
        if (id == m_InstrumentId)
            m_pInstruments->SetCurSel(index);
    }
    // Entry 0 is still selected when the remembered instrument is gone or no longer enabled; the
    // filter then falls back to all, in step with what the box shows.
    if (m_pInstruments->GetCurSel() == 0)
        m_InstrumentId = INSTRUMENT_NONE;
}

void CDialogLookUpTables::FillFirst()
{
    m_pFirst->ResetContent();
    // The list gets its entries in the order of m_Rows, so FillSecond can use the selected row as
    // an index into it.
    BuildSubstituteRows(Substitutes(), m_InstrumentId, &m_Rows);
    for (const SUBSTITUTE_ROW& row : m_Rows)
        m_pFirst->AddItem(row.Text, kEntryIcon, 0, static_cast<DWORD>(row.Position));
    m_pFirst->FitWidthToEntries();
    m_pSecond->ResetContent();
}

void CDialogLookUpTables::FillSecond()
{
    m_pSecond->ResetContent();
    const int row = m_pFirst->GetCurSel();
    CSubstituteList* list = Substitutes();
    // The row is -1 while nothing is selected; the second list then stays empty.
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || !list)
        return;
    const int position = m_Rows[static_cast<size_t>(row)].Position;
    // The position dates from the last FillFirst, while the list is the current one. If it has
    // shrunk since, say from five substitutes to three, position 4 is refused here.
    if (position < 0 || position >= static_cast<int>(list->m_Substitutes.size()))
        return;
    const CSubstitute& substitute = list->m_Substitutes[static_cast<size_t>(position)];
    SUBPART_LUT sub;
    std::vector<CString> lines;
    // When no snapshot can be taken, lines stays empty and so does the list.
    if (TakeLookUpTableSnapshot(substitute.m_pInstrument, substitute.m_PartIndex, substitute.m_SubPart, &sub, nullptr))
        BuildLookUpTableHalf(&sub, substitute.m_pInstrument, m_Half, false, &lines);
    // The half also serves as the icon index, so entries of the three halves use images 0, 1 and
    // 2.
    for (const CString& line : lines)
        m_pSecond->AddItem(line, m_Half, 0, 0);
    m_pSecond->FitWidthToEntries();
}

void CDialogLookUpTables::Refresh()
{
    // UpdateData(FALSE) runs DoDataExchange in the filling direction; it needs the controls, hence
    // the test for a window.
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

BOOL CDialogLookUpTables::OnCommand(UINT id)
{
    if (static_cast<int>(id) == IDC_LUTS_REFRESH) {
        Refresh();
        return TRUE;
    }
    return CDialog::OnCommand(id);
}

void CDialogLookUpTables::OnOK()
{
    // A modeless window is destroyed rather than ended with a result. m_Half and m_InstrumentId
    // live in the object, so the next Open starts with them.
    DestroyWindow();
}

void CDialogLookUpTables::OnCancel()
{
    DestroyWindow();
}
