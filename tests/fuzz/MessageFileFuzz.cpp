// Reads arbitrary bytes as a message file, decimal and hexadecimal, and builds the sender's
// messages of every loaded message with a slider value and a channel mode from the first byte: no
// message may exceed its limits, every variable or checksum byte lies inside its message, the
// store holds no more than a few bytes per byte read, and the preview has a line per byte and
// message.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/instruments/CSenderMessages.h"
#include "app/instruments/MessageFile.h"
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
    CMessageFileStore entries;
    for (bool hexadecimal : {false, true}) {
        MESSAGE_FILE_RESULT result = ReadMessageFileText(text, size - 1, hexadecimal, "fuzz", hexadecimal ? 1 : 0,
                                                         &entries);
        Check(result.added >= 0 && !result.outOfMemory && !result.stopped);
    }
    entries.ShrinkToFit();
    // Per message a record of 8 bytes and at most its line's characters, per file a run.
    Check(entries.BytesHeld() <= 2 * (size - 1) + 8 * static_cast<size_t>(entries.Count()) + 16);
    for (int i = 0; i < entries.Count(); ++i) {
        const MESSAGE_FILE_ENTRY e = entries.Entry(i);
        Check(e.byteCount >= 0 && e.byteCount <= MESSAGE_FILE_MAX_BYTES);
        Check(std::memchr(e.description, 0, sizeof(e.description)) != nullptr);
        Check(e.varIndex < e.byteCount && e.csIndex < e.byteCount);
        Check(e.byteCount <= 1 || e.bytes[0] != 0xFF);
        Check(e.fileIndex == 0 || e.fileIndex == 1);
    }
    MESSAGE_SENDER_SETTINGS settings;
    settings.mode = 1;
    settings.channelMode = control % 3;
    settings.channel = control >> 4;
    settings.slotChoice[0] = SENDER_CHOICE_ALL;
    settings.slotValue[0] = control & 0x7F;
    for (int s = 1; s < SENDER_SLOTS; ++s)
        settings.slotChoice[s] = 2 + (control * s) % (entries.Count() + 2);
    CSenderMessages messages;
    const bool planned = messages.Plan(settings, -1, &entries, {1, 1});
    Check(planned != messages.Failed() && (planned || messages.Count() == 0));
    size_t lines = 0;
    for (size_t n = 0; n < messages.Count(); ++n) {
        const SENDER_MESSAGE m = messages.Message(n);
        Check(m.length >= 0 && m.length <= MESSAGE_FILE_MAX_BYTES);
        Check(m.varIndex < m.length && m.csIndex < m.length);
        if (m.csIndex >= 0)
            Check(m.bytes[m.csIndex] <= 0x7F);
        for (int line = 0; line <= m.length; ++line)
            Check(messages.Line(lines++) == SenderPreviewLine(m, line));
    }
    Check(lines == messages.LineCount());
    return 0;
}
