// The messages of the message sender's six slots: in mode 0 (controller board) a control change
// per slot whose value is the slot's slider; in mode 1 (message files) one message, or every
// message of the selected files, read from message files, with its variable byte set to the
// slider and its checksum computed. Channel messages keep the channel of the file, take a fixed
// one or go out on all sixteen.
#pragma once

#include "app/instruments/CMessageFileStore.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

constexpr int SENDER_SLOTS = 6;
// Slot choices: 0 disabled; mode 0: n = controller n - 1; mode 1: 1 every message of the selected
// files, n >= 2 message n - 2.
constexpr int SENDER_CHOICE_DISABLED = 0;
constexpr int SENDER_CHOICE_ALL = 1;
// Channel modes.
constexpr int SENDER_CHANNEL_FROM_FILE = 0;
constexpr int SENDER_CHANNEL_FIXED = 1;
constexpr int SENDER_CHANNEL_ALL = 2;

struct MESSAGE_SENDER_SETTINGS {
    int mode = 0;  // 0 controller board, 1 message files
    int slotChoice[SENDER_SLOTS] = {};
    int slotValue[SENDER_SLOTS] = {};  // 0 to 127
    int channelMode = SENDER_CHANNEL_FIXED;
    int channel = 0;  // 0 to 15
};

struct SENDER_MESSAGE {
    int slot = 0;       // 0 to 5
    int number = 0;     // 1, 2, ... within one call
    int entry = -1;     // the entry it came from; -1 for a control change
    bool numbered = false;  // every message of the files, or All Channels: lines carry the number
    bool isBreak = false;   // "BREAK": bytes[0] ms of pause, nothing sent
    CString description;
    int length = 0;
    BYTE bytes[MESSAGE_FILE_MAX_BYTES] = {};
    int varIndex = -1;
    int csIndex = -1;
};

// The preview line of a message: for line 0 to length - 1 the byte's line ("%03d%s\t%02X\t%03d",
// numbered ones with the message's number first), for line length the separator.
CString SenderPreviewLine(const SENDER_MESSAGE& message, int line);

// "CC %2d (%s)": the text of a controller choice, with the controller's full name.
CString SenderControllerText(int controller);

// Whether the slot has something to vary (its slider and value buttons are shown): mode 0 when it
// is not disabled; mode 1 when its message has a variable byte, or for "every message" when any
// loaded message has one.
bool SenderSlotVaries(const MESSAGE_SENDER_SETTINGS& settings, int slot, const CMessageFileStore& store);
