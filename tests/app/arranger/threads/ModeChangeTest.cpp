// Operation-mode changes while an instrument's input thread maps what a song plays: the parts'
// enabled flags and roles, the channel-in-use bytes and the channel-to-parts map are rewritten on
// the user-interface thread while the input thread reads them. A program change that comes meanwhile
// finds its part as the old or the new mode has it, never a channel that both modes use without
// its part; and a program without a bank never becomes a part's defined sound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/midi/VirtualMidi.h"
#include "suite/CEventMIDI.h"
#include "tests/app/arranger/threads/ThreadTestSupport.h"

namespace {

constexpr int kUnsetBank = 0xFF;

constexpr int Key(int program, int msb, int lsb)
{
    return program | msb << 8 | lsb << 16;
}

// The sound defined for a part before the test: bank 121, LSB 1, program = part.
constexpr int DefinedSound(int part)
{
    return Key(part, 121, 1);
}

struct SUB_PART_STATE {
    int count = 0;
    int active = -1;
    int defaultReceived = LUT_KEY_NONE;
    int defaultDefined = LUT_KEY_NONE;
    int activeReceived = LUT_KEY_NONE;
};

class ModeChangeTest : public MidiThreadsTest {
protected:
    void SetUp() override
    {
        MidiThreadsTest::SetUp();
        PrepareModule();
        SetMode(OPERATION_MODE_SONG_EDITOR);
        EnterMode(m_Module, OPERATION_MODE_SONG_EDITOR);
        DefineSounds(m_Module, 16);
    }

    // What the application's mode change does with the parts of an instrument (the module's own
    // step, and the arranger's after its channels are set).
    static void EnterMode(CInstrument& instrument, int mode)
    {
        instrument.UpdatePartEnables(-1, mode);
        instrument.BuildChannelPartMap(255);
    }
    void DefineSounds(CInstrument& instrument, int parts)
    {
        for (int part = 0; part < parts; ++part) {
            PART_LUT* lut = Lut(instrument, part);
            ASSERT_NE(nullptr, lut);
            MIDI_PATCH_TYPE patch;
            patch.ID = DefinedSound(part);
            PatchUnpackID(&patch);
            CPartLutLock lock(lut);
            SubPartLutSetPatches(&lut->DefaultSubPart, nullptr, 0, &patch, 1, nullptr, 0);
        }
    }
    // Hands events to the instrument's input thread as the playback thread does (marked as made by
    // the program), without waiting.
    static void PlayEvents(CInstrument& instrument, const std::vector<Bytes>& events)
    {
        for (const Bytes& bytes : events) {
            CEventMIDI event;
            event.m_Status = bytes[0];
            event.m_Data1 = bytes.size() > 1 ? bytes[1] : 0;
            event.m_Data2 = bytes.size() > 2 ? bytes[2] : 0;
            instrument.InjectInputMessage(false, &event, nullptr);
        }
    }
    SUB_PART_STATE State(CInstrument& instrument, int part)
    {
        SUB_PART_STATE state;
        PART_LUT* lut = Lut(instrument, part);
        CPartLutLock lock(lut);
        state.count = lut->SubPartCount;
        state.active = lut->ActiveSubPart;
        state.defaultReceived = lut->DefaultSubPart.ReceivedKey;
        state.defaultDefined = lut->DefaultSubPart.DefinedKey;
        if (state.active >= 0 && state.active < state.count)
            state.activeReceived = lut->SubParts[state.active].ReceivedKey;
        return state;
    }
};

// The change from the song editor to the song THRU mode keeps every song part on its channel. It
// is held inside, at part 0's table (the test holds that table's lock), while a program without a
// bank comes for part 1: the part takes it into a sub-part of its own, as either mode would, and
// its defined sound stays.
TEST_F(ModeChangeTest, AProgramChangeDuringAModeChangeReachesItsPart)
{
    auto held = std::make_unique<CPartLutLock>(Lut(m_Module, 0));
    std::atomic<bool> started{false};
    std::thread change([this, &started] {
        started.store(true);
        EnterMode(m_Module, OPERATION_MODE_SONGS_THRU);
    });
    while (!started.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PlayEvents(m_Module, {{0xC1, 0x05}});
    // The input thread takes the program change while the change is held, or waits for the change;
    // the bound only gives it the time to do the first.
    m_App.m_InputAck.ResetEvent();
    ASSERT_TRUE(m_Module.PostToInput(TM_IN_RESET_COUNTERS, 0, 0));
    WaitForSingleObject(&m_App.m_InputAck, 300);
    held.reset();
    change.join();
    SyncInput(m_Module);

    const SUB_PART_STATE state = State(m_Module, 1);
    EXPECT_EQ(DefinedSound(1), state.defaultDefined);
    EXPECT_EQ(1, state.count);
    EXPECT_EQ(0, state.active);
    EXPECT_EQ(Key(5, kUnsetBank, kUnsetBank), state.activeReceived);
    for (int part = 0; part < 16; ++part)
        EXPECT_TRUE(m_Module.m_Parts[part]->IsEnabled()) << part;
}

// In a mode whose parts the instrument controls itself no part uses the channel: a program change
// is noted in the default sub-part without a table. With its bank it becomes the part's defined
// sound; without one it names no sound, and the defined one stays.
TEST_F(ModeChangeTest, WithoutATableOnlyAProgramWithItsBankBecomesTheDefinedSound)
{
    EnterMode(m_Module, OPERATION_MODE_SOUND_MODULE);
    struct CASE {
        const char* name;
        int part;
        std::vector<Bytes> events;
        int received;
        int defined;
    };
    const CASE cases[] = {
        {"program only", 2, {{0xC2, 0x09}}, Key(9, kUnsetBank, kUnsetBank), DefinedSound(2)},
        {"bank MSB only", 3, {{0xB3, 0x00, 0x79}, {0xC3, 0x09}}, Key(9, 0x79, kUnsetBank), DefinedSound(3)},
        {"bank and program", 4, {{0xB4, 0x00, 0x79}, {0xB4, 0x20, 0x02}, {0xC4, 0x09}}, Key(9, 0x79, 2),
         Key(9, 0x79, 2)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PlayEvents(m_Module, c.events);
        SyncInput(m_Module);
        const SUB_PART_STATE state = State(m_Module, c.part);
        EXPECT_EQ(0, state.count);
        EXPECT_EQ(-1, state.active);
        EXPECT_EQ(c.received, state.defaultReceived);
        EXPECT_EQ(c.defined, state.defaultDefined);
    }
}

// A song plays on the instrument (program changes without banks, notes and volumes on all sixteen
// channels, handed over as the playback thread does) while the user-interface thread changes
// between two modes that both play the song parts. Every program change lands in a sub-part of its
// part; no part's defined sound changes. The thread-sanitizer build checks the hand-over.
TEST_F(ModeChangeTest, ModeChangesWhileASongPlays)
{
    PrepareArranger();
    EnterMode(m_QL, OPERATION_MODE_SONG_EDITOR);
    DefineSounds(m_QL, 16);
    for (CInstrument* instrument : {&m_Module, static_cast<CInstrument*>(&m_QL)}) {
        SCOPED_TRACE(instrument->m_ModelName.GetString());
        constexpr int kRounds = 24;
        constexpr int kPrograms = 6;
        std::atomic<bool> playing{true};
        std::thread song([instrument, &playing] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<Bytes> events;
                for (int channel = 0; channel < 16; ++channel) {
                    const BYTE c = static_cast<BYTE>(channel);
                    events.push_back({static_cast<BYTE>(0xC0 | c), static_cast<BYTE>(round % kPrograms)});
                    events.push_back({static_cast<BYTE>(0xB0 | c), 0x07, static_cast<BYTE>(90 + round)});
                    events.push_back({static_cast<BYTE>(0x90 | c), 60, 100});
                    events.push_back({static_cast<BYTE>(0x80 | c), 60, 0});
                }
                PlayEvents(*instrument, events);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            playing.store(false);
        });
        int changes = 0;
        while (playing.load() || changes < 20) {
            EnterMode(*instrument, changes % 2 ? OPERATION_MODE_SONG_EDITOR : OPERATION_MODE_SONGS_THRU);
            ++changes;
        }
        song.join();
        SyncInput(*instrument);

        for (int part = 0; part < 16; ++part) {
            SCOPED_TRACE(part);
            const SUB_PART_STATE state = State(*instrument, part);
            EXPECT_EQ(DefinedSound(part), state.defaultDefined);
            EXPECT_EQ(kPrograms, state.count);
            EXPECT_EQ(Key((kRounds - 1) % kPrograms, kUnsetBank, kUnsetBank), state.activeReceived);
        }
    }
}

// The arranger's own part of a mode change (part roles, channel settings, message modes) while
// its keys play volumes and program changes into its MIDI IN, which the input thread maps through
// the parts by their roles. Each change is made, and the parts take the roles of the last mode.
TEST_F(ModeChangeTest, TheArrangersModeChangeWhileItsKeysPlay)
{
    PrepareArranger();
    SetMode(OPERATION_MODE_STYLES_THRU);
    ThruOn(m_QL);
    INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(1);
    std::atomic<bool> playing{true};
    std::thread keys([&playing] {
        for (int round = 0; round < 200; ++round) {
            for (int channel = 0; channel < 16; ++channel) {
                const BYTE c = static_cast<BYTE>(channel);
                const Bytes bytes = {static_cast<BYTE>(0xB0 | c), 0x07, static_cast<BYTE>(round % 100),
                                     static_cast<BYTE>(0xC0 | c), static_cast<BYTE>(round % 4)};
                VirtualMidi::Inject("QL-4m", bytes.data(), bytes.size());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        playing.store(false);
    });
    int mode = OPERATION_MODE_STYLES_THRU;
    for (int changes = 0; playing.load() || changes < 4; ++changes) {
        mode = changes % 2 ? OPERATION_MODE_STYLES_THRU : OPERATION_MODE_SONGS_THRU;
        SetMode(mode);
        int requested = mode;
        EXPECT_EQ(0, m_QL.ConfigureForOperationMode(&requested, true, false, record, &m_App));
    }
    keys.join();
    SyncInput(m_QL);
    for (int part = 0; part < m_QL.m_PartCount; ++part)
        EXPECT_EQ(m_QL.PartRoleForMode(mode, part), m_QL.m_Parts[part]->GetKind()) << part;
}

} // namespace
