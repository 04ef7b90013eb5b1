/*
 * Lists sixteen rows of fixed text, in which each song part transmits on the channel of its own
 * number, and hands every check to the supervisor. Nothing is read from the arranger to build the
 * rows, so they show what to set, not what is set.
 */
#include "app/ui/dialogs/CDialogCheckPartsSongTx.h"

#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckPartsSongTx::CDialogCheckPartsSongTx(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_PARTS_SONG_TX, MIDI_CHECK_PARTS_SONG_TX, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckPartsSongTx::MakeRows()
{
    std::vector<Row> rows;
    for (int r = 0; r < 16; ++r) {
        CString name, channel, button;
        name.Format("Part %d", r + 1);
        channel.Format("Tx Ch %d", r + 1);
        button.Format("Check Part %d", r + 1);
        rows.push_back({name, {"Tx On", channel, "Select All = On", "Local Off"}, button});
    }
    return rows;
}

void CDialogCheckPartsSongTx::OnCheck(int)
{
    // Every part is watched at once, whichever button was pressed.
    OpenSupervisor(-1, false);
}
