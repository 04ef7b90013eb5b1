// Loading and saving the song workspace: Standard MIDI Files and the suite song file.
#include <cstdio>
#include <fstream>
#include <tuple>

#include "platform/base/Files.h"
#include "suite/MidiFile.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

// Each test gets a fresh song world with the arranger already enabled, since loading refuses with
// LOAD_NO_INSTRUMENT when its settings switch it off. Songs are written to files of the test world
// and read into a second song, and the two are compared as text lines.
class SongFilesTest : public SongTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it installs the application and the thread factories
        // that MakeArranger relies on when it starts the arranger's MIDI threads.
        SongTest::SetUp();
        MakeArranger(m_Ql);
    }

    // A song of three tracks on their channels, a marker and tempo 100 in 3/4.
    void Fill(CEditorSong& song)
    {
        song.m_Para.m_Tempo = 100;
        song.m_Para.m_Numerator = 3;
        // The low half of a status byte is the channel counted from 0, so 0xC0, 0x90 and 0x80
        // match m_Channel 0 below, and the 0x99 of track 5 matches m_Channel 9.
        AddEvents(song.m_Tracks[0], {MakeEvent(0, 0xC0, 5), MakeEvent(0, 0x90, 60, 90), MakeEvent(120, 0x80, 60)});
        AddEvents(song.m_Tracks[3], {MakeEvent(0, 0xB3, 7, 100), MakeEvent(60, 0x93, 64, 80),
                                     MakeEvent(180, 0x83, 64)});
        AddEvents(song.m_Tracks[5], {MakeEvent(30, 0x99, 36, 127), MakeEvent(40, 0x89, 36)});
        song.m_Tracks[0].m_Channel = 0;
        song.m_Tracks[3].m_Channel = 3;
        song.m_Tracks[5].m_Channel = 9;
        // The metas repeat the parameters above. 0x0927C0 is 600000 microseconds per quarter, and
        // 60000000 / 600000 gives 100 BPM; {3, 2, 24, 8} is 3 over 2 to the power 2, so 3/4.
        // Change both places together.
        AddEvents(song.m_ControlTrack, {MakeMeta(0, 0x51, {0x09, 0x27, 0xC0}), MakeMeta(0, 0x58, {3, 2, 24, 8})});
        // The last filled track is 5, so the count is 6 and takes in the empty tracks 1, 2 and 4.
        song.m_UsedTrackCount = 6;
    }

    std::string Path(const char* name) { return m_World.File(name); }

    void WriteBytes(const std::string& path, std::vector<unsigned char> bytes)
    {
        // Binary mode keeps bytes such as 0x0A as they are, and opening truncates, so a path can
        // be written again with shorter content.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<unsigned char> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector here, which is why callers assert the
        // size before they index into the bytes.
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

    // The channel events of a song by channel, "tick:status:data1:data2:0" (the sub-track numbers
    // that loading gives are left out).
    static std::vector<std::string> ByChannel(CEditorSong& song, int channel)
    {
        std::vector<std::string> lines;
        // Tracks are walked in their order and their lines are not merged by time. In "0:C4:5:0:0"
        // the two digits after the first colon are the status; 0xC4 % 16 is channel 4. Statuses
        // from 0xF0 up are SysEx and meta events, which have no channel, so they are dropped.
        for (CEditorTrack& track : song.m_Tracks)
            for (const std::string& line : WithoutSubTrack(Describe(track)))
                if (std::stoi(line.substr(line.find(':') + 1, 2), nullptr, 16) % 16 == channel &&
                    std::stoi(line.substr(line.find(':') + 1, 2), nullptr, 16) < 0xF0)
                    lines.push_back(line);
        return lines;
    }

    static std::vector<std::string> WithoutSubTrack(std::vector<std::string> lines)
    {
        // Cuts at the last colon, so "240:93:60:90:1" becomes "240:93:60:90:0".
        for (std::string& line : lines)
            line = line.substr(0, line.rfind(':')) + ":0";
        return lines;
    }
};

} // namespace

TEST_F(SongFilesTest, OnlyMidAndMvsAreLoadedWhateverTheirCase)
{
    CSongMIDI file;
    AddEvents(file.m_Tracks[0], {MakeEvent(0, 0x90, 60, 90)});
    CString base = Path("upper").c_str();
    // Write gets the path without an extension and adds ".mid" itself, as the rename on the next
    // line shows.
    ASSERT_EQ(0, file.Write(&base, 1, false));
    ASSERT_EQ(0, std::rename(Path("upper.mid").c_str(), Path("upper.MID").c_str()));
    CEditorSong song(&m_App);
    EXPECT_EQ(0, song.LoadSong(Path("upper.MID").c_str(), 2, false));
    // The file name loses folder and extension, while the path name keeps the extension in the
    // case it was given.
    EXPECT_STREQ("upper", song.m_FileName);
    EXPECT_EQ(Path("upper.MID"), std::string(song.m_PathName));
    EXPECT_TRUE(song.HasEvents());

    // A bare extension, an extension without its dot and an empty path are refused just like a
    // foreign extension.
    for (const char* path : {"song.txt", "mid", ".mid", "songmid", ""}) {
        CEditorSong other(&m_App);
        EXPECT_EQ(LOAD_UNSUPPORTED, other.LoadSong(path, 2, false)) << path;
        EXPECT_EQ("File format not supported!\nCannot read data!", m_App.BoxTexts().back());
    }
    CEditorSong zero(&m_App);
    EXPECT_EQ(LOAD_READ_MODE_ZERO, zero.LoadSong(Path("upper.MID").c_str(), 0, false));
    EXPECT_EQ("Error while loading the file!\nCannot load song data!", m_App.BoxTexts().back());
    EXPECT_FALSE(zero.HasEvents());

    m_App.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 0;
    // Counted after the earlier failures, so that the check below sees just the boxes of this one
    // load.
    const size_t boxes = m_App.Boxes().size();
    EXPECT_EQ(LOAD_NO_INSTRUMENT, zero.LoadSong(Path("upper.MID").c_str(), 2, false));
    EXPECT_EQ(boxes + 1, m_App.Boxes().size());  // the instrument's message only
}

TEST_F(SongFilesTest, AFormatOneFileRoundTrips)
{
    CEditorSong song(&m_App);
    Fill(song);
    EXPECT_EQ(0, song.SaveFile(Path("one.mid").c_str(), 0));
    EXPECT_FALSE(song.GetModifiedFlag());
    EXPECT_EQ(Path("one.mid"), std::string(song.m_PathName));
    // A MIDI file header is 14 bytes long with its high bytes first: the format is at 8 and 9 and
    // the chunk count at 10 and 11, so the low bytes at 9 and 11 are enough for small values.
    const std::vector<unsigned char> bytes = ReadBytes(Path("one.mid"));
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(1, bytes[9]);   // format 1
    EXPECT_EQ(6, bytes[11]);  // chunk k holds track k: tracks 0 to 5 (0 with the control track)

    CEditorSong read(&m_App);
    ASSERT_EQ(0, read.LoadSong(Path("one.mid").c_str(), 2, false));
    // Comparing by channel rather than by track keeps the check independent of the track that
    // loading puts the events on.
    for (int channel : {0, 3, 9})
        EXPECT_EQ(ByChannel(song, channel), ByChannel(read, channel)) << channel;
    EXPECT_EQ(100, read.GetTempo());
    EXPECT_EQ(3, read.m_Para.m_Numerator);
}

TEST_F(SongFilesTest, AFormatZeroFileCarriesEveryTrackOnItsChannel)
{
    CEditorSong song(&m_App);
    Fill(song);
    song.m_Tracks[0].m_Channel = 4;  // the track's channel replaces the events' own
    // The second argument picks the format of a .mid file: 0 gave format 1 in the test above, and
    // 1 gives format 0 with a single chunk.
    EXPECT_EQ(0, song.SaveFile(Path("zero.mid").c_str(), 1));
    const std::vector<unsigned char> bytes = ReadBytes(Path("zero.mid"));
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(0, bytes[9]);
    EXPECT_EQ(1, bytes[11]);

    CEditorSong read(&m_App);
    ASSERT_EQ(0, read.LoadSong(Path("zero.mid").c_str(), 3, false));
    // Fill wrote these events as C0, 90 and 80; channel 4 of the track turns them into C4, 94 and
    // 84.
    EXPECT_EQ((std::vector<std::string>{"0:C4:5:0:0", "0:94:60:90:0", "120:84:60:0:0"}), ByChannel(read, 4));
    EXPECT_EQ(ByChannel(song, 3), ByChannel(read, 3));
    EXPECT_EQ(ByChannel(song, 9), ByChannel(read, 9));
    EXPECT_EQ(100, read.GetTempo());
}

TEST_F(SongFilesTest, ASuiteSongFileRoundTripsWithItsTracksInPlace)
{
    CEditorSong song(&m_App);
    Fill(song);
    // The name in the meta differs from the file's name in its capital letter, so the check of
    // m_FileName below shows that it comes from the path.
    AddEvents(song.m_ControlTrack, {MakeMeta(0, 0x03, {'T', 'u', 'n', 'e'})});
    EXPECT_EQ(0, song.SaveFile(Path("tune.mvs").c_str(), 0));
    EXPECT_FALSE(song.GetModifiedFlag());
    const std::vector<unsigned char> bytes = ReadBytes(Path("tune.mvs"));
    // Four bytes of version word and the 14 bytes of a MIDI header are the least that can be
    // there.
    ASSERT_GT(bytes.size(), 18u);
    // The version word is stored low byte first, so version 1 is 1, 0, 0, 0, and an ordinary MIDI
    // file follows it directly.
    EXPECT_EQ((std::vector<unsigned char>{1, 0, 0, 0, 'M', 'T', 'h', 'd'}),
              std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8));

    CEditorSong read(&m_App);
    ASSERT_EQ(0, read.LoadSong(Path("tune.mvs").c_str(), 2, false));
    // The first processing moves a track of one channel to the track of that channel (track 5 of
    // channel 10 to track 10).
    for (auto [from, to] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{5, 9}}) {
        // The source events were built with sub-track 0, so the loaded lines are brought to 0 as
        // well, and metas found on the loaded track are left out.
        std::vector<std::string> expected = Describe(song.m_Tracks[from]);
        std::vector<std::string> got;
        for (const std::string& line : WithoutSubTrack(Describe(read.m_Tracks[to])))
            if (line.find(":FF:") == std::string::npos)
                got.push_back(line);
        EXPECT_EQ(expected, got) << from;
    }
    // The events were moved to track 9, not copied, and with track 9 as the last one in use the
    // count becomes 10.
    EXPECT_FALSE(read.m_Tracks[5].HasEvents());
    EXPECT_EQ(10, read.GetUsedTrackCount());
    EXPECT_EQ(100, read.GetTempo());
    EXPECT_EQ(3, read.m_Para.m_Numerator);
    EXPECT_STREQ("tune", read.m_FileName);

    // Saved again and read again, the tracks stay where they are.
    EXPECT_EQ(0, read.SaveFile(Path("again.mvs").c_str(), 3));
    CEditorSong again(&m_App);
    ASSERT_EQ(0, again.LoadSong(Path("again.mvs").c_str(), 2, false));
    // Here the sub-track numbers are compared too, because they must survive a second round trip
    // unchanged.
    for (int track = 0; track < SONG_TRACKS; ++track)
        EXPECT_EQ(Describe(read.m_Tracks[track]), Describe(again.m_Tracks[track])) << track;
    // Its processing data came along: the substitutes are rebuilt, not processed anew (the
    // control track's is made again by the binding, not stored).
    std::vector<std::tuple<int, int, int, int, int>> before;
    std::vector<std::tuple<int, int, int, int, int>> after;
    for (const CSubstitute& s : read.m_Substitutes)
        if (s.m_Track >= 0)
            before.emplace_back(s.m_Track, s.m_SubTrack, s.m_InstrumentId, s.m_PartIndex, s.m_SubPart);
    for (const CSubstitute& s : again.m_Substitutes)
        if (s.m_Track >= 0)
            after.emplace_back(s.m_Track, s.m_SubTrack, s.m_InstrumentId, s.m_PartIndex, s.m_SubPart);
    EXPECT_FALSE(before.empty());
    // The vectors are compared element by element, so the order of the substitutes has to survive
    // as well.
    EXPECT_EQ(before, after);
    EXPECT_EQ(1u, m_App.m_OriginalOpened.size());  // asked once, for the first processing only
}

TEST_F(SongFilesTest, ASuiteSongFileNeedsItsVersionWord)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
    };
    // A version word alone is a valid empty song. Once the version is accepted, a bad body is
    // reported with the MIDI reader's own code instead of SUITE_SONG_UNSUPPORTED.
    const std::vector<Case> cases = {
        {"empty", {}, SUITE_SONG_UNSUPPORTED},
        {"short", {1, 0, 0}, SUITE_SONG_UNSUPPORTED},
        {"version 0", {0, 0, 0, 0}, SUITE_SONG_UNSUPPORTED},
        {"version -1", {0xFF, 0xFF, 0xFF, 0xFF}, SUITE_SONG_UNSUPPORTED},
        {"version 2", {2, 0, 0, 0}, SUITE_SONG_UNSUPPORTED},
        {"version 1 without a body", {1, 0, 0, 0}, 0},
        {"a body that is no MIDI file", {1, 0, 0, 0, 'X', 'Y'}, SMF_READ_BAD_HEADER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("case.mvs"), c.bytes);
        CEditorSong song(&m_App);
        // ReadOwnSongFile takes the path without its extension and adds ".mvs", unlike LoadSong,
        // which needs the full name.
        EXPECT_EQ(c.result, song.ReadOwnSongFile(Path("case").c_str()));
        if (c.result == SUITE_SONG_UNSUPPORTED) {
            EXPECT_EQ("File Format not supported!\nCannot read selected file", m_App.BoxTexts().back());
        }
        EXPECT_FALSE(song.HasEvents());
    }
    CEditorSong empty(&m_App);
    WriteBytes(Path("Empty Song.mvs"), {1, 0, 0, 0});
    EXPECT_EQ(0, empty.LoadSong(Path("Empty Song.mvs").c_str(), 2, false));
    EXPECT_STREQ("Empty Song", empty.m_FileName);
    WriteBytes(Path("two.mvs"), {2, 0, 0, 0});
    // LoadSong turns the reader's result into its own code, so callers of the two functions have
    // different values to test for.
    EXPECT_EQ(LOAD_SUITE_SONG_FAILED, empty.LoadSong(Path("two.mvs").c_str(), 2, false));
    EXPECT_EQ(1, empty.ReadOwnSongFile(Path("missing").c_str()));
    EXPECT_EQ("Cacnnot open selected file!", m_App.BoxTexts().back());
}

TEST_F(SongFilesTest, DecliningToOverwriteIsNoSave)
{
    CEditorSong song(&m_App);
    Fill(song);
    WriteBytes(Path("kept.mvs"), {1, 0, 0, 0});
    // Set by hand, so that a declined save can be seen to leave it and a finished one to clear it.
    song.SetModifiedFlag();
    m_App.m_BoxAnswers = {IDNO};
    EXPECT_EQ(2, song.SaveFile(Path("kept.mvs").c_str(), 0));
    EXPECT_EQ("File " + Path("kept.mvs") + " exists already.\nDo you want to overwrite it?", m_App.BoxTexts().back());
    EXPECT_TRUE(song.GetModifiedFlag());
    // Still the four bytes written above: the question comes before the file is opened for
    // writing.
    EXPECT_EQ(4u, ReadBytes(Path("kept.mvs")).size());
    // The folder is remembered after a finished save, not after a declined one.
    EXPECT_TRUE(m_App.m_Folders.empty());

    m_App.m_BoxAnswers = {IDYES};
    EXPECT_EQ(0, song.SaveFile(Path("kept.mvs").c_str(), 0));
    EXPECT_FALSE(song.GetModifiedFlag());
    EXPECT_GT(ReadBytes(Path("kept.mvs")).size(), 4u);
    EXPECT_EQ(std::make_pair(Path("kept.mvs"), FOLDER_KIND_SUITE_SONG), m_App.m_Folders.back());
}

TEST_F(SongFilesTest, ASaveNeedsAValidNameAndKeepsTheFlagWhenItFails)
{
    CEditorSong song(&m_App);
    Fill(song);
    song.SetModifiedFlag();
    // No extension, an unknown extension, and an extension without a name.
    for (const char* path : {"abc", "x.txt", ".mid"}) {
        EXPECT_EQ(1, song.SaveFile(path, 0)) << path;
        EXPECT_EQ(std::string("Selected name \"") + path + "\" not valid!\nCannot write file!", m_App.BoxTexts().back());
    }
    // The path is fine here and the format argument 5 is what gets refused; the next two saves
    // fail because their folder does not exist.
    EXPECT_EQ(1, song.SaveFile(Path("x.mid").c_str(), 5));
    EXPECT_EQ(1, song.SaveFile(Path("no/folder/x.mid").c_str(), 2));
    EXPECT_EQ(1, song.SaveFile(Path("no/folder/x.mvs").c_str(), 3));
    EXPECT_TRUE(song.GetModifiedFlag());
    // The wait cursor must be back at 0 after failed saves too, so an early return may not leave
    // it set.
    EXPECT_EQ(0, m_App.m_WaitCursor);
}
