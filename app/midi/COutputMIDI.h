// The output thread of an instrument: it sends what the instrument hands it on the MIDI OUT port.
// This holds what the instruments read of it; the MIDI threads fill in the thread itself.
#pragma once

#include <atomic>

#include "platform/thread/CWinThread.h"

class CInstrument;

class COutputMIDI : public CWinThread {
public:
    COutputMIDI();
    ~COutputMIDI() override;

    void BindInstrument(CInstrument* instrument) { m_pInstrument.store(instrument); }
    CInstrument* GetInstrument() const { return m_pInstrument.load(); }

    bool HasOpenPort() const { return m_PortOpen.load() != 0; }
    int GetPortRecordState() const { return m_PortRecordState.load(); }

    std::atomic<int> m_ErrorCode{0};   // after TM_OUT_CONNECT: 0 none, else a port error code
    std::atomic<DWORD> m_SentCount{0};  // messages sent, read by the connection check
    std::atomic<int> m_PortOpen{0};
    std::atomic<int> m_PortRecordState{0};

protected:
    std::atomic<CInstrument*> m_pInstrument{nullptr};

    DECLARE_THREAD_MESSAGE_MAP()
};
