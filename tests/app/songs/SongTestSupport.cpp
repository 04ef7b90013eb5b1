/*
 * Builds the world the song tests run in and the helpers they share. SetUp ties the UI thread, the
 * application and the player together, and MakeArranger and StartPlayer then add the instrument
 * and the playback thread for tests that need them. Play reports are posted to the UI thread and
 * arrive when a test pumps it, which is why the waiting helpers pump in a loop instead of just
 * sleeping. The builders make events by hand, and Describe turns a track back into text for
 * comparison.
 */
#include "tests/app/songs/SongTestSupport.h"

#include <chrono>
#include <thread>

#include "platform/base/MessageBox.h"

// ---- TestUiThread ----

BEGIN_THREAD_MESSAGE_MAP(TestUiThread, CWinThread)
    ON_THREAD_MESSAGE(TM_UI_PLAY_STATUS, OnPlayStatus)
END_THREAD_MESSAGE_MAP()

void TestUiThread::OnPlayStatus(WPARAM wParam, LPARAM lParam)
{
    // The kind is in the low four bits of wParam and the higher bits are dropped, so 0x12 is
    // recorded as kind 2. Recording comes before the hand-over, so the list is complete even
    // without a player.
    m_Statuses.emplace_back(static_cast<int>(wParam & 0xF), static_cast<int>(lParam));
    if (m_Player)
        m_Player->OnPlayStatus(static_cast<int>(wParam & 0xF), static_cast<int>(lParam));
}

std::vector<int> TestUiThread::Values(int kind) const
{
    std::vector<int> values;
    for (const auto& [k, v] : m_Statuses)
        if (k == kind)
            values.push_back(v);
    return values;
}

// ---- Builders ----

CEventMIDI MakeEvent(int ticks, int status, int data1, int data2, int subTrack)
{
    CEventMIDI e;
    e.m_Ticks = ticks;
    e.m_Status = static_cast<unsigned char>(status);
    e.m_Data1 = static_cast<unsigned char>(data1);
    e.m_Data2 = static_cast<unsigned char>(data2);
    e.m_SubChannel = static_cast<unsigned char>(subTrack);
    return e;
}

CEventMIDI MakeMeta(int ticks, int type, std::vector<BYTE> payload)
{
    // The meta type goes into the second data byte and the first stays 0, so a tempo meta (0x51)
    // at tick 0 is described as "0:FF:0:81:0".
    CEventMIDI e = MakeEvent(ticks, 0xFF, 0, type);
    // The payload has to be allocated before its bytes are written.
    e.DataAllocate(static_cast<int>(payload.size()));
    for (size_t i = 0; i < payload.size(); ++i)
        e.m_DataExtended[i] = payload[i];
    return e;
}

CEventMIDI MakeSysEx(int ticks, std::vector<BYTE> body)
{
    CEventMIDI e = MakeEvent(ticks, 0xF0);
    e.DataAllocate(static_cast<int>(body.size()));
    for (size_t i = 0; i < body.size(); ++i)
        e.m_DataExtended[i] = body[i];
    return e;
}

void AddEvents(CTrackMIDI& track, std::initializer_list<CEventMIDI> events)
{
    // Events are appended in the given order without sorting, so callers list them by rising tick.
    for (const CEventMIDI& e : events)
        track.m_EventList.AddTail(e);
}

std::vector<std::string> Describe(const CTrackMIDI& track)
{
    std::vector<std::string> lines;
    // GetNext returns the current event and moves the position on; it becomes null after the last
    // one, and an empty list gives null at once.
    for (POSITION pos = track.m_EventList.GetHeadPosition(); pos;) {
        const CEventMIDI& e = track.m_EventList.GetNext(pos);
        char line[64];
        // The status is two hex digits and the other fields are decimal; ByChannel in the file
        // tests parses exactly this layout.
        std::snprintf(line, sizeof line, "%d:%02X:%d:%d:%d", e.m_Ticks, e.m_Status, e.m_Data1, e.m_Data2,
                      e.m_SubChannel);
        lines.push_back(line);
    }
    return lines;
}

std::vector<DWORD> ShortData(const StandInLog& log)
{
    std::vector<DWORD> data;
    for (const StandInPost& post : log.Posts(MM_MIM_DATA))
        data.push_back(static_cast<DWORD>(post.lParam));
    return data;
}

std::vector<DWORD> OutShorts(const StandInLog& log)
{
    std::vector<DWORD> data;
    for (const StandInPost& post : log.Posts(TM_OUT_SHORT_MESSAGE))
        data.push_back(static_cast<DWORD>(post.lParam));
    return data;
}

// ---- SongTest ----

void SongTest::SetUp()
{
    // Attached first, so that a report posted from here on has a thread to go to.
    UIThreadAttach(&m_Ui);
    LongMessageRingsReset();
    m_App.Install();
    m_App.m_Player = &m_Player;
    m_Ui.m_Player = &m_Player;
    m_Threads.inBehaviour->inputAck = &m_App.m_InputAck;
    // The factories capture this fixture, so the threads they make belong to m_Threads, whose logs
    // the tests read.
    m_App.m_MakeOutput = [this] { return m_Threads.MakeOutput(); };
    m_App.m_MakeInput = [this] { return m_Threads.MakeInput(); };
}

void SongTest::TearDown()
{
    // The order matters: the playback thread ends first, then its last reports are taken while the
    // UI thread is still attached, and then it is detached.
    m_Player.EndPlayThread();
    PumpUIThread();
    UIThreadDetach();
}

void SongTest::AddTableEntry(int source, MIDI_PATCH_TYPE patch, int target, int sound, int suggestion)
{
    SOUND_SUBSTITUTION entry;
    // Fills the fields that are not set below, so an entry holds no leftover values.
    SoundSubstitutionInit(&entry);
    entry.SourceInstrument = static_cast<std::int16_t>(source);
    entry.SourcePatch = patch;
    entry.TargetInstrument = static_cast<std::int16_t>(target);
    entry.TargetSound = sound;
    entry.Suggestion = static_cast<BYTE>(suggestion);
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_EQ(0, SubstitutionTableSet(&m_App.m_SubstitutionTable, &entry));
}

void SongTest::MakeArranger(CInstrumentQL& ql, int id)
{
    ql.m_TypeId = static_cast<std::int16_t>(id);
    ql.m_MakerName = "Zorvan";
    ql.m_ModelName = "QL-4m";
    ql.m_MakerId = 0x41;
    ql.m_DeviceId = 0x10;
    ql.m_ModelByte = 0x54;
    // The parts must exist before the threads are bound and before the loop below sets them up.
    ASSERT_EQ(0, ql.AllocateParts(24, &m_App));
    ql.AssignRings();
    // The application keeps plain pointers, so the arranger has to outlive their use.
    m_App.m_Arrangers[id] = &ql;
    m_App.m_Instruments[id] = &ql;
    if (INSTRUMENT_SETTINGS* record = m_App.m_Settings.GetInstrumentSettings(id))
        record->m_Enabled = 1;
    ql.StartMidiThreads(&m_App);
    ql.BindPortThreads(&m_App);
    for (int i = 0; i < 24; ++i) {
        CInstrumentPart* part = ql.m_Parts[i];
        // Parts 0 to 15 become song parts and 16 to 23 tone parts.
        part->m_Kind = i < 16 ? PART_KIND_SONG : PART_KIND_TONE;
        PartLutInitDefaults(part->GetPartLut(), 0, 0, part, false, true, &m_App);
        part->SetEnabled(true);
    }
}

void SongTest::StartPlayer()
{
    m_App.m_Settings.m_OperationMode.store(OPERATION_MODE_SONG_EDITOR);
    ASSERT_TRUE(m_Player.StartPlayThread(&m_App));
    m_Player.SetMode(OPERATION_MODE_SONG_EDITOR);
}

CEditorSong* SongTest::InstallSong()
{
    auto* song = new CEditorSong(&m_App);
    song->Init(&m_App);
    // The song is handed to the player as a raw pointer; the caller gets the same pointer to work
    // with.
    m_Player.m_pSong.store(song);
    return song;
}

void SongTest::BindTrack(CEditorTrack& track, int part)
{
    track.AssignInstrument(m_Ql.m_TypeId, part, true, &m_App);
}

bool SongTest::PumpUntil(const std::function<bool()>& condition, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Pumping comes before the test of the condition, and the time limit after it, so the
        // condition is tested at least once even with a limit of 0.
        PumpUIThread();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool SongTest::WaitIdle(int milliseconds)
{
    CPlayThread* thread = m_Player.GetPlayThread();
    // With no playback thread the wait ends at once as idle.
    return PumpUntil([thread] { return !thread || thread->GetPlayState() == PLAY_STATE_IDLE; }, milliseconds);
}

bool SongTest::WaitEnded(size_t stops)
{
    return PumpUntil([this, stops] {
        // Both kinds of stop count. The last report must be a position, because one follows each
        // stop. Ask for at least one stop: the count is then what keeps back() from an empty list.
        const size_t ended = m_Ui.Values(PLAY_STATUS_STOPPED).size() + m_Ui.Values(PLAY_STATUS_STOPPED_RECORDING).size();
        return ended >= stops && m_Ui.m_Statuses.back().first == PLAY_STATUS_POSITION;
    });
}
