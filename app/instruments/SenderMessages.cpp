#include "app/instruments/SenderMessages.h"

#include <algorithm>
#include <cstring>

#include "suite/MidiNames.h"

namespace {

bool IsChannelStatus(BYTE status)
{
    return status >= 0x80 && status <= 0xEF;
}

bool FileSelected(const std::vector<BYTE>& fileSelected, int file)
{
    return file >= 0 && file < static_cast<int>(fileSelected.size()) && fileSelected[static_cast<size_t>(file)] != 0;
}

// The channels a message goes out on: -1 as it stands, else 0 to 15.
std::vector<int> ChannelsOf(const MESSAGE_SENDER_SETTINGS& settings, const BYTE* bytes, int length, bool isBreak)
{
    if (length < 1 || isBreak || !IsChannelStatus(bytes[0]))
        return {-1};
    switch (settings.channelMode) {
    case SENDER_CHANNEL_FIXED:
        return {settings.channel & 0x0F};
    case SENDER_CHANNEL_ALL: {
        std::vector<int> all;
        for (int c = 0; c < 16; ++c)
            all.push_back(c);
        return all;
    }
    default:
        return {-1};
    }
}

} // namespace

CString SenderControllerText(int controller)
{
    char name[64] = {};
    const auto number = static_cast<unsigned char>(controller & 0x7F);
    ControllerGetName(&number, name);
    CString text;
    text.Format("CC %2d (%s)", controller, name);
    return text;
}

bool SenderSlotVaries(const MESSAGE_SENDER_SETTINGS& settings, int slot, const std::vector<MESSAGE_FILE_ENTRY>& entries)
{
    if (slot < 0 || slot >= SENDER_SLOTS)
        return false;
    const int choice = settings.slotChoice[slot];
    if (choice == SENDER_CHOICE_DISABLED)
        return false;
    if (settings.mode == 0)
        return true;
    if (choice == SENDER_CHOICE_ALL) {
        for (const MESSAGE_FILE_ENTRY& entry : entries)
            if (entry.varIndex >= 0)
                return true;
        return false;
    }
    const int index = choice - 2;
    return index >= 0 && index < static_cast<int>(entries.size()) && entries[static_cast<size_t>(index)].varIndex >= 0;
}

SENDER_MESSAGES BuildSenderMessages(const MESSAGE_SENDER_SETTINGS& settings, int slot,
                                    std::vector<MESSAGE_FILE_ENTRY>* entries, const std::vector<BYTE>& fileSelected)
{
    SENDER_MESSAGES result;
    std::vector<MESSAGE_FILE_ENTRY> none;
    std::vector<MESSAGE_FILE_ENTRY>& loaded = entries ? *entries : none;
    const int firstSlot = slot < 0 ? 0 : slot;
    const int lastSlot = slot < 0 ? SENDER_SLOTS - 1 : slot;
    int number = 0;
    for (int s = firstSlot; s <= lastSlot && s < SENDER_SLOTS; ++s) {
        const int choice = settings.slotChoice[s];
        const int value = settings.slotValue[s] & 0x7F;
        if (choice == SENDER_CHOICE_DISABLED)
            continue;

        // The source messages of the slot: (entry index or -1, bytes, length, var, cs, description).
        struct Source {
            int entry;
            const BYTE* bytes;
            int length;
            int varIndex;
            int csIndex;
            CString description;
        };
        std::vector<Source> sources;
        BYTE controllerBytes[3] = {0xB0, 0, 0};
        if (settings.mode == 0) {
            if (choice < 1 || choice > 128)
                continue;
            controllerBytes[1] = static_cast<BYTE>(choice - 1);
            sources.push_back(Source{-1, controllerBytes, 3, 2, -1, SenderControllerText(choice - 1)});
        } else if (choice == SENDER_CHOICE_ALL) {
            for (size_t i = 0; i < loaded.size(); ++i)
                if (FileSelected(fileSelected, loaded[i].fileIndex))
                    sources.push_back(Source{static_cast<int>(i), loaded[i].bytes, loaded[i].byteCount,
                                             loaded[i].varIndex, loaded[i].csIndex, loaded[i].description});
        } else {
            const int index = choice - 2;
            if (index < 0 || index >= static_cast<int>(loaded.size()))
                continue;
            const MESSAGE_FILE_ENTRY& e = loaded[static_cast<size_t>(index)];
            if (!FileSelected(fileSelected, e.fileIndex))
                continue;
            sources.push_back(Source{index, e.bytes, e.byteCount, e.varIndex, e.csIndex, e.description});
        }

        for (const Source& source : sources) {
            const bool isBreak = source.description == "BREAK";
            const int length = source.length < 0 ? 0 : std::min(source.length, MESSAGE_FILE_MAX_BYTES);
            for (int channel : ChannelsOf(settings, source.bytes, length, isBreak)) {
                SENDER_MESSAGE message;
                message.slot = s;
                message.number = ++number;
                message.entry = source.entry;
                message.numbered = (settings.mode == 1 && choice == SENDER_CHOICE_ALL) ||
                                   settings.channelMode == SENDER_CHANNEL_ALL;
                message.isBreak = isBreak;
                message.description = source.description;
                message.length = length;
                message.varIndex = source.varIndex < length ? source.varIndex : -1;
                message.csIndex = source.csIndex < length ? source.csIndex : -1;
                std::memcpy(message.bytes, source.bytes, static_cast<size_t>(length));
                if (channel >= 0)
                    message.bytes[0] = static_cast<BYTE>((message.bytes[0] & 0xF0) | channel);
                if (message.varIndex >= 0)
                    message.bytes[message.varIndex] = static_cast<BYTE>(value);
                if (message.csIndex >= 0) {
                    message.bytes[message.csIndex] = 0;
                    const int sum = MessageFileChecksum(message.bytes, length);
                    if (sum > 0x7F) {
                        result.messages.clear();
                        result.failed = true;
                        if (choice == SENDER_CHOICE_ALL && settings.mode == 1)
                            result.error.Format("Error in message %d (%s) assigned to slider %d.\nCannot compute "
                                                "checksum.\nNot possible to send messages!",
                                                message.number, message.description.GetString(), s + 1);
                        else
                            result.error.Format("Error inselected message (%s) assigned to slider %d.\nCannot "
                                                "compute checksum.\nMessage cannot be sent!",
                                                message.description.GetString(), s + 1);
                        return result;
                    }
                    message.bytes[message.csIndex] = static_cast<BYTE>(sum);
                }
                if (source.entry >= 0) {
                    // The entry keeps the values of the last send.
                    MESSAGE_FILE_ENTRY& e = loaded[static_cast<size_t>(source.entry)];
                    if (message.varIndex >= 0)
                        e.bytes[message.varIndex] = message.bytes[message.varIndex];
                    if (message.csIndex >= 0)
                        e.bytes[message.csIndex] = message.bytes[message.csIndex];
                }
                result.messages.push_back(message);
            }
        }
    }
    return result;
}

void SenderPreviewLines(const SENDER_MESSAGE& message, std::vector<CString>* lines)
{
    if (!lines)
        return;
    for (int i = 0; i < message.length; ++i) {
        const char* mark = i == message.csIndex ? " cs" : i == message.varIndex ? " var" : "";
        CString& line = lines->emplace_back();
        if (message.numbered)
            line.Format("%03d-%03d%s\t%02X\t%03d", message.number, i + 1, mark, message.bytes[i], message.bytes[i]);
        else
            line.Format("%03d%s\t%02X\t%03d", i + 1, mark, message.bytes[i], message.bytes[i]);
    }
    lines->emplace_back().Format("%s", "----------------------");
}
