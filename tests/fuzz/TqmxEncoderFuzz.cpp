// Byte streams into the packet encoder with a ring that runs full: byte streams, short messages,
// port resets and reads of the ring, chosen by the input. The ring never fills up, never loses
// its order, and every packet in it decodes.
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "driver/midi/CPacketEncoder.h"
#include "driver/usb/CBulkEngine.h"

using namespace tqmx;

namespace {

// The ring sink with a record of what went in, to check the order that comes out.
class RecordingSink final : public CPacketSink {
public:
    explicit RecordingSink(CBulkOut* engine) : m_Ring(engine) {}
    void PutPacket(ULONG packet) override
    {
        if (!m_Ring.HasRoom())
            std::abort();  // the encoder put a packet without asking for room
        m_Ring.PutPacket(packet);
        expected.push_back(packet);
    }
    bool HasRoom() override { return m_Ring.HasRoom(); }
    bool HasRoomFor(ULONG count) override { return m_Ring.HasRoomFor(count); }
    std::deque<ULONG> expected;

private:
    CRingSink m_Ring;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 16384)
        return 0;
    static CBulkOut* engine = new CBulkOut;
    engine->Ring.Empty();
    ULONG fill = PACKET_RING_PACKETS - 5 - (static_cast<ULONG>(data[0]) << 2);
    for (ULONG i = 0; i < fill; ++i)
        engine->Ring.Put(0x0F00F80F);
    RecordingSink sink(engine);
    for (ULONG i = 0; i < fill; ++i)
        sink.expected.push_back(0x0F00F80F);
    CPacketEncoder encoder(&sink, data[1] & 0x0F);
    ENCODER_STATE state = 0;
    size_t at = 2;
    while (at < size) {
        UCHAR op = data[at++];
        size_t n = op >> 2;
        switch (op & 3) {
        case 0: {
            if (at + n > size)
                n = size - at;
            const UCHAR* cursor = data + at;
            ULONG remaining = static_cast<ULONG>(n);
            state = encoder.PutBytes(state, &cursor, &remaining);
            if (cursor != data + at + (n - remaining))
                std::abort();
            at += n;
            break;
        }
        case 1: {
            ULONG message = 0;
            for (int i = 0; i < 3 && at < size; ++i)
                message |= static_cast<ULONG>(data[at++]) << (8 * i);
            state = encoder.PutShortMessage(state, message);
            break;
        }
        case 2:
            state = encoder.ResetPort(state);
            break;
        default: {
            ULONG out[64];
            ULONG got = engine->Ring.Read(out, n + 1 < 64 ? static_cast<ULONG>(n + 1) : 64);
            for (ULONG i = 0; i < got; ++i) {
                if (sink.expected.empty() || sink.expected.front() != out[i])
                    std::abort();
                sink.expected.pop_front();
                UCHAR bytes[3];
                DecodePacket(out[i], bytes);
            }
            break;
        }
        }
        if (engine->Ring.Free() < 4 || engine->Ring.Count() != sink.expected.size() ||
            EncoderBlocked(state) > ENCODER_CUT_SHORT || EncoderPendingCount(state) > 2)
            std::abort();
    }
    return 0;
}
