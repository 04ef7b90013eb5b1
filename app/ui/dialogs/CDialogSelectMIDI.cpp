/*
 * Offers the MIDI devices of one direction in a combo box and keeps the choice as an index into
 * the application's device list. The constructor enumerates the devices and turns the current name
 * into an index, and OnInitDialog fills the combo and selects that index. From then on
 * TakeSelection copies each change into m_DeviceIndex, which GetSelectedDevice turns back into a
 * name.
 */
#include "app/ui/dialogs/CDialogSelectMIDI.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/midi/CDeviceListMIDI.h"
#include "app/shared/InstrumentIds.h"
#include "app/ui/dialogs/CDeviceDialogApplication.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "app/ui/dialogs/DialogCombos.h"
#include "platform/base/MessageBox.h"

CDialogSelectMIDI::CDialogSelectMIDI(UINT templateId, int type, bool inUseFilter, const CString* currentName,
                                     CDeviceDialogApplication* app, CWnd* parent)
    : CDialog(templateId, parent),
      m_Type(type),
      m_pApp(app),
      m_pDevices(app ? &app->GetMidiDevices() : nullptr),
      m_InUseFilter(inUseFilter),
      m_ListId(type == CDeviceListMIDI::TYPE_IN ? IDC_SELECT_IN : IDC_SELECT_OUT)
{
    // The list is enumerated before the lookup because an index only fits the enumeration it was
    // found in.
    if (m_pDevices) {
        m_pDevices->Enumerate(true);
        m_DeviceIndex = currentName ? m_pDevices->FindDevice(*currentName, type) : 0;
    }
    // A name that is not found falls back to the first device.
    if (m_DeviceIndex < 0)
        m_DeviceIndex = 0;
}

int CDialogSelectMIDI::GetSelectedDevice(CString* name) const
{
    // Without a device list the result is 1 with the name filled in, or 2 when there is nowhere to
    // write it.
    if (!m_pDevices) {
        if (!name)
            return 2;
        *name = "Not specified";
        return 1;
    }
    return m_pDevices->GetDeviceName(m_DeviceIndex, m_Type, name);
}

void CDialogSelectMIDI::BuildDialog()
{
    const bool input = m_Type == CDeviceListMIDI::TYPE_IN;
    SetWindowText(input ? "MIDI IN Monitor" : "MIDI OUT Monitor");
    auto* layout = new QVBoxLayout(this);
    auto* frame = AddControl<QGroupBox>(0, input ? "Select Device for MIDI IN" : "Select Device for MIDI OUT");
    auto* inside = new QVBoxLayout(frame);
    auto* combo = AddControl<CComboBox>(m_ListId);
    combo->setMinimumWidth(420);
    inside->addWidget(combo);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    buttons->addWidget(AddButton(IDCANCEL, "Cancel"));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CDialogSelectMIDI::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, m_ListId, m_List);
}

BOOL CDialogSelectMIDI::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_List.ModifyStyle(0, CBS_SORT);
    {
        // If this runs again, m_Changed is still connected; unblocked, refilling would let
        // TakeSelection overwrite m_DeviceIndex before it is selected below.
        const QSignalBlocker quiet(&m_List);
        m_List.ResetContent();
        const int count = m_pDevices ? m_pDevices->GetDeviceCount(m_Type) : 0;
        if (count <= 0) {
            AfxMessageBox(m_Type == CDeviceListMIDI::TYPE_IN ? "Cannot find any MIDI IN equipment!"
                                                             : "Cannot find any MIDI OUT equipment!",
                          MB_OK | MB_ICONEXCLAMATION);
        }
        for (int i = 0; i < count; ++i) {
            CString name;
            m_pDevices->GetDeviceName(i, m_Type, &name);
            // Each entry carries its device index, not its row: if the filter drops device 1 of
            // three, row 1 carries index 2. m_pApp cannot be null here, since a count above 0
            // needs the list taken from it.
            if (m_InUseFilter && m_pApp->FindInstrumentByDeviceName(name) == INSTRUMENT_NONE)
                continue;
            ComboAddItem(&m_List, name, i);
        }
        ComboSelectItem(&m_List, m_DeviceIndex);
    }
    // The signals were blocked above, so the first selection is taken by hand. With nothing
    // selected the index becomes -1.
    TakeSelection();
    QObject::disconnect(m_Changed);
    m_Changed = QObject::connect(&m_List, &QComboBox::currentIndexChanged, this, [this](int) { TakeSelection(); });
    return result;
}

void CDialogSelectMIDI::TakeSelection()
{
    m_DeviceIndex = ComboSelectedItem(&m_List, -1);
}
