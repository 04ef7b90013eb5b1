/*
 * Turns MIDI bytes and short messages into four-byte USB-MIDI packets, and packets back into
 * bytes. The encoder's progress between calls lives in a 64-bit value owned by the caller:
 * PutBytes, PutShortMessage and ResetPort unpack it with Load, send through Emit only when the
 * sink has room, and return the new value. The caller must pass that value to the next call, or
 * saved bytes and running status are lost. Decoding keeps no state, so each packet is judged
 * alone.
 */
#include "driver/midi/CPacketEncoder.h"

namespace tqmx {

void CPacketEncoder::Load(ENCODER_STATE state)
{
    m_Status = static_cast<UCHAR>(state & 0xFF);
    m_Pending1 = static_cast<UCHAR>((state >> 8) & 0xFF);
    m_Pending2 = static_cast<UCHAR>((state >> 16) & 0xFF);
    m_Count = static_cast<UCHAR>((state >> 24) & 0xFF);
    // Only two bytes can be saved, so a larger count from the caller is taken as none.
    if (m_Count > 2)
        m_Count = 0;
}

// Example: after 90 3C on a cleared state the status is 90, the first saved byte 3C and the count
// 1, which gives 0x01003C90 in the low half.
ENCODER_STATE CPacketEncoder::Store(ULONG blocked) const
{
    return static_cast<ENCODER_STATE>(m_Status) | static_cast<ENCODER_STATE>(m_Pending1) << 8 |
           static_cast<ENCODER_STATE>(m_Pending2) << 16 | static_cast<ENCODER_STATE>(m_Count) << 24 |
           static_cast<ENCODER_STATE>(blocked) << 32;
}

void CPacketEncoder::Emit(UCHAR cin, UCHAR b1, UCHAR b2, UCHAR b3)
{
    m_Packet[0] = static_cast<UCHAR>(m_Cable | (cin & 0x0F));
    m_Packet[1] = b1;
    m_Packet[2] = b2;
    m_Packet[3] = b3;
    // The first byte lands in the lowest bits: cable 1 with 90 3C 7F gives 0x7F3C9019.
    ULONG packet = static_cast<ULONG>(m_Packet[0]) | static_cast<ULONG>(m_Packet[1]) << 8 |
                   static_cast<ULONG>(m_Packet[2]) << 16 | static_cast<ULONG>(m_Packet[3]) << 24;
    m_Sink->PutPacket(packet);
}

void CPacketEncoder::EndSysEx()
{
    if (m_Status != 0xF0)
        return;
    // The saved count decides how many bytes go out with the closing F7. For F0 01 02 03 F7, an
    // earlier packet took F0 01 02, so 03 is saved alone and CIN 6 carries 03 F7.
    if (m_Count == 0)
        Emit(0x5, 0xF7, 0, 0);
    else if (m_Count == 1)
        Emit(0x6, m_Pending1, 0xF7, 0);
    else
        Emit(0x7, m_Pending1, m_Pending2, 0xF7);
    m_Status = 0;
    m_Count = 0;
}

bool CPacketEncoder::DataOk(UCHAR d1, UCHAR d2)
{
    // Or-ing tests both bytes at once; callers with one data byte pass 0 for the other. Clearing
    // the status stops later data bytes from running on after a bad message.
    if ((d1 | d2) & 0x80) {
        m_Status = 0;
        m_Count = 0;
        return false;
    }
    return true;
}

void CPacketEncoder::PutByte(UCHAR b)
{
    // Real-time bytes may arrive in the middle of another message, so they leave the status and
    // the saved bytes alone.
    if (b >= 0xF8) {
        Emit(0xF, b, 0, 0);
        return;
    }
    if (b >= 0x80) {
        // Must run before the new status is stored, since it works from the old one; outside SysEx
        // it does nothing.
        EndSysEx();
        if (b <= 0xEF) {
            m_Status = b;
            m_Count = 0;
        } else if (b == 0xF0) {
            m_Status = 0xF0;
            m_Pending1 = 0xF0;
            m_Count = 1;
        } else if (b == 0xF1 || b == 0xF2 || b == 0xF3) {
            m_Status = b;
            m_Count = 0;
        } else if (b == 0xF4 || b == 0xF5) {
            m_Status = 0;
            m_Count = 0;
        } else if (b == 0xF6) {
            Emit(0x5, 0xF6, 0, 0);
            m_Status = 0;
            m_Count = 0;
        }
        // F7: EndSysEx has closed an open SysEx; outside SysEx it is dropped.
        return;
    }
    // Channel statuses lose their channel for the comparison while system statuses stay whole: 93
    // becomes 90, F2 stays F2. A data byte with no status is dropped by case 00.
    switch (m_Status >= 0xF0 ? m_Status : (m_Status & 0xF0)) {
    case 0x00:
        return;
    case 0xC0:
    case 0xD0:
        Emit(static_cast<UCHAR>(m_Status >> 4), m_Status, b, 0);
        return;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        if (m_Count == 0) {
            m_Pending1 = b;
            m_Count = 1;
        } else {
            Emit(static_cast<UCHAR>(m_Status >> 4), m_Status, m_Pending1, b);
            m_Count = 0;
        }
        return;
    case 0xF0:
        if (m_Count == 0) {
            m_Pending1 = b;
            m_Count = 1;
        } else if (m_Count == 1) {
            m_Pending2 = b;
            m_Count = 2;
        } else {
            Emit(0x4, m_Pending1, m_Pending2, b);
            m_Count = 0;
        }
        return;
    case 0xF1:
    case 0xF3:
        Emit(0x2, m_Status, b, 0);
        // Unlike a channel status, this one does not stay as running status: further data bytes
        // are dropped until a new status comes.
        m_Status = 0;
        m_Count = 0;
        return;
    case 0xF2:
        if (m_Count == 0) {
            m_Pending1 = b;
            m_Count = 1;
        } else {
            Emit(0x3, 0xF2, m_Pending1, b);
            m_Status = 0;
            m_Count = 0;
        }
        return;
    default:
        return;
    }
}

// Must match PutByte branch by branch, since PutBytes relies on it for the room check. The only
// byte that costs two is F6 inside SysEx: one packet closes the SysEx, the other carries F6.
ULONG CPacketEncoder::PacketsFor(UCHAR b) const
{
    if (b >= 0xF8)
        return 1;
    if (b >= 0x80)
        return (m_Status == 0xF0 ? 1 : 0) + (b == 0xF6 ? 1 : 0);
    switch (m_Status >= 0xF0 ? m_Status : (m_Status & 0xF0)) {
    case 0xC0:
    case 0xD0:
    case 0xF1:
    case 0xF3:
        return 1;
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
    case 0xF2:
        return m_Count >= 1 ? 1 : 0;
    case 0xF0:
        return m_Count >= 2 ? 1 : 0;
    default:
        return 0;
    }
}

ENCODER_STATE CPacketEncoder::PutBytes(ENCODER_STATE state, const UCHAR** cursor, ULONG* remaining)
{
    bool room = m_Sink->HasRoom();
    // A stream already cut short keeps its mark while there is still no room, so the caller can
    // tell it from one refused at the start.
    if (EncoderBlocked(state) == ENCODER_CUT_SHORT && !room)
        return state;
    if (!room)
        return (state & 0xFFFFFFFFull) | static_cast<ENCODER_STATE>(ENCODER_REFUSED) << 32;
    Load(state);
    ULONG blocked = ENCODER_NOT_BLOCKED;
    while (*remaining != 0) {
        // A byte may close an open SysEx and send a message of its own: room for both.
        ULONG packets = PacketsFor(**cursor);
        // Even a byte that would only be saved needs HasRoom. On a stop the cursor still points at
        // the byte not taken, and the next call starts with it.
        if (!(packets > 1 ? m_Sink->HasRoomFor(packets) : m_Sink->HasRoom())) {
            blocked = ENCODER_CUT_SHORT;
            break;
        }
        PutByte(**cursor);
        ++*cursor;
        --*remaining;
    }
    return Store(blocked);
}

ENCODER_STATE CPacketEncoder::PutShortMessage(ENCODER_STATE state, ULONG message)
{
    Load(state);
    // A message that closes an open SysEx sends two packets: room for both, or none is sent.
    bool closes = EncoderStatus(state) == 0xF0 && (message & 0xFF) < 0xF8;
    if (!(closes ? m_Sink->HasRoomFor(2) : m_Sink->HasRoom()))
        return (state & 0xFFFFFFFFull) | static_cast<ENCODER_STATE>(ENCODER_REFUSED) << 32;
    auto b0 = static_cast<UCHAR>(message & 0xFF);
    auto b1 = static_cast<UCHAR>((message >> 8) & 0xFF);
    auto b2 = static_cast<UCHAR>((message >> 16) & 0xFF);
    if (b0 >= 0xF8) {
        Emit(0xF, b0, 0, 0);
        return Store(ENCODER_NOT_BLOCKED);
    }
    UCHAR status, d1, d2;
    if (b0 >= 0x80) {
        EndSysEx();
        status = b0;
        d1 = b1;
        d2 = b2;
    } else {
        status = m_Status;
        if (status == 0xF0)
            EndSysEx();
        d1 = b0;
        d2 = b1;
    }
    switch (status >= 0xF0 ? status : (status & 0xF0)) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        if (DataOk(d1, d2)) {
            Emit(static_cast<UCHAR>(status >> 4), status, d1, d2);
            m_Status = status;
            m_Count = 0;
        }
        break;
    case 0xC0:
    case 0xD0:
        // The message's third byte is left out of the test because it is not sent.
        if (DataOk(d1, 0)) {
            Emit(static_cast<UCHAR>(status >> 4), status, d1, 0);
            m_Status = status;
            m_Count = 0;
        }
        break;
    case 0xF0:
        m_Status = 0xF0;
        m_Pending1 = 0xF0;
        m_Count = 1;
        break;
    case 0xF1:
    case 0xF3:
        if (DataOk(d1, 0))
            Emit(0x2, status, d1, 0);
        m_Status = 0;
        m_Count = 0;
        break;
    case 0xF2:
        if (DataOk(d1, d2))
            Emit(0x3, 0xF2, d1, d2);
        m_Status = 0;
        m_Count = 0;
        break;
    case 0xF6:
        Emit(0x5, 0xF6, 0, 0);
        m_Status = 0;
        m_Count = 0;
        break;
    default:  // F7 (EndSysEx has done its part), F4, F5, no stored status
        m_Status = 0;
        m_Count = 0;
        break;
    }
    return Store(ENCODER_NOT_BLOCKED);
}

ENCODER_STATE CPacketEncoder::ResetPort(ENCODER_STATE state)
{
    // All 32 packets or none: a reset that stopped half way would leave notes sounding, and
    // writing past the room would overwrite packets still waiting to be sent.
    if (!m_Sink->HasRoomFor(32))
        return (state & 0xFFFFFFFFull) | static_cast<ENCODER_STATE>(ENCODER_REFUSED) << 32;
    Load(state);
    for (UCHAR channel = 0; channel < 16; ++channel) {
        Emit(0xB, static_cast<UCHAR>(0xB0 | channel), 64, 0);
        Emit(0xB, static_cast<UCHAR>(0xB0 | channel), 123, 0);
    }
    m_Status = 0;
    m_Count = 0;
    return Store(ENCODER_NOT_BLOCKED);
}

// All three bytes are written to out even when the result is 0; only as many as the result says
// are valid.
ULONG DecodePacket(ULONG packet, UCHAR out[3])
{
    UCHAR cin = packet & 0x0F;
    auto b1 = static_cast<UCHAR>((packet >> 8) & 0xFF);
    auto b2 = static_cast<UCHAR>((packet >> 16) & 0xFF);
    auto b3 = static_cast<UCHAR>((packet >> 24) & 0xFF);
    out[0] = b1;
    out[1] = b2;
    out[2] = b3;
    switch (cin) {
    case 0x2:
        return (b1 == 0xF1 || b1 == 0xF3) && b2 < 0x80 ? 2 : 0;
    case 0x3:
        return b1 == 0xF2 && b2 < 0x80 && b3 < 0x80 ? 3 : 0;
    case 0x4:
        return 3;
    case 0x5:
        return 1;
    case 0x6:
        return 2;
    case 0x7:
        return 3;
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE:
        // The status nibble must repeat the CIN: 0x7F3C9019 has CIN 9 and status 90 and yields
        // three bytes, while status 80 under CIN 9 yields none.
        return (b1 >> 4) == cin && b2 < 0x80 && b3 < 0x80 ? 3 : 0;
    case 0xC:
    case 0xD:
        return (b1 >> 4) == cin && b2 < 0x80 ? 2 : 0;
    case 0xF:
        return b1 == 0xF6 || b1 >= 0xF8 ? 1 : 0;
    default:
        return 0;
    }
}

void DecodePacket(CByteSink* sink, ULONG packet)
{
    UCHAR bytes[3];
    ULONG n = DecodePacket(packet, bytes);
    for (ULONG i = 0; i < n; ++i)
        sink->PutByte(bytes[i]);
}

} // namespace tqmx
