/*
 * Stores text lines or MIDI messages and serves them to Qt views as a flat table. The append
 * methods put the content in its own store and add small entries to m_Rows that point to it by
 * index. Views learn of these rows in Flush, which raises m_ShownRows to the number held; until
 * then rowCount and data leave them out. Cell texts, colours and images are worked out from the
 * stores on each request, so nothing drawn is kept for monitor rows.
 */
#include "app/ui/frame/COutputRowModel.h"

#include <cstdio>

#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Text1252.h"
#include "suite/CDataMIDI.h"
#include "suite/MidiNames.h"

namespace {

constexpr int BytesPerRow = 8;
constexpr int FirstByteColumn = 4;
// Columns 0 to 3 describe the message, 4 to 11 hold its bytes and 12 the note; SetColumns must be
// given its columns in this order.
constexpr int LastColumn = 12;

// Needs at least one byte. 93 3C 40 gives 0x90, but 93 3C 00 gives 0x80; from 0xF0 up the low four
// bits are no channel and stay.
BYTE StatusClassOf(const BYTE* bytes, std::uint32_t length)
{
    BYTE status = bytes[0];
    if (status >= 0xF0)
        return status;
    BYTE statusClass = status & 0xF0;
    if (statusClass == 0x90 && length >= 3 && bytes[2] == 0)
        return 0x80;
    return statusClass;
}

}  // namespace

COutputRowModel::COutputRowModel(bool monitor, QObject* parent) : QAbstractTableModel(parent), m_bMonitor(monitor)
{
}

void COutputRowModel::SetColumns(std::vector<Column> columns)
{
    beginResetModel();
    m_Columns = std::move(columns);
    endResetModel();
}

int COutputRowModel::AppendMessage(const BYTE* bytes, std::uint32_t length, DWORD time, BYTE direction, BYTE format,
                                   const QString& note)
{
    if (!m_bMonitor || !bytes || length == 0)
        return 0;
    MonitorMessage message;
    // An offset and not a pointer, because m_Bytes may move its storage when it grows.
    message.offset = m_Bytes.size();
    message.length = length;
    message.time = time;
    message.direction = direction;
    message.statusClass = StatusClassOf(bytes, length);
    message.format = format == 1 ? 1 : 2;
    message.note = -1;
    if (!note.isEmpty()) {
        message.note = static_cast<std::int32_t>(m_Notes.size());
        m_Notes.push_back(note);
    }
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
    auto index = static_cast<std::uint32_t>(m_Messages.size());
    m_Messages.push_back(message);
    // Rounded up, so 8 bytes take one row, 9 take two and 20 take three.
    int rows = static_cast<int>((length + BytesPerRow - 1) / BytesPerRow);
    for (int part = 0; part < rows; ++part)
        m_Rows.push_back(Row{index, static_cast<std::uint32_t>(part)});
    return rows;
}

void COutputRowModel::AppendLine(const QString& first, const QString& second, const QString& third, DWORD data,
                                 QColor colour)
{
    if (m_bMonitor)
        return;
    auto index = static_cast<std::uint32_t>(m_Lines.size());
    m_Lines.push_back(Line{{first, second, third}, data, colour});
    m_Rows.push_back(Row{index, 0});
}

void COutputRowModel::Flush()
{
    // With nothing new the insertion range would end before it starts, hence the early return.
    // With 10 rows shown and 14 held, rows 10 to 13 are announced.
    int held = HeldRows();
    if (held == m_ShownRows)
        return;
    beginInsertRows(QModelIndex(), m_ShownRows, held - 1);
    // The count must change between the begin and end calls, since Qt expects rowCount to match
    // the announced insertion when it ends.
    m_ShownRows = held;
    endInsertRows();
}

void COutputRowModel::Clear()
{
    // A reset makes the views drop their indexes into the old rows. All stores are emptied
    // together because rows, messages and notes refer to each other by index.
    beginResetModel();
    m_Rows.clear();
    m_Messages.clear();
    m_Bytes.clear();
    m_Notes.clear();
    m_Lines.clear();
    m_Rows.shrink_to_fit();
    m_Messages.shrink_to_fit();
    m_Bytes.shrink_to_fit();
    m_ShownRows = 0;
    endResetModel();
}

DWORD COutputRowModel::RowData(int row) const
{
    // The bound is the rows held, so rows still waiting for Flush can be asked for too; other row
    // numbers give 0.
    if (row < 0 || row >= HeldRows())
        return 0;
    const Row& r = m_Rows[static_cast<std::size_t>(row)];
    if (!m_bMonitor)
        return m_Lines[r.item].data;
    const MonitorMessage& message = m_Messages[r.item];
    // A three-byte note on gives 0x90 | 3 << 8 = 0x390. The mask keeps the length within the 24
    // bits left above the class.
    return static_cast<DWORD>(message.statusClass) | (message.length & 0xFFFFFF) << 8;
}

int COutputRowModel::RowImage(int row) const
{
    if (!m_bMonitor || row < 0 || row >= HeldRows())
        return 0;
    return m_Messages[m_Rows[static_cast<std::size_t>(row)].item].direction;
}

QString COutputRowModel::CellText(int row, int column) const
{
    if (row < 0 || row >= HeldRows() || column < 0)
        return QString();
    const Row& r = m_Rows[static_cast<std::size_t>(row)];
    if (m_bMonitor)
        return MonitorCell(r, column);
    return column < 3 ? m_Lines[r.item].cells[column] : QString();
}

QString COutputRowModel::MonitorCell(const Row& row, int column) const
{
    const MonitorMessage& message = m_Messages[row.item];
    // Valid only until the next append or Clear, which may move or drop the bytes.
    const BYTE* bytes = m_Bytes.data() + message.offset;
    char text[120] = "";
    if (column >= FirstByteColumn && column < FirstByteColumn + BytesPerRow) {
        // In part 2, column 6 shows byte 2 * 8 + 2 = 18. Cells past the end of the message in its
        // last row stay empty.
        std::uint32_t position = row.part * BytesPerRow + static_cast<std::uint32_t>(column - FirstByteColumn);
        if (position >= message.length)
            return QString();
        std::snprintf(text, sizeof(text), message.format == 2 ? "%02X" : "%d", bytes[position]);
        return QString::fromLatin1(text);
    }
    if (row.part != 0)
        return QString();  // continuation rows show bytes only
    switch (column) {
    case 0: {
        DWORD ms = message.time;
        // 125678 ms gives 2 minutes, 125 - 120 = 5 seconds and a rest of 678, shown as "2:05:678"
        // after the padding.
        DWORD minutes = ms / 60000;
        DWORD seconds = ms / 1000 - 60 * minutes;
        std::snprintf(text, sizeof(text), "%3u:%02u:%03u", minutes, seconds, ms % 1000);
        return QString::fromLatin1(text);
    }
    case 1:
        // System messages carry no channel; for the others the low four bits, 0 to 15, are shown
        // as 1 to 16.
        if (bytes[0] >= 0xF0)
            return QStringLiteral("---");
        std::snprintf(text, sizeof(text), "%d", (bytes[0] & 0x0F) + 1);
        return QString::fromLatin1(text);
    case 2: {
        CDataMIDI data;
        data.m_Status = bytes[0];
        data.GetStatusName(text);
        return FromWindows1252(text);
    }
    case 3:
        // The name lookups are handed the byte after the status, so a message of one byte must
        // stop here. Classes other than notes and controllers leave the text empty.
        if (message.length < 2)
            return QString();
        if (message.statusClass == 0x80 || message.statusClass == 0x90)
            NoteGetName(bytes + 1, text);
        else if (message.statusClass == 0xB0)
            ControllerGetName(bytes + 1, text, true);
        return FromWindows1252(text);
    case LastColumn:
        return message.note >= 0 ? m_Notes[static_cast<std::size_t>(message.note)] : QString();
    default:
        return QString();
    }
}

void COutputRowModel::SetColourMode(int mode)
{
    if (mode == m_ColourMode)
        return;
    m_ColourMode = mode;
    // Only the foreground role is announced, as the texts stay the same. Without shown rows there
    // is no valid last index to give.
    if (m_ShownRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_ShownRows - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QColor COutputRowModel::RowColour(int row) const
{
    if (row < 0 || row >= HeldRows())
        return QColor(Qt::black);
    const Row& r = m_Rows[static_cast<std::size_t>(row)];
    if (!m_bMonitor)
        return m_Lines[r.item].colour;
    const MonitorMessage& message = m_Messages[r.item];
    switch (m_ColourMode) {
    // Uses the stored class, so a note on with velocity 0 gets the colour of class 0x80.
    case 2: return ToQColor(StatusGetColour(message.statusClass));
    case 1: return message.direction == 1 ? QColor(255, 0, 0) : QColor(0, 220, 0);
    default: return QColor(Qt::black);
    }
}

void COutputRowModel::SetDirectionIcons(QIcon received, QIcon sent)
{
    m_Received = std::move(received);
    m_Sent = std::move(sent);
}

int COutputRowModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gives 0. Returning the held count here would
    // let views see rows before their insertion is announced.
    return parent.isValid() ? 0 : m_ShownRows;
}

int COutputRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_Columns.size());
}

QVariant COutputRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_ShownRows)
        return QVariant();
    int row = index.row();
    switch (role) {
    case Qt::DisplayRole: return CellText(row, index.column());
    case Qt::ForegroundRole: return RowColour(row);
    case Qt::TextAlignmentRole:
        if (index.column() < static_cast<int>(m_Columns.size()))
            return QVariant::fromValue(m_Columns[static_cast<std::size_t>(index.column())].alignment | Qt::AlignVCenter);
        return QVariant();
    case Qt::DecorationRole:
        // The image does not depend on the row's part, so continuation rows carry it as well.
        if (m_bMonitor && index.column() == 0)
            return RowImage(row) == 1 ? m_Sent : m_Received;
        return QVariant();
    case Qt::UserRole: return static_cast<uint>(RowData(row));
    default: return QVariant();
    }
}

QVariant COutputRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_Columns.size()))
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_Columns[static_cast<std::size_t>(section)].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_Columns[static_cast<std::size_t>(section)].alignment | Qt::AlignVCenter);
    return QVariant();
}
