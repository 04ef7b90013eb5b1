/*
 * Presents the message store to Qt views as a list whose rows are computed on request. Refresh
 * reduces the selected files to runs of consecutive messages, each with its starting row; ChoiceAt
 * and RowOf then translate between rows and choices by arithmetic on those runs, and data builds
 * on ChoiceAt. The runs are a snapshot, so Refresh has to follow a change of the store or of the
 * file selection before rows and choices agree with them again.
 */
#include "app/ui/dialogs/CSenderChoiceModel.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "app/instruments/CMessageFileStore.h"
#include "app/instruments/SenderMessages.h"
#include "platform/gdi/Text1252.h"
#include "platform/ui/COwnerDrawDelegate.h"

namespace {

constexpr std::string_view kDisabled = "Disabled";
constexpr std::string_view kAllMessages = "All messages in selected file";
// Messages are choices from 2 on.
constexpr int kFirstMessageChoice = 2;
// The longest entries (by characters) whose widths decide a box's width.
constexpr size_t kMeasured = 32;

} // namespace

CSenderChoiceModel::CSenderChoiceModel(const CMessageFileStore* store, const std::vector<BYTE>* fileSelected,
                                       QObject* parent)
    : QAbstractListModel(parent), m_pStore(store), m_pFileSelected(fileSelected)
{
    Refresh();
}

void CSenderChoiceModel::Refresh()
{
    beginResetModel();
    m_Shown.clear();
    m_AnyMessage = m_pStore && !m_pStore->Empty();
    if (m_AnyMessage) {
        const std::vector<CMessageFileStore::FILE_RUN>& runs = m_pStore->Runs();
        // Row 0 is "Disabled", so the first shown message stands in row 1.
        int row = 1;
        for (size_t r = 0; r < runs.size(); ++r) {
            const int file = runs[r].fileIndex;
            // Without a selection vector, or with a file index outside it, the run counts as not
            // selected and takes up no rows.
            if (!m_pFileSelected || file < 0 || file >= static_cast<int>(m_pFileSelected->size()) ||
                !(*m_pFileSelected)[static_cast<size_t>(file)])
                continue;
            // A run ends where the next run of the store begins, whether or not that next file is
            // selected; the last one ends at the store's message count.
            const int end = r + 1 < runs.size() ? runs[r + 1].first : m_pStore->Count();
            m_Shown.push_back(SHOWN_RUN{runs[r].first, end - runs[r].first, row});
            row += end - runs[r].first;
        }
    }
    endResetModel();
}

int CSenderChoiceModel::MessageRows() const
{
    // Rows start at 1, so the last run's end gives the total: a last run with row 4 and count 3
    // ends in row 6, and there are 6 message rows.
    return m_Shown.empty() ? 0 : m_Shown.back().row + m_Shown.back().count - 1;
}

int CSenderChoiceModel::WidestText(const QFontMetrics& metrics) const
{
    // The longest entries, longest first.
    std::vector<std::string_view> longest;
    const auto take = [&longest](std::string_view text) {
        // Once the list is full, a text no longer than its shortest entry cannot get in; this
        // spares the insertion for the bulk of a large store.
        if (longest.size() >= kMeasured && text.size() <= longest.back().size())
            return;
        const auto longer = [](std::string_view a, std::string_view b) { return a.size() > b.size(); };
        longest.insert(std::upper_bound(longest.begin(), longest.end(), text, longer), text);
        if (longest.size() > kMeasured)
            longest.pop_back();
    };
    take(kDisabled);
    if (m_AnyMessage)
        take(kAllMessages);
    for (const SHOWN_RUN& run : m_Shown)
        for (int i = run.first; i < run.first + run.count; ++i)
            take(m_pStore->Description(i));
    int widest = 0;
    // The character count is only a guide in a proportional font, so the longest candidates are
    // measured and the widest in pixels wins.
    for (std::string_view text : longest)
        widest = std::max(widest, metrics.horizontalAdvance(FromWindows1252(text)));
    return widest;
}

int CSenderChoiceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return 1 + MessageRows() + (m_AnyMessage ? 1 : 0);
}

int CSenderChoiceModel::ChoiceAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    if (row == 0)
        return SENDER_CHOICE_DISABLED;
    // The row after the messages can only be the "All messages" entry: the range check above lets
    // it through only when rowCount has counted it.
    if (row > MessageRows())
        return SENDER_CHOICE_ALL;
    // Finds the first run that starts after the row; the one before it holds the row. With runs
    // {first 0, count 3, row 1} and {first 10, count 2, row 4}, row 5 falls in the second: message
    // 10 + (5 - 4) = 11, choice 13.
    auto after = std::upper_bound(m_Shown.begin(), m_Shown.end(), row,
                                  [](int r, const SHOWN_RUN& run) { return r < run.row; });
    const SHOWN_RUN& run = *std::prev(after);
    return run.first + (row - run.row) + kFirstMessageChoice;
}

int CSenderChoiceModel::RowOf(int choice) const
{
    if (choice == SENDER_CHOICE_DISABLED)
        return 0;
    if (choice == SENDER_CHOICE_ALL)
        return m_AnyMessage ? 1 + MessageRows() : -1;
    const int index = choice - kFirstMessageChoice;
    for (const SHOWN_RUN& run : m_Shown)
        if (index >= run.first && index < run.first + run.count)
            return run.row + (index - run.first);
    return -1;
}

QVariant CSenderChoiceModel::data(const QModelIndex& index, int role) const
{
    const int choice = index.isValid() && index.column() == 0 ? ChoiceAt(index.row()) : -1;
    // The store may hold fewer messages than at the last Refresh, so a message choice is checked
    // against its present count before its description is read.
    if (choice < 0 || (choice >= kFirstMessageChoice && choice - kFirstMessageChoice >= m_pStore->Count()))
        return QVariant();
    if (role == kItemDataRole)
        return QVariant::fromValue<qulonglong>(static_cast<qulonglong>(static_cast<std::intptr_t>(choice)));
    if (role != Qt::DisplayRole && role != kItemTextRole)
        return QVariant();
    std::string_view text = choice == SENDER_CHOICE_DISABLED ? kDisabled
                            : choice == SENDER_CHOICE_ALL    ? kAllMessages
                                                             : m_pStore->Description(choice - kFirstMessageChoice);
    // This role gives the description's bytes as they are stored, copied into the array; the
    // display role converts them to Unicode.
    if (role == kItemTextRole)
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    return FromWindows1252(text);
}
