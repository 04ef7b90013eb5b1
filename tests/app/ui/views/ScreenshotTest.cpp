// The three panes filled, as pictures (saved where VEXA_SHOTS_DIR names): the sound module and a
// QL-4m in the song editor mode with a small song.
#include "app/songs/CEditorPlayer.h"
#include "app/songs/CEditorSong.h"
#include "app/ui/views/CPartView.h"
#include "app/ui/views/CTableView.h"
#include "app/ui/views/CTrackView.h"
#include "suite/CPatchMIDI.h"
#include "tests/app/ui/views/ViewTestSupport.h"
#include "tests/support/Screenshot.h"

namespace {

// Fills the part, track and table panes from one hand-made setup and grabs each as a picture. The
// test prepares a sound module and an arranger, writes sub-part data into the arranger's part 4,
// then builds a song whose substitutes point at those sub-parts. Each pane gets the application
// before it is filled, and is shown before it is grabbed. The player must hold the song while the
// panes work and let go of it before the fixture ends, because m_Song is declared after m_Player
// and so is destroyed first.
class ViewPicturesTest : public ViewTest {
protected:
    CInstrument m_Module;
    CInstrumentQL m_Ql;
    CEditorPlayer m_Player;
    CEditorSong m_Song;
};

// Adds one patch and one note-on to the track, both marked with the same one-based sub-track
// number. The channel is zero-based and goes into the low four bits of the status: channel 9 gives
// 0x99. No note-off is added, and the event goes at the tail, so callers add notes in ascending
// tick order.
void AddSubTrackNote(CEditorTrack& track, int channel, int sub, int tick)
{
    CPatchMIDI patch;
    patch.SetSubIndex(static_cast<unsigned char>(sub));
    track.AddPatch(&patch);
    CEventMIDI on;
    on.m_Ticks = tick;
    on.m_Status = static_cast<unsigned char>(0x90 | channel);
    on.m_Data1 = 60;
    on.m_Data2 = 100;
    on.m_SubChannel = static_cast<unsigned char>(sub);
    track.m_EventList.AddTail(on);
}

}  // namespace

TEST_F(ViewPicturesTest, ThePanesFilled)
{
    PrepareModule(m_Module);
    PrepareArranger(m_Ql, INSTRUMENT_QL_4M);
    SetMode(OPERATION_MODE_SONG_EDITOR);
    // The arranger's song part 4 with three sub-parts, one with a controller; its drum part 10.
    MakeSubParts(m_Ql, 3, 3);
    {
        PART_LUT* lut = Lut(m_Ql, 3);
        CPartLutLock lock(lut);
        lut->ActiveSubPart = 0;
        lut->SubParts[0].SentKey = 0;
        lut->SubParts[1].ReservedKey = 0x000105;
        lut->SubParts[2].DefinedFlags[7] = 1;
        lut->SubParts[2].DefinedValues[7] = 100;
        lut->SubParts[2].ReceivedFlags[7] = 1;
        lut->SubParts[2].ReceivedValues[7] = 90;
        lut->SubParts[2].SentFlags[7] = 1;
        lut->SubParts[2].SentValues[7] = 100;
    }
    // A song: track 1 with three sub-tracks on part 4, track 10 drums without instrument data.
    m_App.m_Player = &m_Player;
    m_Player.m_pSong.store(&m_Song);
    m_Song.Init(&m_App);
    m_Song.SetFileNames("/songs/Evening Waltz.mid");
    CEditorTrack& track = m_Song.m_Tracks[0];
    track.m_Name = "Piano";
    track.SetChannel(3);
    track.m_InstrumentId = INSTRUMENT_QL_4M;
    track.m_PartIndex = 3;
    const char* names[3] = {"Grand Piano", "Strings", "Choir"};
    for (int k = 0; k < 3; ++k) {
        // Events count sub-tracks from 1 while substitutes count from 0: for k = 2 the note
        // carries sub-track 3 at tick 960, and the substitute below carries 2.
        AddSubTrackNote(track, 3, k + 1, 480 * k);
        CSubstitute s;
        s.m_Track = 0;
        s.m_SubTrack = k;
        s.m_pInstrument = &m_Ql;
        s.m_InstrumentId = INSTRUMENT_QL_4M;
        s.m_PartIndex = 3;
        s.m_SubPart = k;
        s.m_EventCount = 12 + k;
        s.m_HasNotes = 1;
        s.m_OriginalTrackName = "Piano";
        s.m_OriginalChannel = 3;
        s.m_OriginalInstrumentId = -120;
        s.m_OriginalPatch.Program = static_cast<unsigned char>(k * 24);
        s.m_OriginalPatch.BankMSB = 0;
        s.m_OriginalPatch.BankLSB = 0;
        s.m_OriginalSoundName = names[k];
        m_Song.m_Substitutes.push_back(s);
    }
    CEditorTrack& drums = m_Song.m_Tracks[9];
    drums.m_Name = "Drums";
    drums.SetChannel(9);
    AddSubTrackNote(drums, 9, 1, 0);
    CSubstitute d;
    d.m_Track = 9;
    d.m_SubTrack = 0;
    d.m_EventCount = 40;
    d.m_HasNotes = 1;
    d.m_OriginalTrackName = "Drums";
    d.m_OriginalChannel = 9;
    m_Song.m_Substitutes.push_back(d);

    CPartView part;
    CTrackView trackView;
    CTableView table;
    part.SetApplication(&m_App);
    trackView.SetApplication(&m_App);
    table.SetApplication(&m_App);
    part.FillPartView();
    trackView.UpdateSong(&m_Song, nullptr, nullptr, 5);
    table.UpdateView(5);
    // Open a few rows as a user would.
    trackView.GetTree()->FindItem(MakeTrackIndexWord(TRACK_ROW_SUB_TRACK, 0, 2))->setExpanded(true);
    table.GetTree()->FindItem(MakeTableWord(TABLE_ROW_SUB_CHANNEL, 3, 2, 3, INSTRUMENT_QL_4M, TABLE_SLOT_NONE))->setExpanded(true);
    // The casts give the list one element type; three different pane classes could not be deduced
    // as one.
    for (QWidget* pane : {static_cast<QWidget*>(&part), static_cast<QWidget*>(&trackView), static_cast<QWidget*>(&table)}) {
        pane->resize(420, 640);
        pane->show();
    }
    const QImage partImage = GrabWindow(&part, "views-part-view");
    const QImage trackImage = GrabWindow(&trackView, "views-track-view");
    const QImage tableImage = GrabWindow(&table, "views-table-view");
    EXPECT_FALSE(partImage.isNull());
    EXPECT_FALSE(trackImage.isNull());
    EXPECT_FALSE(tableImage.isNull());
    // A picture can be non-null and still show an empty pane, so the row count is checked too.
    EXPECT_GT(part.GetTree()->topLevelItemCount(), 1);
    m_Player.m_pSong.store(nullptr);
}
