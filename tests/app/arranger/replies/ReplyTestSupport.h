// The world of the reply tests: an arranger set up per model with stand-in MIDI threads (as
// ArrangerModelTest) and its processing thread running; replies built from their documented
// layouts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "app/arranger/CProcessZorvanQL.h"
#include "tests/app/arranger/ArrangerTestSupport.h"
#include "tests/peers/MakerSysEx.h"

// An arranger message F0 41 10 42 12 00 00 6E t, the bytes from m[8] on, checksum, F7.
inline Bytes ArrangerReply(BYTE type, const std::vector<BYTE>& fromEight)
{
    std::vector<BYTE> body{0x00, 0x00, 0x6E, type};
    body.insert(body.end(), fromEight.begin(), fromEight.end());
    return MakeMakerSysEx({0x10, 0x42}, kMakerDT1, body);
}
// An own data set F0 41 10 00 00 54 12 a1 a2 a3 a4 data checksum F7.
inline Bytes OwnReply(std::initializer_list<BYTE> addressAndData)
{
    return MakeMakerSysEx({0x10, 0x00, 0x00, 0x54}, kMakerDT1, std::vector<BYTE>(addressAndData));
}
// A GS data set F0 41 10 42 12 a0 a1 a2 data checksum F7.
inline Bytes GsReply(std::initializer_list<BYTE> addressAndData)
{
    return MakeMakerSysEx({0x10, 0x42}, kMakerDT1, std::vector<BYTE>(addressAndData));
}
// m[8] to m[last] as a vector of zeros of the right size; bytes set by index afterwards.
inline std::vector<BYTE> Fields(int last)
{
    return std::vector<BYTE>(static_cast<size_t>(last - 7), 0);
}
inline void SetField(std::vector<BYTE>& fields, int index, BYTE value)
{
    fields.at(static_cast<size_t>(index - 8)) = value;
}

class ReplyModelTest : public ArrangerModelTest {
protected:
    void TearDown() override
    {
        m_QL.StopProcessThread();
        ArrangerModelTest::TearDown();
    }
    // The model of a type, its processing thread started.
    void Make(int type = INSTRUMENT_QL_4M)
    {
        MakeModel(m_QL, type);
        m_QL.StartProcessThread(&m_App);
        ASSERT_NE(nullptr, m_QL.GetProcessingThread());
    }
    CProcessZorvanQL* Thread() { return m_QL.GetProcessingThread(); }
    // The evaluation of a whole message (F0 first), as the thread hands it on.
    bool Reply(const Bytes& wire) { return Thread()->EvaluateSysExReply(wire.data() + 1, static_cast<int>(wire.size()) - 1); }
    PART_LUT* Lut(int part) { return m_QL.m_Parts[part]->GetPartLut(); }

    CInstrumentQL m_QL;
};
