/*
 * Makes the texts for the message sender's slots and decides whether a slot has a value to vary.
 * It works from the settings, the message and the file store it is given, and changes none of
 * them.
 */
#include "app/instruments/SenderMessages.h"

#include "suite/MidiNames.h"

CString SenderControllerText(int controller)
{
    char name[64] = {};
    const auto number = static_cast<unsigned char>(controller & 0x7F);
    ControllerGetName(&number, name);
    CString text;
    text.Format("CC %2d (%s)", controller, name);
    return text;
}

bool SenderSlotVaries(const MESSAGE_SENDER_SETTINGS& settings, int slot, const CMessageFileStore& store)
{
    if (slot < 0 || slot >= SENDER_SLOTS)
        return false;
    const int choice = settings.slotChoice[slot];
    if (choice == SENDER_CHOICE_DISABLED)
        return false;
    // Mode 0 must be settled first, because there choice 1 is controller 0, while in mode 1 the
    // same number is SENDER_CHOICE_ALL.
    if (settings.mode == 0)
        return true;
    if (choice == SENDER_CHOICE_ALL)
        return store.AnyVariable();
    // Choice 2 is message 0. A negative choice, or one past the loaded messages, gives false
    // before VarIndex is asked.
    const int index = choice - 2;
    return index >= 0 && index < store.Count() && store.VarIndex(index) >= 0;
}

CString SenderPreviewLine(const SENDER_MESSAGE& message, int line)
{
    CString text;
    if (line < 0 || line >= message.length) {
        text = "----------------------";
        return text;
    }
    const char* mark = line == message.csIndex ? " cs" : line == message.varIndex ? " var" : "";
    const BYTE byte = message.bytes[line];
    if (message.numbered)
        text.Format("%03d-%03d%s\t%02X\t%03d", message.number, line + 1, mark, byte, byte);
    else
        text.Format("%03d%s\t%02X\t%03d", line + 1, mark, byte, byte);
    return text;
}
