/*
 * Lists three system parameters and runs a check for Soft Thru alone, the one row with a button
 * text.
 */
#include "app/ui/dialogs/CDialogCheckSystemParameter.h"

#include "app/instruments/CInstrument.h"
#include "app/ui/dialogs/MidiDialogIds.h"

CDialogCheckSystemParameter::CDialogCheckSystemParameter(CInstrument* arranger, CInstrumentApplication* app, int)
    : CDialogMidiCheck(IDD_CHECK_SYSTEM_PARAMETER, MIDI_CHECK_SYSTEM_PARAMETER, arranger, app)
{
}

std::vector<CDialogMidiCheck::Row> CDialogCheckSystemParameter::MakeRows()
{
    // OnCheck knows Soft Thru by its row number 2, so a row added or moved here needs the same
    // change there.
    return {{"Rx SysEx", {"On"}, ""}, {"Tx SysEx", {"On"}, ""}, {"Soft Thru", {"Off"}, "Check"}};
}

void CDialogCheckSystemParameter::OnCheck(int row)
{
    // Soft Thru: the loop probe must not come back through the arranger's own THRU.
    if (row != 2 || !m_pArranger || !m_pArranger->GetInputThread())
        return;
    // The probe is sent before the supervisor opens.
    m_pArranger->SendLoopProbe(1, m_pApp);
    OpenSupervisor(1, false);
}
