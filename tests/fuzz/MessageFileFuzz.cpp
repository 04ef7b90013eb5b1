// Reads arbitrary bytes as a message file, decimal and hexadecimal, and builds the sender's
// messages of every loaded message with a slider value and a channel mode from the first byte: no
// message may exceed its limits, and every variable or checksum byte lies inside its message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/instruments/SenderMessages.h"
#include "platform/base/MessageBox.h"
#include "tests/fuzz/QuietLog.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    if (size < 1)
        return 0;
    const BYTE control = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    std::vector<MESSAGE_FILE_ENTRY> entries;
    for (bool hexadecimal : {false, true}) {
        MESSAGE_FILE_RESULT result = ReadMessageFileText(text, size - 1, hexadecimal, "fuzz", hexadecimal ? 1 : 0,
                                                         &entries);
        Check(result.added >= 0 && !result.outOfMemory);
    }
    for (const MESSAGE_FILE_ENTRY& e : entries) {
        Check(e.byteCount >= 0 && e.byteCount <= MESSAGE_FILE_MAX_BYTES);
        Check(std::memchr(e.description, 0, sizeof(e.description)) != nullptr);
        Check(e.varIndex < e.byteCount && e.csIndex < e.byteCount);
        Check(e.byteCount <= 1 || e.bytes[0] != 0xFF);
    }
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = control % 3;
    settings.channel = control >> 4;
    settings.slotChoice[0] = SENDER_CHOICE_ALL;
    settings.slotValue[0] = control & 0x7F;
    for (int s = 1; s < SENDER_SLOTS; ++s)
        settings.slotChoice[s] = 2 + (control * s) % (static_cast<int>(entries.size()) + 2);
    SENDER_MESSAGES messages = BuildSenderMessages(settings, -1, &entries, {1, 1});
    Check(!messages.failed || messages.messages.empty());
    std::vector<CString> lines;
    for (const SENDER_MESSAGE& m : messages.messages) {
        Check(m.length >= 0 && m.length <= MESSAGE_FILE_MAX_BYTES);
        Check(m.varIndex < m.length && m.csIndex < m.length);
        if (m.csIndex >= 0)
            Check(m.bytes[m.csIndex] <= 0x7F);
        SenderPreviewLines(m, &lines);
    }
    return 0;
}
