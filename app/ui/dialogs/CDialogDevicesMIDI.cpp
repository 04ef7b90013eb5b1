/*
 * Builds two framed list boxes, MIDI OUT above MIDI IN, and fills them once from the caller's
 * device list. BuildDialog creates the boxes under their ids and OnInitDialog finds them again by
 * id, so both loops must name the same two. The list object is held as a bare pointer and not
 * deleted here.
 */
#include "app/ui/dialogs/CDialogDevicesMIDI.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/midi/CDeviceListMIDI.h"
#include "app/ui/dialogs/DeviceDialogIds.h"
#include "platform/ui/CListBox.h"

CDialogDevicesMIDI::CDialogDevicesMIDI(CDeviceListMIDI* devices, CWnd* parent)
    : CDialog(IDD_DEVICES_MIDI, parent), m_pDevices(devices)
{
}

void CDialogDevicesMIDI::BuildDialog()
{
    SetWindowText("MIDI Devices");
    auto* layout = new QVBoxLayout(this);
    for (auto [frameText, listId] : {std::pair{"MIDI Out", IDC_DEVICES_OUT}, std::pair{"MIDI In", IDC_DEVICES_IN}}) {
        auto* frame = AddControl<QGroupBox>(0, frameText);
        auto* inside = new QVBoxLayout(frame);
        auto* list = AddControl<CListBox>(listId);
        // Adds the sort style (first argument removes, second adds), so rows appear by name and
        // not in device order.
        list->ModifyStyle(0, LBS_SORT);
        list->setMinimumSize(400, 130);
        inside->addWidget(list);
        layout->addWidget(frame);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddButton(IDOK, "OK", true));
    layout->addLayout(buttons);
}

BOOL CDialogDevicesMIDI::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    // Without a device list the dialog still opens, with both boxes empty.
    if (!m_pDevices)
        return result;
    for (auto [listId, type] : {std::pair{IDC_DEVICES_OUT, CDeviceListMIDI::TYPE_OUT},
                                std::pair{IDC_DEVICES_IN, CDeviceListMIDI::TYPE_IN}}) {
        auto* list = GetDlgItemAs<CListBox>(listId);
        if (!list)
            continue;
        for (int i = 0; i < m_pDevices->GetDeviceCount(type); ++i) {
            CString name;
            m_pDevices->GetDeviceName(i, type, &name);
            // Sorting can put device 1 in row 0, so the device index is kept as item data at the
            // row AddString returns.
            list->SetItemData(list->AddString(name), static_cast<DWORD_PTR>(i));
        }
    }
    return result;
}
