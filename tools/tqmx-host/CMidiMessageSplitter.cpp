/*
 * Works as a state machine fed one byte at a time by Put, with the message under construction in
 * m_Message. m_Needed counts the data bytes still due, m_Running holds the status to repeat, and
 * m_InSysEx switches to collecting until an end or another status. Finished messages leave through
 * Emit, which also empties the buffer for the next one.
 */
#include "tools/tqmx-host/CMidiMessageSplitter.h"

size_t CMidiMessageSplitter::DataBytes(uint8_t status)
{
    if (status < 0xF0) {
        uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

void CMidiMessageSplitter::Emit()
{
    if (!m_Message.empty() && m_Sink)
        m_Sink(m_Message.data(), m_Message.size());
    m_Message.clear();
}

void CMidiMessageSplitter::Reset()
{
    m_Message.clear();
    m_Running = 0;
    m_Needed = 0;
    m_InSysEx = false;
}

void CMidiMessageSplitter::Put(uint8_t b)
{
    if (b >= 0xF8) {  // real time: alone, nothing else changes
        if (m_Sink)
            m_Sink(&b, 1);
        return;
    }
    if (m_InSysEx) {
        if (b < 0x80) {
            m_Message.push_back(b);
            if (m_Message.size() >= kSysExPiece)
                Emit();
            return;
        }
        if (b == 0xF7) {
            m_Message.push_back(b);
            Emit();
            m_InSysEx = false;
            return;
        }
        // Another status cuts the SysEx off: what came goes out, the status starts anew.
        Emit();
        m_InSysEx = false;
    }
    if (b == 0xF0) {
        m_Message.clear();
        m_Message.push_back(b);
        m_InSysEx = true;
        m_Running = 0;
        m_Needed = 0;
        return;
    }
    if (b >= 0x80) {
        // A new status drops a channel or system common message that was still short of data.
        m_Message.clear();
        if (b == 0xF7) {  // an end without a start
            m_Running = 0;
            m_Needed = 0;
            return;
        }
        m_Running = b < 0xF0 ? b : 0;
        m_Message.push_back(b);
        m_Needed = DataBytes(b);
        if (m_Needed == 0)
            Emit();
        return;
    }
    // A data byte.
    if (m_Needed == 0) {
        // Running status: 90 3C 40 3E 40 gives 90 3C 40, then 3E finds nothing due, so 90 is put
        // in front again and 90 3E 40 goes out.
        if (m_Running == 0)
            return;  // no status: dropped
        m_Message.clear();
        m_Message.push_back(m_Running);
        m_Needed = DataBytes(m_Running);
    }
    m_Message.push_back(b);
    if (--m_Needed == 0)
        Emit();
}
