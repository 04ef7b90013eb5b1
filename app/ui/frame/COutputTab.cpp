/*
 * Shows either text messages or monitored MIDI messages in a tree view used as a flat list. The
 * constructor prepares the view; InitTab then picks the kind of tab, replaces the model and sets
 * the columns, and it must run before monitor lines can be taken. AddMonitorLine and
 * AddMessageLine each ignore the other kind of tab and only append, so FlushRows has to follow
 * before rows appear. Bank selects that pass through AddMonitorLine are remembered, and
 * DescribeProgramChange uses them to name later program changes.
 */
#include "app/ui/frame/COutputTab.h"

#include <algorithm>
#include <cstring>

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include "app/midi/MidiPortTypes.h"
#include "app/shared/CWorkspaceSettings.h"
#include "app/ui/frame/CFrameApplication.h"
#include "app/ui/frame/FrameIcons.h"
#include "app/ui/frame/MainFrameIds.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/CCommandActions.h"

namespace {

constexpr int MessageTextLimit = 250;

struct CategoryText {
    const char* topic;
    const char* name;
};

// Message categories 1 to 16.
const CategoryText kCategories[] = {
    {"", ""},
    {"System", "MIDI"},
    {"MIDI", "MIDI IN"},
    {"MIDI", "MIDI OUT"},
    {"MIDI", "MIDI THRU"},
    {"Configuration", "Styles"},
    {"", "Performances"},
    {"Song", "Load"},
    {"Style", "Load"},
    {"System", "Init"},
    {"Configuration", "Read"},
    {"Configuration", "Write"},
    {"Sound", "Substitution"},
    {"", ""},
    {"", ""},
    {"Song", "Freezing"},
    {"Song", "Sound Assign"},
};

// Numbers outside 1 to 16 get entry 0 with its empty texts, which keeps the index inside the
// table.
const CategoryText& CategoryOf(int category)
{
    if (category < 1 || category > 16)
        return kCategories[0];
    return kCategories[category];
}

// Banks for which no style name is looked up. MSB 111 and 127 count with any LSB, MSB 120 only
// with LSB 0, so 120/1 is not special.
bool BankIsSpecial(int msb, int lsb)
{
    return msb == 111 || msb == 127 || (msb == 120 && lsb == 0);
}

bool BankIsPerformance(int msb)
{
    return msb == 122;
}

}  // namespace

COutputTab::COutputTab()
{
    // 0xFF cannot occur as a MIDI data byte (0 to 127), so it marks a channel whose bank has not
    // been selected yet.
    std::memset(m_BankMsbSent, 0xFF, sizeof(m_BankMsbSent));
    std::memset(m_BankLsbSent, 0xFF, sizeof(m_BankLsbSent));
    std::memset(m_BankMsbReceived, 0xFF, sizeof(m_BankMsbReceived));
    std::memset(m_BankLsbReceived, 0xFF, sizeof(m_BankLsbReceived));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all instead of measuring each, which matters with
    // long lists; every row must then be equally high.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    // Rows keep dark text on a light list whatever the look.
    QPalette list = palette();
    list.setColor(QPalette::Base, Qt::white);
    list.setColor(QPalette::Text, Qt::black);
    setPalette(list);
    // The lists take the small font of dialog texts.
    QFont small = font();
    // Only shrinks: a smaller font stays, and so does one set in pixels, whose point size reads as
    // -1.
    if (small.pointSizeF() > 8.0)
        small.setPointSizeF(8.0);
    setFont(small);
    // A message model stands in until InitTab, because the other methods use m_pModel without a
    // null check.
    m_pModel = new COutputRowModel(false, this);
    setModel(m_pModel);
}

COutputTab::~COutputTab() = default;

void COutputTab::InitTab(int instrumentId, int paneKind, bool monitor, double scale)
{
    CFrameApplication* app = GetFrameApplication();
    m_InstrumentId = instrumentId;
    m_Kind = paneKind;
    m_Format = 2;
    m_ColourMode = 2;
    m_bAutoScroll = 1;
    m_bSysExDescriptions = 0;
    m_LineCount = 0;
    // A tab set up again must not name programs by banks seen in its earlier use.
    std::memset(m_BankMsbSent, 0xFF, sizeof(m_BankMsbSent));
    std::memset(m_BankLsbSent, 0xFF, sizeof(m_BankLsbSent));
    std::memset(m_BankMsbReceived, 0xFF, sizeof(m_BankMsbReceived));
    std::memset(m_BankLsbReceived, 0xFF, sizeof(m_BankLsbReceived));
    m_bHasInstrument = app && app->FindInstrument(instrumentId) != nullptr;
    m_bArranger = app && app->IsArranger(instrumentId);
    m_pMonitorState = app ? app->GetMonitorState(instrumentId) : nullptr;

    // Both conditions are needed; any other pane kind becomes a message tab even when monitor is
    // set.
    bool monitorTab = monitor && paneKind == 1;
    auto* model = new COutputRowModel(monitorTab, this);
    // The view gets the new model before the old one is deleted, so it never holds a deleted
    // model. The rows of the old model go with it.
    setModel(model);
    delete m_pModel;
    m_pModel = model;
    m_pModel->SetColourMode(m_ColourMode);

    // The column widths are those of a 13-pixel line; a larger font widens them alike.
    double fontScale = std::max(1.0, fontMetrics().height() / 13.0);
    auto width = [scale, fontScale](int pixels) { return static_cast<int>(pixels * scale * fontScale); };
    std::vector<COutputRowModel::Column> columns;
    if (monitorTab) {
        // A tab without instrument gets no columns: no event reaches it.
        if (m_bHasInstrument) {
            // The time and the event name fit, the direction image beside the time.
            QFontMetrics metrics = fontMetrics();
            // The larger of the scaled width and the measured text wins; the text gets room for
            // the 16-pixel image plus 14 pixels.
            int time = std::max(width(77), metrics.horizontalAdvance(QStringLiteral(" 999:59:999")) + iconSize().width() + 14);
            int event = std::max(width(65), metrics.horizontalAdvance(QStringLiteral("PITCH BEND")) + 10);
            columns.push_back({QStringLiteral("Time [m:s:ms]"), time, Qt::AlignRight});
            columns.push_back({QStringLiteral("Ch"), width(25), Qt::AlignHCenter});
            columns.push_back({QStringLiteral("Event"), event, Qt::AlignHCenter});
            columns.push_back({QStringLiteral("Type"), width(52), Qt::AlignHCenter});
            // These must stay the fifth to twelfth columns, where the model's MonitorCell puts the
            // bytes.
            for (int i = 1; i <= 8; ++i)
                columns.push_back({QString::number(i), width(28), Qt::AlignHCenter});
            columns.push_back({QStringLiteral(" "), width(60), Qt::AlignLeft});
        }
        m_pModel->SetDirectionIcons(FrameIcon(IDI_MIDI_RECEIVED), FrameIcon(IDI_MIDI_SENT));
    } else {
        // Message columns follow the font only, not the scale passed in.
        auto fixed = [fontScale](int pixels) { return static_cast<int>(pixels * fontScale); };
        columns.push_back({QStringLiteral("Topic"), fixed(75), Qt::AlignHCenter});
        // Three columns fit the three texts AddMessageLine makes for source kind 0. The two-column
        // layout fits the other kinds, which put the message in the second text; both add up to
        // the same width.
        if (instrumentId == OutputGeneralId || !m_bHasInstrument) {
            columns.push_back({QString(), fixed(75), Qt::AlignLeft});
            columns.push_back({QStringLiteral("Information"), fixed(275), Qt::AlignLeft});
        } else {
            columns.push_back({QStringLiteral("Information"), fixed(350), Qt::AlignLeft});
        }
    }
    ApplyColumns(columns);
    m_bInUse = 1;
}

void COutputTab::ApplyColumns(const std::vector<COutputRowModel::Column>& columns)
{
    // The header takes its sections from the model, so the columns must be set before their
    // widths.
    m_pModel->SetColumns(columns);
    for (size_t i = 0; i < columns.size(); ++i)
        header()->resizeSection(static_cast<int>(i), columns[i].width);
}

void COutputTab::AddMonitorLine(const BYTE* bytes, int length, int direction, DWORD time)
{
    if (!bytes || length <= 0 || !m_pModel->IsMonitor())
        return;
    CFrameApplication* app = GetFrameApplication();
    DWORD base = app ? app->GetMonitorTimeBase() : 0;
    BYTE status = bytes[0];
    int channel = status & 0x0F;
    BYTE statusClass = status & 0xF0;
    CString note;
    if (status < 0xF0 && statusClass == 0xB0 && length >= 3) {
        // Bank selects are remembered per channel and direction; they name program changes.
        BYTE* msb = direction == 1 ? m_BankMsbSent : m_BankMsbReceived;
        BYTE* lsb = direction == 1 ? m_BankLsbSent : m_BankLsbReceived;
        // Controllers 0 and 32 are the high and low bank bytes: B2 00 7A stores 122 as the MSB at
        // channel index 2. The arrays chosen above keep sent and received banks apart.
        if (bytes[1] == 0)
            msb[channel] = bytes[2];
        else if (bytes[1] == 32)
            lsb[channel] = bytes[2];
        // Controllers 120 to 127 are the channel mode messages of the MIDI standard.
        if (bytes[1] >= 120)
            note = "Channel Mode Message";
    } else if (status < 0xF0 && statusClass == 0xC0 && length >= 2) {
        // Uses the banks noted so far, so messages must arrive here in their real order for the
        // name to be right.
        note = DescribeProgramChange(channel, bytes[1], direction);
    }
    // The unsigned subtraction holds when the clock wraps: time 0x100 with base 0xFFFFFF00 gives
    // 0x200, or 512 ms.
    int rows = m_pModel->AppendMessage(bytes, static_cast<std::uint32_t>(length), time - base, direction == 1 ? 1 : 0,
                                       static_cast<BYTE>(m_Format), FromWindows1252(note.GetString()));
    // Counts rows, not messages: a message of 20 bytes adds 3.
    m_LineCount += rows;
}

CString COutputTab::DescribeProgramChange(int channel, int program, int direction) const
{
    CFrameApplication* app = GetFrameApplication();
    if (!app || channel < 0 || channel > 15)
        return CString();
    int msb = direction == 1 ? m_BankMsbSent[channel] : m_BankMsbReceived[channel];
    int lsb = direction == 1 ? m_BankLsbSent[channel] : m_BankLsbReceived[channel];
    CString name;
    // The style name comes first, and only for an arranger's style control channel. A failed
    // lookup falls through to the performance and sound names.
    if (!BankIsSpecial(msb, lsb) && m_bArranger && app->IsStyleControlChannel(m_InstrumentId, channel) &&
        app->GetStyleNameByBank(m_InstrumentId, msb, lsb, &name))
        return name;
    if (BankIsPerformance(msb)) {
        // LSB 2 with program 5 gives 2 * 128 + 5 = 261. On other channels the name stays empty,
        // and no sound is looked up for this bank.
        if (m_bArranger && app->IsPerformanceChannel(m_InstrumentId, channel))
            name.Format("Performance #%d", lsb * 128 + program);
        return name;
    }
    // Clears whatever a failed lookup may have left, so the note is then empty.
    if (!app->GetSoundName(m_InstrumentId, program, msb, lsb, &name))
        name.Empty();
    return name;
}

COLORREF COutputTab::LineColour(int instrumentId) const
{
    CFrameApplication* app = GetFrameApplication();
    DWORD colour = RGB(0, 0, 0);
    if (app && app->GetInstrumentBaseColour(instrumentId, &colour))
        return colour;
    return RGB(0, 0, 0);
}

void COutputTab::AddMessageLine(int sourceKind, int instrumentId, int category, const char* text)
{
    if (m_pModel->IsMonitor())
        return;
    QString cells[3];
    if (text) {
        // Cut before conversion: Windows-1252 has one byte per character, so the limit cannot
        // split one. A text of 300 bytes keeps its first 250. A null text still adds a row, with
        // empty cells.
        std::string cut(text, std::min(std::strlen(text), static_cast<size_t>(MessageTextLimit)));
        QString line = FromWindows1252(cut);
        const CategoryText& names = CategoryOf(category);
        if (sourceKind == 0) {
            CString family, model;
            CFrameApplication* app = GetFrameApplication();
            // Category 0 skips the instrument lookup, so the first cell falls back to the topic,
            // which is empty for that category.
            bool named = category != 0 && app && app->GetInstrumentNamesById(instrumentId, &family, &model);
            cells[0] = named ? FromWindows1252(model.GetString()) : QString::fromLatin1(names.topic);
            if (category > 0)
                cells[1] = QString::fromLatin1(names.name);
            cells[2] = line;
        } else {
            cells[0] = QString::fromLatin1(names.name);
            cells[1] = line;
        }
    }
    // Instrument 3 with category 7 gives 1027 | 7 << 16 = 0x70403. The offset keeps small negative
    // ids positive, so -1 becomes 1023.
    DWORD data = static_cast<DWORD>((instrumentId + 1024) & 0xFFFF) | static_cast<DWORD>(category & 0xFF) << 16;
    // The general tab colours a line by its instrument, an instrument's tab by the tab's.
    COLORREF colour = LineColour(sourceKind == 0 ? instrumentId : m_InstrumentId);
    m_pModel->AppendLine(cells[0], cells[1], cells[2], data, ToQColor(colour));
    ++m_LineCount;
}

void COutputTab::FlushRows()
{
    // Leaving early also avoids scrolling, so a user who has scrolled back is not pulled to the
    // end when nothing new came.
    if (m_pModel->HeldRows() == m_pModel->ShownRows())
        return;
    m_pModel->Flush();
    // Must follow Flush, since the view cannot scroll to rows it has not been told of.
    if (m_bAutoScroll == 1)
        scrollToBottom();
}

void COutputTab::Redraw()
{
    // The model announces a change only when the mode differs; the update below repaints the
    // visible rows in either case.
    m_pModel->SetColourMode(m_ColourMode);
    viewport()->update();
}

int COutputTab::ColumnsWidth() const
{
    const std::vector<COutputRowModel::Column>& columns = m_pModel->GetColumns();
    if (columns.empty())
        return 0;
    // The last column stretches over the rest: its own width counts.
    int width = columns.back().width;
    for (size_t i = 0; i + 1 < columns.size(); ++i)
        width += header()->sectionSize(static_cast<int>(i));
    // Room for the vertical scroll bar is added even while it is hidden, so its appearance does
    // not cover the columns.
    return width + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void COutputTab::keyPressEvent(QKeyEvent* event)
{
    // Alt+F4 hides the pane; Alt alone goes nowhere.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
        OnHide();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Alt) {
        // An accepted key event is not passed on to the parent widget.
        event->accept();
        return;
    }
    CWndT<QTreeView>::keyPressEvent(event);
}
