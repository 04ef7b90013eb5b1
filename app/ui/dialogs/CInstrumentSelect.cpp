/*
 * Offers the enabled instruments of the instrument list and keeps the id of the chosen one. A data
 * exchange towards the dialog fills the combo box and selects the id set beforehand. Afterwards
 * each change of the selection goes through TakeSelection into m_InstrumentId, so the caller can
 * read the id once DoModal has returned.
 */
#include "app/ui/dialogs/CInstrumentSelect.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentApplication.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/dialogs/DialogIds.h"

namespace {

constexpr int kInstrumentListSize = 4;  // the instrument list: ids 0 to 3

} // namespace

CInstrumentSelect::CInstrumentSelect(CInstrumentApplication* app, CWnd* parent)
    : CDialog(IDD_INSTRUMENT_SELECT, parent), m_pApp(app), m_pSettings(app ? app->GetWorkspaceSettings() : nullptr)
{
}

void CInstrumentSelect::BuildDialog()
{
    SetWindowText("Select Instrument");
    auto* layout = new QVBoxLayout(this);
    auto* group = AddControl<QGroupBox>(0, "Instrument");
    auto* inside = new QVBoxLayout(group);
    auto* combo = AddControl<CComboBox>(IDC_INSTRUMENT_COMBO);
    combo->setMinimumWidth(280);
    inside->addWidget(combo);
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

BOOL CInstrumentSelect::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // The bound combo box (after the data exchange) takes each change of the selection at once.
    QObject::disconnect(m_SelectionChanged);
    m_SelectionChanged =
        QObject::connect(&m_Instruments, &QComboBox::currentIndexChanged, this, [this](int) { TakeSelection(); });
    return result;
}

void CInstrumentSelect::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_INSTRUMENT_COMBO, m_Instruments);
    // The list is built only when data goes to the dialog. The selection is taken in both
    // directions: after filling, because a default row may have been selected, and on OK as a last
    // reading.
    if (!dx->m_bSaveAndValidate)
        Fill();
    TakeSelection();
}

void CInstrumentSelect::Fill()
{
    if (!m_Instruments.GetSafeHwnd())
        return;
    const std::int16_t current = m_InstrumentId;
    // Without this, clearing and refilling could report selections that the user never made, and
    // TakeSelection would store them.
    const QSignalBlocker quiet(&m_Instruments);
    m_Instruments.ResetContent();
    int selected = -1;
    for (int id = 0; id < kInstrumentListSize && m_pApp; ++id) {
        CInstrument* instrument = m_pApp->FindInstrument(id);
        // Without settings no instrument counts as enabled, and the list stays empty.
        if (!instrument || !m_pSettings || !m_pSettings->IsInstrumentEnabled(id))
            continue;
        CString text;
        text.Format("%s %s", instrument->m_MakerName.GetString(), instrument->m_ModelName.GetString());
        const int index = m_Instruments.AddString(text);
        if (index < 0)
            continue;
        // Rows and ids differ as soon as one instrument is left out: with only 0 and 2 enabled,
        // row 1 stands for id 2. So the id is stored with the row.
        m_Instruments.SetItemData(index, static_cast<DWORD_PTR>(id));
        if (id == current)
            selected = index;
    }
    // If the current id is not listed, the first row takes its place. An empty list gets -1, and
    // TakeSelection then leaves the id unchanged.
    if (selected < 0 && m_Instruments.GetCount() > 0)
        selected = 0;
    m_Instruments.SetCurSel(selected);
}

void CInstrumentSelect::TakeSelection()
{
    if (!m_Instruments.GetSafeHwnd())
        return;
    const int index = m_Instruments.GetCurSel();
    if (index >= 0)
        m_InstrumentId = static_cast<std::int16_t>(m_Instruments.GetItemData(index));
}
