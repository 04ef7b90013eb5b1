#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../SuiteTestHelpers.h"
#include "suite/Miruvo.h"
#include "suite/SysExDescription.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A reply of the arranger's own area (header 41 10 42 cmd 00 00 6E type) of n bytes after F0,
// zeros behind the type unless set.
Bytes Reply(unsigned char command, unsigned char type, int n, std::initializer_list<std::pair<int, int>> set = {})
{
    Bytes m(static_cast<size_t>(n), 0);
    const unsigned char head[8] = {0x41, 0x10, 0x42, command, 0x00, 0x00, 0x6E, type};
    for (int i = 0; i < 8 && i < n; ++i)
        m[static_cast<size_t>(i)] = head[i];
    for (const auto& s : set)
        m[static_cast<size_t>(s.first)] = static_cast<unsigned char>(s.second);
    return m;
}

struct Classified {
    int code;
    int part;
    bool recognised;
};

// Classifies a heap copy of exactly the message's size, so that a read past its end is caught.
Classified Classify(const Bytes& message)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[message.size() + (message.empty() ? 1 : 0)]);
    std::copy(message.begin(), message.end(), copy.get());
    short count = static_cast<short>(message.size());
    Classified c{0, 0, false};
    c.recognised = SysExClassify(copy.get(), &count, &c.code, &c.part);
    return c;
}

CEventMIDI SysExEvent(const Bytes& bytes)
{
    CEventMIDI e;
    e.m_Status = 0xF0;
    e.DataAllocate(static_cast<int>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        e.SetDataExtended(bytes[i], static_cast<int>(i));
    return e;
}

} // namespace

TEST(SysExClassify, Codes)
{
    struct Case { const char* what; Bytes message; int code; int part; bool recognised; } cases[] = {
        {"three bytes", {0x41, 0x10, 0x42}, -1, -1, false},
        {"empty", {}, -1, -1, false},
        {"other maker", {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, -1, -1, false},
        // GS part blocks
        {"song part 1", {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x4A, 0xF7}, 0x10005, 0, true},
        {"song part 11", {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x19, 0x64, 0x41, 0xF7}, 0x1000E, 10, true},
        {"song drums", {0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x19, 0x64, 0x4B, 0xF7}, 0x10004, 9, true},
        {"tone UP 1", {0x41, 0x10, 0x42, 0x12, 0x50, 0x14, 0x19, 0x64, 0x37, 0xF7}, 0x1001E, 16, true},
        {"style ACC 1", {0x41, 0x10, 0x42, 0x12, 0x50, 0x11, 0x19, 0x64, 0x3A, 0xF7}, 0x10018, 0, true},
        {"tone WHOLE", {0x41, 0x10, 0x42, 0x12, 0x50, 0x1F, 0x19, 0x64, 0x2C, 0xF7}, 0x10025, 23, true},
        {"GS reset", {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, 0x10002, -1, true},
        {"style common eff.", {0x41, 0x10, 0x42, 0x12, 0x50, 0x01, 0x30, 0x00, 0x7F, 0xF7}, 0x10015, -1, true},
        {"unknown block DT1", {0x41, 0x10, 0x42, 0x12, 0x30, 0x11, 0x19, 0x64, 0x00, 0xF7}, 0x10026, -1, true},
        {"unknown part RQ1", {0x41, 0x10, 0x42, 0x11, 0x50, 0x05, 0x19, 0x00, 0x00, 0x00, 0x01, 0x00, 0xF7}, 0x10027, -1,
         true},
        {"GS address too short", {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19}, -1, -1, false},
        // the arranger's reply area by type
        {"type 2 DT1", Reply(0x12, 2, 12), 0x20004, -1, true},
        {"type 2 RQ1", Reply(0x11, 2, 12), 0x10000005, -1, true},
        {"type 3 DT1", Reply(0x12, 3, 12), 0x20005, -1, true},
        {"type 3 RQ1", Reply(0x11, 3, 12), 0x10000001, -1, true},
        {"type 4", Reply(0x12, 4, 12), 0x20008, -1, true},
        {"type 5 DT1", Reply(0x12, 5, 12), 0x20009, -1, true},
        {"type 5 RQ1", Reply(0x11, 5, 12), 0x10000004, -1, true},
        {"type 7 DT1", Reply(0x12, 7, 12), 0x20009, -1, true},
        {"type 7 RQ1", Reply(0x11, 7, 12), 0x10000003, -1, true},
        {"type 8", Reply(0x12, 8, 40), 0x2000A, -1, true},
        {"type 17", Reply(0x12, 17, 30), 0x2000B, -1, false},
        {"type 18", Reply(0x12, 18, 30), 0x2000C, -1, false},
        {"type 19", Reply(0x12, 19, 30), 0x20007, -1, true},
        {"type 21", Reply(0x12, 21, 30), 0x20006, -1, true},
        {"type 6 DT1", Reply(0x12, 6, 30), 0x20011, -1, false},
        {"type 9 RQ1", Reply(0x11, 9, 12), 0x20010, -1, false},
        {"type 30 DT1", Reply(0x12, 30, 12), 0x20011, -1, false},
        // type 1: styles, requests, the default answer
        {"style intern", Reply(0x12, 1, 30, {{22, 0x51}}), 0x20001, -1, true},
        {"style USB", Reply(0x12, 1, 30, {{8, 4}, {22, 0x51}}), 0x20002, -1, true},
        {"style change", Reply(0x12, 1, 30, {{8, 2}, {22, 0x51}}), 0x20003, -1, true},
        {"RQ1 connection status", Reply(0x11, 1, 12, {{10, 0x11}, {11, 0xF7}}), 0x10000000, -1, false},
        {"RQ1 name of list", Reply(0x11, 1, 12, {{11, 0xF7}}), 0x10000002, -1, false},
        {"default answer", Reply(0x12, 1, 26, {{24, 0x10}, {25, 0x40}}), 0x40008, -1, true},
        {"type 1 other", Reply(0x12, 1, 12, {{10, 0x05}, {11, 0xF7}}), -1, -1, true},
        {"type 1 short", Reply(0x12, 1, 8), -1, -1, true},
        // type 0: tone change and the display area
        {"tone change", Reply(0x12, 0, 30, {{22, 0x51}}), 0x20000, -1, true},
        {"tone change 23 bytes", Reply(0x12, 0, 23, {{22, 0x51}}), 0x20000, -1, true},
        {"type 0 without byte 22", Reply(0x12, 0, 22), -1, -1, false},
        {"connection confirmed", Reply(0x12, 0, 26, {{24, 0x10}, {25, 0x40}}), 0x40000, -1, true},
        {"lyrics display", Reply(0x12, 0, 26, {{24, 0x10}, {25, 0x60}}), 0x40001, -1, true},
        {"realtime 12 00", Reply(0x12, 0, 26, {{24, 0x12}, {25, 0x00}}), 0x40002, -1, true},
        {"chord 1", Reply(0x12, 0, 27, {{24, 0x11}, {25, 0x00}, {26, 0x00}}), 0x40003, -1, true},
        {"chord 2", Reply(0x12, 0, 27, {{24, 0x11}, {25, 0x00}, {26, 0x10}}), 0x40004, -1, true},
        {"name of song", Reply(0x12, 0, 26, {{24, 0x11}, {25, 0x20}}), 0x40005, -1, true},
        {"bar / beat", Reply(0x12, 0, 30, {{24, 0x11}, {25, 0x40}}), 0x40006, -1, true},
        {"tempo", Reply(0x12, 0, 26, {{24, 0x12}, {25, 0x20}}), 0x40007, -1, true},
        {"display info 10", Reply(0x12, 0, 26, {{24, 0x10}, {25, 0x22}}), 0x40009, -1, true},
        {"display info 11", Reply(0x12, 0, 25, {{24, 0x11}}), 0x4000A, -1, true},
        {"display info 12", Reply(0x12, 0, 25, {{24, 0x12}}), 0x4000B, -1, true},
        {"display info", Reply(0x12, 0, 25, {{24, 0x00}}), 0x4000C, -1, true},
        {"realtime info", Reply(0x12, 0, 25, {{24, 0x13}}), 0x4000D, -1, true},
        {"display area not blank", Reply(0x12, 0, 30, {{10, 5}}), 0x4000C, -1, false},
        {"blank request", Reply(0x11, 0, 24), -1, -1, false},
        {"blank request, preset", Reply(0x11, 0, 26, {{24, 0x11}}), 0x4000A, -1, false},
        // the sound module
        {"effect switch", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x01, 0x00, 0x00, 0x36, 0x01, 0x48, 0xF7}, 0x100001, -1,
         true},
        {"module chorus", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x04, 0x00, 0x01, 0x63, 0xF7}, 0x100006, -1,
         true},
        {"module reverb", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x06, 0x00, 0x01, 0x61, 0xF7}, 0x100005, -1,
         true},
        {"module part 6", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x25, 0x29, 0x01, 0x19, 0xF7}, 0x10000A, 5,
         true},
        {"module other", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x50, 0x00, 0x01, 0x17, 0xF7}, 0x10000B, -1,
         true},
        {"module other model", {0x41, 0x10, 0x00, 0x00, 0x55, 0x12, 0x18, 0x00, 0x04, 0x00, 0x01, 0x63, 0xF7}, -1, -1,
         false},
        {"module without data", {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x04, 0x00}, -1, -1, false},
        // universal messages under any device id
        {"identity request", {0x7E, 0x10, 0x06, 0x01, 0xF7}, 0x8000000, -1, true},
        {"identity request to all", {0x7E, 0x7F, 0x06, 0x01, 0xF7}, 0x8000000, -1, true},
        {"other non realtime", {0x7E, 0x10, 0x07, 0x01, 0xF7}, 0x800000A, -1, true},
        {"GM off", {0x7E, 0x7F, 0x09, 0x02, 0xF7}, 0x8000001, -1, true},
        {"GM2 on", {0x7E, 0x10, 0x09, 0x03, 0xF7}, 0x8000002, -1, true},
        {"GM1 on", {0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0x8000003, -1, true},
        {"master volume", {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, 0x8000004, -1, true},
        {"fine tuning", {0x7F, 0x10, 0x04, 0x03, 0x00, 0x40, 0xF7}, 0x8000005, -1, true},
        {"coarse tuning", {0x7F, 0x7F, 0x04, 0x04, 0x00, 0x40, 0xF7}, 0x8000006, -1, true},
        {"reverb", {0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0xF7}, 0x8000007, -1, true},
        {"chorus", {0x7F, 0x7F, 0x04, 0x06, 0x01, 0x01, 0xF7}, 0x8000008, -1, true},
        {"broadcast", {0x7F, 0x7F, 0x03, 0x01, 0x00, 0x00, 0xF7}, 0x8000009, -1, true},
        {"realtime", {0x7F, 0x10, 0x03, 0x01, 0x00, 0x00, 0xF7}, 0x800000B, -1, true},
        // the loop probe
        {"probe 1", {0x5F, 0x01, 0x01, 0xF7}, 0x20000000, -1, true},
        {"probe 4", {0x5F, 0x04, 0x01, 0xF7}, 0x20000003, -1, true},
        {"probe 5", {0x5F, 0x05, 0x01, 0xF7}, -1, -1, false},
        {"probe other id", {0x5F, 0x01, 0x00, 0xF7}, -1, -1, false},
    };
    for (const Case& c : cases) {
        Classified got = Classify(c.message);
        EXPECT_EQ(got.code, c.code) << c.what << std::hex << " got 0x" << got.code;
        EXPECT_EQ(got.part, c.part) << c.what;
        EXPECT_EQ(got.recognised, c.recognised) << c.what;
    }
}

TEST(SysExClassify, EveryRowOfTheSearchedGroupsIsReachable)
{
    // A message made from each template (bytes after F0) classifies as that row.
    for (int group : {SYSEX_GROUP_DISPLAY, SYSEX_GROUP_UNIVERSAL, SYSEX_GROUP_REQUEST, SYSEX_GROUP_OWN}) {
        for (int row = 0;; ++row) {
            const SYSEX_DESCRIPTION_TYPE* d = SysExFindDescription(group + row);
            if (!d)
                break;
            if (group == SYSEX_GROUP_DISPLAY && d->Length < 26)
                continue;  // the closing catch-all row; see Codes
            Bytes message(d->Bytes + 1, d->Bytes + d->Length);
            if (group == SYSEX_GROUP_REQUEST)
                message[3] = 0x11;  // requests, whatever command the template holds
            if (message.size() < 4)
                message.resize(4, 0);  // shorter messages are never classified
            Classified got = Classify(message);
            EXPECT_EQ(got.code, d->Code) << d->Name << std::hex << " got 0x" << got.code;
        }
    }
}

TEST(SysExClassify, ReadsNoByteBehindTheMessage)
{
    const Bytes longMessages[] = {
        Reply(0x12, 0, 30, {{24, 0x11}, {25, 0x40}}),
        Reply(0x12, 1, 30, {{22, 0x51}}),
        Reply(0x11, 1, 12, {{10, 0x11}, {11, 0xF7}}),
        {0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x19, 0x64, 0x4A, 0xF7},
        {0x41, 0x10, 0x00, 0x00, 0x54, 0x12, 0x18, 0x00, 0x25, 0x29, 0x01, 0x19, 0xF7},
        {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7},
        {0x7E, 0x10, 0x06, 0x01, 0xF7},
        {0x5F, 0x04, 0x01, 0xF7},
    };
    for (const Bytes& message : longMessages)
        for (size_t n = 0; n <= message.size(); ++n)
            Classify(Bytes(message.begin(), message.begin() + static_cast<long>(n)));  // sanitizers watch
    short count = 10;
    int code = 0;
    EXPECT_FALSE(SysExClassify(nullptr, &count, &code, nullptr));
    EXPECT_EQ(code, -1);
    unsigned char bytes[4] = {0x5F, 0x01, 0x01, 0xF7};
    EXPECT_FALSE(SysExClassify(bytes, nullptr, &code, nullptr));
}

TEST(SysExDescribe, GsParameters)
{
    struct Case { Bytes address; int result; const char* part; const char* parameter; } cases[] = {
        {{0x40, 0x11, 0x19, 0x64}, 0, "Song Part 1", "Part Level"},
        {{0x40, 0x1A, 0x19, 0x64}, 0, "Song Part 11", "Part Level"},
        {{0x40, 0x10, 0x02, 0x09}, 0, "Song Part 10", "Rx Channel "},
        {{0x50, 0x14, 0x19, 0x64}, 0, "Tone UP 1", "Part Level"},
        {{0x50, 0x10, 0x00, 0x00}, 0, "Style DRUMS", "Bank Select MSB"},
        {{0x50, 0x12, 0x30, 0x00}, 0, "Style BASS", "Vibrato Rate"},
        {{0x50, 0x1F, 0x13, 0x00}, 0, "Tone FULL", "Mono / Poly"},
        {{0x50, 0x1B, 0x40, 0x00}, 0, "Tone MBS", "Scale Tuning C "},
        {{0x40, 0x11, 0x6B, 0x00}, 0, "Song Part 1", "Scale Tuning Range  B"},
        {{0x40, 0x11, 0x6C, 0x00}, 0, "Song Part 1", "----"},
        {{0x40, 0x00, 0x7F, 0x00}, 0, "Common", "GS Reset"},
        {{0x40, 0x00, 0x7F, 0x7F}, 0, "Common", "GS Exit"},
        {{0x40, 0x00, 0x7F, 0x05}, 0, "Common", "----"},
        {{0x40, 0x00, 0x04, 0x7F}, 0, "Common", "Master Volume"},
        {{0x40, 0x01, 0x30, 0x04}, 0, "Common", "Reverb Macro"},
        {{0x40, 0x01, 0x36, 0x04}, 0, "Common", " "},
        {{0x40, 0x01, 0x5A, 0x04}, 0, "Common", "Delay Send Level Reverb"},
        {{0x40, 0x01, 0x5B, 0x04}, 0, "Common", "----"},
        {{0x30, 0x11, 0x19, 0x64}, 2, "-----", "----"},
        {{0x40, 0x05, 0x19, 0x64}, 1, "-----", "----"},
    };
    for (const Case& c : cases) {
        CString part = "x";
        CString parameter = "x";
        EXPECT_EQ(SysExDescribeGsParameter(c.address.data(), &part, &parameter), c.result);
        EXPECT_EQ(std::string(part), c.part);
        EXPECT_EQ(std::string(parameter), c.parameter);
    }
}

TEST(SysExDescribe, ModuleParameters)
{
    struct Case { int code; Bytes address; int result; const char* part; const char* parameter; } cases[] = {
        {0x100001, {0x00, 0x36, 0x01}, 0, "", "Chorus On"},
        {0x100001, {0x00, 0x33, 0x00}, 0, "", "MFX 1 Off"},
        {0x100001, {0x00, 0x3E, 0x05}, 0, "", "MFX C"},
        {0x100001, {0x00, 0x35, 0x01}, 1, "", ""},
        {0x10000A, {0x20, 0x29, 0x00}, 0, "Part 1", ": Output Tones MFX"},
        {0x10000A, {0x23, 0x29, 0x01}, 0, "Part 4 ", ": Output Tones Direct"},
        {0x10000A, {0x24, 0x29, 0x02}, 0, "Part 5", ": Output Backing MFX"},
        {0x10000A, {0x25, 0x29, 0x03}, 0, "Part 6 ", ": Output Backing Direct"},
        {0x10000A, {0x25, 0x29, 0x04}, 0, "Part 6 ", ": Output unknown"},
        {0x10000A, {0x2F, 0x2A, 0x02}, 0, "Part 16", ": MFX Off"},
        {0x10000A, {0x2F, 0x2A, 0x05}, 0, "Part 16", ": MFX On (MFX C)"},
        {0x10000A, {0x2F, 0x2A, 0x06}, 0, "Part 16", ": MFX unknown"},
        {0x10000A, {0x21, 0x44, 0x01}, 0, "Part 2", ": EQ On"},
        {0x10000A, {0x21, 0x44, 0x00}, 0, "Part 2", ": EQ Off"},
        {0x10000A, {0x21, 0x44, 0x09}, 0, "Part 2", ": EQ"},
        {0x10000A, {0x21, 0x10, 0x09}, 0, "Part 2", ""},
        {0x10000A, {0x30, 0x29, 0x01}, 3, "", ""},
        {0x100006, {0x04, 0x00, 0x01}, 1, "", ""},
    };
    for (const Case& c : cases) {
        CString part = "x";
        CString parameter = "x";
        EXPECT_EQ(SysExDescribeModuleParameter(c.code, c.address.data(), &part, &parameter), c.result);
        EXPECT_EQ(std::string(part), c.part);
        EXPECT_EQ(std::string(parameter), c.parameter);
    }
}

TEST(SysExDescribe, DescriptionRows)
{
    struct Case { int code; const char* name; int offset; int addressEnd; int checksum; int match; int blank; } cases[] = {
        {0x10000, "GS: GS Reset", 3, 7, 2, -1, 0},
        {0x10005, "Song Part  1:", 3, 7, 2, -1, 0},
        {0x10013, "Song Part 16:", 3, 7, 2, -1, 0},
        {0x10026, "GS DT1", 3, 7, 2, -1, 1},
        {0x10027, "GS RQ1", 3, 7, 2, -1, 1},
        {0x20000, "Tone Change", 3, 7, 2, 81, 0},
        {0x20003, "Style Change", 3, 7, 2, 81, 0},
        {0x20004, "Mute Tone Parts on panel", 3, 7, 2, -1, 0},
        {0x2000F, "QL 6 Data", 3, 7, 2, 80, 0},
        {0x20012, "Scale Tuning", 3, 7, 2, 48, 0},
        {0x4000D, "GS Realtime Info", 3, 7, 2, -1, 0},
        {0x100006, "Effect Settings Chorus:", 5, 10, 2, -1, 0},
        {0x10000B, "WQ Message", 5, 10, 2, -1, 0},
        {0x1000007, "Vantrel: MFX B Settings", 5, 10, 2, -1, 0},
        {0x8000001, "GM System Off", -10, 4, -1, -1, 1},
        {0x800000B, "Universal Realtime Mess.", -10, 4, -1, -1, 0},
        {0x10000004, "RQ1: Version Operating System", 3, 7, 2, -1, 0},
        {0x20000003, "Check Soft THRU (Msg Received)", -1, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        const SYSEX_DESCRIPTION_TYPE* d = SysExFindDescription(c.code);
        ASSERT_NE(d, nullptr) << std::hex << c.code;
        EXPECT_EQ(d->Code, c.code);
        EXPECT_STREQ(d->Name, c.name);
        EXPECT_EQ(d->ChecksumOffset, c.offset) << c.name;
        EXPECT_EQ(d->AddressEnd, c.addressEnd) << c.name;
        EXPECT_EQ(d->ChecksumMark, c.checksum) << c.name;
        EXPECT_EQ(d->MatchByte, c.match) << c.name;
        EXPECT_EQ(d->SystemFlag, c.blank) << c.name;
    }
    for (int code : {-1, 0, 0x10028, 0x20013, 0x4000E, 0x80000, 0x10000C, 0x1000008, 0x800000C, 0x10000006,
                     0x20000004, 0x30000000})
        EXPECT_EQ(SysExFindDescription(code), nullptr) << std::hex << code;
    // Row counts of the eight groups, each row at its own code.
    struct Group { int code; int rows; } groups[] = {
        {0x10000, 40}, {0x20000, 19}, {0x40000, 14}, {0x100000, 12},
        {0x1000000, 8}, {0x8000000, 12}, {0x10000000, 6}, {0x20000000, 4},
    };
    for (const Group& g : groups) {
        int rows = 0;
        while (const SYSEX_DESCRIPTION_TYPE* d = SysExFindDescription(g.code + rows)) {
            EXPECT_EQ(d->Code, g.code + rows);
            ++rows;
        }
        EXPECT_EQ(rows, g.rows) << std::hex << g.code;
    }
}

TEST(SysExDataDump, RowsMatchOnTheHeaderAndByte22)
{
    struct Case { Bytes message; int code; } cases[] = {
        {Reply(0x12, 0x06, 30, {{22, 80}}), 0x80000},
        {Reply(0x12, 0x07, 30, {{22, 80}}), 0x80001},
        {Reply(0x12, 0x0B, 30, {{22, 80}}), 0x80004},
        {Reply(0x12, 0x10, 30, {{22, 80}}), 0x80009},
        {Reply(0x12, 0x06, 30, {{22, 81}}), -1},
        {Reply(0x12, 0x06, 20), 0x80000},  // short: byte 22 is not compared
        {Reply(0x12, 0x11, 30, {{22, 80}}), -1},
        {Reply(0x11, 0x06, 30, {{22, 80}}), -1},
        {Reply(0x12, 0x06, 7), -1},
    };
    for (const Case& c : cases) {
        CEventMIDI e = SysExEvent(c.message);
        int code = -1;
        SysExFindDataDump(&code, &e, e.m_SizeDataExtended);
        EXPECT_EQ(code, c.code) << c.message.size();
    }
}

TEST(SysExDataDump, TableLines)
{
    // A dump message: 23 header bytes, the packed name, checksum and F7.
    auto dump = [](unsigned char type, std::initializer_list<std::pair<int, int>> set, const char* name) {
        Bytes m = Reply(0x12, type, 23, set);
        m[22] = 80;
        CString text(name);
        unsigned char packed[160] = {};
        int count = 0;
        EncryptName(&text, packed, &count, 0, 0);
        m.insert(m.end(), packed, packed + count);
        m.push_back(0x00);
        m.push_back(0xF7);
        return SysExEvent(m);
    };
    int styles = 0;
    int drums = 0;
    auto line = [&](int code, const CEventMIDI& e) {
        return Captured([&](FILE* f) { SysExWriteDataDump(code, &e, f, ' ', &styles, &drums); });
    };

    CEventMIDI sound = dump(0x06, {{11, 1}, {12, 2}, {21, 5}, {13, 121}, {15, 3}, {16, 7}}, "Piano");
    EXPECT_EQ(line(0x80000, sound), "\n     { ;  130, ;    5, ; 121, ;   0, ; 3 ;},  // ; 7 ; Piano ; \n");

    CEventMIDI counted = dump(0x07, {{16, 1}, {17, 3}}, "");
    EXPECT_EQ(line(0x80001, counted),
              "\n\n\n ;Nr Sounds;131;131\n\n;Index;Internal;CC 00; CC 32; PC;;Category;Name\n");
    EXPECT_EQ(line(0x80007, counted), "\n\n\n ;Nr Rhythm Families;131\n\n;Name;;ID\n");

    CEventMIDI category = dump(0x09, {{12, 4}}, "Strings");
    EXPECT_EQ(line(0x80002, category), "\n; Strings ;; 4 \n");

    CEventMIDI style = dump(0x0B, {{18, 0}, {19, 9}, {13, 1}, {14, 2}, {12, 3}}, "Swing");
    EXPECT_EQ(line(0x80004, style), "\n    {;   0,;   9, ;   1, ;   2 ;;}, //;  3 ; Swing  \n");
    EXPECT_EQ(line(0x80004, style), "\n    {;   1,;   9, ;   1, ;   2 ;;}, //;  3 ; Swing  \n");
    EXPECT_EQ(styles, 2);

    CEventMIDI drum = dump(0x0F, {{20, 8}, {14, 120}, {15, 1}, {12, 5}}, "Jazz Kit");
    EXPECT_EQ(line(0x80008, drum), "\n    {;   0,;   8, ; 120, ;   1, ;;}, //;  5 ; Jazz Kit \n");
    EXPECT_EQ(drums, 1);

    // A message that ends behind its header: zeros and no name.
    CEventMIDI shortDump = SysExEvent(Reply(0x12, 0x06, 8));
    EXPECT_EQ(line(0x80000, shortDump), "\n     { ;    0, ;    0, ;   0, ;   0, ; 0 ;},  // ; 0 ;  ; \n");
    EXPECT_EQ(line(0x12345, sound), "");
}
