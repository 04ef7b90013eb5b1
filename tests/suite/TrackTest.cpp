#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "SuiteTestHelpers.h"
#include "suite/Miruvo.h"

using EventList = std::vector<std::pair<int, int>>;

TEST(TrackMIDI, ConstructedEmpty)
{
    CTrackMIDI t;
    EXPECT_EQ(t.m_Index, 0);
    EXPECT_EQ(t.m_Reference, -1);
    EXPECT_EQ(t.m_CachedPos, nullptr);
    EXPECT_TRUE(t.m_Name.IsEmpty());
    EXPECT_EQ(t.m_StyleLength, -1);
    EXPECT_EQ(t.m_StyleSize, -1);
    EXPECT_EQ(t.m_Modified, 0);
    EXPECT_EQ(t.m_Channel, TRACK_CHANNEL_UNDEFINED);
    EXPECT_EQ(t.GetFirstEventPos(), nullptr);
    EXPECT_EQ(t.GetNumberEvents(0), 0);
}

TEST(TrackMIDI, InsertEventSortedKeepsTimeOrderAndInsertionOrderAtEqualTicks)
{
    // Appends in time order, inserts in the middle and at the head, ties: each case against a
    // stable sort of the same events.
    std::mt19937 random(7);
    std::vector<std::vector<int>> cases = {
        {0, 10, 20, 30}, {30, 20, 10, 0}, {5, 5, 5, 1, 5, 9, 0}, {}, {}};
    for (int i = 0; i < 300; ++i)
        cases[3].push_back(static_cast<int>(random() % 50));
    for (int i = 0; i < 300; ++i)
        cases[4].push_back(i / 3 * 10 + (i % 7 == 0 ? -15 : 0));
    for (const std::vector<int>& ticks : cases) {
        CTrackMIDI track;
        std::vector<std::pair<int, int>> expected;
        for (size_t i = 0; i < ticks.size(); ++i) {
            CEventMIDI e = MakeEvent(ticks[i], 0x90, static_cast<unsigned char>(i % 128), 1);
            track.m_CachedPos = track.GetFirstEventPos();
            ASSERT_EQ(track.InsertEventSorted(&e), 0);
            EXPECT_EQ(track.m_CachedPos, nullptr);
            expected.emplace_back(ticks[i], static_cast<int>(i % 128));
        }
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<int, int>> got;
        for (POSITION pos = track.GetFirstEventPos(); pos;) {
            CEventMIDI* e = nullptr;
            pos = track.GetNextEventPtr(&e, pos);
            got.emplace_back(e->m_Ticks, e->m_Data1);
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(track.m_Modified, ticks.empty() ? 0 : 1);
    }
    CTrackMIDI track;
    EXPECT_EQ(track.InsertEventSorted(nullptr), 1);
}

TEST(TrackMIDI, PrependPutsACopyFirstWithoutMarkingTheTrack)
{
    CTrackMIDI track;
    CEventMIDI note = MakeEvent(100, 0x90, 60, 1);
    track.InsertEventSorted(&note);
    track.m_Modified = 0;
    CEventMIDI tempo = MakeExtended(0, 0xFF, 0x51, "\x07\xA1\x20");
    EXPECT_EQ(track.PrependEvent(&tempo), 0);
    tempo.DataFree();
    EXPECT_EQ(track.m_Modified, 0);
    EXPECT_EQ(Events(track), (EventList{{0, 0xFF}, {100, 0x90}}));
    EXPECT_EQ(Extended(track.m_EventList.GetHead()), "\x07\xA1\x20");
}

TEST(TrackMIDI, InsertEventReverseOrdersEventsAtEqualTicks)
{
    struct Case { std::vector<int> inserted, expected; } cases[] = {
        {{0xC0, 0x90, 0x80, 0xB0}, {0x80, 0xB0, 0xC0, 0x90}},
        {{0xC0, 0x91, 0x80, 0xB0}, {0x80, 0x91, 0xB0, 0xC0}},  // 0x91 is any other status
        {{0x90, 0x90, 0x80}, {0x80, 0x90, 0x90}},
        {{0xB0, 0xF0, 0xC0, 0x80}, {0x80, 0xB0, 0xF0, 0xC0}},
    };
    for (const Case& c : cases) {
        CTrackMIDI track;
        for (int status : c.inserted) {
            CEventMIDI e = MakeEvent(0, static_cast<unsigned char>(status));
            ASSERT_EQ(track.InsertEventReverse(&e, false), 0);
        }
        std::vector<int> got;
        for (const auto& [ticks, status] : Events(track))
            got.push_back(status);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(track.m_Modified, 1);
    }

    // Different ticks: time order whatever the status.
    CTrackMIDI track;
    for (int ticks : {50, 10, 30, 10, 60}) {
        CEventMIDI e = MakeEvent(ticks, 0x90, 1, 1);
        track.InsertEventReverse(&e, true);
    }
    EXPECT_EQ(Events(track), (EventList{{10, 0x90}, {10, 0x90}, {30, 0x90}, {50, 0x90}, {60, 0x90}}));
}

TEST(TrackMIDI, GetNoteOffFindsTheEndFromThePositionOn)
{
    CTrackMIDI track;
    for (CEventMIDI e : {MakeEvent(0, 0x90, 60, 100), MakeEvent(10, 0x81, 60, 0), MakeEvent(20, 0x80, 61, 0),
                         MakeEvent(30, 0x90, 60, 5), MakeEvent(40, 0x90, 60, 0), MakeEvent(50, 0x80, 60, 0)})
        track.InsertEventSorted(&e);
    CEventMIDI noteOn = MakeEvent(0, 0x90, 60, 100);
    POSITION second = track.GetFirstEventPos();
    track.m_EventList.GetNext(second);
    CEventMIDI* end = nullptr;
    // 0x81 is not exactly 0x80, 0x90 with velocity 5 is no end: the NOTE ON with velocity 0 is.
    ASSERT_EQ(track.GetNoteOff(&noteOn, second, &end), 0);
    EXPECT_EQ(end->m_Ticks, 40);
    // The search starts at the given position itself.
    POSITION last = track.m_EventList.GetTailPosition();
    ASSERT_EQ(track.GetNoteOff(&noteOn, last, &end), 0);
    EXPECT_EQ(end->m_Ticks, 50);
    CEventMIDI other = MakeEvent(0, 0x90, 62, 1);
    EXPECT_EQ(track.GetNoteOff(&other, track.GetFirstEventPos(), &end), 1);
    EXPECT_EQ(track.GetNoteOff(&noteOn, nullptr, &end), 1);
}

TEST(TrackMIDI, CountsByPart)
{
    CTrackMIDI track;
    struct Case { unsigned char status, part; } cases[] = {
        {0x90, 0}, {0x90, 2}, {0x90, 3}, {0xFF, 2}, {0xF0, 0}, {0xB0, 2},
    };
    for (const Case& s : cases) {
        CEventMIDI e = MakeEvent(0, s.status, 1, 1);
        e.m_SubChannel = s.part;
        track.InsertEventSorted(&e);
    }
    EXPECT_EQ(track.GetNumberEvents(0), 6);
    EXPECT_EQ(track.GetNumberEvents(2), 5);
    EXPECT_EQ(track.GetNumberEvents(3), 3);
    EXPECT_EQ(track.GetNumberChannelEvents(0), 6);  // meta and SysEx included
    EXPECT_EQ(track.GetNumberChannelEvents(2), 3);
    EXPECT_EQ(track.GetNumberChannelEvents(3), 2);
}

TEST(TrackMIDI, StyleControlInsertAndRemove)
{
    struct Case {
        std::vector<CEventMIDI> events;
        int length;
        std::vector<std::tuple<int, int, int, int>> added;  // ticks, status, data1, data2
    };
    std::vector<Case> cases;
    cases.push_back({{MakeEvent(0, 0x90, 60, 100), MakeEvent(600, 0x80, 60, 0)}, 0,
                     {{255, 0xF9, 60, 228}, {510, 0xF9, 60, 228}}});
    cases.push_back({{MakeEvent(0, 0x90, 60, 100), MakeEvent(100, 0x80, 60, 0)}, 1000,
                     {{255, 0xF8, 0xFF, 255}, {510, 0xF8, 0xFF, 255}, {765, 0xF8, 0xFF, 235}}});
    // A note without end gets no extension; a gap between two events is filled from the first.
    cases.push_back({{MakeEvent(100, 0x90, 62, 10), MakeEvent(700, 0xB0, 7, 100)}, 700,
                     {{355, 0xF8, 0xFF, 255}, {610, 0xF8, 0xFF, 90}}});
    for (const Case& c : cases) {
        CTrackMIDI track;
        for (const CEventMIDI& e : c.events)
            track.InsertEventSorted(&e);
        track.m_Modified = 0;
        track.StyleControlInsert(c.length);
        EXPECT_EQ(track.m_Modified, 1);
        std::vector<std::tuple<int, int, int, int>> added;
        int previous = -1;
        for (POSITION pos = track.GetFirstEventPos(); pos;) {
            const CEventMIDI& e = track.m_EventList.GetNext(pos);
            EXPECT_LE(previous, e.m_Ticks);
            previous = e.m_Ticks;
            if (e.m_Status == 0xF8 || e.m_Status == 0xF9)
                added.emplace_back(e.m_Ticks, e.m_Status, e.m_Data1, e.m_Data2);
        }
        EXPECT_EQ(added, c.added) << "length " << c.length;
        track.StyleControlRemove();
        EXPECT_EQ(track.GetNumberEvents(0), static_cast<int>(c.events.size()));
    }
}

TEST(TrackMIDI, CopyIsDeepAndSurvivesTheSource)
{
    auto source = std::make_unique<CTrackMIDI>();
    source->m_Index = 4;
    source->m_Name = "Bass";
    source->m_Channel = 3;
    source->m_StyleLength = 1920;
    source->m_BarStates[2][5] = 255;
    CPatchMIDI patch;
    patch.SetPatch(1, 2, 3);
    source->m_PatchList.AddTail(patch);
    for (int i = 24; i >= 0; --i) {
        CEventMIDI e = i % 5 == 0 ? MakeExtended(i * 10, 0xF0, 0, "sysex body") : MakeEvent(i * 10, 0x90, 40, 1);
        source->InsertEventSorted(&e);
    }
    source->m_CachedPos = source->GetFirstEventPos();
    const EventList expected = Events(*source);

    CTrackMIDI assigned;
    CEventMIDI stale = MakeExtended(0, 0xFF, 3, "old");
    assigned.InsertEventSorted(&stale);
    assigned = *source;
    CTrackMIDI constructed(*source);
    CTrackMIDI& alias = assigned;
    assigned = alias;  // self-assignment keeps the track

    // The source's events drop their bytes and the source goes away: the copies keep theirs.
    for (POSITION pos = source->GetFirstEventPos(); pos;)
        source->m_EventList.GetNext(pos).DataFree();
    source.reset();

    for (CTrackMIDI* copy : {&assigned, &constructed}) {
        EXPECT_EQ(Events(*copy), expected);
        EXPECT_EQ(copy->m_CachedPos, nullptr);
        EXPECT_EQ(copy->m_Index, 4);
        EXPECT_EQ(copy->m_Name, "Bass");
        EXPECT_EQ(copy->m_Channel, 3);
        EXPECT_EQ(copy->m_StyleLength, 1920);
        EXPECT_EQ(copy->m_BarStates[2][5], 255);
        ASSERT_EQ(copy->m_PatchList.GetCount(), 1);
        EXPECT_EQ(copy->m_PatchList.GetHead().m_BankLSB, 2);
        int sysex = 0;
        for (POSITION pos = copy->GetFirstEventPos(); pos;) {
            const CEventMIDI& e = copy->m_EventList.GetNext(pos);
            if (e.m_Status == 0xF0) {
                EXPECT_EQ(Extended(e), "sysex body");
                ++sysex;
            }
        }
        EXPECT_EQ(sysex, 5);
    }
}

TEST(TrackMIDI, RemovingEventsReleasesTheirBytes)
{
    // Run under the leak checker: events dropped from a list free their own bytes, also when a
    // caller still calls DataFree first as it used to.
    CTrackMIDI track;
    for (int i = 0; i < 30; ++i) {
        CEventMIDI e = MakeExtended(i, 0xFF, 1, "text event");
        track.InsertEventSorted(&e);
    }
    POSITION head = track.GetFirstEventPos();
    track.m_EventList.GetAt(head).DataFree();
    track.m_EventList.RemoveAt(head);
    track.m_EventList.RemoveHead();
    EXPECT_EQ(track.GetNumberEvents(0), 28);
}
