// The rows of one tab of the message window or the MIDI monitor, as a table model for the tab's
// list view.
//
// A monitor tab keeps every message it shows whole (its bytes, time, direction and status class)
// and shows it as rows of up to 8 bytes; the texts of a message's rows are made from the message
// when they are drawn, in the number format that was current when the message came, so rows
// already shown keep their look when the format changes. The export reads the messages, never the
// texts. A message tab keeps the texts of its lines.
//
// Rows are appended on the user-interface thread; a batch of appends becomes visible to the views
// with Flush (one insertion per batch).
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QString>

#include "platform/base/Types.h"

class COutputRowModel : public QAbstractTableModel {
public:
    struct Column {
        QString title;
        int width;
        Qt::Alignment alignment;
    };

    // One message of a monitor tab.
    struct MonitorMessage {
        std::size_t offset;  // of its bytes in the byte store
        std::uint32_t length;
        DWORD time;        // milliseconds since the monitor's time base
        BYTE direction;    // 0 received, 1 sent
        BYTE statusClass;  // channel cleared; a note on with velocity 0 counts as 0x80
        BYTE format;       // 1 decimal, 2 hexadecimal, when it came
        std::int32_t note;  // index of the text of the last column, -1 none
    };

    explicit COutputRowModel(bool monitor, QObject* parent = nullptr);

    bool IsMonitor() const { return m_bMonitor; }
    void SetColumns(std::vector<Column> columns);
    const std::vector<Column>& GetColumns() const { return m_Columns; }

    // Monitor rows: appends the message as ceil(length / 8) rows (none for a length of 0); returns
    // the rows added. The note is the text of the last column of its first row.
    int AppendMessage(const BYTE* bytes, std::uint32_t length, DWORD time, BYTE direction, BYTE format,
                      const QString& note);
    // Message rows: one row of up to three texts with its row data and text colour.
    void AppendLine(const QString& first, const QString& second, const QString& third, DWORD data, QColor colour);
    // Makes the rows appended since the last flush visible to the views.
    void Flush();
    void Clear();

    // Rows shown and rows held (shown plus those waiting for Flush).
    int ShownRows() const { return m_ShownRows; }
    int HeldRows() const { return static_cast<int>(m_Rows.size()); }
    std::size_t MessageCount() const { return m_Messages.size(); }
    const MonitorMessage& Message(std::size_t index) const { return m_Messages[index]; }
    const BYTE* MessageBytes(std::size_t index) const { return m_Bytes.data() + m_Messages[index].offset; }

    // The row data word: a monitor row's status class (bits 0-7) and message length (bits 8-31);
    // a message row's instrument id + 1024 (bits 0-15) and category (bits 16-23).
    DWORD RowData(int row) const;
    // The row's image: the direction of a monitor row (0 received, 1 sent); 0 for message rows.
    int RowImage(int row) const;
    // The text of a cell as shown (8-bit texts become Qt texts).
    QString CellText(int row, int column) const;

    // Text colours of the monitor rows: 0 none, 1 directions, 2 event types.
    void SetColourMode(int mode);
    int GetColourMode() const { return m_ColourMode; }
    QColor RowColour(int row) const;
    // The images of the directions (received, sent).
    void SetDirectionIcons(QIcon received, QIcon sent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        std::uint32_t item;  // the message (monitor) or the line (message tab)
        std::uint32_t part;  // row of the message: bytes 8 * part and on
    };
    struct Line {
        QString cells[3];
        DWORD data;
        QColor colour;
    };

    QString MonitorCell(const Row& row, int column) const;

    bool m_bMonitor;
    std::vector<Column> m_Columns;
    std::vector<Row> m_Rows;
    std::vector<MonitorMessage> m_Messages;
    std::vector<BYTE> m_Bytes;
    std::vector<QString> m_Notes;
    std::vector<Line> m_Lines;
    int m_ShownRows = 0;
    int m_ColourMode = 2;
    QIcon m_Received;
    QIcon m_Sent;
};
