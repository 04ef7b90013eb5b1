/*
 * Checks how system exclusive messages are recognised and described, how rows are looked up by
 * message code, and how parts and controllers map to address bytes. The larger tests walk tables
 * of cases and name the failing one. Helpers build each message as a byte vector and hand it on as
 * a heap block of exactly its length, with or without the leading F0 as the called function
 * expects. Part numbers count from 0, while the texts count from 1; -1 stands for no part or no
 * code. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/instruments/SysExAddressMaps.h"
#include "app/instruments/SysExClassifier.h"
#include "suite/CEventMIDI.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The arranger's own area (41 10 42 cmd 00 00 6E type) as n bytes after F0, zeros behind the type
// unless set.
Bytes Own(unsigned char command, unsigned char type, int n, std::initializer_list<std::pair<int, int>> set = {})
{
    Bytes m(static_cast<size_t>(n), 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, command, 0x00, 0x00, 0x6E, type};
    // The second bound cuts the header when n is below 8 instead of writing behind the vector.
    // From n = 8 on, the type byte sits at position 7.
    for (int i = 0; i < 8 && i < n; ++i)
        m[static_cast<size_t>(i)] = head[i];
    // Positions count from 0 after F0 and are applied last, so they can replace header bytes too.
    // Each must be below n because the index is not checked: {22, 0x51} needs n of at least 23.
    // Once WithF0 has put F0 in front, that byte stands at position 23.
    for (const auto& s : set)
        m[static_cast<size_t>(s.first)] = static_cast<unsigned char>(s.second);
    return m;
}

// A heap copy of exactly the message's bytes, so that the address sanitizer sees a read behind it.
std::unique_ptr<unsigned char[]> Exact(const Bytes& message)
{
    // An empty message still gets a block of one byte, which is left unset; the length passed
    // along with it stays 0.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[message.empty() ? 1 : message.size()]);
    std::copy(message.begin(), message.end(), copy.get());
    return copy;
}

// Keeps the results of one call apart so that a case can compare them singly. The return value
// does not follow from the code: a message can get a code and still be reported as not classified.
struct Identified {
    bool classified;
    int code;
    int part;
};

// Runs the byte overload of SysExIdentify on an exact copy of a message that must come without F0.
// The block is released on return, when the outputs have already been stored by value.
Identified Identify(const Bytes& message, bool full)
{
    auto copy = Exact(message);
    // The 7s are marks that no case of the table expects as code or part, so an output the
    // classifier fails to write shows up as a mismatch.
    Identified got{false, 7, 7};
    got.classified = SysExIdentify(copy.get(), static_cast<int>(message.size()), full, &got.code, &got.part);
    return got;
}

// Leaves its argument unchanged and returns a new vector, so a test can use the same message in
// both framings. An empty message becomes the single byte F0.
Bytes WithF0(const Bytes& message)
{
    Bytes full{0xF0};
    full.insert(full.end(), message.begin(), message.end());
    return full;
}

} // namespace

// Many rows stand in pairs around one decision, so a changed limit or byte test breaks one row of
// the pair. Type 0 with 23 bytes and 0x51 at position 22 gives 0x20000, while 22 bytes give -1.
// Two chord messages differ only at position 25: 0x00 there gives 0x40003 and 0x10 gives 0x40004.
TEST(SysExIdentify, CodesPartsAndResults)
{
    // One message with the results expected for it. In the song block 0x40 the rows show the code
    // following the low half of the part byte: 0x1A gives 0x10004 + 10 = 0x1000E with part 10, and
    // 0x10 gives 0x10004 with part 9, the drum part.
    struct Case {
        const char* what;
        Bytes message;  // after F0
        // Changes the code as well as the result. The identity request gives 0x08000000 and true
        // with it, but 0x0800000A and false without it; loop probe 4 gives 0x20000003 with it and
        // 0x20000000 without it.
        bool full;
        int code;
        // Filled only where the address names a part. Common addresses, unknown part bytes and
        // other blocks expect -1 even though they have a code.
        int part;
        // The return value, checked on its own: the connection request expects code 0x10000000
        // together with false, and the blank display message without full expects 0x4000C together
        // with false.
        bool classified;
    } cases[] = {
        {"three bytes", {0x41, 0x10, 0x42}, true, -1, -1, false},
        {"DT1 song part 11 level", {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x09, 0xF7}, false, 0x1000E, 10, true},
        {"DT1 song drum part", {0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x02, 0x09, 0x25, 0xF7}, false, 0x10004, 9, true},
        {"DT1 song common", {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, false, 0x10002, -1, true},
        {"DT1 tone UP 1", {0x41, 0x10, 0x42, 0x12, 0x50, 0x14, 0x19, 0x64, 0x00, 0xF7}, false, 0x1001E, 16, true},
        {"DT1 style BASS", {0x41, 0x10, 0x42, 0x12, 0x50, 0x12, 0x19, 0x64, 0x00, 0xF7}, false, 0x10017, 1, true},
        {"DT1 tone WHOLE", {0x41, 0x10, 0x42, 0x12, 0x50, 0x1F, 0x19, 0x64, 0x00, 0xF7}, false, 0x10025, 23, true},
        {"DT1 style common effects", {0x41, 0x10, 0x42, 0x12, 0x50, 0x01, 0x30, 0x04, 0x00, 0xF7}, false, 0x10015, -1, true},
        {"DT1 unknown part byte", {0x41, 0x10, 0x42, 0x12, 0x40, 0x05, 0x19, 0x64, 0x00, 0xF7}, false, 0x10026, -1, true},
        {"DT1 other block", {0x41, 0x10, 0x42, 0x12, 0x30, 0x11, 0x19, 0x64, 0x00, 0xF7}, false, 0x10026, -1, true},
        {"RQ1 other block", {0x41, 0x10, 0x42, 0x11, 0x30, 0x11, 0x19, 0x00, 0x00, 0x01, 0x00, 0xF7}, false, 0x10027, -1, true},
        {"DT1 without its data byte", {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19}, false, -1, -1, false},
        {"connection request", {0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}, false,
         0x10000000, -1, false},
        {"type 1, other request", Own(0x11, 1, 12, {{10, 0x12}, {11, 0xF7}}), false, -1, -1, true},
        {"type 1, short", Own(0x12, 1, 9), false, -1, -1, true},
        {"style selected intern", Own(0x12, 1, 25, {{22, 0x51}}), false, 0x20001, -1, true},
        {"style selected USB", Own(0x12, 1, 25, {{8, 4}, {22, 0x51}}), false, 0x20002, -1, true},
        {"style change", Own(0x12, 1, 25, {{8, 9}, {22, 0x51}}), false, 0x20003, -1, true},
        {"tone change", Own(0x12, 0, 25, {{22, 0x51}}), false, 0x20000, -1, true},
        {"type 0, 23 bytes", Own(0x12, 0, 23, {{22, 0x51}}), true, 0x20000, -1, true},
        {"type 0, 22 bytes", Own(0x12, 0, 22), true, -1, -1, false},
        {"blank display without full", Own(0x12, 0, 26, {{23, 0x10}, {24, 0x40}}), false, 0x4000C, -1, false},
        {"display area not blank", Own(0x12, 0, 30, {{10, 5}}), true, 0x4000C, -1, false},
        {"connection confirmed", Own(0x12, 0, 26, {{23, 0x10}, {24, 0x40}}), true, 0x40000, -1, true},
        {"lyrics display", Own(0x12, 0, 26, {{23, 0x10}, {24, 0x60}}), true, 0x40001, -1, true},
        {"realtime 12 00", Own(0x12, 0, 26, {{23, 0x12}, {24, 0x00}}), true, 0x40002, -1, true},
        {"chord 1", Own(0x12, 0, 27, {{23, 0x11}, {24, 0x00}, {25, 0x00}}), true, 0x40003, -1, true},
        {"chord 2", Own(0x12, 0, 27, {{23, 0x11}, {24, 0x00}, {25, 0x10}}), true, 0x40004, -1, true},
        {"name of song", Own(0x12, 0, 26, {{23, 0x11}, {24, 0x20}}), true, 0x40005, -1, true},
        {"bar / beat", Own(0x12, 0, 26, {{23, 0x11}, {24, 0x40}}), true, 0x40006, -1, true},
        {"tempo", Own(0x12, 0, 26, {{23, 0x12}, {24, 0x20}}), true, 0x40007, -1, true},
        {"display info 10", Own(0x12, 0, 25, {{23, 0x10}, {24, 0x11}}), true, 0x40009, -1, true},
        {"display info 12", Own(0x12, 0, 25, {{23, 0x12}}), true, 0x4000B, -1, true},
        {"display info", Own(0x12, 0, 25), true, 0x4000C, -1, true},
        {"realtime info", Own(0x12, 0, 25, {{23, 0x13}}), true, 0x4000D, -1, true},
        {"blank display of 24 bytes", Own(0x12, 0, 24), true, 0x4000D, -1, true},
        {"blank request", Own(0x11, 0, 24), true, 0x10000002, -1, true},
        {"request area not blank", Own(0x11, 0, 24, {{10, 0x0D}}), true, 0x4000C, -1, false},
        {"scale tune request", Own(0x11, 2, 12), false, 0x10000005, -1, true},
        {"mute tone parts", Own(0x12, 2, 12), false, 0x20004, -1, true},
        {"configuration request", Own(0x11, 3, 12), false, 0x10000001, -1, true},
        {"arranger settings", Own(0x12, 3, 12), false, 0x20005, -1, true},
        {"tone key parts", Own(0x11, 4, 12), false, 0x20008, -1, true},
        {"version request", Own(0x11, 5, 12), false, 0x10000004, -1, true},
        {"style status 5", Own(0x12, 5, 12), false, 0x20009, -1, true},
        {"performances request", Own(0x11, 7, 12), false, 0x10000003, -1, true},
        {"style status 7", Own(0x12, 7, 12), false, 0x20009, -1, true},
        {"version of OS", Own(0x12, 8, 12), false, 0x2000A, -1, true},
        {"chord of arranger", Own(0x12, 17, 12), false, 0x2000B, -1, false},
        {"tone key part change", Own(0x12, 18, 12), false, 0x2000C, -1, false},
        {"performance list", Own(0x12, 19, 12), false, 0x20007, -1, true},
        {"performances in list", Own(0x12, 21, 12), false, 0x20006, -1, true},
        {"type 6 data set", Own(0x12, 6, 12), false, 0x20011, -1, false},
        {"type 20 request", Own(0x11, 20, 12), false, 0x20010, -1, false},
        {"type 0x7F data set", Own(0x12, 0x7F, 12), false, 0x20011, -1, false},
        {"effect switch", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36, 0x01, 0x00, 0xF7}, false,
         0x100001, -1, true},
        {"performance common", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x00, 0x10, 0x01, 0x00, 0xF7}, false,
         0x100002, -1, true},
        {"chorus settings", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x04, 0x00, 0x01, 0x00, 0xF7}, false,
         0x100006, -1, true},
        {"reverb settings", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x06, 0x00, 0x01, 0x00, 0xF7}, false,
         0x100005, -1, true},
        {"MFX C settings", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x76, 0x00, 0x01, 0x00, 0xF7}, false,
         0x100009, -1, true},
        {"performance part 6", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x25, 0x29, 0x01, 0x00, 0xF7}, false,
         0x10000A, 5, true},
        {"effect switch below the range", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x31, 0x01, 0x00, 0xF7},
         false, 0x10000B, -1, true},
        {"module address a2 not 0", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x01, 0x00, 0x00, 0x01, 0x00, 0xF7},
         false, 0x10000B, -1, true},
        {"module address unknown a3", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x10, 0x00, 0x01, 0x00, 0xF7},
         false, 0x10000B, -1, true},
        {"other model 00 00 xx", {0x41, 0x10, 0x00, 0x00, 0x08, 0x12, 0x18, 0x00, 0x25, 0x29, 0x01, 0x00, 0xF7}, false,
         -1, -1, false},
        {"module address without data byte", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36}, false, -1, -1,
         false},
        {"identity request, full", {0x7E, 0x10, 0x06, 0x01, 0xF7}, true, 0x08000000, -1, true},
        {"identity request", {0x7E, 0x10, 0x06, 0x01, 0xF7}, false, 0x0800000A, -1, false},
        {"other universal, full", {0x7E, 0x10, 0x06, 0x02, 0xF7}, true, 0x0800000A, -1, true},
        {"universal to all devices", {0x7E, 0x7F, 0x09, 0x01, 0xF7}, true, -1, -1, false},
        {"loop probe 1, full", {0x5F, 0x01, 0x01, 0xF7}, true, 0x20000000, -1, true},
        {"loop probe 4, full", {0x5F, 0x04, 0x01, 0xF7}, true, 0x20000003, -1, true},
        {"loop probe 5, full", {0x5F, 0x05, 0x01, 0xF7}, true, -1, -1, false},
        {"loop probe 4", {0x5F, 0x04, 0x01, 0xF7}, false, 0x20000000, -1, false},
        {"other maker", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, true, -1, -1, false},
    };
    for (const Case& c : cases) {
        Identified got = Identify(c.message, c.full);
        // Google Test prints integers in decimal, so the code is added in hexadecimal to be
        // compared with the table at sight.
        EXPECT_EQ(got.code, c.code) << c.what << std::hex << " got 0x" << got.code;
        EXPECT_EQ(got.part, c.part) << c.what;
        EXPECT_EQ(got.classified, c.classified) << c.what;
    }
}

// Cuts each message after every possible length and calls the classifier and the describer on the
// pieces. The results of this first part are dropped on purpose: the test is about which bytes are
// read, so it depends on the exact heap copies and on a build with the address sanitizer. A new
// message layout needs a full-length sample in the list to be covered.
TEST(SysExIdentify, EveryPrefixOfALongMessageIsReadWithinItsBytes)
{
    // The address sanitizer reports any byte read behind a prefix: a DT1 or RQ1 of four bytes,
    // a blank display message of 24 bytes, a module message without its address or data byte.
    const Bytes longMessages[] = {
        Own(0x12, 0, 28, {{23, 0x11}, {24, 0x11}, {25, 0x00}}),
        Own(0x11, 0, 28, {{24, 0x10}}),
        Own(0x12, 1, 26, {{22, 0x51}}),
        Own(0x11, 1, 12, {{10, 0x11}, {11, 0xF7}}),
        {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        {0x41, 0x10, 0x42, 0x11, 0x50, 0x1A, 0x19, 0x00, 0x00, 0x01, 0x00, 0xF7},
        {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x25, 0x29, 0x01, 0x19, 0xF7},
        {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36, 0x01, 0x19, 0xF7},
        {0x7E, 0x10, 0x06, 0x01, 0xF7},
        {0x5F, 0x04, 0x01, 0xF7},
    };
    for (const Bytes& message : longMessages) {
        // Runs from the empty prefix to the whole message. Each length makes six calls, two of
        // SysExIdentify and four of SysExDescribe, so a message of 28 bytes has 29 prefixes and
        // 174 calls.
        for (size_t n = 0; n <= message.size(); ++n) {
            const Bytes prefix(message.begin(), message.begin() + static_cast<long>(n));
            Identify(prefix, true);
            Identify(prefix, false);
            // Both settings are tried because the describer may leave early when it insists on a
            // classified message, and an early exit would hide reads made on the longer path.
            for (bool mustClassify : {false, true}) {
                int code = 0;
                int part = 0;
                CString section;
                CString parameter;
                auto bare = Exact(prefix);
                SysExDescribe(bare.get(), static_cast<int>(n), false, mustClassify, &code, &part, &section, &parameter);
                // The framed copy is one byte longer than the prefix, and its own size is passed.
                // For n = 0 the describer gets F0 alone.
                const Bytes withF0 = WithF0(prefix);
                auto framed = Exact(withF0);
                SysExDescribe(framed.get(), static_cast<int>(withF0.size()), true, mustClassify, &code, &part, &section,
                              &parameter);
            }
        }
    }
    // The effect address alone is classified only with its bytes.
    const Bytes effect{0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x04, 0x00};
    // Only the full ten bytes, which end with the address 18 00 04 00, are accepted; nine are not.
    // SysExIdentify asks for more: its ten-byte row with the address 01 00 00 36 expects -1 and
    // false because the data byte is absent.
    for (size_t n = 0; n <= effect.size(); ++n) {
        auto copy = Exact(Bytes(effect.begin(), effect.begin() + static_cast<long>(n)));
        int code = -1;
        int part = 0;
        EXPECT_EQ(ClassifyEffectAddress(copy.get(), static_cast<int>(n), &code, &part), n == effect.size());
        // The part starts at 0 in each round, so -1 proves that it is written for rejected lengths
        // as well as for the accepted one.
        EXPECT_EQ(part, -1);
    }
}

// Covers input without any bytes and the overload that takes an event. The same variables serve
// all calls, so the expected values also show that a failing call replaces what an earlier one
// left in the code.
TEST(SysExIdentify, NoMessageAndEvents)
{
    int code = 0;
    int part = 0;
    // The cast picks the overload, since a plain nullptr would fit both pointer types. The length
    // of 12 is given although there is no message, so the null pointer itself has to be noticed.
    EXPECT_FALSE(SysExIdentify(static_cast<const unsigned char*>(nullptr), 12, true, &code, &part));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(part, -1);
    EXPECT_FALSE(SysExIdentify(static_cast<const CEventMIDI*>(nullptr), 12, true, &code, &part));

    // An event holds the bytes after F0; a length beyond them is bounded by them.
    const Bytes message{0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x09, 0xF7};
    CEventMIDI event;
    // F0 is kept as the status, apart from the data bytes, so the data must start with 41 just as
    // in the messages given to Identify.
    event.m_Status = 0xF0;
    // Zero means that the allocation succeeded. The test stops here otherwise, because the loop
    // below writes into the space requested.
    ASSERT_EQ(event.DataAllocate(static_cast<int>(message.size())), 0);
    for (size_t i = 0; i < message.size(); ++i)
        event.SetDataExtended(message[i], static_cast<int>(i));
    // The event holds 10 bytes and 200 are claimed. The result equals that of the ten-byte row in
    // the first table: byte 0x1A leads to code 0x1000E and part 10.
    EXPECT_TRUE(SysExIdentify(&event, 200, false, &code, &part));
    EXPECT_EQ(code, 0x1000E);
    EXPECT_EQ(part, 10);
    // A length shorter than the data is respected: the seven bytes end with the address 40 1A 19,
    // so there is no data byte and the message is not recognised. The code still held 0x1000E from
    // the call before, hence -1 must have been written.
    EXPECT_FALSE(SysExIdentify(&event, 7, false, &code, &part));
    EXPECT_EQ(code, -1);
    CEventMIDI empty;
    // No data was ever allocated for this event, while the length claims 12 bytes.
    EXPECT_FALSE(SysExIdentify(&empty, 12, true, &code, &part));
}

// Follows a message from its bytes to the row and the two texts. A row is expected only where the
// message has a code and, if mustClassify is set, is also classified. The connection request shows
// the difference: its code is 0x10000000 in both cases, but the row is null with mustClassify and
// "RQ1: Connection Status" without it.
TEST(SysExDescribe, RowsAndTexts)
{
    // One framed message with the expected row and texts. SysExDescribe takes no full argument;
    // the identity request gives 0x08000000 here, the code that SysExIdentify gives with full set.
    struct Case {
        const char* what;
        Bytes bytes;  // with F0
        bool mustClassify;
        int code;
        int part;
        // Compared by content with the row's Name. Row names and section texts are padded
        // differently: part 0 has "Song Part  1:" with two spaces here and "Song Part 1" as its
        // section.
        const char* row;  // null: none
        // Matched exactly, trailing spaces included: "Part 4 " ends with one and "Part 5" does
        // not. Trimming the texts in the describer would break these rows.
        const char* section;
        // Can depend on the value as well as the address. For 40 00 7F the value 00 gives "GS
        // Reset" and 7F gives "GS Exit", both under code 0x10002. A switch value other than 0 or 1
        // can leave the bare name, as value 5 does with "MFX 2".
        const char* parameter;
    } cases[] = {
        {"song part 11 level", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x09, 0xF7}, true, 0x1000E, 10,
         "Song Part 11:", "Song Part 11", "Part Level"},
        {"song part 1 scale tuning", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x6B, 0x40, 0x00, 0xF7}, true, 0x10005,
         0, "Song Part  1:", "Song Part 1", "Scale Tuning Range  B"},
        {"song part beyond the names", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x6C, 0x40, 0x00, 0xF7}, true,
         0x10005, 0, "Song Part  1:", "Song Part 1", "----"},
        {"tone MBS", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x50, 0x1B, 0x40, 0x40, 0x00, 0xF7}, true, 0x10023, 19,
         "Tone MBS:", "Tone MBS", "Scale Tuning C "},
        {"style DRUMS", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x50, 0x10, 0x00, 0x00, 0x00, 0xF7}, true, 0x10016, 9,
         "Style DRUMS:", "Style DRUMS", "Bank Select MSB"},
        {"GS reset", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, true, 0x10002, -1,
         "GS Common", "Common", "GS Reset"},
        {"GS exit", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x7F, 0x42, 0xF7}, true, 0x10002, -1,
         "GS Common", "Common", "GS Exit"},
        {"master volume", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x7F, 0x3D, 0xF7}, true, 0x10002, -1,
         "GS Common", "Common", "Master Volume"},
        {"reverb macro", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x50, 0x01, 0x30, 0x04, 0x00, 0xF7}, true, 0x10015, -1,
         "GS Common Eff.", "Common", "Reverb Macro"},
        {"unknown part byte", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x05, 0x19, 0x64, 0x00, 0xF7}, true, 0x10026, -1,
         "GS DT1", "-----", "----"},
        {"other block", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x30, 0x11, 0x19, 0x64, 0x00, 0xF7}, true, 0x10026, -1,
         "GS DT1", "-----", "----"},
        {"chorus on", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36, 0x01, 0x00, 0xF7}, true,
         0x100001, -1, "Effect On/Off", "", "Chorus On"},
        {"MFX C off", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x3E, 0x00, 0x00, 0xF7}, true,
         0x100001, -1, "Effect On/Off", "", "MFX C Off"},
        {"MFX 2 value 5", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x34, 0x05, 0x00, 0xF7}, true,
         0x100001, -1, "Effect On/Off", "", "MFX 2"},
        {"unnamed switch", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x35, 0x01, 0x00, 0xF7}, true,
         0x100001, -1, "Effect On/Off", "", ""},
        {"part 1 output 0", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x20, 0x29, 0x00, 0x00, 0xF7}, true,
         0x10000A, 0, "Perform. Part", "Part 1", ": Output Tones MFX: Output Backinng MFX"},
        {"part 4 output 1", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x23, 0x29, 0x01, 0x00, 0xF7}, true,
         0x10000A, 3, "Perform. Part", "Part 4 ", ": Output Tones Direct"},
        {"part 5 output 2", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x24, 0x29, 0x02, 0x00, 0xF7}, true,
         0x10000A, 4, "Perform. Part", "Part 5", ": Output unknown"},
        {"part 6 output 3", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x25, 0x29, 0x03, 0x00, 0xF7}, true,
         0x10000A, 5, "Perform. Part", "Part 6 ", ": Output Backing Direct"},
        {"part 16 MFX C", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x2F, 0x2A, 0x05, 0x00, 0xF7}, true,
         0x10000A, 15, "Perform. Part", "Part 16", ": MFX On (MFX C)"},
        {"part 16 MFX 6", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x2F, 0x2A, 0x06, 0x00, 0xF7}, true,
         0x10000A, 15, "Perform. Part", "Part 16", ": MFX unknown"},
        {"part 2 EQ on", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x21, 0x44, 0x01, 0x00, 0xF7}, true,
         0x10000A, 1, "Perform. Part", "Part 2", ": EQ On"},
        {"part 2 EQ 9", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x21, 0x44, 0x09, 0x00, 0xF7}, true,
         0x10000A, 1, "Perform. Part", "Part 2", ": EQ"},
        {"part 2 other parameter", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x21, 0x10, 0x09, 0x00, 0xF7},
         true, 0x10000A, 1, "Perform. Part", "Part 2", ""},
        {"chorus block", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x04, 0x00, 0x01, 0x00, 0xF7}, true,
         0x100006, -1, "Effect Settings Chorus:", "", ""},
        {"WQ message", {0xF0, 0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x01, 0x00, 0x00, 0x01, 0x00, 0xF7}, true,
         0x10000B, -1, "WQ Message", "", ""},
        {"reply", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x13, 0x00, 0x00, 0x00, 0xF7}, true, 0x20007, -1,
         "Performance List", "", ""},
        {"connection confirmed", WithF0(Own(0x12, 0, 26, {{23, 0x10}, {24, 0x40}})), true, 0x40000, -1,
         "Connection Confirmed", "", ""},
        {"identity request", {0xF0, 0x7E, 0x10, 0x06, 0x01, 0xF7}, true, 0x08000000, -1, "Identity Request", "", ""},
        {"loop probe", {0xF0, 0x5F, 0x02, 0x01, 0xF7}, true, 0x20000001, -1, "Check Soft THRU (Mode Enter)", "", ""},
        {"connection request, classified only", {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11,
                                                 0xF7},
         true, 0x10000000, -1, nullptr, "", ""},
        {"connection request", {0xF0, 0x41, 0x10, 0x42, 0x11, 0x00, 0x00, 0x6E, 0x01, 0x00, 0x00, 0x11, 0xF7}, false,
         0x10000000, -1, "RQ1: Connection Status", "", ""},
        {"chord", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x11, 0x00, 0x00, 0x00, 0xF7}, false, 0x2000B, -1,
         "Chord of Arranger", "", ""},
        {"not classified", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, false, -1, -1, nullptr, "", ""},
        {"no F0", {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x09, 0xF7}, false, -1, -1, nullptr, "", ""},
        {"four bytes", {0xF0, 0x7E, 0x10, 0x06}, false, -1, -1, nullptr, "", ""},
        {"three bytes", {0xF0, 0x5F, 0x01}, false, -1, -1, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        int code = 7;
        int part = 7;
        // Both texts start as "x", so an expected empty string proves that the describer cleared
        // them, also when it returns no row.
        CString section = "x";
        CString parameter = "x";
        auto copy = Exact(c.bytes);
        const MIDI_SYS_EX_TYPE* row = SysExDescribe(copy.get(), static_cast<int>(c.bytes.size()), true, c.mustClassify,
                                                    &code, &part, &section, &parameter);
        EXPECT_EQ(code, c.code) << c.what << std::hex << " got 0x" << code;
        EXPECT_EQ(part, c.part) << c.what;
        if (c.row) {
            // Must be an assertion because the row is read next. It ends the whole test, so the
            // cases after a missing row are not run.
            ASSERT_NE(row, nullptr) << c.what;
            EXPECT_STREQ(row->Name, c.row) << c.what;
            // The row must belong to the code that was returned, which ties the classifier's
            // numbering to the row table.
            EXPECT_EQ(row->Code, code) << c.what;
        } else {
            EXPECT_EQ(row, nullptr) << c.what;
        }
        EXPECT_EQ(std::string(section), c.section) << c.what;
        EXPECT_EQ(std::string(parameter), c.parameter) << c.what;
    }
    // Without the leading F0 the same bytes after it give the same row.
    const Bytes bare{0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x09, 0xF7};
    CString section;
    // The flag false announces bytes without F0; with true the same bytes give no row, as the "no
    // F0" case above shows. The null pointers show that a caller may leave out the code, the part
    // and the parameter text.
    const MIDI_SYS_EX_TYPE* row = SysExDescribe(bare.data(), static_cast<int>(bare.size()), false, true, nullptr,
                                                nullptr, &section, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Code, 0x1000E);
    EXPECT_EQ(std::string(section), "Song Part 11");
}

// Calls the two text functions directly, without a classifier in front, so their return values and
// their answers to addresses out of range can be seen.
TEST(SysExDescribe, AddressDescribersAlone)
{
    // The address is three bytes followed by the value. The result is 0 for a known block and part
    // byte, 1 for a known block with an unknown part byte such as 0x05 or 0x20, and 2 for another
    // block such as 0x30.
    struct GsCase {
        Bytes address;
        int result;
        const char* section;
        const char* parameter;
    } gs[] = {
        {{0x40, 0x00, 0x7F, 0x05}, 0, "Common", "----"},
        {{0x40, 0x01, 0x36, 0x04}, 0, "Common", " "},
        {{0x40, 0x01, 0x5A, 0x04}, 0, "Common", "Delay Send Level Reverb"},
        {{0x40, 0x01, 0x5B, 0x04}, 0, "Common", "----"},
        {{0x40, 0x10, 0x02, 0x09}, 0, "Song Part 10", "Rx Channel "},
        {{0x50, 0x1E, 0x13, 0x00}, 0, "Tone HV", "Mono / Poly"},
        {{0x30, 0x11, 0x19, 0x64}, 2, "-----", "----"},
        {{0x40, 0x05, 0x19, 0x64}, 1, "-----", "----"},
        {{0x40, 0x20, 0x19, 0x64}, 1, "-----", "----"},
    };
    for (const GsCase& c : gs) {
        CString section = "x";
        CString parameter = "x";
        // The dashes are part of the contract: an unknown part or block gives "-----" as section
        // and "----" as parameter, whereas an unnamed parameter such as 40 01 5B keeps "Common"
        // and gets dashes only as parameter.
        EXPECT_EQ(DescribeSysExAddress(0x10000, c.address.data(), &section, &parameter), c.result);
        EXPECT_EQ(std::string(section), c.section);
        EXPECT_EQ(std::string(parameter), c.parameter);
    }
    CString section = "x";
    CString parameter = "x";
    // Holds the last two address bytes and the value. Part bytes run from 0x20 for part 1 to 0x2F
    // for part 16, so 0x30 is the first one behind them.
    const unsigned char partByte[3] = {0x30, 0x29, 0x01};
    // With the code of a performance part, the byte out of range gives 3 and an empty section.
    // With 0x100006 below, the same bytes give 1, as the code decides how they are taken.
    EXPECT_EQ(DescribeSwitchAddress(0x10000A, partByte, &section, &parameter), 3);
    EXPECT_EQ(std::string(section), "");
    EXPECT_EQ(DescribeSwitchAddress(0x100006, partByte, &section, &parameter), 1);
    EXPECT_EQ(std::string(parameter), "");
}

// Pins the row table from three sides: the number of rows in each family, the codes at which a
// lookup must fail, and the layout values of chosen rows. Adding or removing a row means changing
// its family's count and the matching limit in the list of failing codes.
TEST(SysExRows, FamiliesRowsAndLayouts)
{
    // The first code of a family and how many codes follow one another from there. The counts are
    // decimal and the codes hexadecimal, so 40 rows from 0x10000 end at 0x10027.
    struct Family {
        int code;
        int rows;
    } families[] = {
        {0x10000, 40}, {0x20000, 19}, {0x40000, 14}, {0x100000, 12},
        {0x1000000, 12}, {0x8000000, 12}, {0x10000000, 6}, {0x20000000, 4},
    };
    for (const Family& f : families) {
        int rows = 0;
        // Counts upwards until a lookup returns null, so the count stops at the first gap. This
        // needs SysExGetRow to fail directly behind a family: 19 rows from 0x20000 mean that
        // 0x20013 has none, which the next list checks again.
        while (const MIDI_SYS_EX_TYPE* row = SysExGetRow(f.code + rows)) {
            EXPECT_EQ(row->Code, f.code + rows);
            EXPECT_NE(row->Name[0], '\0') << std::hex << row->Code;
            ++rows;
        }
        EXPECT_EQ(rows, f.rows) << std::hex << f.code;
    }
    for (int code : {-1, 0, 0x10028, 0x20013, 0x4000E, 0x80000, 0x10000C, 0x100000C, 0x800000C, 0x10000006,
                     0x20000004, 0x30000000})
        EXPECT_EQ(SysExGetRow(code), nullptr) << std::hex << code;

    // Expected layout values under short names; the comparisons below show which row field each
    // belongs to, for example further1 to AddressEnd and further2 to ChecksumMark. The match value
    // is decimal: 81 for "Tone Change" is 0x51, the byte that the tone change message in the first
    // test carries at position 22.
    struct Row {
        int code;
        const char* name;
        int offset;
        int further1;
        int further2;
        int match;
        int system;
        int length;
    } rows[] = {
        {0x10000, "GS: GS Reset", 3, 7, 2, -1, 1, 0},
        {0x10001, "GS: Exit GS Mode", 3, 7, 2, -1, 1, 0},
        {0x10026, "GS DT1", 3, 7, 2, -1, 0, 0},
        {0x20000, "Tone Change", 3, 7, 2, 81, 0, 0},
        {0x2000F, "QL 6 Data", 3, 7, 2, 80, 0, 0},
        {0x20012, "Scale Tuning", 3, 7, 2, 48, 0, 0},
        {0x40003, "GS: Chord 1 (Song)", 3, 7, 2, -1, 0, 28},
        {0x4000D, "GS Realtime Info", 3, 7, 2, -1, 0, 9},
        {0x10000A, "Perform. Part", 5, 10, 2, -1, 0, 0},
        {0x1000008, "Vantrel: MFX C Settings", 5, 10, 2, -1, 0, 0},
        {0x100000B, "Vantrel: ?????  ", 5, 10, 2, -1, 0, 0},
        {0x8000002, "GM2 System On", -10, 4, -1, -1, 1, 6},
        {0x8000009, "Realtime Broadcasting", -10, 4, -1, -1, 0, 3},
        {0x10000005, "RQ1: Scale Tune", 3, 7, 2, -1, 0, 13},
        {0x20000002, "Check Soft THRU (Boot App)", -1, -1, -1, -1, 0, 5},
    };
    for (const Row& r : rows) {
        const MIDI_SYS_EX_TYPE* row = SysExGetRow(r.code);
        // Stops the test before a missing row is read; the message names the row that was looked
        // for.
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_STREQ(row->Name, r.name);
        EXPECT_EQ(row->ChecksumOffset, r.offset) << r.name;
        EXPECT_EQ(row->AddressEnd, r.further1) << r.name;
        EXPECT_EQ(row->ChecksumMark, r.further2) << r.name;
        EXPECT_EQ(row->MatchByte, r.match) << r.name;
        EXPECT_EQ(row->SystemFlag, r.system) << r.name;
        EXPECT_EQ(row->Length, r.length) << r.name;
    }
    // The display rows: header, type byte, zeros, the distinguishing bytes from position 24.
    const MIDI_SYS_EX_TYPE* defaultAnswer = SysExGetRow(0x40008);
    ASSERT_NE(defaultAnswer, nullptr);
    // 27 bytes with F0 at position 0 and the type byte at 8. 0x10 and 0x40 stand at 24 and 25,
    // which are positions 23 and 24 in a message built by Own, since that leaves out F0.
    const Bytes expected{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x6E, 0x01, 0, 0, 0, 0, 0,
                         0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0x10, 0x40, 0};
    EXPECT_EQ(Bytes(defaultAnswer->Bytes, defaultAnswer->Bytes + 27), expected);
}

// Checks the maps in both directions. The part tables are written out in full because the drum
// part and the arranger's additional parts break the simple rule of base plus part number.
TEST(SysExAddressMaps, ControllersAndPartBytes)
{
    // Pairs of address byte and controller number. Each value occurs once in its column, so the
    // same list can test the map and its inverse.
    const int gsControllers[][2] = {{0x00, 0},  {0x19, 7},  {0x1C, 10}, {0x21, 93}, {0x22, 91},
                                    {0x30, 76}, {0x31, 77}, {0x32, 74}, {0x33, 71}, {0x34, 73},
                                    {0x35, 75}, {0x36, 72}, {0x37, 78}};
    for (const auto& entry : gsControllers) {
        EXPECT_EQ(GsAddressToController(entry[0]), entry[1]);
        EXPECT_EQ(ControllerToGsAddress(entry[1]), entry[0]);
    }
    // The bytes beside mapped ones must not match, such as 0x18 next to 0x19 and 0x38 behind 0x37.
    // 0x100 would pass for address 0x00 if it were cut down to one byte.
    for (int other : {-1, 0x01, 0x18, 0x38, 0x7F, 0x100})
        EXPECT_EQ(GsAddressToController(other), -1) << other;
    for (int other : {-1, 1, 11, 64, 127, 128})
        EXPECT_EQ(ControllerToGsAddress(other), -1) << other;

    // The block for each of the inputs 0, 1 and 2; the last two share 0x50. Anything else gives 0
    // and not -1, unlike the other maps here.
    EXPECT_EQ(PartAddressBase(0), 0x40);
    EXPECT_EQ(PartAddressBase(1), 0x50);
    EXPECT_EQ(PartAddressBase(2), 0x50);
    EXPECT_EQ(PartAddressBase(3), 0);
    EXPECT_EQ(PartAddressBase(-1), 0);

    // Parts 0 to 8 take 0x11 to 0x19, part 9 takes 0x10, and parts 10 to 15 take 0x10 plus the
    // part, so part 10 gives 0x1A.
    const int song[16] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                          0x19, 0x10, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    // In block 0x50 parts 3, 5 and 10 to 15 have no byte. The bytes that they have in the song
    // block go to parts 16 to 23 instead: 0x14 to 16, 0x16 to 17, and 0x1A to 0x1F to 18 to 23.
    // Each byte therefore still names one part.
    const int arranger[24] = {0x11, 0x12, 0x13, -1, 0x15, -1, 0x17, 0x18, 0x19, 0x10, -1,   -1,
                              -1,   -1,   -1,   -1, 0x14, 0x16, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    // Here parts 16 to 23 share the bytes of parts 3, 5 and 10 to 15: 0x23 stands for both 3 and
    // 16. A byte cannot be turned back into one part, so only the other map is read back below.
    const int system[24] = {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B,
                            0x2C, 0x2D, 0x2E, 0x2F, 0x23, 0x25, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F};
    for (int part = 0; part < 24; ++part) {
        // The song block has 16 parts. The condition expects -1 above that and also keeps the
        // index within the song array.
        EXPECT_EQ(PartToAddressByte(part, 0x40), part < 16 ? song[part] : -1) << part;
        EXPECT_EQ(PartToAddressByte(part, 0x50), arranger[part]) << part;
        EXPECT_EQ(PartToSystemAddressByte(part, 0x18), system[part]) << part;
        EXPECT_EQ(PartToSystemAddressByte(part, 0x40), -1) << part;
        EXPECT_EQ(PartToAddressByte(part, 0x18), -1) << part;
        // The part classifier reads the address back as that part.
        for (int block : {0x40, 0x50}) {
            // Parts without a byte in this block are skipped, for example part 3 in block 0x50.
            // That leaves 16 parts in each block, so 32 addresses are read back.
            const int partByte = PartToAddressByte(part, block);
            if (partByte < 0)
                continue;
            const unsigned char address[3] = {static_cast<unsigned char>(block), static_cast<unsigned char>(partByte),
                                              0x19};
            int code = -1;
            int got = -1;
            EXPECT_TRUE(ClassifyPartAddress(address, &code, &got));
            EXPECT_EQ(got, part) << block << " " << part;
        }
    }
    // The valid parts end at 23; the value before the first one, the value behind the last one and
    // one far beyond must all be refused.
    for (int part : {-1, 24, 100}) {
        EXPECT_EQ(PartToAddressByte(part, 0x50), -1);
        EXPECT_EQ(PartToSystemAddressByte(part, 0x18), -1);
    }
}

// Both addresses are refused, and only the code tells them apart: a known block with an unknown
// part byte sets it to -1, another block leaves the caller's value as it was. The part becomes -1
// in both cases. A caller that tries several classifiers in turn can thus keep an earlier code.
TEST(SysExAddressMaps, PartClassifierLeavesAnotherBlockAlone)
{
    const unsigned char unknownInBlock[2] = {0x40, 0x05};
    const unsigned char otherBlock[2] = {0x41, 0x11};
    int code = 0x12345;
    int part = 3;
    EXPECT_FALSE(ClassifyPartAddress(unknownInBlock, &code, &part));
    EXPECT_EQ(code, -1);
    EXPECT_EQ(part, -1);
    // The first call has overwritten both variables, so they are set again; otherwise an untouched
    // code could not be told from one set to -1.
    code = 0x12345;
    part = 3;
    EXPECT_FALSE(ClassifyPartAddress(otherBlock, &code, &part));
    EXPECT_EQ(code, 0x12345);
    EXPECT_EQ(part, -1);
}
