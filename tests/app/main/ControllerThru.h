// What a controller plays through internal THRU in the tests of the started program, and where
// the user sees it: a bulk dump, a stream of SysEx with malformed ones mixed in (and what of it must
// pass), and the monitor's tab of an instrument with the messages it lists.
#pragma once

#include <QApplication>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "app/ui/frame/CMainFrame.h"
#include "app/ui/frame/COutputRowModel.h"
#include "app/ui/frame/COutputTab.h"
#include "app/ui/frame/COutputWnd.h"
#include "platform/thread/UIThread.h"
#include "platform/ui/CColourTabWidget.h"

using ThruBytes = std::vector<BYTE>;

// The instrument's tab of the monitor brought to the front, as its tab is clicked; null without one.
inline COutputTab* ShowMonitorTab(CMainFrame* frame, int id)
{
    COutputWnd* monitor = frame->GetMonitorWnd();
    for (int i = 0; i < monitor->GetTabCount(); ++i) {
        if (monitor->GetTab(i)->m_InstrumentId == id) {
            monitor->GetTabControl()->setCurrentIndex(i);
            for (int k = 0; k < 5; ++k) {
                PumpUIThread();
                QApplication::processEvents();
            }
            return monitor->GetTab(i);
        }
    }
    return nullptr;
}

// The messages a tab lists in one direction (0 received, 1 sent).
inline std::vector<ThruBytes> Listed(COutputTab* tab, int direction)
{
    std::vector<ThruBytes> listed;
    const COutputRowModel* rows = tab->GetModel();
    for (std::size_t i = 0; i < rows->MessageCount(); ++i) {
        if (rows->Message(i).direction == direction)
            listed.emplace_back(rows->MessageBytes(i), rows->MessageBytes(i) + rows->Message(i).length);
    }
    return listed;
}

// How many of the listed messages are pieces of the whole ones: the first bytes of one, cut short,
// or a piece from within (it begins with a data byte).
inline size_t PiecesListed(const std::vector<ThruBytes>& listed, const std::vector<ThruBytes>& whole)
{
    size_t pieces = 0;
    for (const ThruBytes& m : listed) {
        const bool head = std::any_of(whole.begin(), whole.end(), [&m](const ThruBytes& w) {
            return m.size() < w.size() && std::equal(m.begin(), m.end(), w.begin());
        });
        if (head || (!m.empty() && m[0] < 0x80))
            ++pieces;
    }
    return pieces;
}

// The messages a tab listed in a direction from row message first on.
inline std::vector<ThruBytes> ListedSince(COutputTab* tab, int direction, size_t first)
{
    const std::vector<ThruBytes> listed = Listed(tab, direction);
    return std::vector<ThruBytes>(listed.begin() + static_cast<std::ptrdiff_t>(std::min(first, listed.size())),
                                  listed.end());
}

// A SysEx of the non-commercial maker id, length bytes long, its data numbered from tag.
inline ThruBytes BulkDump(size_t length, int tag)
{
    ThruBytes m(length);
    for (size_t i = 0; i < length; ++i)
        m[i] = static_cast<BYTE>((static_cast<size_t>(tag) + i) & 0x7F);
    m[0] = 0xF0;
    m[1] = 0x7D;
    m[length - 1] = 0xF7;
    return m;
}

// A stream a controller plays: well-formed SysEx, some long, with malformed ones mixed in (one
// without F7 that the next SysEx cuts short, one that a note cuts short, one with a timing clock
// inside); bursts: the stream in pieces of about 10 ms at ten times MIDI speed; passed: what THRU
// must pass on of it, in order (the notes that ended a SysEx are whole, the SysEx with the clock
// goes on without it: a timing clock is never passed on).
struct ThruStream {
    std::vector<ThruBytes> bursts;
    std::vector<ThruBytes> passed;
};

inline ThruStream MixedSysExStream(int rounds)
{
    constexpr size_t kBurst = 312;  // ten times MIDI speed: 31,250 bytes a second
    ThruStream stream;
    ThruBytes burst;
    auto play = [&](const ThruBytes& bytes) {
        burst.insert(burst.end(), bytes.begin(), bytes.end());
        if (burst.size() >= kBurst)
            stream.bursts.push_back(std::exchange(burst, ThruBytes()));
    };
    for (int r = 0; r < rounds; ++r) {
        const BYTE hi = static_cast<BYTE>(r >> 7 & 0x7F);
        const BYTE lo = static_cast<BYTE>(r & 0x7F);
        const ThruBytes whole{0xF0, 0x7D, 0x01, hi, lo, 0xF7};
        play(whole);
        stream.passed.push_back(whole);
        play({0xF0, 0x7D, 0x02, hi, lo});  // no F7: the next SysEx cuts it short
        play({0xF0, 0x7D, 0x03, hi, lo, 0x90, 0x40, lo});  // a note cuts it short
        stream.passed.push_back({0x90, 0x40, lo});
        play({0xF0, 0x7D, 0x04, hi, 0xF8, lo, 0xF7});
        stream.passed.push_back({0xF0, 0x7D, 0x04, hi, lo, 0xF7});
        if (r % 10 == 9) {
            const ThruBytes dump = BulkDump(300, r);
            play(dump);
            stream.passed.push_back(dump);
        }
    }
    if (!burst.empty())
        stream.bursts.push_back(burst);
    return stream;
}

// Of the messages an instrument received, those of such a stream (its SysEx and its notes).
inline std::vector<ThruBytes> OfTheStream(const std::vector<ThruBytes>& received)
{
    std::vector<ThruBytes> ours;
    for (const ThruBytes& m : received)
        if ((m.size() >= 2 && m[0] == 0xF0 && m[1] == 0x7D) || (!m.empty() && m[0] == 0x90))
            ours.push_back(m);
    return ours;
}
