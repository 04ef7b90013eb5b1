/*
 * Null-tolerant helpers that fill, read and change a parameter message in place, plus one that
 * resets a panel page. A null message makes the writers do nothing and the single-field getters
 * return a fixed fallback. The writers differ in what they accept: the combined setter takes
 * negative arguments as "leave this field", while the single-field setters store what they are
 * given.
 */
#include "app/instruments/ParameterMessage.h"

void ParameterMessageInit(PARAMETER_MESSAGE_TYPE* message)
{
    if (message)
        *message = PARAMETER_MESSAGE_TYPE{};
}

void ParameterMessageReset(PARAMETER_MESSAGE_TYPE* message)
{
    ParameterMessageInit(message);
}

// Id, Flag and ValueWord keep their initial values; a caller that needs them sets them afterwards.
PARAMETER_MESSAGE_TYPE ParameterMessageMake(int kind, int value1, int value2, int value3, int value4)
{
    PARAMETER_MESSAGE_TYPE message;
    ParameterMessageInit(&message);
    message.Kind = kind;
    message.Value1 = value1;
    message.Value2 = value2;
    message.Value3 = value3;
    message.Value4 = value4;
    return message;
}

// Copies the whole structure, Id and Flag included, which a get followed by a set would not carry
// over.
void ParameterMessageCopy(PARAMETER_MESSAGE_TYPE* target, const PARAMETER_MESSAGE_TYPE* source)
{
    if (target && source)
        *target = *source;
}

// Each output may be null when it is not wanted. With a null message the outputs stay untouched,
// so callers should initialise them.
void ParameterMessageGet(const PARAMETER_MESSAGE_TYPE* message, int* kind, int* value1, int* value2, int* value3,
                         int* value4, int* valueWord)
{
    if (!message)
        return;
    if (kind)
        *kind = message->Kind;
    if (value1)
        *value1 = message->Value1;
    if (value2)
        *value2 = message->Value2;
    if (value3)
        *value3 = message->Value3;
    if (value4)
        *value4 = message->Value4;
    if (valueWord)
        *valueWord = message->ValueWord;
}

void ParameterMessageSet(PARAMETER_MESSAGE_TYPE* message, int kind, int value1, int value2, int value3, int value4,
                         int valueWord)
{
    if (!message)
        return;
    if (kind >= 0)
        message->Kind = kind;
    if (value1 >= 0)
        message->Value1 = value1;
    if (value2 >= 0)
        message->Value2 = value2;
    if (value3 >= 0)
        message->Value3 = value3;
    if (value4 >= 0)
        message->Value4 = value4;
    // The sign is tested after narrowing to 16 bits: 40000 becomes -25536 and is skipped, while
    // 70000 becomes 4464 and is stored.
    if (static_cast<std::int16_t>(valueWord) >= 0)
        message->ValueWord = static_cast<std::int16_t>(valueWord);
}

// Sums are not clamped, so a negative offset can take a value below 0, which the combined setter
// would never store.
void ParameterMessageAddOffsets(PARAMETER_MESSAGE_TYPE* message, const int* offset1, const int* offset2,
                                const int* offset3, const int* offset4)
{
    if (!message)
        return;
    if (offset1)
        message->Value1 += *offset1;
    if (offset2)
        message->Value2 += *offset2;
    if (offset3)
        message->Value3 += *offset3;
    if (offset4)
        message->Value4 += *offset4;
}

// Unlike the combined setter, this also stores negative words; only the low 16 bits are kept.
void ParameterMessageSetWord(PARAMETER_MESSAGE_TYPE* message, int valueWord)
{
    if (message)
        message->ValueWord = static_cast<std::int16_t>(valueWord);
}

void ParameterMessageSetId(PARAMETER_MESSAGE_TYPE* message, int id)
{
    if (message)
        message->Id = id;
}

int ParameterMessageGetId(const PARAMETER_MESSAGE_TYPE* message)
{
    // A stored Id of -1 looks the same to the caller as a null message.
    return message ? message->Id : -1;
}

void ParameterMessageSetFlag(PARAMETER_MESSAGE_TYPE* message, BYTE flag)
{
    if (message)
        message->Flag = flag;
}

BYTE ParameterMessageGetFlag(const PARAMETER_MESSAGE_TYPE* message)
{
    return message ? message->Flag : 0;
}

int ParameterMessageGetKind(const PARAMETER_MESSAGE_TYPE* message)
{
    return message ? message->Kind : PARAMETER_KIND_NONE;
}

void ParameterMessageSetKind(PARAMETER_MESSAGE_TYPE* message, int kind)
{
    if (message)
        message->Kind = kind;
}

void PanelPageInit(PANEL_PAGE_TYPE* page)
{
    if (page)
        *page = PANEL_PAGE_TYPE{};
}
