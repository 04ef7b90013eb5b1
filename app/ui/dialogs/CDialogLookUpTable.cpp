/*
 * Shows the look-up table of one sub-part of an instrument part, and can reset or export the
 * tables. The selection is three numbers (instrument id, part, sub-part), and Refresh rebuilds the
 * boxes, the list and the caption from them. The box handlers store the new number and call
 * Refresh, as does ShowPart for callers outside. The list reads m_Rows through the Rows adapter,
 * so FillList first rebuilds the vector and then resets the list. The dialog is modeless: closing
 * destroys the window but leaves the object and its selection.
 */
#include "app/ui/dialogs/CDialogLookUpTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/instruments/CInputMIDI.h"
#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CComboBox.h"

namespace {

// The part that plays the drums.
constexpr int kDrumPart = 9;
// Entries 164 to 168 keep their values.
constexpr int kReinitSkipMask = 0x133;

// The case of the letters does not matter: "Table.CSV" counts as well. The length is tested first,
// so a shorter path is simply no match.
bool EndsWithCsv(const CString& path)
{
    const int n = path.GetLength();
    if (n < 4)
        return false;
    CString end = path.Right(4);
    end.MakeLower();
    return end == ".csv";
}

// The folder comes without its final slash; a bare file name gives an empty folder.
CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash);
}

} // namespace

// The list's rows: the dialog's rows as they are now.
class CDialogLookUpTable::Rows : public CColumnListRows {
public:
    // Keeps a pointer to the dialog's vector, not a copy, so the list sees new rows as soon as
    // they are built.
    explicit Rows(const std::vector<LUT_ROW>* rows) : m_pRows(rows) {}
    int RowCount() const override { return static_cast<int>(m_pRows->size()); }
    CString CellText(int row, int column) const override
    {
        const LUT_ROW& r = (*m_pRows)[static_cast<size_t>(row)];
        // The column numbers follow the order given to SetColumns in BuildDialog; change both
        // together.
        switch (column) {
        case 0:
            return r.Type;
        case 1:
            return r.Number;
        case 2:
            return r.Received;
        case 3:
            return r.Defined;
        case 4:
            return r.Sent;
        case 5:
            return r.Adapt;
        default:
            return CString();
        }
    }
    bool RowColour(int row, DWORD* colour) const override
    {
        *colour = (*m_pRows)[static_cast<size_t>(row)].Colour;
        // True for every row, since each row carries its own colour.
        return true;
    }
    DWORD_PTR RowData(int row) const override { return static_cast<DWORD_PTR>((*m_pRows)[static_cast<size_t>(row)].Entry); }

private:
    const std::vector<LUT_ROW>* m_pRows;
};

// The adapter gets the address of m_Rows and reads nothing from it yet.
CDialogLookUpTable::CDialogLookUpTable(CInstrumentApplication* app)
    : CDialog(IDD_LOOK_UP_TABLE), m_pApp(app), m_pRows(std::make_unique<Rows>(&m_Rows))
{
}

CDialogLookUpTable::~CDialogLookUpTable()
{
    // The window goes first, while m_pRows and m_Rows still exist, because the list reads its rows
    // through them.
    if (GetSafeHwnd())
        DestroyWindow();
}

// The instrument is looked up by id at each use instead of being kept as a pointer. The result is
// null when none is chosen or the id is not found, so callers test it.
CInstrument* CDialogLookUpTable::Instrument() const
{
    return m_pApp && m_InstrumentId != INSTRUMENT_NONE ? m_pApp->FindInstrument(m_InstrumentId) : nullptr;
}

void CDialogLookUpTable::BuildDialog()
{
    SetWindowText("Look Up Table");
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("Instrument"), this), 0, 0);
    choices->addWidget(new QLabel(QStringLiteral("Channel / Part"), this), 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("Sub-Part"), this), 0, 2);
    m_pInstruments = AddControl<CComboBox>(IDC_LUT_INSTRUMENT);
    m_pParts = AddControl<CComboBox>(IDC_LUT_PART);
    m_pSubParts = AddControl<CComboBox>(IDC_LUT_SUB_PART);
    m_pInstruments->setMinimumWidth(180);
    m_pParts->setMinimumWidth(180);
    m_pSubParts->setMinimumWidth(220);
    choices->addWidget(m_pInstruments, 1, 0);
    choices->addWidget(m_pParts, 1, 1);
    choices->addWidget(m_pSubParts, 1, 2);
    auto* numbers = AddControl<QGroupBox>(0, "Values");
    auto* numberRow = new QHBoxLayout(numbers);
    numberRow->addWidget(AddControl<QRadioButton>(IDC_LUT_DECIMAL, "Dec"));
    numberRow->addWidget(AddControl<QRadioButton>(IDC_LUT_HEXADECIMAL, "Hex"));
    choices->addWidget(numbers, 0, 3, 2, 1);
    choices->setColumnStretch(4, 1);
    layout->addLayout(choices);

    m_pList = AddControl<CColumnList>(IDC_LUT_LIST);
    m_pList->SetColumns({{"Type", 96}, {"CC #", 55}, {"Received (MIDI)", 110}, {"Defined (VEXA)", 110},
                         {"Sent (MIDI)", 100}, {"Adapt Mode", 120}});
    // The list gets a plain pointer; the dialog keeps ownership of the adapter.
    m_pList->SetRows(m_pRows.get());
    m_pList->setMinimumSize(620, 360);
    layout->addWidget(m_pList, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_LUT_REFRESH, "Refresh/ Update"));
    buttons->addWidget(AddButton(IDC_LUT_REINIT_PART, "Re-Init Part"));
    buttons->addWidget(AddButton(IDC_LUT_REINIT_ALL, "Re-Init all Parts"));
    buttons->addWidget(AddButton(IDC_LUT_EXPORT_PART, "Export Part"));
    buttons->addWidget(AddButton(IDC_LUT_EXPORT_ALL, "Export all Parts"));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "Close", true));
    layout->addLayout(buttons);

    // The activated signal comes from a choice by the user, not from a selection set in code, so
    // refilling the boxes does not start these handlers. Choosing the entry already shown sends it
    // too.
    QObject::connect(m_pInstruments, &QComboBox::activated, this, [this](int) { OnInstrumentChanged(); });
    QObject::connect(m_pParts, &QComboBox::activated, this, [this](int) { OnPartChanged(); });
    QObject::connect(m_pSubParts, &QComboBox::activated, this, [this](int) { OnSubPartChanged(); });
}

BOOL CDialogLookUpTable::OnInitDialog()
{
    CDialog::OnInitDialog();
    Refresh();
    return TRUE;
}

// Reuses an open window and creates one otherwise. If ShowPart turns the request down, the window
// still opens, with the earlier selection.
void CDialogLookUpTable::CreateForPart(int instrumentId, int part, int subPart)
{
    if (!GetSafeHwnd())
        Create(IDD_LOOK_UP_TABLE);
    ShowPart(instrumentId, part, subPart);
}

void CDialogLookUpTable::ShowPart(int instrumentId, int part, int subPart)
{
    if (instrumentId == INSTRUMENT_NONE || !m_pApp)
        return;
    CInstrument* instrument = m_pApp->FindInstrument(instrumentId);
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    // An unknown or disabled instrument leaves the present selection untouched.
    if (!instrument || !settings || !settings->IsInstrumentEnabled(instrumentId))
        return;
    m_InstrumentId = instrumentId;
    m_Part = part;
    m_SubPart = subPart;
    // Without a window the numbers are just stored; OnInitDialog shows them once the window is
    // created. The part and sub-part are not checked here, but FillSubParts checks the part's
    // range before using it as an index.
    if (GetSafeHwnd())
        Refresh();
}

void CDialogLookUpTable::GetSelection(int* instrumentId, int* part, int* subPart) const
{
    if (instrumentId)
        *instrumentId = m_InstrumentId;
    if (part)
        *part = m_Part;
    if (subPart)
        *subPart = m_SubPart;
}

// The boxes are filled from left to right because each depends on the one before: FillInstruments
// may choose an instrument, whose parts FillParts lists, and FillSubParts needs both. The list and
// caption come last, when the selection is settled. m_Filling keeps the box handlers quiet
// meanwhile.
void CDialogLookUpTable::Refresh()
{
    if (!GetSafeHwnd())
        return;
    m_Filling = true;
    FillInstruments();
    FillParts();
    FillSubParts();
    m_Filling = false;
    CheckDlgButton(IDC_LUT_DECIMAL, m_Hexadecimal ? 0 : 1);
    CheckDlgButton(IDC_LUT_HEXADECIMAL, m_Hexadecimal ? 1 : 0);
    FillList();
    UpdateCaption();
}

void CDialogLookUpTable::FillInstruments()
{
    m_pInstruments->ResetContent();
    CWorkspaceSettings* settings = m_pApp ? m_pApp->GetWorkspaceSettings() : nullptr;
    int selected = -1;
    for (int id = 0; id <= 3 && settings; ++id) {
        CInstrument* instrument = m_pApp->FindInstrument(id);
        if (!instrument || !settings->IsInstrumentEnabled(id))
            continue;
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        const int index = m_pInstruments->AddString(text);
        // The id is kept as item data because skipped instruments shift the positions: with ids 0
        // and 2 enabled, the box has two entries and id 2 is not at index 2.
        m_pInstruments->SetItemData(index, static_cast<DWORD_PTR>(id));
        if (id == m_InstrumentId)
            selected = index;
    }
    // A single available instrument is chosen without asking, and its id is stored so that the
    // parts can be listed. With several and no match, the box shows none.
    if (selected < 0 && m_pInstruments->GetCount() == 1) {
        selected = 0;
        m_InstrumentId = static_cast<int>(m_pInstruments->GetItemData(0));
    }
    m_pInstruments->SetCurSel(selected);
}

void CDialogLookUpTable::FillParts()
{
    m_pParts->ResetContent();
    CInstrument* instrument = Instrument();
    if (!instrument || !instrument->m_Parts)
        return;
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    const int mode = m_pApp->GetOperationMode();
    // Disabled parts are left out, so the item data holds the part's index. The label takes the
    // number counted from 1, and so does the channel text: receive channel 9 reads "Ch 10: ". A
    // channel outside 0 to 15 reads "Ch --: ".
    for (int p = 0; p < instrument->m_PartCount; ++p) {
        CInstrumentPart* part = instrument->m_Parts[p];
        if (!part || !part->IsEnabled())
            continue;
        CString label;
        instrument->FormatPartLabel(mode, &label, false, p + 1, -1, settings);
        const int channel = part->GetRxChannel();
        CString text;
        if (channel >= 0 && channel <= 15)
            text.Format("Ch %02d: ", channel + 1);
        else
            text = "Ch --: ";
        text += label;
        const int index = m_pParts->AddString(text);
        m_pParts->SetItemData(index, static_cast<DWORD_PTR>(p));
        if (p == m_Part)
            m_pParts->SetCurSel(index);
    }
}

void CDialogLookUpTable::FillSubParts()
{
    m_pSubParts->ResetContent();
    CInstrument* instrument = Instrument();
    if (!instrument || m_Part < 0 || m_Part >= instrument->m_PartCount || !instrument->m_Parts)
        return;
    CInstrumentPart* part = instrument->m_Parts[m_Part];
    PART_LUT* lut = part ? part->GetPartLut() : nullptr;
    if (!lut)
        return;
    // The received keys under the lock; the names after it.
    std::vector<int> keys;
    {
        // The lock lasts to the end of this block, so it is not held during the sound searches
        // below.
        CPartLutLock lock(lut);
        for (int s = 0; s < lut->SubPartCount && lut->SubParts; ++s)
            keys.push_back(lut->SubParts[s].ReceivedKey);
    }
    int selected = -1;
    for (size_t s = 0; s < keys.size(); ++s) {
        CString name;
        // A patch received without bank select names no sound by itself: the sound the sub-part plays.
        const SOUND_TYPE* sound = keys[s] >= 0 ? instrument->FindSoundByKey(keys[s], true) : nullptr;
        // Also reached when the key is valid but no sound has it. If this finds nothing either,
        // the name stays empty and the entry shows just its letter.
        if (!sound)
            sound = instrument->FindPartSound(m_Part, static_cast<int>(s));
        if (sound)
            RecordGetName(sound, &name);
        CString text;
        // The letters start again after Z: index 27 shows B. The item data holds the true index,
        // so such entries stay distinct.
        text.Format("%c: %s", static_cast<char>('A' + static_cast<int>(s % 26)), name.GetString());
        const int index = m_pSubParts->AddString(text);
        m_pSubParts->SetItemData(index, static_cast<DWORD_PTR>(s));
        if (static_cast<int>(s) == m_SubPart)
            selected = index;
    }
    // No sub-part chosen: the box shows none, as the list shows no table.
    m_pSubParts->SetCurSel(selected);
}

void CDialogLookUpTable::FillList()
{
    // The rows are built from a copy of the sub-part's table. When no copy can be taken, sub is
    // not used and the row builder gets null instead.
    SUBPART_LUT sub;
    const bool shown = TakeLookUpTableSnapshot(Instrument(), m_Part, m_SubPart, &sub, nullptr);
    BuildLookUpTableRows(shown ? &sub : nullptr, Instrument(), m_Hexadecimal, &m_Rows);
    if (m_pList)
        m_pList->Reset();
}

void CDialogLookUpTable::UpdateCaption()
{
    // Without an instrument or a part the general title remains. The part is counted from 1, so
    // m_Part 9 is shown as "Part 10".
    CInstrument* instrument = Instrument();
    CString caption = "Substitution Table";
    if (instrument && m_Part >= 0)
        caption.Format("%s %s: Substitution Table: Part %d", instrument->m_MakerName.GetString(),
                       instrument->m_ModelName.GetString(), m_Part + 1);
    if (GetSafeHwnd())
        SetWindowText(caption);
}

void CDialogLookUpTable::OnInstrumentChanged()
{
    if (m_Filling)
        return;
    const int index = m_pInstruments->GetCurSel();
    if (index < 0)
        return;
    const int id = static_cast<int>(m_pInstruments->GetItemData(index));
    // Choosing the same instrument again keeps the part and sub-part.
    if (id == m_InstrumentId)
        return;
    m_InstrumentId = id;
    // Part and sub-part numbers belong to the previous instrument, so both are cleared before
    // Refresh reads them.
    m_Part = -1;
    m_SubPart = -1;
    Refresh();
}

void CDialogLookUpTable::OnPartChanged()
{
    if (m_Filling)
        return;
    const int index = m_pParts->GetCurSel();
    if (index < 0)
        return;
    // m_SubPart keeps its index across parts. From sub-part C, a part with three or more sub-parts
    // shows its own C; in a part with fewer, the box shows none.
    m_Part = static_cast<int>(m_pParts->GetItemData(index));
    Refresh();
}

void CDialogLookUpTable::OnSubPartChanged()
{
    if (m_Filling)
        return;
    const int index = m_pSubParts->GetCurSel();
    if (index < 0)
        return;
    m_SubPart = static_cast<int>(m_pSubParts->GetItemData(index));
    Refresh();
}

void CDialogLookUpTable::OnNumberMode(bool hexadecimal)
{
    m_Hexadecimal = hexadecimal;
    // Just the number format changes, so the boxes and caption need no refresh.
    FillList();
}

// Resets the tables of one part and shows nothing itself; both callers refresh once afterwards. A
// part outside the range, without an object or without a table is passed over. Index 9, the drum
// part, is initialised with the drum argument set to 1.
void CDialogLookUpTable::ReinitPart(CInstrument* instrument, int part)
{
    if (!instrument || part < 0 || part >= instrument->m_PartCount || !instrument->m_Parts)
        return;
    CInstrumentPart* partObject = instrument->m_Parts[part];
    if (PART_LUT* lut = partObject ? partObject->GetPartLut() : nullptr)
        PartLutInitDefaults(lut, kReinitSkipMask, part == kDrumPart ? 1 : 0, partObject, false, true, m_pApp);
}

void CDialogLookUpTable::OnReinitPart()
{
    CInstrument* instrument = Instrument();
    // Called with null outputs, the snapshot serves as a test that the selection has a table. The
    // reset then covers the whole part, not just the chosen sub-part.
    if (!TakeLookUpTableSnapshot(instrument, m_Part, m_SubPart, nullptr, nullptr))
        return;
    ReinitPart(instrument, m_Part);
    Refresh();
}

void CDialogLookUpTable::OnReinitAll()
{
    CInstrument* instrument = Instrument();
    CInputMIDI* input = instrument ? instrument->GetInputThread() : nullptr;
    if (!input)
        return;
    // Bounded by both counts, since the input thread and the instrument each have their own number
    // of parts.
    for (int p = 0; p < input->GetPartLutCount() && p < instrument->m_PartCount; ++p)
        ReinitPart(instrument, p);
    Refresh();
}

void CDialogLookUpTable::OnExport(bool all)
{
    CInstrument* instrument = Instrument();
    // A table must be selected even when all parts are exported.
    if (!TakeLookUpTableSnapshot(instrument, m_Part, m_SubPart, nullptr, nullptr)) {
        m_pApp->ShowMessageBox("No data to be exported!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CWorkspaceSettings* settings = m_pApp->GetWorkspaceSettings();
    const CString folder = settings ? settings->m_FolderCsvExport : CString();
    CString name;
    // The suggested name depends on the scope: all parts use the maker and model, while m_Part 9
    // alone gives "Table Channel 10.csv".
    if (all)
        name.Format("Table %s %s.%s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString(), "csv");
    else
        name.Format("Table Channel %02d.%s", m_Part + 1, "csv");
    CString path;
    if (!m_pApp->ChooseSaveFile("Export Look-Up Table", "CSV File (*.csv)|*.csv|", "*.csv", folder, name, &path))
        return;
    // The export takes the path without its ending: "/music/Table.CSV" becomes "/music/Table". The
    // message below adds ".csv" again to name the file.
    CString base = EndsWithCsv(path) ? path.Left(path.GetLength() - 4) : path;
    // The folder is stored before the export runs, so it is remembered even if the file cannot be
    // opened.
    m_pApp->SetCsvExportFolder(FolderOf(path));
    // A part of -1 stands for all parts. Just the result 2 brings up a message.
    if (ExportLookUpTables(instrument, all ? -1 : m_Part, m_Hexadecimal, base) == 2) {
        CString text;
        text.Format("Cannot open file \"%s\" to save data!", (base + ".csv").GetString());
        m_pApp->ShowMessageBox(text, MB_OK | MB_ICONERROR);
    }
}

BOOL CDialogLookUpTable::OnCommand(UINT id)
{
    switch (static_cast<int>(id)) {
    case IDC_LUT_DECIMAL:
        OnNumberMode(false);
        return TRUE;
    case IDC_LUT_HEXADECIMAL:
        OnNumberMode(true);
        return TRUE;
    case IDC_LUT_REFRESH:
        Refresh();
        return TRUE;
    case IDC_LUT_REINIT_PART:
        OnReinitPart();
        return TRUE;
    case IDC_LUT_REINIT_ALL:
        OnReinitAll();
        return TRUE;
    case IDC_LUT_EXPORT_PART:
        OnExport(false);
        return TRUE;
    case IDC_LUT_EXPORT_ALL:
        OnExport(true);
        return TRUE;
    default:
        // Other commands, among them IDOK from the Close button, go to the base class.
        return CDialog::OnCommand(id);
    }
}

void CDialogLookUpTable::OnOK()
{
    // The window is destroyed directly, as it was opened with Create. The object stays, and
    // CreateForPart can open it again.
    DestroyWindow();
}

// The same as Close: there is nothing to take back, because a reset acts on the tables at once.
void CDialogLookUpTable::OnCancel()
{
    DestroyWindow();
}
