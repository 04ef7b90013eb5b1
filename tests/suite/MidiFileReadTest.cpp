// The Standard MIDI File reader: routing, repair of mixed channels, event decoding, meter, byte
// log and progress, and malformed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "MidiFileTestHelpers.h"

namespace {

using Lines = std::vector<std::string>;

// In format 0 the single chunk is taken apart by status byte: a channel message goes to the track
// with its channel number, the time signature and tempo go to the master track, and name and text
// go to track 0. Deltas add up over the whole chunk, across channels: the NOTE OFF on channel 0
// lies at 16 + 16 = 32 ticks, although the first 16 belong to an event that lands in track 1.
TEST(MidiFileRead, FormatZeroRoutesChannelsToTheirTracksAndMeterToTheMaster)
{
    Bytes events = Cat({Meter(),
                        {0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'l', 'o'},
                        {0x00, 0x90, 0x3C, 0x40},
                        {0x10, 0x91, 0x3E, 0x40},
                        {0x10, 0x80, 0x3C, 0x00},
                        {0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c'}});
    SongFile file(Cat({Header(0, 1, 96), Track(events)}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    // Put into the song before the read. The file holds nothing for channel 7, so an event found
    // in that track afterwards could only be this one.
    CEventMIDI earlier = MakeEvent(5, 0x97, 1, 1);
    song.m_Tracks[7].InsertEventSorted(&earlier);

    ASSERT_EQ(file.Read(song), SMF_READ_OK);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    // Each line is the tick, a colon and the bytes in hex. For a meta event the payload follows
    // its type without the length byte of the file: FF 58 04 04 02 18 08 is shown as FF 00 58 04
    // 02 18 08.
    EXPECT_EQ(Describe(song.m_MasterTrack), (Lines{"0:FF 00 58 04 02 18 08", "0:FF 00 51 07 A1 20"}));
    EXPECT_EQ(Describe(song.m_Tracks[0]),
              (Lines{"0:FF 00 03 53 6F 6C 6F", "0:90 3C 40", "32:80 3C 00", "32:FF 00 01 61 62 63"}));
    EXPECT_EQ(Describe(song.m_Tracks[1]), (Lines{"16:91 3E 40"}));
    EXPECT_TRUE(song.m_Tracks[7].m_EventList.IsEmpty());  // earlier content is gone
    EXPECT_STREQ(song.m_Tracks[0].m_Name, "Solo");
    EXPECT_EQ(song.m_Tracks[0].m_Channel, 0);
    EXPECT_EQ(song.m_Tracks[1].m_Channel, 1);
    // A track that received no channel message reports this value instead of a channel, and so do
    // the master track, which holds meta events here, and the empty suite track.
    EXPECT_EQ(song.m_Tracks[2].m_Channel, TRACK_CHANNEL_NO_DATA);
    EXPECT_EQ(song.m_MasterTrack.m_Channel, TRACK_CHANNEL_NO_DATA);
    EXPECT_EQ(song.m_SuiteTrack.m_Channel, TRACK_CHANNEL_NO_DATA);
    EXPECT_STREQ(song.m_FileName, "song");
    EXPECT_EQ(song.m_Para.m_Resolution, 96);
    // The tempo bytes 07 A1 20 are 500000 microseconds per quarter note, and 60000000 / 500000 =
    // 120 BPM.
    EXPECT_EQ(song.m_Para.m_Tempo, 120);
    EXPECT_EQ(song.m_Para.m_Numerator, 4);
    EXPECT_EQ(song.m_Para.m_Denominator, 4);
}

// Format 1: the meter, then two tracks that each mix channels (0/1 and 2/3), and a late event
// on channel 0 in the second one.
Bytes MixedFile()
{
    // Running ticks in this chunk: name, 0x90 and 0x91 at 0, then the NOTE OFF at 0x64 = 100. The
    // gap from 0 to 100 on channel 0 is where the event of the second chunk has to be merged in.
    Bytes mixedA = Cat({{0x00, 0xFF, 0x03, 0x01, 'A'},
                        {0x00, 0x90, 0x3C, 0x40},
                        {0x00, 0x91, 0x3E, 0x40},
                        {0x64, 0x80, 0x3C, 0x00}});
    Bytes mixedB = Cat({{0x00, 0xFF, 0x03, 0x01, 'B'},
                        {0x32, 0x90, 0x30, 0x40},  // tick 50, channel 0: between the events of the first track
                        {0x00, 0x92, 0x40, 0x40},
                        {0x0A, 0x93, 0x41, 0x40}});
    // The order of the chunks fixes the track numbers that the tests expect: the meter is chunk 0,
    // so "A" belongs to track 1 and "B" to track 2 when meta events stay with their chunk.
    return Cat({Header(1, 3, 96), Track(Meter()), Track(mixedA), Track(mixedB)});
}

// Without SMF_READ_REPAIR_SILENTLY each mixed chunk raises a question, so this file with its two
// mixed chunks asks at most twice. After the repair, channel messages are sorted by channel as in
// format 0, while names stay in the track of the chunk they came from.
TEST(MidiFileRead, MixedChannelsAreRepairedByChannelAfterTheQuestion)
{
    struct Case {
        int mode;
        std::vector<int> answers;
        int result;
        size_t questions;
    };
    // The answers are used in the order of the questions. A No to the first question fails the
    // read at once, but a No after a Yes leaves the repair in force, so both mixed chunks are
    // still split by channel.
    const Case cases[] = {
        {0, {IDYES, IDYES}, SMF_READ_OK, 2},
        {0, {IDYES, IDNO}, SMF_READ_OK, 2},      // one Yes is enough
        {0, {IDNO}, SMF_READ_TRACK_FAILED, 1},  // No ends the questions
        {2, {IDYES, IDYES}, SMF_READ_OK, 2},
        {SMF_READ_REPAIR_SILENTLY, {}, SMF_READ_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", answers " << c.answers.size());
        SongFile file(MixedFile());
        ScriptedMessageBoxes boxes(c.answers);
        CSongMIDI song;
        ASSERT_EQ(file.Read(song, c.mode), c.result);
        // The questions are counted by their text and then compared with the number of all boxes
        // as well. Both must equal the expected count, so an extra box of another kind fails the
        // test too.
        size_t questions = 0;
        for (const std::string& t : Texts(boxes))
            questions += t.find("Do you want the auto-correction") != std::string::npos;
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(boxes.Count(), c.questions);
        // A refused repair is checked by its result and its questions alone; the track contents
        // below hold for a completed repair.
        if (c.result != SMF_READ_OK)
            continue;
        // Read again by channel; runs of later chunks are merged in time order.
        EXPECT_EQ(Describe(song.m_Tracks[0]), (Lines{"0:90 3C 40", "50:90 30 40", "100:80 3C 00"}));
        // The name comes from chunk 1 and stays in track 1, although the first channel message of
        // that chunk went to track 0. At equal ticks the name precedes the note, as in the file.
        EXPECT_EQ(Describe(song.m_Tracks[1]), (Lines{"0:FF 00 03 41", "0:91 3E 40"}));
        EXPECT_EQ(Describe(song.m_Tracks[2]), (Lines{"0:FF 00 03 42", "50:92 40 40"}));
        EXPECT_EQ(Describe(song.m_Tracks[3]), (Lines{"60:93 41 40"}));
        EXPECT_STREQ(song.m_Tracks[1].m_Name, "A");
        EXPECT_STREQ(song.m_Tracks[2].m_Name, "B");
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(song.m_Tracks[t].m_Channel, t);
    }
}

// In this mode mixed chunks raise no question, because nothing has to be sorted into tracks. All
// chunks are merged into the master track, and events with equal ticks keep the order of their
// chunks: the name "B" at tick 0 comes after both notes of the first chunk.
TEST(MidiFileRead, AllToMasterKeepsChannelsAsPartsInTimeOrder)
{
    SongFile file(MixedFile());
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song, SMF_READ_ALL_TO_MASTER), SMF_READ_OK);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Describe(song.m_MasterTrack),
              (Lines{"0:FF 00 58 04 02 18 08", "0:FF 00 51 07 A1 20", "0:FF 00 03 41", "0:90 3C 40", "0:91 3E 40",
                     "0:FF 00 03 42", "50:90 30 40", "50:92 40 40", "60:93 41 40", "100:80 3C 00"}));
    std::vector<int> parts;
    // GetNext returns the current element and moves pos on; pos becomes null after the last one,
    // which ends the loop.
    for (POSITION pos = song.m_MasterTrack.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = song.m_MasterTrack.m_EventList.GetNext(pos);
        if (e.IsChannelMessage())
            parts.push_back(e.m_SubChannel);
    }
    // The channels of the six channel messages in merged order: 0 and 1 at tick 0, 0 and 2 at tick
    // 50, 3 at tick 60 and 0 at tick 100. Meta events are left out, as they have no channel.
    EXPECT_EQ(parts, (std::vector<int>{0, 1, 0, 2, 3, 0}));
    // The names went to the master track as events, so the single tracks must have neither events
    // nor a name.
    for (const CTrackMIDI& t : song.m_Tracks) {
        EXPECT_TRUE(t.m_EventList.IsEmpty());
        EXPECT_STREQ(t.m_Name, "");
    }
}

TEST(MidiFileRead, RunningStatusRepeatsTheLastStatusByteWhateverItWas)
{
    // Data bytes are below 0x80, so a byte in that range where a status is due means that the
    // previous status applies. In the fourth event 01 01 'B' is therefore read as type, length and
    // text of a meta event; with 0x99 it would become a note and shift every byte after it.
    Bytes events = Cat({Meter(),
                        {0x00, 0x99, 0x24, 0x64},
                        {0x00, 0xFF, 0x01, 0x01, 'A'},
                        {0x00, 0x01, 0x01, 'B'},  // running status 0xFF, not 0x99
                        {0x10, 0x99, 0x26, 0x64},
                        {0x10, 0x26, 0x00},       // running 0x99 with velocity 0: NOTE OFF
                        {0x00, 0xC9, 0x05},
                        {0x00, 0x06},             // running program change
                        {0x00, 0xF8},             // timing clock and active sensing: not stored
                        {0x00, 0xFE}});
    SongFile file(Cat({Header(0, 1, 96), Track(events)}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song), SMF_READ_OK);
    EXPECT_EQ(Describe(song.m_Tracks[0]), (Lines{"0:FF 00 01 41", "0:FF 00 01 42"}));
    // Velocity 0 changes the stored status from 0x99 to 0x89, although the file repeats 0x99.
    // Program change has one data byte in the file and is stored with 0 as the second. The texts
    // are in track 0 even though they follow messages on channel 9.
    EXPECT_EQ(Describe(song.m_Tracks[9]), (Lines{"0:99 24 64", "16:99 26 64", "32:89 26 00", "32:C9 05 00", "32:C9 06 00"}));
}

// A track of events shorter than the room the reader sets aside for a chunk: it grows past that
// room, and every event is there in its order.
TEST(MidiFileRead, LongTrackOfTwoByteEventsIsReadWhole)
{
    // The first event takes three bytes and each later one two, which makes about 600000 bytes of
    // body. Event i lies at tick i with program i % 128, so a lost, doubled or swapped event shows
    // up at its index.
    constexpr int kChanges = 300000;
    Bytes events = {0x00, 0xC1, 0x00};
    for (int i = 1; i < kChanges; ++i) {
        events.push_back(0x01);                                // one tick later
        // The remainder keeps the data byte below 0x80; a larger value would be read as a new
        // status byte.
        events.push_back(static_cast<unsigned char>(i % 128));  // running program change
    }
    SongFile file(Cat({Header(1, 2, 96), Track(Meter()), Track(events)}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song), SMF_READ_OK);
    const CList<CEventMIDI>& list = song.m_Tracks[1].m_EventList;
    // The count comes first, so that the loop below can't pass on a list that ends early.
    ASSERT_EQ(kChanges, list.GetCount());
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        const CEventMIDI& e = list.GetNext(pos);
        ASSERT_EQ(i, e.m_Ticks);
        ASSERT_EQ(0xC1, e.m_Status);
        ASSERT_EQ(i % 128, e.m_Data1);
    }
}

TEST(MidiFileRead, SysExPacketsFormOneMessageAtTheTimeOfItsFirstPacket)
{
    // The first message begins at tick 10 and is finished by the F7 packet 20 ticks later. Joined,
    // it is 41 10 42 12 F7 and keeps tick 10. The delta of the second packet still counts for the
    // events after it, which therefore lie at tick 30.
    Bytes events = Cat({Meter(),
                        {0x0A, 0xF0, 0x03, 0x41, 0x10, 0x42},
                        {0x14, 0xF7, 0x02, 0x12, 0xF7},
                        {0x00, 0xF0, 0x03, 0x5E, 0x01, 0xF7},  // the program's own record
                        {0x00, 0xF7, 0x02, 0x43, 0xF7}});      // a continuation without a message
    const Bytes formats[] = {Cat({Header(0, 1, 96), Track(events)}),
                             Cat({Header(1, 2, 96), Track(Meter()), Track(events)})};
    for (int format = 0; format < 2; ++format) {
        for (int mode : {0, SMF_READ_ALL_TO_MASTER}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " mode " << mode);
            SongFile file(formats[format]);
            ScriptedMessageBoxes boxes;
            CSongMIDI song;
            ASSERT_EQ(file.Read(song, mode), SMF_READ_OK);
            // The stray F7 packet is reported but doesn't end the read: the result is still
            // SMF_READ_OK, and the packet is stored as a message of its own at tick 30.
            EXPECT_EQ(Texts(boxes), (Lines{"Error in Sys Ex Data.\nCannot read the file!"}));
            // The record that starts with 5E is taken out of the ordinary events and put into the
            // suite track, in both formats and both modes.
            EXPECT_EQ(Describe(song.m_SuiteTrack), (Lines{"30:F0 F7 00 5E 01 F7"}));
            // Other SysEx go to the master track, except in format 1 read track by track.
            const CTrackMIDI& holder = format == 1 && mode == 0 ? song.m_Tracks[1] : song.m_MasterTrack;
            // The holder can also contain the meter, which depends on format and mode, so the
            // SysEx lines are picked out before the comparison.
            Lines sysex;
            for (const std::string& line : Describe(holder))
                if (line.find(":F0") != std::string::npos)
                    sysex.push_back(line);
            EXPECT_EQ(sysex, (Lines{"10:F0 F7 00 41 10 42 12 F7", "30:F0 F7 00 43 F7"}));
        }
    }
}

TEST(MidiFileRead, SysExSplitAroundOtherEventsStaysInTimeOrder)
{
    // The message starts at tick 10 and is complete at tick 30, after a note at tick 15 has been
    // read. Storing it where it ends but with its starting tick would give the order 15, 10, 30;
    // it must be placed before the note.
    Bytes events = Cat({Meter(),
                        {0x0A, 0xF0, 0x02, 0x41, 0x42},
                        {0x05, 0x90, 0x3C, 0x40},
                        {0x0F, 0xF7, 0x01, 0xF7},
                        {0x00, 0x80, 0x3C, 0x00}});
    SongFile file(Cat({Header(0, 1, 96), Track(events)}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song, SMF_READ_ALL_TO_MASTER), SMF_READ_OK);
    EXPECT_EQ(Describe(song.m_MasterTrack), (Lines{"0:FF 00 58 04 02 18 08", "0:FF 00 51 07 A1 20",
                                                   "10:F0 F7 00 41 42 F7", "15:90 3C 40", "30:80 3C 00"}));
    ExpectMasterTrackRoundTrip(song);  // ... so that it can be written again
}

TEST(MidiFileRead, UnknownChunksAreSkippedAndCountAsTracks)
{
    // The middle chunk is filled with 0x90 so that its bytes would look like NOTE ON messages if
    // they were decoded. It still takes number 1, so the third chunk goes to track 2. With format
    // 1 and no mixed channels, the track follows the chunk and not channel 5.
    SongFile file(Cat({Header(1, 3, 96), Track(Cat({Meter(), {0x00, 0x90, 0x3C, 0x40}})),
                       Chunk("XYZW", Bytes(10, 0x90)), Track({0x00, 0x95, 0x3C, 0x40})}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song), SMF_READ_OK);
    EXPECT_EQ(Texts(boxes),
              (Lines{"Chunk \"XYZW\" in file is not supported!\n(I will ignore this chunk and continue....)"}));
    EXPECT_EQ(Describe(song.m_Tracks[0]), (Lines{"0:90 3C 40"}));
    EXPECT_TRUE(song.m_Tracks[1].m_EventList.IsEmpty());
    EXPECT_EQ(Describe(song.m_Tracks[2]), (Lines{"0:95 3C 40"}));
    EXPECT_EQ(song.m_Tracks[2].m_Channel, 5);
}

TEST(MidiFileRead, LongMetaPayloadAndDataAfterEndOfTrack)
{
    const std::string text(200, 'x');
    // The length 81 48 is 1 * 128 + 72 = 200. The chunk is built with Chunk because the End of
    // Track has to stand in the middle of the body, with a note behind it.
    Bytes first = Cat({Meter(), {0x00, 0xFF, 0x01, 0x81, 0x48}, Text(text), {0x00, 0xFF, 0x2F, 0x00},
                       {0x00, 0x90, 0x3C, 0x40}});  // after End of Track: skipped
    SongFile file(Cat({Header(1, 2, 96), Chunk("MTrk", first), Track({0x00, 0x91, 0x3C, 0x40})}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song), SMF_READ_OK);
    EXPECT_EQ(Texts(boxes), (Lines{"End of track 1 reached but still data in track 1"}));
    ASSERT_EQ(song.m_Tracks[0].m_EventList.GetCount(), 1);
    EXPECT_EQ(Extended(song.m_Tracks[0].m_EventList.GetHead()), text);
    // The rest of the first chunk is passed over by its length, so the second chunk is still found
    // at its right place.
    EXPECT_EQ(Describe(song.m_Tracks[1]), (Lines{"0:91 3C 40"}));
}

TEST(MidiFileRead, MeterComesFromTheFirstTempoAndTimeSignature)
{
    struct Case {
        Bytes meta;
        int tempo, numerator, denominator;
        Lines boxes;
    };
    // The denominator is a power of two: exponent 3 gives 8, exponent 7 gives 128. The tempo is
    // 60000000 divided by the three-byte value and cut to a whole number: 09 27 C0 is 600000 and
    // gives 100, while FF FF FF is 16777215 and gives 3.57..., stored as 3. Missing meter events
    // and a quarter note of 12 1/32 notes raise a box, but the read still succeeds.
    const Case cases[] = {
        {{},
         120,
         4,
         4,
         {"No info related to measure and bars are in file !\nAssuming 4/4.",
          "No info related to tempo is in file !\nAssuming 120 BPM"}},
        {Meter(), 120, 4, 4, {}},
        {{0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,
          0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},  // only the first Tempo counts
         100,
         6,
         8,
         {}},
        {{0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x0C, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},
         120,
         3,
         4,
         {"In the selected MIDI file a 1/4 note does contain 12 1/32 notes!\nCan only read files if a 1/4 "
          "contains 8 1/32 notes."}},
        {{0x00, 0xFF, 0x58, 0x04, 0x05, 0x07, 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}, 3, 5, 128, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tempo " << c.tempo << " " << c.numerator << "/" << c.denominator);
        SongFile file(Cat({Header(0, 1, 480), Track(c.meta)}));
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        ASSERT_EQ(file.Read(song), SMF_READ_OK);
        EXPECT_EQ(Texts(boxes), c.boxes);
        EXPECT_EQ(song.m_Para.m_Tempo, c.tempo);
        EXPECT_EQ(song.m_Para.m_Numerator, c.numerator);
        EXPECT_EQ(song.m_Para.m_Denominator, c.denominator);
        EXPECT_EQ(song.m_Para.m_Resolution, 480);
    }
}

TEST(MidiFileRead, MoreChunksThanTracksGoIntoTheMasterTrackOnly)
{
    // The meter and 33 tracks make 34 chunks. The deltas fall from 33 to 1, so each later chunk
    // has to be put in front of the notes read before it; simply appending would leave the master
    // track in reverse order.
    std::vector<Bytes> parts = {Header(1, 34, 96), Track(Meter())};
    for (int i = 0; i < 33; ++i)
        parts.push_back(Track({static_cast<unsigned char>(33 - i), 0x90, static_cast<unsigned char>(i), 0x40}));
    Bytes bytes;
    for (const Bytes& p : parts)
        bytes = Cat({bytes, p});
    SongFile file(bytes);
    {
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        ASSERT_EQ(file.Read(song, SMF_READ_ALL_TO_MASTER), SMF_READ_OK);
        // Two meter events and one note from each of the 33 tracks.
        ASSERT_EQ(song.m_MasterTrack.m_EventList.GetCount(), 35);
        int previous = -1;
        for (POSITION pos = song.m_MasterTrack.m_EventList.GetHeadPosition(); pos;) {
            const CEventMIDI& e = song.m_MasterTrack.m_EventList.GetNext(pos);
            EXPECT_GE(e.m_Ticks, previous);
            previous = e.m_Ticks;
        }
    }
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    EXPECT_EQ(file.Read(song, 0), SMF_READ_TRACK_FAILED);
    EXPECT_EQ(Texts(boxes), (Lines{"More than 32 tracks in MIDI file.\nCannot read the file!"}));
    // Track 31 takes chunk 31, which is the one with i = 30: delta 33 - 30 = 3 and note 30 = 0x1E.
    // The next chunk finds no track and ends the read.
    EXPECT_EQ(Describe(song.m_Tracks[31]), (Lines{"3:90 1E 40"}));  // what was read stays
}

TEST(MidiFileRead, FileWithFewerChunksThanAnnouncedIsReadAsFarAsItGoes)
{
    // Five chunks are announced and two are there. The file ends exactly between two chunks, which
    // counts as a normal end without a message; an end inside a chunk header fails, as in the case
    // "end of file in a chunk header" below.
    SongFile file(Cat({Header(1, 5, 96), Track(Meter()), Track({0x00, 0x90, 0x3C, 0x40})}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song), SMF_READ_OK);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Describe(song.m_Tracks[1]), (Lines{"0:90 3C 40"}));
}

TEST(MidiFileRead, ByteLogDescribesTheFileAndEveryStoredEvent)
{
    SongFile file(Cat({Header(0, 1, 96), Track(Cat({Meter(), {0x00, 0x90, 0x3C, 0x40}, {0x00, 0x3C, 0x00}}))}));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song, 0, true), SMF_READ_OK);
    const std::string log = LoadText(file.BasePath() + ".Read.log");
    // Builds one row of the log table. The loop number is printed twice, for the Loop and Event
    // columns, and the tick column is 0 because all deltas in this file are 0. The widths must
    // match the log to the blank, since whole rows are compared.
    auto line = [](int loop, int deltaBytes, int statusBytes, int dataBytes, int total, int status, const char* data) {
        char text[160];
        std::snprintf(text, sizeof text, " %4d  %8d %9d %9d %12d %11d %9d %8d    %s\n", loop, loop, deltaBytes,
                      statusBytes, dataBytes, total, 0, status, data);
        return std::string(text);
    };
    // The byte columns add up to the running total: the time signature takes 1 + 1 + 6 = 8, the
    // tempo 7 more for 15, the note 4 for 19, and the running note 3 for 22, with 0 status bytes
    // and the mark RS. The End of Track adds 4, which gives the 26 bytes of the chunk. Velocity 0
    // appears as status 128. A successful read also ends with an "error" line, with number 0.
    const std::string expected[] = {
        "Reading file \"" + file.BasePath() + ".mid\"\n",
        "Format of file: 0\nNr of tracks in file: 1\nReading track 1\nRead Track 1 of MIDI File\n",
        "Chunk of track 0:  77 [M] 84 [T] 114 [r] 107 [k]    \nNumber of Bytes in the track:  26\n"
        "Loop     Event    BytesTime BytesStatus BytesData  BytesTotal   Ticks   Status  Data1  Data2\n",
        line(1, 1, 1, 6, 8, 255, " 88      4      2     24      8    "),
        line(2, 1, 1, 5, 15, 255, " 81      7    161     32    "),
        line(3, 1, 1, 2, 19, 144, " 60      64"),
        line(4, 1, 0, 2, 22, 128, " 60       0  RS"),
        "Track read with error Status = 0\n" + std::string(59, '=') + "\n\n" + std::string(59, '=') +
            "\nTrack 1 read with error 0\nClose file and go home\n",
    };
    ExpectInOrder(log, expected);
}

// The callback is a plain function without a context argument, so its reports are gathered in a
// global list. It has to be cleared before each read that is checked.
std::vector<std::pair<int, int>> g_Progress;

int RecordProgress(int position, int range)
{
    g_Progress.emplace_back(position, range);
    return 0;
}

TEST(MidiFileRead, ProgressGoesByteWiseForOneTrackAndTrackWiseForSeveral)
{
    CallbackSetProgressBarUpdate(RecordProgress, nullptr);
    ScriptedMessageBoxes boxes;
    {
        // The meter has 15 bytes and each note 4, so the body is 15 + 300 * 4 = 1215 bytes.
        Bytes events = Meter();
        for (int i = 0; i < 300; ++i)
            events = Cat({events, {0x01, 0x90, 0x3C, 0x40}});
        SongFile file(Cat({Header(0, 1, 96), Track(events)}));
        g_Progress.clear();
        CSongMIDI song;
        ASSERT_EQ(file.Read(song, 0, false, 0, 2), SMF_READ_OK);
        // The 4 bytes are the End of Track that Track appends. The last argument of Read scales
        // the range: (1215 + 4) * 2 = 2438.
        const int range = static_cast<int>(events.size() + 4) * 2;
        ASSERT_GE(g_Progress.size(), 3u);
        EXPECT_EQ(g_Progress.front(), std::make_pair(0, range));
        EXPECT_EQ(g_Progress[g_Progress.size() - 2], std::make_pair(range, range));
        // The report (-1, 1) closes the whole read. It follows the full position and is therefore
        // left out of the rising order checked below.
        EXPECT_EQ(g_Progress.back(), std::make_pair(-1, 1));
        EXPECT_LE(g_Progress.size(), 104u);  // one report per per cent at most
        for (size_t i = 1; i + 1 < g_Progress.size(); ++i)
            EXPECT_GE(g_Progress[i].first, g_Progress[i - 1].first);
    }
    {
        SongFile file(MixedFile());
        g_Progress.clear();
        CSongMIDI song;
        ASSERT_EQ(file.Read(song, SMF_READ_REPAIR_SILENTLY, false, 0, 5), SMF_READ_OK);
        // Three chunks with a scale of 5 give a range of 15 and a step of 5 per chunk. The repair
        // reads the file twice, so the positions start again at 0, but the closing report comes
        // once, after the second pass.
        const std::vector<std::pair<int, int>> pass = {{0, 15}, {5, 15}, {10, 15}, {15, 15}};
        std::vector<std::pair<int, int>> expected = pass;
        expected.insert(expected.end(), pass.begin(), pass.end());  // the second pass by channel
        expected.emplace_back(-1, 1);
        EXPECT_EQ(g_Progress, expected);
    }
    // The callback is global to the process; left in place, it would go on recording the reads of
    // later tests.
    CallbackSetProgressBarUpdate(nullptr, nullptr);
}

// Malformed files: each ends with an error result and its message, keeps what was read, and
// leaves every track in time order.
struct Malformed {
    const char* name;
    Bytes bytes;
    int result;
    // A part of the expected text, looked up in the boxes and in the byte log; it need not be the
    // whole message.
    std::string message;
    int mode = 0;
};

// The body is used as it stands, with no End of Track added. A length given here is announced in
// the chunk header in place of the real size, so that the chunk can promise more bytes than the
// file holds.
Bytes OneTrack(const Bytes& body, long length = -1)
{
    return Cat({Header(0, 1, 96), Chunk("MTrk", body, length)});
}

// A track chunk whose body is cut short by the chunk length, followed by another chunk.
Bytes CutTrack(const Bytes& body)
{
    // The second chunk supplies bytes behind the cut, so the reader could go on reading there. The
    // error must therefore come from the limit of the chunk, which has another message than the
    // end of the file.
    return Cat({Header(1, 2, 96), Chunk("MTrk", body), Track(Meter())});
}

Bytes LargeSysEx()
{
    // The length 81 80 00 is 1 * 128 * 128 = 16384. Each packet alone stays below the limit of
    // 32767 bytes, but joined they hold 32768, one too many, so the size has to be checked while
    // packets are being joined.
    Bytes first = {0x00, 0xF0, 0x81, 0x80, 0x00};  // 16384 bytes without F7
    first.resize(first.size() + 16384, 0x11);
    Bytes second = {0x00, 0xF7, 0x81, 0x80, 0x00};
    second.resize(second.size() + 16384, 0x22);
    second.back() = 0xF7;
    return OneTrack(Cat({Meter(), first, second}));
}

Bytes LargeMeta()
{
    // The length 82 80 00 is 2 * 128 * 128 = 32768, one byte above the limit in a single event.
    Bytes meta = {0x00, 0xFF, 0x01, 0x82, 0x80, 0x00};  // 32768 bytes
    meta.resize(meta.size() + 32768, 'x');
    return OneTrack(Cat({Meter(), meta}));
}

Bytes LateEvents()
{
    // FF FF FF 7F is the largest delta of four bytes, 268435455. Eight of them add up to
    // 2147483640, and the ninth goes past 2147483647, the largest signed 32-bit value. The events
    // are active sensing, which isn't stored, so the time has to be checked for skipped events
    // too.
    Bytes body = Meter();
    for (int i = 0; i < 9; ++i)
        body = Cat({body, {0xFF, 0xFF, 0xFF, 0x7F, 0xFE}});
    return OneTrack(body);
}

std::vector<Malformed> MalformedFiles()
{
    // A correct header for the case that breaks off within the first chunk header.
    const Bytes header = Header(0, 1, 96);
    // Header positions count from 1 and name the first byte that is missing or wrong: six bytes
    // present give "byte 7". Format 0x100 has a low byte of 0 and would pass as format 0 if that
    // byte alone were looked at. A division with its top bit set means time code instead of ticks
    // per quarter note. Exponent 8 is the first one refused, next to the accepted 7 of the meter
    // test. Faults in tempo and time signature have a result of their own, SMF_READ_BAD_METER.
    return {
        {"empty file", {}, SMF_READ_BAD_HEADER, "Format of file not supported!\n(File ends at byte 1 of the header)"},
        {"header cut", Cat({Text("MThd"), {0, 0}}), SMF_READ_BAD_HEADER, "(File ends at byte 7 of the header)"},
        {"header length 7", Cat({Text("MThd"), Be32(7)}), SMF_READ_BAD_HEADER, "(Byte 8 in header is 7, but 6 expected)"},
        {"header byte 5", Cat({Text("MThd"), {1, 0, 0, 6}}), SMF_READ_BAD_HEADER,
         "Format of file not supported!\n(Byte 5 in header is 1, but 0 expected)"},
        {"format word checked whole", Header(0x100, 1, 96), SMF_READ_BAD_FORMAT, "Type 256 of midi file not supported!"},
        {"format 3", Header(3, 1, 96), SMF_READ_BAD_FORMAT, "Type 3 of midi file not supported!"},
        {"no format word", Cat({Text("MThd"), Be32(6), {0}}), SMF_READ_BAD_FORMAT,
         "File ends before the type of the midi file.\nFile format of midi file not supported!"},
        {"no track count", Cat({Text("MThd"), Be32(6), {0, 1}}), SMF_READ_BAD_FORMAT,
         "File ends before the number of tracks.\nFile format of midi file not supported!"},
        {"no division", Cat({Text("MThd"), Be32(6), {0, 1, 0, 1, 0}}), SMF_READ_BAD_DIVISION,
         "File ends before the resolution of the MIDI file.\nCannot read the file!"},
        {"division 0", Header(0, 1, 0), SMF_READ_BAD_DIVISION, "Resolution of 0 ticks per quarter note"},
        {"SMPTE division", Header(0, 1, 0xE728), SMF_READ_BAD_DIVISION, "time code based timing (division 0xE728)"},
        {"end of file in a chunk header", Cat({header, Text("MTr")}), SMF_READ_TRACK_FAILED,
         "Unexpected end of file in track 1.\nCannot read the file!"},
        {"end of file in a chunk", OneTrack(Cat({Meter(), {0x00, 0x90, 0x3C, 0x40}}), 100), SMF_READ_TRACK_FAILED,
         "Unexpected end of file in track 1"},
        {"end of file in an unknown chunk", Cat({Header(1, 2, 96), Track(Meter()), Chunk("XYZW", {1, 2, 3}, 4096)}),
         SMF_READ_TRACK_FAILED, "Unexpected end of file in track 2"},
        {"delta of five bytes", OneTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40}), SMF_READ_TRACK_FAILED,
         "Variable-length number of more than 4 bytes in track 1"},
        {"meta length of five bytes", OneTrack({0x00, 0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01, 0x41}),
         SMF_READ_TRACK_FAILED, "Variable-length number of more than 4 bytes in track 1"},
        {"SysEx length of five bytes", OneTrack({0x00, 0xF0, 0x81, 0x81, 0x81, 0x81, 0x01, 0xF7}),
         SMF_READ_TRACK_FAILED, "Variable-length number of more than 4 bytes in track 1"},
        {"running time overflow", LateEvents(), SMF_READ_TRACK_FAILED, "Time of an event in track 1 is out of range"},
        {"meta beyond the chunk", CutTrack({0x00, 0xFF, 0x01, 0x10, 0x41, 0x41}), SMF_READ_TRACK_FAILED,
         "Event in track 1 runs past the end of the track"},
        {"SysEx beyond the chunk", CutTrack({0x00, 0xF0, 0x20, 0x41, 0xF7}), SMF_READ_TRACK_FAILED,
         "Event in track 1 runs past the end of the track"},
        {"channel message cut", CutTrack({0x00, 0x90, 0x3C}), SMF_READ_TRACK_FAILED,
         "Event in track 1 runs past the end of the track"},
        {"meta type cut", CutTrack({0x00, 0xFF}), SMF_READ_TRACK_FAILED, "runs past the end of the track"},
        {"delta cut", CutTrack({0x00, 0x90, 0x3C, 0x40, 0x81}), SMF_READ_TRACK_FAILED, "runs past the end of the track"},
        {"SysEx above 32767 bytes", LargeSysEx(), SMF_READ_TRACK_FAILED,
         "Event in track 1 holds more than 32767 bytes of data"},
        {"meta above 32767 bytes", LargeMeta(), SMF_READ_TRACK_FAILED,
         "Event in track 1 holds more than 32767 bytes of data"},
        {"unsupported status", OneTrack({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF1, 0x01}), SMF_READ_TRACK_FAILED,
         "Status Byte 241 read in MIDI file.\nBut this status byte is not supported!"},
        {"running status without status", OneTrack({0x00, 0x3C, 0x40}), SMF_READ_TRACK_FAILED,
         "Status Byte 0 read in MIDI file"},
        {"tempo too short", OneTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}), SMF_READ_BAD_METER,
         "Tempo in MIDI file holds 2 bytes instead of 3"},
        {"tempo empty", OneTrack({0x00, 0xFF, 0x51, 0x00}), SMF_READ_BAD_METER,
         "Tempo in MIDI file holds 0 bytes instead of 3"},
        {"tempo 0", OneTrack({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}), SMF_READ_BAD_METER,
         "Tempo of 0 microseconds per quarter note"},
        {"time signature too short", OneTrack({0x00, 0xFF, 0x58, 0x02, 0x04, 0x02}), SMF_READ_BAD_METER,
         "Time signature in MIDI file holds 2 bytes instead of 4"},
        {"time signature exponent", OneTrack({0x00, 0xFF, 0x58, 0x04, 0x04, 0xC8, 0x18, 0x08}), SMF_READ_BAD_METER,
         "Time signature 4/2^200 in MIDI file not valid"},
        {"time signature exponent 8", OneTrack({0x00, 0xFF, 0x58, 0x04, 0x04, 0x08, 0x18, 0x08}), SMF_READ_BAD_METER,
         "Time signature 4/2^8 in MIDI file not valid"},
        {"time signature numerator 0", OneTrack({0x00, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08}),
         SMF_READ_BAD_METER, "Time signature 0/2^2 in MIDI file not valid"},
    };
}

TEST(MidiFileRead, MalformedFilesEndWithAnErrorAndTheirMessage)
{
    for (const Malformed& m : MalformedFiles()) {
        // Each file is read track by track and again with everything merged into the master track;
        // result and message must not depend on the way events are stored.
        for (int mode : {m.mode, SMF_READ_ALL_TO_MASTER}) {
            SCOPED_TRACE(testing::Message() << m.name << ", mode " << mode);
            SongFile file(m.bytes);
            ScriptedMessageBoxes boxes;
            CSongMIDI song;
            EXPECT_EQ(file.Read(song, mode, true), m.result);
            EXPECT_TRUE(AnyContains(Texts(boxes), m.message)) << "last box: " << boxes.LastText();
            EXPECT_NE(LoadText(file.BasePath() + ".Read.log").find(m.message), std::string::npos);
            // The song's tracks together with the master and suite track, so that one loop can
            // check the order in all of them after a failed read.
            CTrackMIDI* tracks[SONG_TRACKS + 2];
            for (int t = 0; t < SONG_TRACKS; ++t)
                tracks[t] = &song.m_Tracks[t];
            tracks[SONG_TRACKS] = &song.m_MasterTrack;
            tracks[SONG_TRACKS + 1] = &song.m_SuiteTrack;
            for (CTrackMIDI* t : tracks) {
                // Starting at 0 also catches a negative tick, such as an overflowed sum would
                // give.
                int previous = 0;
                for (POSITION pos = t->m_EventList.GetHeadPosition(); pos;) {
                    const CEventMIDI& e = t->m_EventList.GetNext(pos);
                    EXPECT_GE(e.m_Ticks, previous);
                    previous = e.m_Ticks;
                }
            }
        }
    }
}

TEST(MidiFileRead, FileCutShortSaysThatItEnded)
{
    // Every prefix of a good file: the messages and the byte log say where it ended, never "-1"
    // (the header alone is a file of no chunks).
    const Bytes whole = Cat({Header(0, 1, 96), Track(Cat({Meter(), {0x00, 0x90, 0x3C, 0x40}}))});
    for (size_t n = 0; n < whole.size(); ++n) {
        if (n == 14)
            continue;
        SCOPED_TRACE(n);
        SongFile file(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        EXPECT_NE(file.Read(song, 0, true), SMF_READ_OK);
        const std::vector<std::string> texts = Texts(boxes);
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(AnyContains(texts, "ends") || AnyContains(texts, "end of file")) << boxes.LastText();
        // The C library reports the end of a file as a negative value, usually -1. Printed like a
        // byte that was read, it would show up here as a number. The blank before the minus sign
        // keeps a "-1" within the file name in the log from matching.
        EXPECT_FALSE(AnyContains(texts, " -1")) << boxes.LastText();
        EXPECT_EQ(LoadText(file.BasePath() + ".Read.log").find(" -1"), std::string::npos);
    }
}

TEST(MidiFileRead, MemoryReadGivesWhatTheFileReadGives)
{
    // One file that needs the repair pass, one with a split SysEx and a running NOTE OFF on
    // channel 5, and below them all malformed files, so that errors are compared as well as good
    // reads.
    std::vector<std::pair<std::string, Bytes>> inputs = {
        {"mixed", MixedFile()},
        {"format 0", Cat({Header(0, 1, 96), Track(Cat({Meter(), {0x00, 0xF0, 0x03, 0x41, 0x10, 0x42},
                                                                 {0x00, 0xF7, 0x02, 0x12, 0xF7},
                                                                 {0x00, 0x95, 0x3C, 0x40, 0x10, 0x3E, 0x00}}))})},
    };
    for (const Malformed& m : MalformedFiles())
        inputs.emplace_back(m.name, m.bytes);
    for (const auto& input : inputs) {
        const auto& name = input.first;
        const auto& bytes = input.second;
        for (int mode : {0, SMF_READ_ALL_TO_MASTER, SMF_READ_REPAIR_SILENTLY}) {
            SCOPED_TRACE(testing::Message() << name << ", mode " << mode);
            SongFile file(bytes);
            // Two Yes answers cover the two questions that the mixed file asks in mode 0. Both
            // reads get the same script, so they take the same path.
            ScriptedMessageBoxes fromFile({IDYES, IDYES});
            CSongMIDI a;
            const int result = file.Read(a, mode, true);
            // Log and box texts are copied before the memory read starts, so nothing from that
            // read can get into them.
            const std::string fileLog = LoadText(file.BasePath() + ".Read.log");
            const std::vector<std::string> fileBoxes = Texts(fromFile);

            ScriptedMessageBoxes fromMemory({IDYES, IDYES});
            CSongMIDI b;
            std::string memoryLog = Captured([&](FILE* log) {
                EXPECT_EQ(b.ReadMemory(bytes.data(), bytes.size(), mode, 1, log), result);
            });
            EXPECT_EQ(Texts(fromMemory), fileBoxes);
            // The file's log names the file at the start of each pass; the rest is the same.
            const std::string named = "Reading file \"" + file.BasePath() + ".mid\"\n";
            std::string unnamed = fileLog;
            size_t passes = 0;
            // Each round removes one occurrence and counts it, then searches again from the start;
            // the loop ends when none is left.
            for (size_t at; (at = unnamed.find(named)) != std::string::npos; ++passes)
                unnamed.erase(at, named.size());
            // The mixed file is read a second time when its channels are repaired, after the Yes
            // answers or silently. Merging into the master track needs no repair, and the other
            // inputs are read once.
            EXPECT_EQ(passes, name == "mixed" && mode != SMF_READ_ALL_TO_MASTER ? 2u : 1u);
            EXPECT_EQ(memoryLog, unnamed);
            for (int t = 0; t < SONG_TRACKS; ++t)
                EXPECT_EQ(Describe(b.m_Tracks[t]), Describe(a.m_Tracks[t])) << t;
            EXPECT_EQ(Describe(b.m_MasterTrack), Describe(a.m_MasterTrack));
            EXPECT_EQ(Describe(b.m_SuiteTrack), Describe(a.m_SuiteTrack));
            EXPECT_EQ(b.m_Para.m_Tempo, a.m_Para.m_Tempo);
            EXPECT_EQ(b.m_Para.m_Resolution, a.m_Para.m_Resolution);
        }
    }
    CSongMIDI song;
    ScriptedMessageBoxes boxes;
    // A null pointer counts as empty input even with a size of 5: the message is the one for an
    // empty file, with the end at byte 1.
    EXPECT_EQ(song.ReadMemory(nullptr, 5, 0, 1), SMF_READ_BAD_HEADER);
    EXPECT_EQ(Texts(boxes), (Lines{"Format of file not supported!\n(File ends at byte 1 of the header)"}));
}

TEST(MidiFileRead, MissingFileIsReportedWithItsName)
{
    // Made without bytes, so there is no file to open under its path. The message must name the
    // full path with its extension.
    SongFile file;
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    EXPECT_EQ(file.Read(song), SMF_READ_NOT_OPENED);
    EXPECT_EQ(Texts(boxes), (Lines{"Cannot open selected file\n\"" + file.BasePath() + ".mid\"!"}));
}

TEST(MidiFileRead, EmbeddedFileIsReadFromItsOffsetInTheSuiteSongFile)
{
    Bytes smf = Cat({Header(0, 1, 96), Track(Cat({Meter(), {0x00, 0x92, 0x3C, 0x40}}))});
    // Four bytes stand in front of the MIDI data, so the data starts at offset 4.
    SongFile file(Cat({{1, 0, 0, 0}, smf}), "mvs");
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    ASSERT_EQ(file.Read(song, 0, false, 4), SMF_READ_OK);
    EXPECT_EQ(Describe(song.m_Tracks[2]), (Lines{"0:92 3C 40"}));
    // From offset 5 the data starts with "Thd" instead of "MThd". Offset 1000 lies behind the end
    // of the file and gives the same result, as there is no header to read.
    EXPECT_EQ(file.Read(song, 0, false, 5), SMF_READ_BAD_HEADER);
    EXPECT_EQ(file.Read(song, 0, false, 1000), SMF_READ_BAD_HEADER);
}

} // namespace
