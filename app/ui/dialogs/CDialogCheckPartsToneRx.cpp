/*
 * Shows the tone parts with their receive settings and runs the receive test for one part or for
 * all. kRows drives both sides: MakeRows adds one row per entry in table order, and OnCheck uses
 * the row number to look up the part in the same table. A row that is left out or moved in
 * MakeRows alone would therefore test the wrong part.
 */
#include "app/ui/dialogs/CDialogCheckPartsToneRx.h"

#include "app/arranger/CInstrumentQL.h"
#include "app/ui/dialogs/MidiDialogIds.h"

namespace {

// The rows and the part each one's button tests.
struct ToneRow {
    const char* name;
    int part;
    bool fixed;  // the program sends this part's settings: no values to set
};
// Part numbers do not follow the row order: row 2 (UP 3) is part 20, row 3 (LWR) is part 18.
constexpr ToneRow kRows[6] = {{"UP 1", 16, false}, {"UP 2", 17, false}, {"UP 3", 20, true},
                              {"LWR", 18, false},  {"LWR 2", 21, true}, {"MBS", 19, false}};

} // namespace

CDialogCheckPartsToneRx::CDialogCheckPartsToneRx(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_PARTS_TONE_RX, MIDI_CHECK_PARTS_TONE_RX, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckPartsToneRx::MakeRows()
{
    std::vector<Row> rows;
    for (const ToneRow& tone : kRows) {
        CString button;
        button.Format("Check %s", tone.name);
        if (tone.fixed) {
            rows.push_back({tone.name, {"(sent by VEXA)"}, button});
            continue;
        }
        CString channel;
        // The channel is asked of the arranger when the rows are made, unlike the fixed rows,
        // which show none.
        channel.Format("RxCh  %2s", MidiCheckChannelText(MidiCheckPartChannel(m_pArranger, tone.part, false)).GetString());
        rows.push_back({tone.name, {"Rx   On", channel, "Select All = On"}, button});
    }
    return rows;
}

CString CDialogCheckPartsToneRx::Note() const
{
    return "The settings of UP 3 and LW 2 are sent by VEXA: they need no settings at the QL.";
}

void CDialogCheckPartsToneRx::OnCheck(int row)
{
    // A negative row stands for all parts, so it must not reach kRows as an index.
    const int part = row < 0 ? MIDI_CHECK_ALL_PARTS : kRows[row].part;
    CInstrumentQL* arranger = AsArrangerQL(m_pArranger);
    RunReceiveTest(MidiCheckToneReceiveText(m_pArranger, part), MidiCheckToneReceiveSteps(arranger, part));
}
