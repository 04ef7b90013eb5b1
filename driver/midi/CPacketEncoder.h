// USB-MIDI event packets: the encoder that turns MIDI byte streams and short messages into
// packets for the bulk OUT pipe, and the decoder of received packets.
//
// A packet is one 32-bit little-endian word: byte 0 holds the cable number in its high nibble and
// the code index number (CIN) in its low nibble, bytes 1 to 3 the MIDI bytes of the event.
#pragma once

#include "platform/kernel/KernelTypes.h"

namespace tqmx {

// The caller's encoder state between calls (64 bits): bits 0-7 running status (0 none, F0 inside
// SysEx, F1-F3 waiting for system-common data), 8-15 first saved byte, 16-23 second saved byte,
// 24-31 saved byte count (0 to 2), 32-63 blocked (0 normal, 1 refused for lack of room, 2 a byte
// stream cut short for lack of room, to be resumed).
using ENCODER_STATE = ULONGLONG;

constexpr ULONG ENCODER_NOT_BLOCKED = 0;
constexpr ULONG ENCODER_REFUSED = 1;
constexpr ULONG ENCODER_CUT_SHORT = 2;

constexpr ULONG EncoderBlocked(ENCODER_STATE state) { return static_cast<ULONG>(state >> 32); }
constexpr UCHAR EncoderStatus(ENCODER_STATE state) { return static_cast<UCHAR>(state & 0xFF); }
constexpr UCHAR EncoderPendingCount(ENCODER_STATE state) { return static_cast<UCHAR>((state >> 24) & 0xFF); }

// Where the encoder puts its packets.
class CPacketSink {
public:
    virtual void PutPacket(ULONG packet) = 0;
    // May another packet be put?
    virtual bool HasRoom() = 0;
    // May count more packets be put, each with room as HasRoom tests it?
    virtual bool HasRoomFor(ULONG count) = 0;

protected:
    ~CPacketSink() = default;
};

class CPacketEncoder {
public:
    // cable: 0 to 15.
    CPacketEncoder(CPacketSink* sink, UCHAR cable) : m_Sink(sink), m_Cable(static_cast<UCHAR>((cable & 0x0F) << 4)) {}

    // One byte of a MIDI byte stream.
    void PutByte(UCHAR b);
    // Feeds bytes from *cursor until *remaining is 0 or the sink has no room; the cursor and the
    // count are advanced past what was taken.
    ENCODER_STATE PutBytes(ENCODER_STATE state, const UCHAR** cursor, ULONG* remaining);
    // One short message: byte 0 the status (or, for running status, the first data byte), bytes 1
    // and 2 follow; byte 3 is ignored.
    ENCODER_STATE PutShortMessage(ENCODER_STATE state, ULONG message);
    // Sustain off and All Notes Off on all 16 channels of the cable (32 packets); refused as a
    // whole (blocked 1) when the sink cannot take all of them.
    ENCODER_STATE ResetPort(ENCODER_STATE state);

    void Load(ENCODER_STATE state);
    ENCODER_STATE Store(ULONG blocked) const;

private:
    // Packets the byte will send in the current state (0 to 2).
    ULONG PacketsFor(UCHAR b) const;
    void Emit(UCHAR cin, UCHAR b1, UCHAR b2, UCHAR b3);
    void EndSysEx();
    // A channel or system-common message with its data test: a data byte with bit 7 set emits
    // nothing and clears the status.
    bool DataOk(UCHAR d1, UCHAR d2);

    CPacketSink* m_Sink;
    UCHAR m_Status = 0;
    UCHAR m_Pending1 = 0;
    UCHAR m_Pending2 = 0;
    UCHAR m_Count = 0;
    UCHAR m_Packet[4] = {};
    UCHAR m_Cable;  // shifted into the high nibble
};

// Where decoded bytes go.
class CByteSink {
public:
    virtual void PutByte(UCHAR b) = 0;

protected:
    ~CByteSink() = default;
};

// The MIDI bytes of one packet (0 to 3) into out; a packet that fails the decoder's test yields
// none. The cable nibble is not looked at.
ULONG DecodePacket(ULONG packet, UCHAR out[3]);
// The same into a sink, byte by byte.
void DecodePacket(CByteSink* sink, ULONG packet);

} // namespace tqmx
