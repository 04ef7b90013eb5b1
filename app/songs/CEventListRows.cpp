/*
 * Turns the events of one track into list rows and writes the text of a cell when it is asked for.
 * Rebuild drops the old rows and calls Append, which walks the track from the last event looked
 * at, tests each event with IsShown and lets AddRows store its position. CellText goes back from a
 * row to its event through RowEvent and picks a formatter by column. The filters therefore act
 * when rows are added, while number and time formats follow the options held when the text is
 * made.
 */
#include "app/songs/CEventListRows.h"

#include <algorithm>

#include "app/songs/SongsInternal.h"
#include "suite/CEventMIDI.h"
#include "suite/CSongPara.h"
#include "suite/CTrackMIDI.h"
#include "suite/MidiNames.h"

namespace {

struct Column {
    const char* title;
    int width;
};
// The order must match the column numbers in the switch of CellText.
constexpr Column kColumns[EVENT_LIST_COLUMNS] = {{"Location", 100}, {"Ch", 50},       {"Status", 110},
                                                 {"Data 1", 180},   {"Data 2", 65},   {"Duration", 100},
                                                 {"Sub-Ch", 75}};

bool IsChannelStatus(BYTE status)
{
    return status >= 0x80 && status < 0xF0;
}

// The status class: the high four bits of a channel status, else the status.
int StatusClass(BYTE status)
{
    return IsChannelStatus(status) ? status & 0xF0 : status;
}

// The SysEx body of an event (the bytes after F0, its F7 included) and its length.
int BodyLength(const CEventMIDI& event)
{
    // Gives 0 for a null data pointer or a negative size, so loops bounded by this length never
    // touch missing bytes.
    return event.m_DataExtended ? std::max<int>(event.m_SizeDataExtended, 0) : 0;
}

// The number of byte rows after a SysEx's own row: up to and including F7, or to the body's end.
int ByteRowCount(const CEventMIDI& event)
{
    const int length = BodyLength(event);
    int rows = 0;
    // Starts at 1 because body byte 0 is shown on the SysEx's own row. A body of 43 10 F7 gives 2
    // further rows.
    for (int i = 1; i < length; ++i) {
        ++rows;
        if (event.m_DataExtended[i] == 0xF7)
            break;
    }
    return rows;
}

} // namespace

const char* CEventListRows::ColumnTitle(int kind, int column)
{
    if (column < 0 || column >= EVENT_LIST_COLUMNS)
        return "";
    // Captured events are timed in milliseconds and show their SysEx bytes in the last column, so
    // these two headers differ from the song and style ones.
    if (kind == EVENT_SOURCE_CAPTURE && column == 0)
        return "Time [m:s:ms]";
    if (kind == EVENT_SOURCE_CAPTURE && column == 6)
        return "Sys-Ex Data";
    return kColumns[column].title;
}

int CEventListRows::ColumnWidth(int kind, int column)
{
    if (column < 0 || column >= EVENT_LIST_COLUMNS)
        return 0;
    if (kind == EVENT_SOURCE_CAPTURE && column == 6)
        return 380;
    return kColumns[column].width;
}

void CEventListRows::Clear()
{
    m_Rows.clear();
    // Without a track, Append adds nothing until the next Rebuild.
    m_pTrack = nullptr;
    m_LastSeen = nullptr;
}

void CEventListRows::Rebuild(CTrackMIDI* track)
{
    m_Rows.clear();
    m_pTrack = track;
    m_LastSeen = nullptr;
    Append();
}

int CEventListRows::Append()
{
    if (!m_pTrack)
        return 0;
    const size_t before = m_Rows.size();
    CList<CEventMIDI>& list = m_pTrack->m_EventList;
    POSITION pos = m_LastSeen;
    // The event at m_LastSeen was handled before, so the walk steps past it. While the track has
    // been empty so far, m_LastSeen is still null and the walk begins at the head.
    if (pos)
        list.GetNext(pos);
    else
        pos = list.GetHeadPosition();
    while (pos) {
        POSITION at = pos;
        const CEventMIDI& event = list.GetNext(pos);
        // Recorded before the filter is asked, so a hidden event counts as looked at and is not
        // tested again by a later Append.
        m_LastSeen = at;
        if (IsShown(event))
            AddRows(at, event);
    }
    return static_cast<int>(m_Rows.size() - before);
}

bool CEventListRows::IsShown(const CEventMIDI& event) const
{
    const BYTE status = event.m_Status;
    const int type = StatusClass(status);
    bool shown = true;
    switch (type) {
    case 0x80:
        // Note-offs get no row whatever the options say; a note's end shows up as the Duration of
        // its note-on.
        shown = false;
        break;
    case 0x90:
        shown = m_Options.showNotes;
        break;
    case 0xA0:
    case 0xD0:
        shown = m_Options.showPressure;
        break;
    case 0xB0:
        // Controllers 0 and 32 are the two bank select bytes, so they are listed with the program
        // changes rather than with the controllers.
        shown = event.m_Data1 == 0 || event.m_Data1 == 32 ? m_Options.showPatches : m_Options.showControllers;
        break;
    case 0xC0:
        shown = m_Options.showPatches;
        break;
    case 0xE0:
        shown = m_Options.showPitchBend;
        break;
    case 0xF0:
        shown = m_Options.showSysEx;
        break;
    // Other statuses, such as 0xFF, have no option of their own and stay visible unless the
    // sub-channel or channel filter drops them.
    default:
        break;
    }
    if (!shown)
        return false;
    if (m_Options.subFilter > 0 && m_Options.subChannelCount > 0 && event.m_SubChannel != 0 &&
        event.m_SubChannel != m_Options.subFilter)
        return false;
    if (m_Options.channelFilter == EVENT_CHANNEL_NONE)
        return !IsChannelStatus(status);
    // The filter counts channels from 1, the status from 0: filter 10 accepts 0x99. Messages
    // without a channel, SysEx included, are hidden here.
    if (m_Options.channelFilter >= 1 && m_Options.channelFilter <= 16)
        return IsChannelStatus(status) && (status & 0x0F) == m_Options.channelFilter - 1;
    return true;
}

void CEventListRows::AddRows(POSITION pos, const CEventMIDI& event)
{
    m_Rows.push_back(Row{pos, 0});
    if (event.m_Status != 0xF0 || !m_Options.sysExByteRows || m_Options.kind == EVENT_SOURCE_CAPTURE)
        return;
    const int rows = ByteRowCount(event);
    // Numbers run from 2 to rows + 1, since the event's own row stands for byte 1.
    for (int n = 2; n <= rows + 1; ++n)
        m_Rows.push_back(Row{pos, n});
}

const CEventMIDI* CEventListRows::RowEvent(int row) const
{
    if (!m_pTrack || row < 0 || row >= RowCount())
        return nullptr;
    // The pointer leads into the track's own list, so it is valid only as long as that event stays
    // there.
    return &m_pTrack->m_EventList.GetAt(m_Rows[static_cast<size_t>(row)].pos);
}

bool CEventListRows::IsByteRow(int row) const
{
    return row >= 0 && row < RowCount() && m_Rows[static_cast<size_t>(row)].byte > 0;
}

DWORD CEventListRows::RowColour(int row) const
{
    const CEventMIDI* event = RowEvent(row);
    return event ? StatusGetColour(StatusClass(event->m_Status)) : 0;
}

CString CEventListRows::Value(int value) const
{
    CString text;
    text.Format(m_Options.hexadecimal ? "%02X" : "%03d", value);
    return text;
}

CString CEventListRows::Location(const CEventMIDI& event) const
{
    CString text;
    const long long ticks = std::max(event.m_Ticks, 0);
    if (m_Options.kind == EVENT_SOURCE_CAPTURE) {
        text.Format("%3d:%02d:%03d", static_cast<int>(ticks / 60000), static_cast<int>(ticks / 1000 % 60),
                    static_cast<int>(ticks % 1000));
        return text;
    }
    const CSongPara* para = m_Options.para;
    if (!para || para->m_Resolution <= 0) {
        text.Format("%3d:%02d:%03d", 0, 0, 0);
        return text;
    }
    const long long resolution = para->m_Resolution;
    // Counts quarter notes in a bar: 6/8 gives 6 * 4 / 8 = 3. The lower bound of 1 keeps a short
    // bar such as 1/8, which comes to 0, from causing a division by zero below.
    const long long beats = para->m_Denominator > 0 ? std::max(1, para->m_Numerator * 4 / para->m_Denominator) : 4;
    // Bars and beats count from 1, ticks from 0. With resolution 480 in 4/4, tick 2000 is 4 whole
    // beats and 80 ticks, shown as 2:01:080.
    text.Format("%3d:%02d:%03d", static_cast<int>(ticks / resolution / beats + 1),
                static_cast<int>(ticks / resolution % beats + 1), static_cast<int>(ticks % resolution));
    return text;
}

CString CEventListRows::Duration(POSITION pos, const CEventMIDI& event) const
{
    CString text;
    // A note-on with velocity 0 ends a note, so it has no duration of its own.
    if ((event.m_Status & 0xF0) != 0x90 || event.m_Data2 == 0)
        return text;
    // The search for the end starts at the event after this one; pos is copied because GetNext
    // moves its argument.
    POSITION after = pos;
    m_pTrack->m_EventList.GetNext(after);
    const CEventMIDI* end = SongNoteEnd(m_pTrack->m_EventList, event, after);
    if (!end)
        return text;
    const long long distance = static_cast<long long>(end->m_Ticks) - event.m_Ticks;
    const CSongPara* para = m_Options.kind == EVENT_SOURCE_CAPTURE ? nullptr : m_Options.para;
    if (!para || para->m_Resolution <= 0) {
        text.Format("%4lld", distance);
        return text;
    }
    // With resolution 480, a distance of 1000 reads 2:040. Shorter than a quarter note, it is
    // plain ticks, padded to the same seven characters.
    const long long resolution = para->m_Resolution;
    if (distance < resolution)
        text.Format("%7lld", distance);
    else
        text.Format("%3lld:%03lld", distance / resolution, distance % resolution);
    return text;
}

CString CEventListRows::SubChannelText(const CEventMIDI& event) const
{
    CString text;
    const int sub = event.m_SubChannel;
    // Sub-channels 1 to 24 become the letters A to X; higher ones stay numbers.
    if (m_Options.subChannelCount <= 0)
        text = "--";
    else if (sub == 0)
        text = "All";
    else if (sub <= 24)
        text.Format("%3c", 'A' + sub - 1);
    else
        text.Format("%3d", sub);
    return text;
}

CString CEventListRows::SysExText(const CEventMIDI& event) const
{
    CString text;
    const char* format = m_Options.hexadecimal ? " %02X" : " %03d";
    // F0 is not part of the stored body, so it is written first.
    text.AppendFormat(format, 0xF0);
    const int length = BodyLength(event);
    // Stops once the text is long enough to be cut, so a huge SysEx is not formatted whole. In
    // hexadecimal, at three characters a byte, that is after 167 bytes, F0 included.
    for (int i = 0; i < length && text.GetLength() < EVENT_SYSEX_TEXT_LIMIT; ++i)
        text.AppendFormat(format, event.m_DataExtended[i]);
    if (text.GetLength() >= EVENT_SYSEX_TEXT_LIMIT)
        text = text.Left(EVENT_SYSEX_TEXT_CUT) + " ...";
    return text;
}

CString CEventListRows::CellText(int row, int column) const
{
    const CEventMIDI* found = RowEvent(row);
    if (!found || column < 0 || column >= EVENT_LIST_COLUMNS)
        return CString();
    const CEventMIDI& event = *found;
    const Row& r = m_Rows[static_cast<size_t>(row)];
    const BYTE status = event.m_Status;
    CString text;

    if (r.byte > 0) {
        // A further byte of a SysEx: the byte and its number.
        if (column == 3)
            return Value(event.m_DataExtended[r.byte - 1]);
        if (column == 4)
            text.Format("%02d", r.byte);
        return text;
    }

    switch (column) {
    case 0:
        return Location(event);
    case 1:
        if (IsChannelStatus(status))
            text.Format("%2d", (status & 0x0F) + 1);
        return text;
    case 2:
        return event.GetTypeName();
    case 3: {
        if (status > 0xF0)
            return text;
        CString name;
        int value = event.m_Data1;
        const int type = StatusClass(status);
        if (type == 0x90 || type == 0x80) {
            name = event.GetNoteNameString();
        } else if (type == 0xB0) {
            name = event.GetControllerName();
        } else if (status == 0xF0) {
            // The maker of a SysEx by its first byte, read through a record that borrows the bytes.
            CDataMIDI borrowed;
            borrowed.m_Status = 0xF0;
            borrowed.SetData3Ptr(event.m_DataExtended, BodyLength(event));
            borrowed.GetManufacturerName(&name);
            // The value shown beside the maker's name is the first body byte, or 0 when the body
            // is empty.
            value = BodyLength(event) > 0 ? event.m_DataExtended[0] : 0;
            // Detaches the bytes before the record goes out of scope, as they still belong to the
            // event.
            borrowed.SetData3Ptr(nullptr, 0);
        }
        text.Format(m_Options.hexadecimal ? "%02X    %s" : "%03d   %s", value, name.IsEmpty() ? " " : name.GetString());
        return text;
    }
    case 4: {
        const int type = StatusClass(status);
        // Program change (0xC0) and channel pressure (0xD0) carry a single data byte, so their
        // cell stays empty.
        if (type < 0xC0 || type == 0xE0)
            return Value(event.m_Data2);
        // Numbers the first body byte, shown in column 3 of this row; the byte rows below continue
        // with 02.
        if (status == 0xF0 && m_Options.sysExByteRows && m_Options.kind != EVENT_SOURCE_CAPTURE)
            text.Format("%02d", 1);
        return text;
    }
    case 5:
        return Duration(r.pos, event);
    case 6:
        if (m_Options.kind == EVENT_SOURCE_CAPTURE)
            return status == 0xF0 ? SysExText(event) : text;
        return SubChannelText(event);
    default:
        return text;
    }
}
