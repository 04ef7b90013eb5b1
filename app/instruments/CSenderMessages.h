// The messages of one call of the message sender (a preview or a send), made one at a time when
// they are asked for. The plan holds, per slot in order, its sources (a control change, one message
// of the files, or every message of the selected files), each on one channel or on all sixteen;
// a message and a preview line are made from the store when asked for, so that a call over every
// message of large files holds little more than a few words per message.
//
// Planning makes every message once, as a send would: a checksum that cannot be computed stops the
// call before anything is shown or sent, and the variable and checksum bytes are written into the
// store (its messages keep the values of the last call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/instruments/SenderMessages.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CSenderMessages {
public:
    // The messages of one slot (0 to 5) or of all slots (-1). Disabled slots are skipped, as are
    // choices that name no message and messages of files not selected (fileSelected: per file 1
    // when selected). False when a checksum cannot be computed: the plan then holds no message and
    // Error() is the text of the box.
    bool Plan(const MESSAGE_SENDER_SETTINGS& settings, int slot, CMessageFileStore* store,
              const std::vector<BYTE>& fileSelected);
    void Clear();

    bool Failed() const { return m_Failed; }
    const CString& Error() const { return m_Error; }
    // The messages, channel repetitions included.
    size_t Count() const { return m_Count; }
    // Message n (below Count()); one of 0 bytes when the store no longer holds it.
    SENDER_MESSAGE Message(size_t n) const;
    // The preview: per message a line per byte, then the separator line (SenderPreviewLine).
    size_t LineCount() const { return m_Lines; }
    CString Line(size_t line) const;

private:
    // A source: a message of the store (entry) or the control change of its slot (entry -1), on
    // channel (-1 as it stands, 0 to 15) or, with 16 channels, on channel 0 to 15 in turn.
    struct SOURCE {
        std::int32_t entry;
        std::uint8_t slot;
        std::int8_t channel;
        std::uint8_t channels;
        std::uint8_t length;
        bool numbered;
        size_t firstMessage;
        size_t firstLine;
    };

    // The message of the source on its repetition-th channel, number within the call; a checksum
    // that cannot be computed sets *checksumFailed.
    SENDER_MESSAGE Make(const SOURCE& source, int repetition, size_t number, bool* checksumFailed) const;

    MESSAGE_SENDER_SETTINGS m_Settings;
    const CMessageFileStore* m_pStore = nullptr;
    std::vector<SOURCE> m_Sources;
    size_t m_Count = 0;
    size_t m_Lines = 0;
    bool m_Failed = false;
    CString m_Error;
};
