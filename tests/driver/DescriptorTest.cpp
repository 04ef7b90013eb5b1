// Descriptors are outside input: malformed ones fail the start cleanly, never read past the bytes.
#include "tests/driver/DriverWorld.h"

#include <cstring>

using namespace tqmx;

namespace {

std::vector<UCHAR> Standard()
{
    return CSimUsbMidiDevice::StandardConfiguration(false);
}

// Writes the total length into bytes 2 and 3, low byte first: 4000 is 0x0FA0 and is stored as
// 0xA0, 0x0F. The vector keeps its size, so the announced length can differ from the bytes
// present.
void SetTotal(std::vector<UCHAR>& c, size_t total)
{
    c[2] = static_cast<UCHAR>(total & 0xFF);
    c[3] = static_cast<UCHAR>(total >> 8);
}

} // namespace

using DriverDescriptors = DriverWorld;

TEST_F(DriverDescriptors, MalformedDescriptorsFailTheStart)
{
    // The offsets used below follow the standard layout: configuration at 0 to 8, interface at 9
    // to 17, endpoints at 18 to 24 and 25 to 31. A read limit of 32 therefore still covers both
    // endpoints, while 28 ends inside the second.
    const struct {
        const char* what;
        std::vector<UCHAR> (*configuration)();
        ULONG readLimit;
        bool starts;
    } cases[] = {
        {"standard", [] { return Standard(); }, 0xFFFFFFFF, true},
        {"second read cut after interface 0", [] { return Standard(); }, 32, true},
        {"second read cut inside the IN endpoint", [] { return Standard(); }, 28, false},
        {"second read cut inside interface 0", [] { return Standard(); }, 15, false},
        {"total length below a configuration", [] { auto c = Standard(); SetTotal(c, 4); return c; }, 0xFFFFFFFF, false},
        {"total length beyond the bytes", [] { auto c = Standard(); SetTotal(c, 4000); return c; }, 0xFFFFFFFF, true},
        {"bLength 0 before the interface", [] { auto c = Standard(); c[9] = 0; return c; }, 0xFFFFFFFF, false},
        {"bLength 0 after the first endpoint", [] { auto c = Standard(); c[25] = 0; return c; }, 0xFFFFFFFF, false},
        {"bLength past the end", [] { auto c = Standard(); c[25] = 200; return c; }, 0xFFFFFFFF, false},
        {"IN endpoint first", [] {
             auto c = Standard();
             // Swaps the two endpoint addresses, each at offset 2 of its descriptor (18 + 2 and 25
             // + 2), so the directions change places.
             std::swap(c[20], c[27]);
             return c;
         }, 0xFFFFFFFF, false},
        {"one endpoint", [] {
             auto c = Standard();
             // The endpoint count in the interface is lowered along with the bytes and the total,
             // so the descriptor stays consistent and only the missing endpoint can fail the
             // start.
             c[13] = 1;
             c.erase(c.begin() + 25, c.begin() + 32);
             SetTotal(c, c.size());
             return c;
         }, 0xFFFFFFFF, false},
        {"interrupt instead of bulk", [] { auto c = Standard(); c[21] = 3; return c; }, 0xFFFFFFFF, false},
        {"twenty interfaces announced", [] { auto c = Standard(); c[4] = 20; return c; }, 0xFFFFFFFF, true},
        {"no interface at all", [] {
             // A bare configuration descriptor: its total of 9 matches its size, yet byte 4
             // announces one interface.
             std::vector<UCHAR> c = {9, 2, 9, 0, 1, 1, 0, 0x80, 50};
             return c;
         }, 0xFFFFFFFF, false},
        {"empty", [] { return std::vector<UCHAR>{}; }, 0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the device exists and compared after the unplug, so a block kept by a
        // failed start shows up in the case that caused it.
        ULONG blocks = KmPoolBlocks();
        CSimUsbMidiDevice& sim = NewDevice();
        sim.SetConfiguration(c.configuration());
        sim.LimitConfigurationRead(c.readLimit);
        int slot = m_Host.Plug(&sim);
        EXPECT_EQ(m_Host.Started(slot), c.starts);
        if (!c.starts) {
            EXPECT_EQ(m_Host.StartStatus(slot), STATUS_INSUFFICIENT_RESOURCES);
            EXPECT_EQ(KmLinkCount(), 0u);
        }
        m_Host.Unplug(slot, false);
        EXPECT_EQ(KmPoolBlocks(), blocks);
    }
}

TEST_F(DriverDescriptors, AShortDeviceDescriptorFailsTheStart)
{
    // A full device descriptor is 18 bytes, so 17 is the longest that is still too short.
    for (size_t length : {0u, 8u, 17u}) {
        CSimUsbMidiDevice& sim = NewDevice();
        std::vector<UCHAR> d = CSimUsbMidiDevice::StandardDeviceDescriptor();
        d.resize(length);
        sim.SetDeviceDescriptor(d);
        int slot = m_Host.Plug(&sim);
        EXPECT_FALSE(m_Host.Started(slot)) << length;
        m_Host.Unplug(slot, false);
    }
}

TEST_F(DriverDescriptors, TheControllerNameStaysWithinItsBuffers)
{
    CSimUsbMidiDevice& sim = NewDevice();
    sim.SetControllerName(std::u16string(3000, u'x'), true);
    int slot = m_Host.Plug(&sim);
    CDeviceContext* context = m_Host.Context(slot);
    ASSERT_NE(context, nullptr);
    std::vector<UCHAR> small(64, 0xEE);
    // The call is told of 60 bytes out of 64, which leaves the last four as a guard.
    EXPECT_EQ(context->Usb.GetHostControllerName(small.data(), 60), 0);
    ULONG length = 0;
    std::memcpy(&length, small.data(), 4);
    // 60 bytes less 4 for the length and 2 for the terminator leave 54, or 27 characters.
    EXPECT_EQ(length, 54u);
    EXPECT_EQ(small[4 + 54], 0);
    EXPECT_EQ(small[60], 0xEE);
    std::vector<UCHAR> large(8192, 0xEE);
    EXPECT_EQ(context->Usb.GetHostControllerName(large.data(), 8192), 0);
    std::memcpy(&length, large.data(), 4);
    // The name takes 6000 bytes and would fit in 8192, so here the limit is the size of the
    // driver's query, not the caller's buffer.
    EXPECT_EQ(length, CONTROLLER_NAME_QUERY - 4);
    // The first byte after the two-byte terminator must be untouched.
    EXPECT_EQ(large[4 + length + 2], 0xEE);

    sim.SetControllerName(u"", false);
    EXPECT_EQ(context->Usb.GetHostControllerName(large.data(), 8192), 0);
    std::memcpy(&length, large.data(), 4);
    EXPECT_EQ(length, 20u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(large.data() + 4), 10), u"NoHostName");
}
