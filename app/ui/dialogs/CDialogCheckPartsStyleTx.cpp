/*
 * Lists the eight style parts with the channel each should transmit on and opens the supervisor
 * for whichever check is pressed.
 */
#include "app/ui/dialogs/CDialogCheckPartsStyleTx.h"

#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckPartsStyleTx::CDialogCheckPartsStyleTx(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_PARTS_STYLE_TX, MIDI_CHECK_PARTS_STYLE_TX, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckPartsStyleTx::MakeRows()
{
    static constexpr const char* kNames[8] = {"ADrum", "ABass", "Acc 1", "Acc 2", "Acc 3", "Acc 4", "Acc 5", "Acc 6"};
    // Pairs with kNames by index, so both arrays must keep the same order and length: row 0 is
    // ADrum on channel 10, row 2 is Acc 1 on channel 1.
    static constexpr int kChannels[8] = {10, 2, 1, 3, 5, 7, 8, 9};
    std::vector<Row> rows;
    for (int r = 0; r < 8; ++r) {
        CString channel;
        channel.Format("TxCh  %2d", kChannels[r]);
        CString button;
        button.Format("Check %s", kNames[r]);
        rows.push_back({kNames[r], {"Tx   On", channel, "Select All = On", "TxLocal Off"}, button});
    }
    return rows;
}

void CDialogCheckPartsStyleTx::OnCheck(int)
{
    // Every part is watched at once, whichever button was pressed.
    OpenSupervisor(-1, true);
}
