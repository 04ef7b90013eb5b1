// The input thread of an instrument: it receives the instrument's MIDI IN, maps it per part through
// the part look-up tables it keeps, and passes it on. This holds what the instruments read of it;
// the MIDI threads fill in the thread itself (its messages, port and mapping).
#pragma once

#include <atomic>

#include "app/instruments/InstrumentTypes.h"
#include "app/instruments/PartLut.h"
#include "platform/thread/CWinThread.h"

class CInstrument;

class CInputMIDI : public CWinThread {
public:
    CInputMIDI();
    ~CInputMIDI() override;

    // The instrument the thread serves; its part tables count one per part.
    void BindInstrument(CInstrument* instrument);
    CInstrument* GetInstrument() const { return m_pInstrument.load(); }

    // The number of THRU targets (0, 1 or 2).
    int GetThruPortCount() const { return m_ThruPortCount.load(); }
    // The part tables, one per part of the instrument in part order.
    int GetPartLutCount() const { return m_PartLutCount.load(); }
    PART_LUT* GetPartLut(int index) { return index >= 0 && index < INSTRUMENT_MAX_PARTS ? &m_PartLuts[index] : nullptr; }
    PART_LUT* GetPartLuts() { return m_PartLuts; }
    // The port record: a port while one is open, and the record's second field.
    bool HasOpenPort() const { return m_PortOpen.load() != 0; }
    int GetPortRecordState() const { return m_PortRecordState.load(); }

    std::atomic<int> m_ErrorCode{0};          // after TM_IN_CONNECT: 0 none, else a port error code
    std::atomic<DWORD> m_RecheckTime{0};      // timeGetTime of the next connection re-check
    std::atomic<BYTE> m_Direct{0};            // 1: the user-interface thread resets the tables itself
    std::atomic<int> m_ThruPortCount{0};
    std::atomic<int> m_PortOpen{0};
    std::atomic<int> m_PortRecordState{0};

protected:
    std::atomic<CInstrument*> m_pInstrument{nullptr};
    std::atomic<int> m_PartLutCount{0};
    PART_LUT m_PartLuts[INSTRUMENT_MAX_PARTS];

    DECLARE_THREAD_MESSAGE_MAP()
};
