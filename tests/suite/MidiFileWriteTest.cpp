// The Standard MIDI File writer: golden bytes, master track completion, SysEx packets, channels,
// the format-0 append, failures that leave the old file, and write-read round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "MidiFileTestHelpers.h"

namespace {

using Lines = std::vector<std::string>;

// Appends at the tail without sorting by tick, so a test can put events out of time order on
// purpose.
void Add(CTrackMIDI& track, const CEventMIDI& e)
{
    track.m_EventList.AddTail(e);
}

// Makes a SysEx event whose extended data is exactly `size` bytes, closing 0xF7 included. `size`
// must be at least 1, because the last byte is always set.
CEventMIDI SysEx(int ticks, int size, unsigned char first = 0x41)
{
    std::string body(static_cast<size_t>(size), '\0');
    // The filler wraps at 0x70, so it stays below 0x80 and no byte inside the body can look like a
    // status byte.
    for (int i = 0; i < size; ++i)
        body[static_cast<size_t>(i)] = static_cast<char>(i % 0x70);
    // The order of these two writes matters for size 1: the 0xF7 lands on the same index and
    // replaces `first`, leaving a body of just the end byte.
    body[0] = static_cast<char>(first);
    body[static_cast<size_t>(size) - 1] = static_cast<char>(0xF7);
    CEventMIDI e = MakeExtended(ticks, 0xF0, 0, body);
    e.m_Data1 = 0xF7;  // as the reader stores it
    return e;
}

// Lists the names in the order the directory iterator gives them, which is unspecified. Comparing
// the result with a literal list therefore works for folders of at most one file, as here, where
// it shows that no second file was left behind.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Tracks 0 and 9 with their channels; track 9's events are stored on channel 0.
void TwoTrackSong(CSongMIDI& song)
{
    // The arguments are numerator, denominator, ticks per quarter note and tempo, so this is 4/4
    // with 96 ticks at 120 BPM.
    song.m_Para.ParaSet(4, 4, 96, 120);
    song.m_Tracks[0].m_Channel = 0;
    Add(song.m_Tracks[0], MakeEvent(0, 0x90, 0x3C, 0x64));
    Add(song.m_Tracks[0], MakeEvent(96, 0x80, 0x3C, 0x00));
    song.m_Tracks[9].m_Channel = 9;
    Add(song.m_Tracks[9], MakeEvent(0, 0x90, 0x24, 0x64));
}

// The song's master track is empty, so its chunk must consist of the Time Signature and Tempo that
// the writer adds. Tracks without events get no chunk: the header counts 3, which is the master
// track plus tracks 0 and 9. The Note Off at tick 96 has delta 0x60, and track 9's stored 0x90
// goes out as 0x99 because the track's channel replaces the event's.
TEST(MidiFileWrite, GoldenBytesOfAllTracksAndOfTheMasterTrackAlone)
{
    const Bytes master = Track(Meter());
    {
        SongFile file;
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        TwoTrackSong(song);
        ASSERT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS), SMF_WRITE_OK);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"),
                  Cat({Header(1, 3, 96), master, Track({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00}),
                       Track({0x00, 0x99, 0x24, 0x64})}));
        EXPECT_EQ(FilesIn(file.Folder()), (std::vector<std::string>{"song.mid"}));
    }
    // Both modes write the master track alone and put the mode number into the header as the
    // format. The channel tracks of the song must not show up in the file.
    for (int mode : {0, 2}) {
        SongFile file;
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        TwoTrackSong(song);
        ASSERT_EQ(file.Write(song, mode), SMF_WRITE_OK);
        EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Cat({Header(mode, 1, 96), master}));
    }
}

// Checks the bytes of the two events the writer adds, their place ahead of existing events of the
// same tick, and that a second write adds nothing more.
TEST(MidiFileWrite, MasterTrackGetsTheTempoAndTimeSignatureItLacks)
{
    struct Case {
        int tempo, numerator, denominator;
        Bytes signature, tempoBytes;
    };
    // The tempo is stored as 60000000 / BPM microseconds per quarter note: 100 BPM gives 600000,
    // which is 0x0927C0. The denominator is stored as its power of two, so 8 becomes 3, 16 becomes
    // 4 and 1 becomes 0. The last two signature bytes stay the same for every meter.
    const Case cases[] = {
        {100, 4, 4, {0x04, 0x02, 0x18, 0x08}, {0x09, 0x27, 0xC0}},
        {120, 6, 8, {0x06, 0x03, 0x18, 0x08}, {0x07, 0xA1, 0x20}},
        {120, 2, 2, {0x02, 0x01, 0x18, 0x08}, {0x07, 0xA1, 0x20}},
        {60, 3, 16, {0x03, 0x04, 0x18, 0x08}, {0x0F, 0x42, 0x40}},
        {240, 5, 1, {0x05, 0x00, 0x18, 0x08}, {0x03, 0xD0, 0x90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tempo << " BPM " << c.numerator << "/" << c.denominator);
        SongFile file;
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        song.m_Para.ParaSet(c.numerator, c.denominator, 120, c.tempo);
        // A marker at tick 0 shows where the added events go: Time Signature first, then Tempo,
        // then what the track already held.
        Add(song.m_MasterTrack, MakeExtended(0, 0xFF, 0x06, "Intro"));
        ASSERT_EQ(file.Write(song, 0), SMF_WRITE_OK);
        Bytes events = Cat({{0x00, 0xFF, 0x58, 0x04}, c.signature, {0x00, 0xFF, 0x51, 0x03}, c.tempoBytes,
                            {0x00, 0xFF, 0x06, 0x05}, Text("Intro")});
        EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Cat({Header(0, 1, 120), Track(events)}));
        ASSERT_EQ(song.m_MasterTrack.m_EventList.GetCount(), 3);  // the song keeps both
        // A meta event keeps its type in m_Data2, so 0x58 at the head is the Time Signature.
        EXPECT_EQ(song.m_MasterTrack.m_EventList.GetHead().m_Data2, 0x58);
    }
    // Events of its own are kept and not added again.
    SongFile file;
    CSongMIDI song;
    // 0x0F4240 is 1000000 microseconds, or 60 BPM. This track lacks just the Time Signature, so
    // that alone is added, in front of the Tempo.
    Add(song.m_MasterTrack, MakeExtended(0, 0xFF, 0x51, std::string("\x0F\x42\x40", 3)));
    ASSERT_EQ(file.Write(song, 0), SMF_WRITE_OK);
    // The second write finds both events in the track, the signature from the first write
    // included. Without that check the list below would hold duplicates.
    ASSERT_EQ(file.Write(song, 0), SMF_WRITE_OK);
    EXPECT_EQ(Describe(song.m_MasterTrack), (Lines{"0:FF 00 58 04 02 18 08", "0:FF 00 51 0F 42 40"}));
}

// The first packet starts with 0xF0 and each further one with 0xF7 at delta 0, each followed by
// its own length. Reading the file back must join the packets into one event at the original tick.
TEST(MidiFileWrite, LongSysExGoesInPacketsOf124Bytes)
{
    // The sizes cover the edges: 1 is the end byte alone, 124 fills one packet exactly, 125 leaves
    // a second packet with a single byte, and 300 splits into 124, 124 and 52.
    for (int size : {1, 124, 125, 300}) {
        SCOPED_TRACE(size);
        SongFile file;
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        song.m_Para.ParaSet(4, 4, 120, 120);
        song.m_Tracks[0].m_Channel = 0;
        CEventMIDI sysex = SysEx(10, size);
        Add(song.m_Tracks[0], sysex);
        ASSERT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS), SMF_WRITE_OK);
        const std::string body = Extended(sysex);
        // 0x0A is the delta of the event at tick 10. It stands before the first packet, and the
        // loop adds a zero delta before the others.
        Bytes events = {0x0A};
        for (int done = 0; done < size; done += 124) {
            const int packet = std::min(124, size - done);
            if (done > 0)
                events = Cat({events, {0x00}});
            // A packet holds at most 124 bytes, below 128, so its variable-length size fits in one
            // byte.
            events = Cat({events, {static_cast<unsigned char>(done == 0 ? 0xF0 : 0xF7), static_cast<unsigned char>(packet)},
                          Bytes(body.begin() + done, body.begin() + done + packet)});
        }
        EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Cat({Header(1, 2, 120), Track(Meter()), Track(events)}));

        CSongMIDI back;
        ASSERT_EQ(file.Read(back, 0), SMF_READ_OK);
        // The event was written from track 0 but comes back in track 1, because the master track
        // is chunk 0 and shifts the channel tracks by one.
        ASSERT_EQ(back.m_Tracks[1].m_EventList.GetCount(), 1);
        EXPECT_EQ(Extended(back.m_Tracks[1].m_EventList.GetHead()), body);
        EXPECT_EQ(back.m_Tracks[1].m_EventList.GetHead().m_Ticks, 10);
    }
}

// A length of 200 needs two variable-length bytes: 200 = 1 * 128 + 72, written as 0x81 0x48. The
// events 0xF8 at tick 150 and 0xFE at tick 170 are dropped, and the next delta must count from the
// last event written, so 200 - 100 gives 0x64. Counting from a dropped event would shift
// everything after it.
TEST(MidiFileWrite, LongMetaLengthAndSkippedTimingClocks)
{
    SongFile file;
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    song.m_Para.ParaSet(4, 4, 96, 120);
    const std::string name(200, 'n');
    Add(song.m_MasterTrack, MakeExtended(0, 0xFF, 0x03, name));
    Add(song.m_MasterTrack, MakeEvent(0, 0x93, 0x3C, 0x40));  // the master track keeps the event's channel
    Add(song.m_MasterTrack, MakeEvent(100, 0x83, 0x3C, 0x00));
    Add(song.m_MasterTrack, MakeEvent(150, 0xF8));
    Add(song.m_MasterTrack, MakeEvent(170, 0xFE));
    Add(song.m_MasterTrack, MakeEvent(200, 0xC3, 0x05));
    ASSERT_EQ(file.Write(song, 0), SMF_WRITE_OK);
    Bytes events = Cat({Meter(), {0x00, 0xFF, 0x03, 0x81, 0x48}, Text(name),
                        {0x00, 0x93, 0x3C, 0x40, 0x64, 0x83, 0x3C, 0x00, 0x64, 0xC3, 0x05}});
    EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Cat({Header(0, 1, 96), Track(events)}));
}

// A real channel number on the track overrides the low four bits of each status, while the special
// TRACK_CHANNEL codes leave the stored statuses alone.
TEST(MidiFileWrite, ChannelTrackWithoutOneChannelWritesTheEventsOwnChannels)
{
    // The braces turn each constant into an int, since the elements of this list must share one
    // type.
    for (int channel : {7, int{TRACK_CHANNEL_NO_DATA}, int{TRACK_CHANNEL_SEVERAL}, int{TRACK_CHANNEL_UNKNOWN},
                        int{TRACK_CHANNEL_UNDEFINED}}) {
        SCOPED_TRACE(channel);
        SongFile file;
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        song.m_Para.ParaSet(4, 4, 120, 120);
        song.m_Tracks[3].m_Channel = static_cast<unsigned char>(channel);
        Add(song.m_Tracks[3], MakeEvent(0, 0x92, 0x3C, 0x40));
        Add(song.m_Tracks[3], MakeEvent(10, 0xB5, 0x07, 0x64));
        Add(song.m_Tracks[3], MakeEvent(10, 0xE5, 0x00, 0x40));
        ASSERT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS), SMF_WRITE_OK);
        // With channel 7 the upper half of the status survives and the lower half becomes 7: 0x92
        // turns into 0x97, 0xB5 into 0xB7 and 0xE5 into 0xE7.
        const unsigned char a = channel == 7 ? 0x97 : 0x92;
        const unsigned char b = channel == 7 ? 0xB7 : 0xB5;
        const unsigned char c = channel == 7 ? 0xE7 : 0xE5;
        EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"),
                  Cat({Header(1, 2, 120), Track(Meter()),
                       Track({0x00, a, 0x3C, 0x40, 0x0A, b, 0x07, 0x64, 0x00, c, 0x00, 0x40})}));
    }
}

// In append mode the master track goes out as format 0 behind whatever the .mvs file already
// holds, and the file is created if there is none. The chunk length must be that of the track data
// alone, whatever position in the file the chunk starts at.
TEST(MidiFileWrite, FormatZeroIsAppendedToTheSuiteSongFileWithItsTrackLength)
{
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        const Bytes version = {1, 0, 0, 0};
        SongFile file;
        if (existing)
            SaveBytes(file.BasePath() + ".mvs", version);
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        song.m_Para.ParaSet(4, 4, 96, 120);
        Add(song.m_MasterTrack, MakeEvent(0, 0x91, 0x3C, 0x40));
        Add(song.m_MasterTrack, SysEx(5, 130, 0x5E));
        ASSERT_EQ(file.Write(song, SMF_WRITE_APPEND), SMF_WRITE_OK);
        EXPECT_EQ(boxes.Count(), 0u);
        const std::string sysex = Extended(song.m_MasterTrack.m_EventList.GetTail());
        // The SysEx of 130 bytes is split into a packet of 124 (0x7C) and one of 6, with a zero
        // delta between them.
        Bytes events = Cat({Meter(), {0x00, 0x91, 0x3C, 0x40, 0x05, 0xF0, 0x7C}, Bytes(sysex.begin(), sysex.begin() + 124),
                            {0x00, 0xF7, 0x06}, Bytes(sysex.begin() + 124, sysex.end())});
        Bytes smf = Cat({Header(0, 1, 96), Track(events)});
        EXPECT_EQ(LoadBytes(file.BasePath() + ".mvs"), existing ? Cat({version, smf}) : smf);
        EXPECT_EQ(FilesIn(file.Folder()), (std::vector<std::string>{"song.mvs"}));

        CSongMIDI back;
        // Offset 4 skips the version bytes and lands on the header. Without them the file starts
        // with the header itself, so offset 1 points into its middle and the read must be refused.
        ASSERT_EQ(file.Read(back, 0, false, existing ? 4 : 1), existing ? SMF_READ_OK : SMF_READ_BAD_HEADER);
        if (existing) {
            // The note of channel nibble 1 comes back in track 1, while the SysEx starting with
            // 0x5E is sorted into the suite track as one joined event.
            EXPECT_EQ(Describe(back.m_Tracks[1]), (Lines{"0:91 3C 40"}));
            EXPECT_EQ(Describe(back.m_SuiteTrack), Lines{Describe(song.m_MasterTrack).back()});
        }
    }
}

// A failing write must leave the old file's content untouched and no extra file beside it. The
// result names the track: SMF_WRITE_CHANNEL_TRACK plus its index, here 2.
TEST(MidiFileWrite, FailedTrackLeavesThePreviousFileAndReportsTheTrack)
{
    SongFile file;
    SaveBytes(file.BasePath() + ".mid", Text("old"));
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    TwoTrackSong(song);
    song.m_Tracks[2].m_Channel = 2;
    Add(song.m_Tracks[2], MakeEvent(0, 0x92, 0x3C, 0x40));
    Add(song.m_Tracks[2], MakeEvent(300, 0xF9, 0x3C, 0xC0));  // a note extension of style tracks
    EXPECT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS), SMF_WRITE_CHANNEL_TRACK + 2);
    // The specific message comes first and the general one after it. Status 249 is 0xF9 in
    // decimal.
    EXPECT_EQ(Texts(boxes), (Lines{"Status byte 249 write in MIDI file.\nBut this status byte is not supported!",
                                   "Error while writing tracks to file.\nData not saved correctly!"}));
    EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Text("old"));
    EXPECT_EQ(FilesIn(file.Folder()), (std::vector<std::string>{"song.mid"}));

    // A master track out of time order: its delta cannot be written.
    boxes.Clear();
    // Going from tick 50 to tick 10 would need a delta of -40, which the format cannot express.
    // This failure shows the general message alone.
    CSongMIDI unordered;
    Add(unordered.m_MasterTrack, MakeEvent(50, 0x90, 0x3C, 0x40));
    Add(unordered.m_MasterTrack, MakeEvent(10, 0x80, 0x3C, 0x00));
    EXPECT_EQ(file.Write(unordered, 0), SMF_TRACK_WRITE_BAD_DELTA);
    EXPECT_EQ(Texts(boxes), (Lines{"Error while writing tracks to file.\nData not saved correctly!"}));
    EXPECT_EQ(LoadBytes(file.BasePath() + ".mid"), Text("old"));
}

TEST(MidiFileWrite, FailedOpenOrBadParametersLeaveTheSongAsItWas)
{
    for (int mode : {0, SMF_WRITE_ALL_TRACKS, SMF_WRITE_APPEND}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        // The folder "missing" does not exist, so opening the target file fails in every mode.
        CString base((folder.Path() + "/missing/song").c_str());
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        EXPECT_EQ(song.Write(&base, mode, false), SMF_WRITE_FAILED);
        Lines expected = {"Cannot open selected file\n\"" + base.Str() + (mode == SMF_WRITE_APPEND ? ".mvs" : ".mid") +
                          "\"!"};
        // When all tracks are written, a failed open ends with the first message; the other two
        // modes add the general one.
        if (mode != SMF_WRITE_ALL_TRACKS)
            expected.push_back("Error while writing tracks to file.\nData not saved correctly!");
        EXPECT_EQ(Texts(boxes), expected);
        EXPECT_TRUE(song.m_MasterTrack.m_EventList.IsEmpty());
    }
    struct Case {
        int tempo, numerator, denominator, resolution;
        bool ownMeter;
        int result;
        std::string message;
    };
    // Each refused value breaks a limit of the format. 3 BPM would be 20000000 microseconds, above
    // the 16777215 that three bytes hold. A numerator of 300 does not fit in one byte. A
    // resolution of 0x8000 sets the top bit of the division word, which marks SMPTE time instead
    // of ticks per quarter note.
    const Case cases[] = {
        {0, 4, 4, 120, false, SMF_WRITE_BAD_PARAMETERS, "Tempo of 0 BPM cannot be written to a MIDI file!\nData not saved!"},
        {3, 4, 4, 120, false, SMF_WRITE_BAD_PARAMETERS, "Tempo of 3 BPM cannot be written"},
        {120, 4, 0, 120, false, SMF_WRITE_BAD_PARAMETERS, "Time signature 4/0 cannot be written"},
        {120, 0, 4, 120, false, SMF_WRITE_BAD_PARAMETERS, "Time signature 0/4 cannot be written"},
        {120, 300, 4, 120, false, SMF_WRITE_BAD_PARAMETERS, "Time signature 300/4 cannot be written"},
        {120, 4, 4, 0, false, SMF_WRITE_BAD_PARAMETERS, "Resolution of 0 ticks per quarter note cannot be written"},
        {120, 4, 4, 0x8000, true, SMF_WRITE_BAD_PARAMETERS, "Resolution of 32768 ticks"},
        {0, 0, 0, 120, true, SMF_WRITE_OK, ""},  // the master track's own meter is written as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SongFile file;
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        song.m_Para.ParaSet(c.numerator, c.denominator, c.resolution, c.tempo);
        // With its own meter in the track the song's tempo and signature are not used, so zeros
        // there do no harm. The resolution goes into the header and is still checked.
        if (c.ownMeter) {
            Add(song.m_MasterTrack, MakeExtended(0, 0xFF, 0x58, std::string("\x04\x02\x18\x08", 4)));
            Add(song.m_MasterTrack, MakeExtended(0, 0xFF, 0x51, std::string("\x07\xA1\x20", 3)));
        }
        EXPECT_EQ(file.Write(song, 0), c.result);
        // The checks below are for refused writes: no file created, and nothing added to the
        // master track.
        if (c.result == SMF_WRITE_OK)
            continue;
        EXPECT_TRUE(AnyContains(Texts(boxes), c.message)) << boxes.LastText();
        EXPECT_EQ(song.m_MasterTrack.m_EventList.GetCount(), c.ownMeter ? 2 : 0);
        EXPECT_TRUE(FilesIn(file.Folder()).empty());
    }
}

// Runs each kind of failure against an existing file and compares both the song and the file with
// their state before the write.
TEST(MidiFileWrite, FailedWriteLeavesTheSongAsItWas)
{
    // The master track lacks Tempo and Time Signature: a write that fails must not leave them in.
    struct Case {
        const char* name;
        int mode;
        int result;
        bool badChannelTrack;
        bool unorderedMaster;
        bool diskFull;
    };
    const Case cases[] = {
        {"failing channel track", SMF_WRITE_ALL_TRACKS, SMF_WRITE_CHANNEL_TRACK + 2, true, false, false},
        {"master track out of order", 0, SMF_TRACK_WRITE_BAD_DELTA, false, true, false},
        {"full disk", SMF_WRITE_ALL_TRACKS, SMF_WRITE_FAILED, false, false, true},
        {"full disk, format 0", 0, SMF_WRITE_FAILED, false, false, true},
        {"full disk, appending", SMF_WRITE_APPEND, SMF_WRITE_FAILED, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongFile file;
        // Append mode targets the .mvs file and the others the .mid file, so the old content must
        // be placed where this mode would write.
        const std::string target = file.BasePath() + (c.mode == SMF_WRITE_APPEND ? ".mvs" : ".mid");
        SaveBytes(target, Text("old"));
        ScriptedMessageBoxes boxes;
        CSongMIDI song;
        TwoTrackSong(song);
        Add(song.m_MasterTrack, MakeEvent(10, 0x90, 0x40, 0x40));
        // For the unordered case the second event is at tick 5, behind the one at tick 10, which
        // makes the delta negative.
        Add(song.m_MasterTrack, MakeEvent(c.unorderedMaster ? 5 : 20, 0x80, 0x40, 0x00));
        if (c.badChannelTrack) {
            song.m_Tracks[2].m_Channel = 2;
            Add(song.m_Tracks[2], MakeEvent(300, 0xF9, 0x3C, 0xC0));
        }
        const Lines master = Describe(song.m_MasterTrack);
        int result;
        {
            // Ten bytes are fewer than the 14 of the file header, so the write cannot complete.
            // The inner block ends the limit's lifetime before the checks run.
            FileSizeLimit limit(c.diskFull ? 10 : RLIM_INFINITY);
            result = file.Write(song, c.mode);
        }
        EXPECT_EQ(result, c.result);
        // Some failures show a more specific message first, so just the last one is compared.
        EXPECT_EQ(boxes.LastText(), "Error while writing tracks to file.\nData not saved correctly!");
        EXPECT_EQ(Describe(song.m_MasterTrack), master);
        EXPECT_EQ(Describe(song.m_Tracks[0]), (Lines{"0:90 3C 64", "96:80 3C 00"}));
        EXPECT_EQ(LoadBytes(target), Text("old"));
    }
}

// The log goes to its own file next to the song and is checked for certain passages in order, not
// as a whole.
TEST(MidiFileWrite, ByteLogListsTracksAndEvents)
{
    SongFile file;
    ScriptedMessageBoxes boxes;
    CSongMIDI song;
    TwoTrackSong(song);
    ASSERT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS, true), SMF_WRITE_OK);
    const std::string log = LoadText(file.BasePath() + ".Write.log");
    const std::string stars(79, '*');
    char event[160];
    // This is the row for the second event of the first channel track. It ends with time 96,
    // status 0x80 and the data bytes 0x3C and 0, printed in decimal as 128, 60 and 0.
    std::snprintf(event, sizeof event, " %4d  %8d %9d %9d %12d %11d %9d %8d    %3d     %3d\n", 2, 2, 1, 1, 2, 8, 96,
                  0x80, 0x3C, 0);
    // The byte counts include the 4 bytes of End of Track: 15 + 4 = 19 for the master track and 8
    // + 4 = 12 for the first channel track. Tracks and channels are numbered from 1, so index 9
    // appears as 10.
    const std::string expected[] = {
        "\n\n" + stars + "\nWrite Master Track\nAddress of track length:  12\n",
        "Write Meta Event \"End of Track\"\nNr of bytes in this track: 19\nTrack written with error status = 0\n" +
            stars + "\n",
        "Write Track 1 (MIDI Channel 1)\n",
        event,
        "Nr of bytes in this track: 12\n",
        "Write Track 10 (MIDI Channel 10)\n",
    };
    ExpectInOrder(log, expected);
}

TEST(MidiFileWrite, WriteThenReadGivesTheSameEvents)
{
    CSongMIDI song;
    song.m_Para.ParaSet(3, 4, 480, 90);
    Add(song.m_MasterTrack, MakeExtended(0, 0xFF, 0x06, "Intro"));
    Add(song.m_MasterTrack, MakeExtended(960, 0xFF, 0x01, "text"));
    song.m_Tracks[0].m_Channel = 0;
    Add(song.m_Tracks[0], MakeExtended(0, 0xFF, 0x03, "Piano"));
    Add(song.m_Tracks[0], MakeEvent(0, 0x90, 0x3C, 0x64));
    Add(song.m_Tracks[0], MakeEvent(480, 0x80, 0x3C, 0x00));
    song.m_Tracks[5].m_Channel = 5;
    // One message of each channel kind. Program change (0xC5) and channel pressure (0xD5) have a
    // single data byte in the file, so their second one must be 0 here to compare equal after
    // reading.
    const unsigned char kinds[][3] = {{0xB5, 7, 100}, {0xC5, 12, 0}, {0xE5, 0, 64}, {0xA5, 60, 30}, {0xD5, 40, 0},
                                      {0x95, 60, 1}, {0x85, 60, 0}};
    int ticks = 0;
    // Steps of 1000000 ticks need deltas of three variable-length bytes.
    for (const auto& k : kinds)
        Add(song.m_Tracks[5], MakeEvent(ticks += 1000000, k[0], k[1], k[2]));
    song.m_Tracks[9].m_Channel = 9;
    Add(song.m_Tracks[9], SysEx(100, 300));
    // The delta of 199999900 needs four variable-length bytes, the longest form the format allows.
    Add(song.m_Tracks[9], MakeEvent(200000000, 0x99, 0x24, 0x7F));
    Add(song.m_SuiteTrack, SysEx(0, 40, 0x5E));

    SongFile file;
    ScriptedMessageBoxes boxes;
    ASSERT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS), SMF_WRITE_OK);
    CSongMIDI back;
    ASSERT_EQ(file.Read(back, 0), SMF_READ_OK);
    EXPECT_EQ(boxes.Count(), 0u) << boxes.LastText();
    // Chunk order: master, channel tracks 0, 5, 9, suite; chunk i is read into channel track i.
    EXPECT_EQ(Describe(back.m_MasterTrack), (Lines{"0:FF 00 58 03 02 18 08", "0:FF 00 51 0A 2C 2A"}));
    // Reading in mode 0 leaves the meter in the master track and moves its other events to track
    // 0, which no channel chunk fills. At 90 BPM the tempo is 666666 microseconds (0x0A2C2A) after
    // truncation, and it must still read back as 90.
    EXPECT_EQ(Describe(back.m_Tracks[0]), (Lines{"0:FF 00 06 49 6E 74 72 6F", "960:FF 00 01 74 65 78 74"}));
    EXPECT_EQ(Describe(back.m_Tracks[1]), Describe(song.m_Tracks[0]));
    EXPECT_EQ(Describe(back.m_Tracks[2]), Describe(song.m_Tracks[5]));
    EXPECT_EQ(Describe(back.m_Tracks[3]), Describe(song.m_Tracks[9]));
    EXPECT_EQ(Describe(back.m_SuiteTrack), Describe(song.m_SuiteTrack));
    EXPECT_STREQ(back.m_Tracks[1].m_Name, "Piano");
    EXPECT_EQ(back.m_Para.m_Tempo, 90);
    EXPECT_EQ(back.m_Para.m_Resolution, 480);
    EXPECT_EQ(back.m_Para.m_Numerator, 3);
    EXPECT_EQ(back.m_Para.m_Denominator, 4);

    // Reads with SMF_READ_ALL_TO_MASTER, so here the marker and text stay in the master track and
    // the lists can be compared directly.
    ExpectMasterTrackRoundTrip(song);
}

// Fills the file to the reader's limit: the master track, 31 channel tracks and the suite track
// make 33 chunks.
TEST(MidiFileWrite, ThirtyOneChannelTracksAndTheSuiteTrackReadBack)
{
    CSongMIDI song;
    // The last track stays empty because track t is read back into t + 1, which would run past the
    // end of m_Tracks. The tick equals the track index, so two tracks sharing a channel can still
    // be told apart.
    for (int t = 0; t < SONG_TRACKS - 1; ++t) {
        song.m_Tracks[t].m_Channel = static_cast<unsigned char>(t % 16);
        Add(song.m_Tracks[t], MakeEvent(t, static_cast<unsigned char>(0x90 | t % 16), 0x3C, 0x40));
    }
    Add(song.m_SuiteTrack, SysEx(0, 10, 0x5E));
    SongFile file;
    ScriptedMessageBoxes boxes;
    ASSERT_EQ(file.Write(song, SMF_WRITE_ALL_TRACKS), SMF_WRITE_OK);
    CSongMIDI back;
    ASSERT_EQ(file.Read(back, 0), SMF_READ_OK);  // the 33rd chunk holds only the suite track
    for (int t = 0; t < SONG_TRACKS - 1; ++t)
        EXPECT_EQ(Describe(back.m_Tracks[t + 1]), Describe(song.m_Tracks[t]));
    EXPECT_EQ(Describe(back.m_SuiteTrack), Describe(song.m_SuiteTrack));
}

} // namespace
