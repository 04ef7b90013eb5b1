/*
 * Plans which MIDI messages the sender's slots stand for and rebuilds any one of them, or any line
 * of their preview, on request. Plan records one source per stored or controller message, with the
 * running message and line totals at which it starts; a source may stand for 16 messages, one per
 * channel. Message and Line search those totals and let Make produce the bytes, so the expanded
 * list is never stored. Make reads the store again each time, so the store must outlive the plan
 * and keep its entries unchanged in order and size.
 */
#include "app/instruments/CSenderMessages.h"

#include <algorithm>
#include <cstring>

#include "app/instruments/MessageFile.h"

namespace {

constexpr int kChannels = 16;
constexpr int kControllerChoices = 128;
constexpr BYTE kControlChange = 0xB0;
constexpr std::string_view kBreak = "BREAK";

// System messages from 0xF0 up have no channel in their low four bits, so they are excluded.
bool IsChannelStatus(BYTE status)
{
    return status >= 0x80 && status <= 0xEF;
}

bool FileSelected(const std::vector<BYTE>& fileSelected, int file)
{
    // A file number outside the selection list counts as not selected.
    return file >= 0 && file < static_cast<int>(fileSelected.size()) && fileSelected[static_cast<size_t>(file)] != 0;
}

} // namespace

void CSenderMessages::Clear()
{
    m_pStore = nullptr;
    // Swapping with an empty vector also gives up the storage, which clear() would keep.
    std::vector<SOURCE>().swap(m_Sources);
    m_Count = 0;
    m_Lines = 0;
    m_Failed = false;
    m_Error.Empty();
}

// Builds one message from its source. The order matters: channel, then variable byte, then
// checksum, because the checksum must be computed over the final value.
SENDER_MESSAGE CSenderMessages::Make(const SOURCE& source, int repetition, size_t number, bool* checksumFailed) const
{
    SENDER_MESSAGE message;
    message.slot = source.slot;
    message.number = static_cast<int>(number);
    message.entry = source.entry;
    message.numbered = source.numbered;
    if (source.entry < 0) {
        // Slot choices for controllers start at 1, so choice 8 means controller 7 and gives B0 07
        // followed by the slot value.
        const int controller = m_Settings.slotChoice[source.slot] - 1;
        message.description = SenderControllerText(controller);
        message.length = 3;
        message.bytes[0] = kControlChange;
        message.bytes[1] = static_cast<BYTE>(controller);
        message.varIndex = 2;
    } else {
        if (!m_pStore || source.entry >= m_pStore->Count())
            return message;
        const std::string_view description = m_pStore->Description(source.entry);
        message.description = CString(description);
        message.isBreak = description == kBreak;
        message.length = std::min(m_pStore->ByteCount(source.entry), MESSAGE_FILE_MAX_BYTES);
        if (message.length > 0)
            std::memcpy(message.bytes, m_pStore->Bytes(source.entry), static_cast<size_t>(message.length));
        // A position beyond the possibly shortened length becomes -1, which keeps the writes below
        // within the copied bytes.
        message.varIndex = m_pStore->VarIndex(source.entry) < message.length ? m_pStore->VarIndex(source.entry) : -1;
        message.csIndex = m_pStore->CsIndex(source.entry) < message.length ? m_pStore->CsIndex(source.entry) : -1;
    }
    // With 16 channels the repetition is itself the channel: status 0x93 at repetition 5 becomes
    // 0x95. A source channel of -1 leaves the status byte as stored.
    const int channel = source.channels == kChannels ? repetition : source.channel;
    if (channel >= 0 && message.length > 0)
        message.bytes[0] = static_cast<BYTE>((message.bytes[0] & 0xF0) | channel);
    // Masked to seven bits to stay a data byte; 200 would go out as 72.
    if (message.varIndex >= 0)
        message.bytes[message.varIndex] = static_cast<BYTE>(m_Settings.slotValue[source.slot] & 0x7F);
    if (message.csIndex >= 0) {
        // Cleared first, so a checksum left in the store by an earlier call cannot count towards
        // the new one.
        message.bytes[message.csIndex] = 0;
        const int sum = MessageFileChecksum(message.bytes, message.length);
        // A result above 0x7F does not fit a data byte and is taken as failure; the checksum byte
        // then stays 0.
        if (sum > 0x7F) {
            if (checksumFailed)
                *checksumFailed = true;
        } else {
            message.bytes[message.csIndex] = static_cast<BYTE>(sum);
        }
    }
    return message;
}

// A negative slot plans all slots, otherwise just the one given. On failure no sources remain,
// only the failed flag and the error text. A plan with no messages is still a success.
bool CSenderMessages::Plan(const MESSAGE_SENDER_SETTINGS& settings, int slot, CMessageFileStore* store,
                           const std::vector<BYTE>& fileSelected)
{
    Clear();
    // The settings are copied, so later changes to the caller's do not affect this plan; the store
    // is kept only as a pointer.
    m_Settings = settings;
    m_pStore = store;
    const int firstSlot = slot < 0 ? 0 : slot;
    const int lastSlot = slot < 0 ? SENDER_SLOTS - 1 : slot;
    for (int s = firstSlot; s <= lastSlot && s < SENDER_SLOTS; ++s) {
        const int choice = settings.slotChoice[s];
        if (choice == SENDER_CHOICE_DISABLED)
            continue;
        const bool all = settings.mode == 1 && choice == SENDER_CHOICE_ALL;
        // Plans one source: false when its checksum cannot be computed.
        auto add = [&](int entry) {
            SOURCE source{};
            source.entry = entry;
            source.slot = static_cast<std::uint8_t>(s);
            source.channel = -1;
            source.channels = 1;
            source.numbered = all || settings.channelMode == SENDER_CHANNEL_ALL;
            // The totals so far become the source's start. Each source adds at least one message
            // and one line, so the starts strictly increase, as the binary searches need.
            source.firstMessage = m_Count;
            source.firstLine = m_Lines;
            // The channels, by the message as the store holds it.
            const BYTE status = entry < 0 ? kControlChange : store->ByteCount(entry) > 0 ? store->Bytes(entry)[0] : 0;
            const bool isBreak = entry >= 0 && store->Description(entry) == kBreak;
            const int length = entry < 0 ? 3 : std::min(store->ByteCount(entry), MESSAGE_FILE_MAX_BYTES);
            source.length = static_cast<std::uint8_t>(length);
            // Break entries, empty ones and system messages keep a single message without a
            // channel, whatever the channel mode.
            if (length > 0 && !isBreak && IsChannelStatus(status)) {
                if (settings.channelMode == SENDER_CHANNEL_FIXED)
                    source.channel = static_cast<std::int8_t>(settings.channel & 0x0F);
                else if (settings.channelMode == SENDER_CHANNEL_ALL)
                    source.channels = kChannels;
            }
            // Made once as it goes out: the channel changes neither the variable byte nor the
            // checksum, which covers no status byte.
            bool failed = false;
            const SENDER_MESSAGE message = Make(source, 0, m_Count + 1, &failed);
            if (failed) {
                if (all)
                    m_Error.Format("Error in message %d (%s) assigned to slider %d.\nCannot compute checksum.\nNot "
                                   "possible to send messages!",
                                   message.number, message.description.GetString(), s + 1);
                else
                    m_Error.Format("Error inselected message (%s) assigned to slider %d.\nCannot compute "
                                   "checksum.\nMessage cannot be sent!",
                                   message.description.GetString(), s + 1);
                // Entries planned earlier in this call have already written their values to the
                // store; the failure does not undo that.
                return false;
            }
            if (entry >= 0) {
                // The store keeps the values of the last call.
                if (message.varIndex >= 0)
                    store->Bytes(entry)[message.varIndex] = message.bytes[message.varIndex];
                if (message.csIndex >= 0)
                    store->Bytes(entry)[message.csIndex] = message.bytes[message.csIndex];
            }
            m_Sources.push_back(source);
            m_Count += source.channels;
            // Each message takes one preview line more than it has bytes: three bytes on 16
            // channels add 16 messages and 64 lines.
            m_Lines += static_cast<size_t>(source.channels) * static_cast<size_t>(length + 1);
            return true;
        };
        bool planned = true;
        if (settings.mode == 0) {
            if (choice >= 1 && choice <= kControllerChoices)
                planned = add(-1);
        } else if (!store) {
            // Without a store a slot that needs one is skipped, not treated as an error.
            continue;
        } else if (choice == SENDER_CHOICE_ALL) {
            // Every message of the selected files, run by run.
            const std::vector<CMessageFileStore::FILE_RUN>& runs = store->Runs();
            for (size_t r = 0; r < runs.size() && planned; ++r) {
                if (!FileSelected(fileSelected, runs[r].fileIndex))
                    continue;
                // A run ends where the next begins, the last one at the entry count: runs starting
                // at 0 and 10 among 25 entries cover 0 to 9 and 10 to 24.
                const int end = r + 1 < runs.size() ? runs[r + 1].first : store->Count();
                for (int i = runs[r].first; i < end && planned; ++i)
                    planned = add(i);
            }
        } else {
            // Choice 2 is the first stored entry; smaller choices give a negative index and plan
            // nothing.
            const int index = choice - 2;
            if (index >= 0 && index < store->Count() && FileSelected(fileSelected, store->FileIndex(index)))
                planned = add(index);
        }
        if (!planned) {
            // Clear empties m_Error, so the text is saved and put back.
            CString error = m_Error;
            Clear();
            m_Failed = true;
            m_Error = error;
            return false;
        }
    }
    return true;
}

SENDER_MESSAGE CSenderMessages::Message(size_t n) const
{
    if (n >= m_Count)
        return SENDER_MESSAGE{};
    // Finds the first source starting after n; the one before it holds n. With starts 0, 1 and 17,
    // n = 5 belongs to the source at 1, repetition 4. The range check above guarantees that a
    // previous source exists.
    auto after = std::upper_bound(m_Sources.begin(), m_Sources.end(), n,
                                  [](size_t i, const SOURCE& source) { return i < source.firstMessage; });
    const SOURCE& source = *std::prev(after);
    return Make(source, static_cast<int>(n - source.firstMessage), n + 1, nullptr);
}

CString CSenderMessages::Line(size_t line) const
{
    if (line >= m_Lines)
        return CString();
    auto after = std::upper_bound(m_Sources.begin(), m_Sources.end(), line,
                                  [](size_t i, const SOURCE& source) { return i < source.firstLine; });
    const SOURCE& source = *std::prev(after);
    const size_t perMessage = static_cast<size_t>(source.length) + 1;
    const size_t within = line - source.firstLine;
    const size_t repetition = within / perMessage;
    const SENDER_MESSAGE message =
        Make(source, static_cast<int>(repetition), source.firstMessage + repetition + 1, nullptr);
    return SenderPreviewLine(message, static_cast<int>(within % perMessage));
}
