/*
 * Builds sixteen fixed rows, in which each song part receives on the channel of its own number,
 * and turns a button press into a receive test.
 */
#include "app/ui/dialogs/CDialogCheckPartsSongRx.h"

#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckPartsSongRx::CDialogCheckPartsSongRx(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_PARTS_SONG_RX, MIDI_CHECK_PARTS_SONG_RX, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckPartsSongRx::MakeRows()
{
    std::vector<Row> rows;
    for (int r = 0; r < 16; ++r) {
        CString name, channel, button;
        name.Format("Part %d", r + 1);
        channel.Format("RxCh  %2d", r + 1);
        button.Format("Check Part %d", r + 1);
        rows.push_back({name, {"Rx   On", channel, "Select All = On"}, button});
    }
    return rows;
}

void CDialogCheckPartsSongRx::OnCheck(int row)
{
    // The helpers count parts from 1 and take 0 for all: row -1 gives 0, row 4 gives part 5.
    const int n = row < 0 ? 0 : row + 1;
    RunReceiveTest(MidiCheckSongReceiveText(n), MidiCheckSongReceiveSteps(m_pArranger, n));
}
