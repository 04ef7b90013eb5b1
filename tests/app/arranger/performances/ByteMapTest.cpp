// The performance byte map: capture, apply and capture again give the same record over randomised
// models of each model type; the codings with edges of their own; the descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "app/arranger/CPerformanceList.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "tests/app/arranger/ArrangerTestSupport.h"

namespace {

// The coarse tune a part takes: 64 none, 24 semitones down or up.
constexpr int kCoarseLowest = 40;
// Both bounds are inclusive: 64 - 24 = 40 and 64 + 24 = 88, which leaves 49 values to draw from.
constexpr int kCoarseHighest = 88;

// Holds one model, which each test builds with MakeModel before it touches anything else. The
// helpers go to the model's tables directly, so a test can check one direction of the map without
// leaning on the other.
class ByteMap : public ArrangerModelTest {
protected:
    // Writes one entry of a part's default sub-table while holding that table's lock. The ASSERT
    // leaves only this helper, so the calling test carries on after a null table is reported.
    void SetLut(int part, int entry, int value)
    {
        PART_LUT* lut = m_QL.m_Parts[part]->GetPartLut();
        ASSERT_NE(nullptr, lut);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedValues[entry] = static_cast<BYTE>(value);
    }
    int GetLut(int part, int entry)
    {
        PART_LUT* lut = m_QL.m_Parts[part]->GetPartLut();
        CPartLutLock lock(lut);
        return lut->DefaultSubPart.DefinedValues[entry];
    }
    // The record starts zeroed, so a position the capture leaves alone compares equal between two
    // captures. The check is an EXPECT because a fatal assertion cannot be used in a method that
    // returns a value.
    QL_PERFORMANCE Capture()
    {
        QL_PERFORMANCE record{};
        EXPECT_EQ(0, m_QL.CapturePerformance(&record, &m_App));
        return record;
    }
    void Apply(const QL_PERFORMANCE& record) { ASSERT_EQ(0, CPerformanceList::ApplyRecord(&m_QL, &record, &m_App)); }
    // Asks the map for a single position, read from the model as it stands at the call. The result
    // comes back through value, and the null pointer after it means that no description is wanted.
    BYTE CaptureByte(int position)
    {
        BYTE value = 0;
        QL_PERFORMANCE record{};
        EXPECT_EQ(0, CPerformanceList::DescribeByte(&m_QL, &record, position, BYTE_MAP_CAPTURE, &value, nullptr, &m_App));
        return value;
    }
    // Fills in every byte before the first one is applied. Some values span two positions, such as
    // 385 and 386, so whichever of the pair is applied finds its partner already in the record.
    void ApplyBytes(std::initializer_list<std::pair<int, int>> bytes)
    {
        QL_PERFORMANCE record{};
        for (auto [position, value] : bytes)
            record.Bytes[position] = static_cast<BYTE>(value);
        for (auto [position, value] : bytes)
            ASSERT_EQ(0, CPerformanceList::DescribeByte(&m_QL, &record, position, BYTE_MAP_APPLY, nullptr, nullptr,
                                                        &m_App));
    }

    // Every field the map reads, at random within what the model holds.
    void Randomise(std::mt19937& rng)
    {
        // Gives 0 to n - 1. It divides by n, so n must not be 0.
        auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        m_App.m_Settings.m_OperationMode.store(any(7));
        for (int p = 0; p < m_QL.m_PartCount; ++p) {
            // The loop draws 0 to 127 for each entry, the coarse tune included, which is then
            // drawn again from 40 to 88. Without that, a held 100 could be captured as 100,
            // applied as 88 and fail the comparison.
            for (int e = 0; e < LUT_ENTRIES; ++e)
                SetLut(p, e, any(128));
            // A coarse tune the part takes: 24 semitones down to 24 up.
            SetLut(p, PART_PARAMETER_PITCH_COARSE, kCoarseLowest + any(kCoarseHighest - kCoarseLowest + 1));
            for (BYTE& b : m_QL.m_Parts[p]->m_Patch)
                b = static_cast<BYTE>(any(128));
        }
        // Held to the end of the method, so it also covers the SelectStyle calls below. The part
        // tables above are written under their own locks before this one is taken.
        auto data = m_QL.LockData();
        for (int u = 0; u < QL_EFFECT_UNITS; ++u) {
            CEffectUnit& unit = m_QL.m_EffectUnits[u];
            int count = 0;
            m_QL.GetEffectTypeTable(CInstrumentQL::EffectCodeOfUnit(u), &count);
            // A unit whose table is empty keeps the type it has; any(0) would divide by zero.
            if (count > 0)
                unit.m_Type = any(count);
            unit.m_Valid = static_cast<BYTE>(any(2));
            // Covers the full signed 16-bit range, -32768 to 32767, since a parameter takes two
            // bytes in the record.
            for (int k = 0; k < EFFECT_PARAMETERS; ++k)
                unit.SetParameter(k, any(65536) - 32768);
        }
        CArrangerControl& c = m_QL.m_Control;
        c.m_Tempo = 40 + any(210);
        c.m_Variation = any(4);
        c.m_IntroArmed = static_cast<BYTE>(any(2));
        c.m_EndingArmed = static_cast<BYTE>(any(2));
        c.m_FillInAuto = static_cast<BYTE>(any(2));
        c.m_FillInHalfBar = static_cast<BYTE>(any(2));
        c.m_BassInversion = static_cast<BYTE>(any(2));
        c.m_HoldArranger = static_cast<BYTE>(any(2));
        c.m_SyncStart = static_cast<BYTE>(any(2));
        c.m_SyncStartStop = static_cast<BYTE>(any(2));
        c.m_FillInRitardando = static_cast<BYTE>(any(2));
        c.m_ArrangerMode = any(9);
        c.m_ArrangerModeFixed = static_cast<BYTE>(any(2));
        c.m_TempoRitardandoFill = 5 + any(88);
        c.m_TempoRitardando = 5 + any(88);
        // The longest is 255 * 15 = 3825, as one byte holds the length in steps of 15. A length
        // between two steps may lose its remainder in the first capture; the test compares
        // captures, not model values, so that is no failure.
        c.m_TempoChangeLength = any(3826);
        // Covers the three states of the selection: an internal style by index, the external
        // style, whose index is -1, and no style at all, with kind and index both -1.
        switch (any(3)) {
        case 0:
            m_QL.SelectStyle(any(m_QL.GetStyleCount(STYLE_KIND_INTERNAL)), STYLE_KIND_INTERNAL, false, false, false, &m_App);
            break;
        case 1:
            m_QL.SelectStyle(-1, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
            break;
        default:
            c.m_SelectedKind = c.m_SelectedIndex = -1;
            break;
        }
        m_QL.m_Transpose = 40 + any(49);
        m_QL.m_TransposeMode = any(3);
        m_QL.m_HarmonyType = any(18);
        m_QL.m_HarmonyThreshold = any(128);
        m_QL.m_HarmonyValue = any(25);
        m_QL.m_SplitOn = static_cast<BYTE>(any(2));
        m_QL.m_SplitNote = static_cast<BYTE>(any(128));
        m_QL.m_HoldLeft = static_cast<BYTE>(any(2));
        m_QL.m_MidiSet = any(9);
        for (int& value : m_QL.m_DynamicArranger)
            value = any(256);
    }

    CInstrumentQL m_QL;
};

// The test parameter is the model type handed to MakeModel.
class ByteMapRoundTrip : public ByteMap, public ::testing::WithParamInterface<int> {};

TEST_P(ByteMapRoundTrip, CaptureApplyCaptureGivesTheSameRecordOverRandomisedModels)
{
    const int type = GetParam();
    MakeModel(m_QL, type);
    // The seed depends on the type alone, so a failing round comes up again on the next run. The
    // generator's sequence is fixed by the C++ standard, and any() takes a plain remainder of it.
    std::mt19937 rng(static_cast<unsigned>(1234 + type));
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        Randomise(rng);
        const QL_PERFORMANCE first = Capture();
        // The record goes back onto the model it came from, so this shows that applying one byte
        // does not disturb what another captured. The tests below change the model first, to show
        // that a byte really sets its field.
        Apply(first);
        const QL_PERFORMANCE second = Capture();
        for (int b = 0; b < QL_PERFORMANCE_SIZE; ++b)
            ASSERT_EQ(first.Bytes[b], second.Bytes[b]) << "byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ByteMapRoundTrip, ::testing::Values(INSTRUMENT_QL_4M, INSTRUMENT_QL_3, INSTRUMENT_QL_6));

TEST_F(ByteMap, InternalStyle300IsBytes1And44AndBack)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    STYLE_TYPE* style = m_QL.GetStyle(10, STYLE_KIND_INTERNAL);
    ASSERT_NE(nullptr, style);
    // The bytes hold the style's Number, high byte first, and not its index: 300 = 1 * 256 + 44.
    style->Number = 300;
    m_QL.SelectStyle(10, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    EXPECT_EQ(1, CaptureByte(385));
    EXPECT_EQ(44, CaptureByte(386));
    // Moves the selection away, so index 10 can only return by finding the style numbered 300.
    m_QL.SelectStyle(2, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    ApplyBytes({{385, 1}, {386, 44}});
    EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(10, m_QL.m_Control.m_SelectedIndex);
}

TEST_F(ByteMap, AnInternalStyleWhoseLowByteHasBit7StaysInternal)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    STYLE_TYPE* style = m_QL.GetStyle(12, STYLE_KIND_INTERNAL);
    ASSERT_NE(nullptr, style);
    // 200 is 0xC8, so bit 7 of the low byte is set while the high byte is 0. Only the high byte
    // may mark a style as external.
    style->Number = 200;
    m_QL.SelectStyle(12, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    const QL_PERFORMANCE record = Capture();
    EXPECT_EQ(0, record.Bytes[385]);
    EXPECT_EQ(200, record.Bytes[386]);
    // Starting from the external style makes the apply change the kind as well as the index.
    m_QL.SelectStyle(-1, STYLE_KIND_EXTERNAL, false, false, false, &m_App);
    Apply(record);
    EXPECT_EQ(STYLE_KIND_INTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(12, m_QL.m_Control.m_SelectedIndex);
}

TEST_F(ByteMap, AHighByteOf255SelectsTheExternalStyleWhateverTheLowByte)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    m_QL.SelectStyle(3, STYLE_KIND_INTERNAL, false, false, false, &m_App);
    ApplyBytes({{385, 255}, {386, 5}});
    EXPECT_EQ(STYLE_KIND_EXTERNAL, m_QL.m_Control.m_SelectedKind);
    EXPECT_EQ(-1, m_QL.m_Control.m_SelectedIndex);
    // The low byte 5 is not kept: the external style is captured as 255 in both positions.
    EXPECT_EQ(255, CaptureByte(385));
    EXPECT_EQ(255, CaptureByte(386));
}

TEST_F(ByteMap, FineTuneIs14BitsAround8192)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    // The two bytes carry seven bits each, high part first: 0x40, 0x00 is 64 * 128 + 0 = 8192, the
    // middle, which the table holds as 100. The ends 0 and 127 * 128 + 127 = 16383 become 0 and
    // 200. The next parts' pairs follow three positions apart.
    SetLut(16, 133, 100);
    EXPECT_EQ(0x40, CaptureByte(616));
    EXPECT_EQ(0x00, CaptureByte(617));
    ApplyBytes({{616, 0x40}, {617, 0x00}});
    EXPECT_EQ(100, GetLut(16, 133));
    ApplyBytes({{619, 0x7F}, {620, 0x7F}});
    EXPECT_EQ(200, GetLut(17, 133));
    ApplyBytes({{622, 0x00}, {623, 0x00}});
    EXPECT_EQ(0, GetLut(18, 133));
}

// UP 1's coarse tune (byte 615): a byte beyond the 24 semitones either way that the part takes
// (a list made elsewhere may hold 0) comes to the nearest end; the others stay.
TEST_F(ByteMap, ACoarseTuneBeyondThePartsRangeComesWithinIt)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    const std::pair<int, int> cases[] = {{0, kCoarseLowest}, {39, kCoarseLowest}, {40, 40}, {64, 64},
                                         {88, 88},           {89, kCoarseHighest}, {127, kCoarseHighest}};
    for (const auto& [byte, held] : cases) {
        ApplyBytes({{615, byte}});
        EXPECT_EQ(held, GetLut(16, PART_PARAMETER_PITCH_COARSE)) << byte;
    }
}

// Byte 657, the tone parts on their MFX (bit 0 UP 1 ... bit 7 HV): a part whose bit is set goes to
// MFX 1 (its output to the MFX, module MFX 1), one whose bit is clear to its direct output, 1 for
// UP 1 and 3 for HV; and the byte is captured as applied, also after the part's output is moved.
TEST_F(ByteMap, TheToneMfxBitsRouteThePartsToTheirMfxOrTheirDirectOutputs)
{
    constexpr int kUp1 = 16;
    constexpr int kUp2 = 17;
    constexpr int kHarmony = 22;
    constexpr int kMfxOutput = 0;
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    ApplyBytes({{657, 0x01}});
    EXPECT_EQ(QL_CODE_MFX_1, GetLut(kUp1, PART_PARAMETER_EFFECT_MODULE));
    EXPECT_EQ(kMfxOutput, GetLut(kUp1, PART_PARAMETER_OUTPUT_PORT));
    // UP 2 and HV have their bits clear in 0x01, so the same apply sends them to their direct
    // outputs.
    EXPECT_EQ(0, GetLut(kUp2, PART_PARAMETER_EFFECT_MODULE));
    EXPECT_EQ(1, GetLut(kUp2, PART_PARAMETER_OUTPUT_PORT));
    EXPECT_EQ(3, GetLut(kHarmony, PART_PARAMETER_OUTPUT_PORT));
    EXPECT_EQ(0x01, CaptureByte(657));
    // UP 1 sent to its direct output keeps its MFX module: it is off its MFX all the same.
    SetLut(kUp1, PART_PARAMETER_OUTPUT_PORT, 1);
    // The capture therefore has to look at the output port too, not at the module alone.
    EXPECT_EQ(0x00, CaptureByte(657));
}

TEST_F(ByteMap, TransposeAndTempoChangeCodings)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    // The byte is a signed offset from 64: 0xF4 is -12, giving 64 - 12 = 52, and 76 is captured as
    // 76 - 64 = 12.
    ApplyBytes({{602, 0xF4}});
    EXPECT_EQ(52, m_QL.m_Transpose);
    m_QL.m_Transpose = 76;
    EXPECT_EQ(12, CaptureByte(602));
    // One step of the byte is 15, so 32 * 15 = 480.
    ApplyBytes({{610, 32}});
    EXPECT_EQ(480, m_QL.m_Control.m_TempoChangeLength);
    // The byte is not the mode itself: 7 gives mode 2, and mode 2 is captured as 7 again.
    ApplyBytes({{601, 7}});
    EXPECT_EQ(2, m_QL.m_TransposeMode);
    EXPECT_EQ(7, CaptureByte(601));
}

TEST_F(ByteMap, ANegativeEffectParameterKeepsItsSign)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    {
        auto data = m_QL.LockData();
        m_QL.m_EffectUnits[QL_UNIT_MFX_1].SetParameter(3, -5);
    }
    // -5 is 0xFFFB in 16 bits and is stored low byte first, the reverse of the style number's
    // order.
    EXPECT_EQ(0xFB, CaptureByte(541));
    EXPECT_EQ(0xFF, CaptureByte(542));
    {
        // Cleared so that the -5 read at the end can only come from the two bytes.
        auto data = m_QL.LockData();
        m_QL.m_EffectUnits[QL_UNIT_MFX_1].SetParameter(3, 0);
    }
    ApplyBytes({{541, 0xFB}, {542, 0xFF}});
    EXPECT_EQ(-5, m_QL.GetEffectUnit(QL_UNIT_MFX_1).GetParameter(3));
}

TEST_F(ByteMap, StylePartsMuteAndExpressionPedal)
{
    MakeModel(m_QL, INSTRUMENT_QL_4M);
    SetLut(9, 165, 0);
    EXPECT_EQ(128, CaptureByte(321));  // DRUMS muted
    // A 0 in entry 139 is captured as 128 for this style part but as 0 for UP 1 below, so the two
    // kinds of part need separate codings.
    SetLut(9, 139, 0);
    EXPECT_EQ(128, CaptureByte(300));
    SetLut(16, 139, 0);
    EXPECT_EQ(0, CaptureByte(290));
    // One byte sets two entries: being nonzero it turns entry 139 to 1, and its value, 0x25, goes
    // into entry 140.
    ApplyBytes({{290, 0x25}});
    EXPECT_EQ(1, GetLut(16, 139));
    EXPECT_EQ(0x25, GetLut(16, 140));
    ApplyBytes({{321, 0}});
    EXPECT_EQ(1, GetLut(9, 165));
}

TEST_F(ByteMap, DescriptionsNameThePartsAndUnits)
{
    struct Case {
        int position;
        const char* text;
    };
    for (const Case& c : {Case{0, "Name;;Performance;"}, Case{257, "UP2;Volume;;"}, Case{261, "DRUMS;Volume;;"},
                          Case{263, "ACC 1;Volume;;"}, Case{348, "UP1;Sound;PC;"}, Case{451, "Reverb;[Parts];Parameter 1;"},
                          Case{542, "MFX 1;[Parts];Parameter 3;"}, Case{1262, "MFX 2;[Parts];Parameter 3;"},
                          Case{708, "MBS;EQ; High;Gain"}, Case{1799, "Additional;parameters;of QL 6; "}}) {
        SCOPED_TRACE(c.position);
        CString text;
        QL_PERFORMANCE record{};
        // A description needs neither model nor application, so both are null here.
        EXPECT_EQ(0, CPerformanceList::DescribeByte(nullptr, &record, c.position, BYTE_MAP_DESCRIBE, nullptr, &text,
                                                    nullptr));
        EXPECT_STREQ(c.text, text);
    }
    QL_PERFORMANCE record{};
    // 1799, described above, is the last position; 1800 and -1 lie just outside the range.
    EXPECT_EQ(1, CPerformanceList::DescribeByte(nullptr, &record, 1800, BYTE_MAP_DESCRIBE, nullptr, nullptr, nullptr));
    EXPECT_EQ(1, CPerformanceList::DescribeByte(nullptr, &record, -1, BYTE_MAP_DESCRIBE, nullptr, nullptr, nullptr));
    // Apply and capture need the input thread's tables.
    BYTE value = 0;
    // Position, model and value are all given, so the refusal comes from the null application.
    EXPECT_EQ(1, CPerformanceList::DescribeByte(&m_QL, &record, 256, BYTE_MAP_CAPTURE, &value, nullptr, nullptr));
}

} // namespace
