/*
 * Ties an input thread to the instrument it serves; its own message map has no entries.
 */
#include "app/midi/CInputMIDI.h"

#include <algorithm>

#include "app/instruments/CInstrument.h"

BEGIN_THREAD_MESSAGE_MAP(CInputMIDI, CWinThread)
END_THREAD_MESSAGE_MAP()

CInputMIDI::CInputMIDI() = default;

CInputMIDI::~CInputMIDI() = default;

void CInputMIDI::BindInstrument(CInstrument* instrument)
{
    m_pInstrument.store(instrument);
    // Capped so that the count never exceeds the m_PartLuts array.
    m_PartLutCount.store(instrument ? std::min(instrument->m_PartCount, INSTRUMENT_MAX_PARTS) : 0);
}
