/*
 * Collects the name, instrument, part and drums switch for a new track in m_Values, from which
 * GetResult later answers the caller. The constructor fills that record through InitTrackAdd. The
 * boxes and the check box write their choices into it as soon as they change, while the name is
 * carried by DoDataExchange. The part list depends on the instrument, so it is rebuilt after each
 * choice of an instrument.
 */
#include "app/ui/dialogs/CDialogTrackAdd.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/application/CMiruvoApp.h"
#include "app/ui/dialogs/EditorDialogIds.h"
#include "app/ui/dialogs/TrackChoiceCombo.h"
#include "platform/base/MessageBox.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CEdit.h"

CDialogTrackAdd::CDialogTrackAdd(CMiruvoApp* app, CEditorSong* workspace, bool* failed, CWnd* parent)
    : CDialog(IDD_TRACK_ADD, parent), m_pApp(app), m_pWorkspace(workspace)
{
    // The start values are worked out before any window exists, so the caller can look at the
    // failure flag and skip showing the dialog. The flag pointer may be null.
    m_Values = InitTrackAdd(app, workspace);
    if (failed)
        *failed = m_Values.Failed;
}

void CDialogTrackAdd::BuildDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* nameGroup = AddControl<QGroupBox>(0, "Name of Track");
    auto* nameLayout = new QVBoxLayout(nameGroup);
    auto* edit = AddControl<CEdit>(IDC_TRACK_NAME);
    edit->setMinimumWidth(280);
    nameLayout->addWidget(edit);
    layout->addWidget(nameGroup);
    auto* row = new QHBoxLayout;
    CComboBox* instruments = AddControl<CComboBox>(IDC_TRACK_INSTRUMENT);
    CComboBox* parts = AddControl<CComboBox>(IDC_TRACK_PART);
    instruments->setMinimumWidth(180);
    connect(instruments, &QComboBox::currentIndexChanged, this, [this, instruments](int index) {
        // A combo box reports index -1 when it is emptied. That is no choice, and the stored
        // instrument stays.
        if (index < 0)
            return;
        // The id has to be stored first, as FillParts looks up the instrument by it.
        m_Values.InstrumentId = static_cast<int>(instruments->GetItemData(index));
        FillParts();
    });
    connect(parts, &QComboBox::currentIndexChanged, this, [this, parts](int index) {
        if (index >= 0)
            m_Values.Part = static_cast<int>(parts->GetItemData(index));
    });
    row->addWidget(instruments);
    row->addWidget(parts);
    layout->addLayout(row);
    auto* drums = AddControl<QCheckBox>(IDC_TRACK_DRUMS, "Drums Track");
    connect(drums, &QCheckBox::toggled, this, [this](bool on) { m_Values.Drums = on ? 1 : 0; });
    layout->addWidget(drums);
    auto* note = AddControl<QLabel>(IDC_TRACK_NOTE, "The selection of the sound patch can be done later in the part "
                                                     "window of the instrument.");
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
}

void CDialogTrackAdd::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    CString title;
    // Track numbers count from 0 inside and from 1 on screen: track 4 reads "Add Track 5".
    title.Format("Add Track %d", m_Values.Track + 1);
    SetWindowText(title);
    DDX_Text(dx, IDC_TRACK_NAME, m_Values.Name);
    // Drums is a byte, while DDX_Check exchanges an int, so the value takes a detour through a
    // local variable in both directions.
    int drums = m_Values.Drums;
    DDX_Check(dx, IDC_TRACK_DRUMS, drums);
    m_Values.Drums = static_cast<BYTE>(drums);
    FillInstruments();
}

void CDialogTrackAdd::FillInstruments()
{
    const std::vector<TRACK_CHOICE> choices = TrackInstrumentChoices(m_pApp);
    // With nothing to choose, both boxes are emptied and the method ends before the stored
    // instrument and part are replaced.
    if (choices.empty()) {
        if (m_pApp)
            m_pApp->ShowMessageBox("Cannot find any instrument!", MB_OK | MB_ICONEXCLAMATION);
        FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_INSTRUMENT), {}, -1);
        FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_PART), {}, -1);
        return;
    }
    // The choice that the box ends up with is stored, which may differ from the one asked for.
    // FillParts must follow, since it reads this id.
    m_Values.InstrumentId =
        FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_INSTRUMENT), choices, m_Values.InstrumentId, true);
    FillParts();
}

void CDialogTrackAdd::FillParts()
{
    // The pointer is null when the id is not found and is handed on like that to TrackPartChoices.
    CInstrument* instrument = m_pApp ? m_pApp->FindInstrument(m_Values.InstrumentId) : nullptr;
    m_Values.Part = FillTrackChoiceCombo(GetDlgItemAs<CComboBox>(IDC_TRACK_PART),
                                         TrackPartChoices(m_pWorkspace, instrument, -1), m_Values.Part, true);
}
