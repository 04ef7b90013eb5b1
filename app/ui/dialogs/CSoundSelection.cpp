/*
 * Runs the sound substitution dialog: six combo boxes choose what is listed, and a double-click
 * substitutes the selected sounds. The boxes are read into m_Filter, m_List builds its rows from
 * that, and the Rows adapter lets the column list read them in place. Since the view holds no rows
 * of its own, it is reset after m_List has changed. A change of model also renews the bank
 * choices, as those come from m_List for the instrument set there.
 */
#include "app/ui/dialogs/CSoundSelection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/instruments/CSoundBox.h"
#include "app/songs/CSongApplication.h"
#include "app/ui/dialogs/SoundDialogBitmaps.h"
#include "app/ui/dialogs/SoundDialogIds.h"
#include "platform/ui/CColumnList.h"
#include "platform/ui/CColumnListRows.h"
#include "platform/ui/CComboBox.h"

namespace {

// Added to an instrument id when it is stored as item data and taken off again in
// ChosenInstrument; General MIDI, id -1, is stored as 14999.
constexpr int kModelOffset = 15000;
constexpr const char* kSeparator = "---------------------------------";

} // namespace

// The list's rows: the selection list's rows as they are now.
class CSoundSelection::Rows : public CColumnListRows {
public:
    // Keeps a pointer and copies nothing, so the selection list must outlive this object. RowData
    // and RowIcon index without a check and rely on rows below RowCount.
    explicit Rows(const CSoundSelectionList* list) : m_pList(list) {}
    int RowCount() const override { return static_cast<int>(m_pList->GetRows().size()); }
    CString CellText(int row, int column) const override { return m_pList->CellText(row, column); }
    DWORD_PTR RowData(int row) const override { return m_pList->GetRows()[static_cast<size_t>(row)].Data; }
    int RowIcon(int row) const override { return m_pList->GetRows()[static_cast<size_t>(row)].Image; }

private:
    const CSoundSelectionList* m_pList;
};

CSoundSelection::CSoundSelection(CSongApplication* app, CWnd* parent)
    : CDialog(IDD_SOUND_SELECTION, parent), m_List(app), m_Workspace(app), m_pApp(app),
      m_pRows(std::make_unique<Rows>(&m_List))
{
}

// Defined here, where Rows is a complete type, which deleting the object in m_pRows needs.
CSoundSelection::~CSoundSelection() = default;

void CSoundSelection::BuildDialog()
{
    SetWindowText("Sound Substitution Table");
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QGridLayout;
    // Each entry names the member that receives its combo box, so the loop below both creates the
    // box and sets the pointer. Labels go into grid row 0, boxes into row 1, in this order from
    // left to right.
    const struct {
        const char* label;
        int id;
        CComboBox** combo;
        int width;
    } combos[6] = {{"Model ", IDC_SELECTION_MODEL, &m_pModels, 220},
                   {"Sound Type", IDC_SELECTION_TYPE, &m_pTypes, 100},
                   {"Sort List", IDC_SELECTION_SORT, &m_pNumbering, 90},
                   {"Filter Sound Category", IDC_SELECTION_CATEGORY, &m_pCategories, 200},
                   {"Filter PC", IDC_SELECTION_PROGRAM, &m_pPrograms, 80},
                   {"Filter Sound Bank", IDC_SELECTION_BANK, &m_pBanks, 240}};
    for (int i = 0; i < 6; ++i) {
        choices->addWidget(new QLabel(QString::fromLatin1(combos[i].label), this), 0, i);
        *combos[i].combo = AddControl<CComboBox>(combos[i].id);
        (*combos[i].combo)->setMinimumWidth(combos[i].width);
        choices->addWidget(*combos[i].combo, 1, i);
    }
    layout->addLayout(choices);
    m_pList = AddControl<CColumnList>(IDC_SELECTION_LIST);
    m_pList->setMinimumSize(900, 420);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Double-click a sound (or several selected sounds) to define its substitute."), this));
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);

    // The activated signal comes only from a choice by the user. Filling a box or setting its
    // selection in code therefore does not rebuild the list.
    QObject::connect(m_pModels, &QComboBox::activated, this, [this](int) { OnModelChanged(); });
    for (CComboBox* combo : {m_pTypes, m_pNumbering, m_pCategories, m_pPrograms, m_pBanks})
        QObject::connect(combo, &QComboBox::activated, this, [this](int) { OnFilterChanged(); });
}

BOOL CSoundSelection::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The combo boxes: category, then instrument, bank, program, sound type, numbering.
    m_pCategories->AddString("NONE ");
    m_pCategories->SetItemData(0, 0);
    // Starts at 1 because category 0 is the "NONE " entry added above; its data 0 is also what
    // OnFilterChanged takes for no category.
    for (int row = 1; row < SOUND_CATEGORY_COUNT; ++row) {
        const int index = m_pCategories->AddString(SOUND_CATEGORY[row].LongName);
        m_pCategories->SetItemData(index, static_cast<DWORD_PTR>(row));
    }
    const int drums = m_pCategories->AddString("Drum Sets");
    m_pCategories->SetItemData(drums, SOUND_SELECTION_DRUM_SETS);
    m_pCategories->SetCurSel(0);
    // The order matters: the models must be filled before one can be read as chosen, and m_List
    // must know the instrument before FillBanks asks it for banks.
    FillModels();
    m_Filter.InstrumentId = ChosenInstrument();
    m_List.SetInstrument(m_Filter.InstrumentId);
    FillBanks();
    m_pPrograms->AddString("NONE");
    // Program 0 is a real choice, so -1 stands for no filter.
    m_pPrograms->SetItemData(0, static_cast<DWORD_PTR>(-1));
    for (int program = 0; program < 128; ++program) {
        CString text;
        text.Format("%03d", program);
        m_pPrograms->SetItemData(m_pPrograms->AddString(text), static_cast<DWORD_PTR>(program));
    }
    m_pPrograms->SetCurSel(0);
    m_pTypes->AddString("Sounds");
    m_pTypes->AddString("Drum Sets");
    m_pTypes->SetCurSel(0);
    m_pNumbering->AddString("0...127");
    m_pNumbering->AddString("1...128");
    m_pNumbering->SetCurSel(0);

    m_pList->SetColumns({{"Sound", 132}, {"Category", 90}, {"Sound Bank", 135}, {"Prog.Ch.", 55}, {"CC 00", 42},
                         {"CC 32", 42}, {"Instrument", 110}, {"Sound", 140}});
    RegisterSoundDialogBitmaps();
    m_pList->SetImages({IDB_SELECTION_NONE, IDB_SELECTION_SELECTED, IDB_SELECTION_SUGGESTED});
    m_pList->SetMultipleSelection(true);
    m_pList->SetRows(m_pRows.get());
    m_pList->OnColumnClick = [this](int column) { OnColumnClick(column); };
    m_pList->OnRowDoubleClick = [this](int) { OnDoubleClick(); };
    // Comes last, when the view has its columns, images and rows to show the result.
    BuildList();
    return TRUE;
}

void CSoundSelection::FillModels()
{
    m_pModels->ResetContent();
    auto add = [this](const char* text, int id) {
        const int index = m_pModels->AddString(text);
        m_pModels->SetItemData(index, static_cast<DWORD_PTR>(id + kModelOffset));
    };
    add("General MIDI", -1);
    add("General MIDI 2", -2);
    // The separators are ordinary entries that can be chosen; they carry INSTRUMENT_NONE, so
    // choosing one makes that the filter's instrument.
    add(kSeparator, INSTRUMENT_NONE);
    CInstrumentApplication* instruments = m_pApp ? m_pApp->Instruments() : nullptr;
    for (int id = 0; id <= 3 && instruments; ++id) {
        if (CInstrument* instrument = instruments->FindInstrument(id)) {
            CString text;
            text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
            add(text, id);
        }
    }
    std::vector<CSoundBox*> users;
    // The application is asked by position until it returns null. Without an application the loop
    // does not run and the General MIDI entries remain.
    for (int i = 0; m_pApp; ++i) {
        CSoundBox* box = m_pApp->GetUserInstrument(i);
        if (!box)
            break;
        // Instruments without a name or with the id INSTRUMENT_NONE are left out; if none remains,
        // the second separator is not added either.
        if (!box->m_Name.IsEmpty() && box->GetId() != INSTRUMENT_NONE)
            users.push_back(box);
    }
    if (!users.empty()) {
        add(kSeparator, INSTRUMENT_NONE);
        // Walks backwards, so the last user-defined instrument comes first.
        for (auto it = users.rbegin(); it != users.rend(); ++it)
            add((*it)->m_Name, (*it)->GetId());
    }
    m_pModels->SetCurSel(0);
}

void CSoundSelection::FillBanks()
{
    m_pBanks->ResetContent();
    m_pBanks->AddString(" NONE ");
    m_pBanks->SetItemData(0, static_cast<DWORD_PTR>(-1));
    for (const SOUND_SELECTION_BANK& bank : m_List.GetBanks())
        m_pBanks->SetItemData(m_pBanks->AddString(bank.Text), static_cast<DWORD_PTR>(bank.Value));
    m_pBanks->SetCurSel(0);
    // The box is back on " NONE ", and the filter has to follow: a bank value of the previous
    // instrument would otherwise go on filtering unseen.
    m_Filter.Bank = -1;
}

int CSoundSelection::ChosenInstrument() const
{
    const int index = m_pModels->GetCurSel();
    if (index < 0)
        return INSTRUMENT_NONE;
    // Undoes the offset of FillModels: 14999 becomes -1 again, and 15002 becomes 2.
    return static_cast<int>(static_cast<std::int32_t>(m_pModels->GetItemData(index))) - kModelOffset;
}

void CSoundSelection::OnModelChanged()
{
    const int id = ChosenInstrument();
    const bool changed = id != m_Filter.InstrumentId;
    m_Filter.InstrumentId = id;
    m_List.SetInstrument(id);
    // Choosing the same model again leaves the bank box and its filter as they are; the list is
    // rebuilt either way.
    if (changed)
        FillBanks();
    BuildList();
}

void CSoundSelection::OnFilterChanged()
{
    // Reads the number stored with the chosen entry. The step through 32 bits brings back a stored
    // -1 as -1, and a box with no selection gives the value for no filter.
    auto data = [](CComboBox* combo, int none) {
        const int index = combo->GetCurSel();
        return index < 0 ? none : static_cast<int>(static_cast<std::int32_t>(combo->GetItemData(index)));
    };
    // Sound type and numbering have no item data; the position in the box is the value, 0 for the
    // first entry, so the order of the AddString calls in OnInitDialog counts.
    m_Filter.SoundType = m_pTypes->GetCurSel();
    m_Filter.Numbering = m_pNumbering->GetCurSel();
    m_Filter.Category = data(m_pCategories, 0);
    m_Filter.Program = data(m_pPrograms, -1);
    m_Filter.Bank = data(m_pBanks, -1);
    BuildList();
}

void CSoundSelection::BuildList()
{
    // Build comes first, since the reset makes the view read the rows through the adapter, and it
    // must find the new ones.
    m_List.Build(m_Filter);
    if (m_pList)
        m_pList->Reset();
}

void CSoundSelection::OnColumnClick(int column)
{
    m_List.OnColumnClick(column);
    if (m_pList)
        m_pList->Reset();
}

void CSoundSelection::OnDoubleClick()
{
    if (!m_pList)
        return;
    // The adapter passes rows on one to one, so the view's row numbers can go to m_List without
    // conversion.
    const std::vector<int> rows = m_pList->GetSelectedRows();
    // The view is renewed only on a result of 0; with any other it keeps its present state.
    if (m_List.SubstituteRows(rows, &m_Workspace) == 0)
        m_pList->Reset();
}
