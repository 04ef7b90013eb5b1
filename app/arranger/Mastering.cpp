/*
 * Fills the mastering equalizer and compressor settings with defaults or preset values, and sends
 * the current settings to an instrument as one parameter message per value. Init and preset
 * functions change only the struct they are given and send nothing. The send functions read the
 * settings back from the instrument object, so edited values must be stored there before a send
 * can carry them.
 */
#include "app/arranger/Mastering.h"

#include "app/arranger/CInstrumentQL.h"

// Either pointer may be null; that half is then skipped, so one section can be reset alone.
void MasteringCompressorInit(MASTERING_EQUALIZER* equalizer, MASTERING_COMPRESSOR* compressor)
{
    if (equalizer) {
        equalizer->SectionSwitch = 0;
        equalizer->Switch = 1;
        // 6 lies just past the preset table's indexes 0 to 5, so passing it to
        // MasteringEqualizerPreset changes nothing.
        equalizer->Preset = 6;
        equalizer->ValueA = 127;
        equalizer->ValueB = 15;
        for (int band = 0; band < 3; ++band) {
            equalizer->BandFirst[band] = 1;
            equalizer->BandSecond[band] = 15;
        }
        equalizer->ValueC = 0;
    }
    if (compressor) {
        static constexpr std::int32_t kBands[3][5] = {{10, 42, 11, 9, 27}, {20, 38, 16, 7, 24}, {20, 34, 8, 6, 28}};
        compressor->SectionSwitch = 0;
        compressor->Switch = 1;
        compressor->ValueA = 6;
        compressor->ValueB = 127;
        compressor->ValueC = 15;
        for (int band = 0; band < 3; ++band)
            for (int k = 0; k < 5; ++k)
                compressor->Bands[band][k] = kBands[band][k];
        compressor->ValueD = 2;
        compressor->ValueE = 1;
    }
}

void MasteringEqualizerPreset(MASTERING_EQUALIZER* equalizer, int preset)
{
    struct Preset {
        int a, b;
        int first[3];
        int second[3];
        int c;
    };
    static constexpr Preset kPresets[6] = {
        {127, 18, {7, 7, 2}, {15, 15, 15}, 0}, {127, 18, {7, 7, 2}, {18, 15, 21}, 0},
        {127, 18, {7, 7, 2}, {24, 15, 24}, 0}, {127, 18, {7, 7, 2}, {21, 15, 15}, 0},
        {127, 18, {7, 7, 2}, {12, 15, 12}, 0}, {100, 18, {2, 7, 2}, {12, 13, 15}, 2},
    };
    // An index outside the table leaves the settings untouched. A valid one overwrites values and
    // bands but not Preset, Switch or SectionSwitch, which stay with the caller.
    if (!equalizer || preset < 0 || preset > 5)
        return;
    const Preset& p = kPresets[preset];
    equalizer->ValueA = p.a;
    equalizer->ValueB = p.b;
    for (int band = 0; band < 3; ++band) {
        equalizer->BandFirst[band] = p.first[band];
        equalizer->BandSecond[band] = p.second[band];
    }
    equalizer->ValueC = p.c;
}

namespace {
// Only the address and value vary between calls; the remaining message fields are the same for
// both sections.
void SendValue(CInstrumentQL* instrument, int address, int value, CInstrumentApplication* app)
{
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    message.Kind = 350;
    message.Value1 = 2;
    message.Value2 = 0;
    message.Value3 = 2;
    message.Value4 = address;
    message.ValueWord = 569;
    instrument->SendPartParameterFull(-1, -1, -1, value, nullptr, &message, app);
}
} // namespace

void MasteringEqualizerSend(CInstrumentQL* instrument, CInstrumentApplication* app)
{
    if (!instrument)
        return;
    MASTERING_EQUALIZER eq = instrument->GetMasteringEqualizer();
    // Each row pairs an address with its value, in sending order. The row count must match
    // MASTERING_EQUALIZER_MESSAGES: a larger constant would add zero rows, sent as value 0 to
    // address 0. SectionSwitch and Preset are not sent.
    const int values[MASTERING_EQUALIZER_MESSAGES][2] = {
        {0x02, eq.Switch},        {0x0A, eq.ValueB},        {0x0B, eq.ValueA},        {0x03, eq.BandFirst[0]},
        {0x04, eq.BandSecond[0]}, {0x05, eq.BandFirst[1]},  {0x06, eq.BandSecond[1]}, {0x08, eq.BandFirst[2]},
        {0x09, eq.BandSecond[2]}, {0x07, eq.ValueC},
    };
    for (const auto& v : values)
        SendValue(instrument, v[0], v[1], app);
}

void MasteringCompressorSend(CInstrumentQL* instrument, CInstrumentApplication* app)
{
    if (!instrument)
        return;
    // A local copy, so the whole series is sent from one snapshot.
    MASTERING_COMPRESSOR c = instrument->GetMasteringCompressor();
    SendValue(instrument, 0x0C, c.Switch, app);
    SendValue(instrument, 0x1E, c.ValueC, app);
    SendValue(instrument, 0x1F, c.ValueB, app);
    // Five consecutive addresses per band: band 1, k 2 gives 0x0D + 5 + 2 = 0x14. The last is
    // 0x1B, just below ValueE at 0x1C, so another band or column would collide with it.
    for (int band = 0; band < 3; ++band)
        for (int k = 0; k < 5; ++k)
            SendValue(instrument, 0x0D + 5 * band + k, c.Bands[band][k], app);
    SendValue(instrument, 0x1C, c.ValueE, app);
    SendValue(instrument, 0x1D, c.ValueD, app);
}
