// The rows of the MIDI event list: the events of one track, filtered by message type, sub-channel
// and channel, each event one row (a SysEx of a song or style track one row per byte), with the
// texts of its seven columns made when they are asked for. A row keeps the position of its event
// in the track; the events themselves are not marked.
//
// The track belongs to the caller and must not change while rows refer to it, except that events
// may be appended at its end: Append then lists every event after the last one looked at, so that
// nothing that arrived between two calls is lost. Clearing the track needs a Rebuild.
#pragma once

#include <vector>

#include "platform/base/CList.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CEventMIDI;
class CSongPara;
class CTrackMIDI;

// Sources of the list.
constexpr int EVENT_SOURCE_SONG = 0;
constexpr int EVENT_SOURCE_STYLE = 1;
constexpr int EVENT_SOURCE_CAPTURE = 2;

constexpr int EVENT_LIST_COLUMNS = 7;
// Channel filter: 0 all, 1 to 16 one channel, 17 only messages without a channel.
constexpr int EVENT_CHANNEL_NONE = 17;
// A SysEx in captured traffic shows its bytes cut to this many characters and " ...", once its
// text reaches EVENT_SYSEX_TEXT_LIMIT characters.
constexpr int EVENT_SYSEX_TEXT_CUT = 495;
constexpr int EVENT_SYSEX_TEXT_LIMIT = 500;

struct EVENT_LIST_OPTIONS {
    int kind = EVENT_SOURCE_SONG;
    bool showNotes = true;
    bool showControllers = true;
    bool showPatches = true;
    bool showPressure = true;
    bool showPitchBend = true;
    bool showSysEx = false;
    bool hexadecimal = false;
    bool sysExByteRows = true;  // a row per SysEx byte (song and style tracks)
    int subFilter = 0;          // 0 all sub-channels, n only n (and events of every sub-channel)
    int channelFilter = 0;
    int subChannelCount = 0;    // the track's patches; 0: it has no sub-channels
    // Song and style tracks: the song's parameters (times as bar, beat and tick, durations in
    // quarter notes); null: times are milliseconds.
    const CSongPara* para = nullptr;
};

class CEventListRows {
public:
    // The options take effect at the next Rebuild.
    void SetOptions(const EVENT_LIST_OPTIONS& options) { m_Options = options; }
    const EVENT_LIST_OPTIONS& GetOptions() const { return m_Options; }

    // Lists the track from its first event (null: no rows).
    void Rebuild(CTrackMIDI* track);
    // Lists the events after the last one looked at (from the first when none was); the number of
    // rows added.
    int Append();
    void Clear();

    int RowCount() const { return static_cast<int>(m_Rows.size()); }
    // The text of a cell; empty outside the rows and columns.
    CString CellText(int row, int column) const;
    // The row's text colour: that of its event's status class.
    DWORD RowColour(int row) const;
    // The event of a row; null outside the rows.
    const CEventMIDI* RowEvent(int row) const;
    // Whether the row is a further byte of a SysEx (not its first row).
    bool IsByteRow(int row) const;

    // Column headers and widths of a kind.
    static const char* ColumnTitle(int kind, int column);
    static int ColumnWidth(int kind, int column);

private:
    struct Row {
        POSITION pos;
        int byte;  // 0: the event's row; n >= 2: the SysEx byte of that number
    };

    bool IsShown(const CEventMIDI& event) const;
    void AddRows(POSITION pos, const CEventMIDI& event);
    CString Location(const CEventMIDI& event) const;
    CString Duration(POSITION pos, const CEventMIDI& event) const;
    CString SubChannelText(const CEventMIDI& event) const;
    CString SysExText(const CEventMIDI& event) const;
    CString Value(int value) const;

    EVENT_LIST_OPTIONS m_Options;
    CTrackMIDI* m_pTrack = nullptr;
    POSITION m_LastSeen = nullptr;
    std::vector<Row> m_Rows;
};
