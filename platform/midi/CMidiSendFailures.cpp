/*
 * Keeps one run of equal failure reasons at a time and writes to the log only when a run starts or
 * ends.
 */
#include "platform/midi/CMidiSendFailures.h"

#include "platform/base/Log.h"

void CMidiSendFailures::Failed(size_t length, const std::string& reason)
{
    if (reason == m_Reason) {
        ++m_Repeated;
        return;
    }
    // Must come before the assignment below, because the closing count is logged with the old
    // reason.
    Recovered();
    m_Reason = reason;
    LogWrite(LogCategory::Midi, "MIDI OUT \"%s\": a message of %zu bytes was not sent: %s", m_Name.c_str(), length,
             reason.c_str());
}

void CMidiSendFailures::Recovered()
{
    if (m_Repeated)
        LogWrite(LogCategory::Midi, "MIDI OUT \"%s\": %d more messages were not sent: %s", m_Name.c_str(), m_Repeated,
                 m_Reason.c_str());
    m_Repeated = 0;
    m_Reason.clear();
}
