// A parameter change to be sent or shown, and the page descriptor of a panel document; with their
// small operations.
#pragma once

#include <cstdint>

#include "app/shared/InstrumentIds.h"
#include "platform/base/Types.h"

constexpr int PARAMETER_KIND_NONE = -69;
constexpr int PARAMETER_KIND_PART_EQUALIZER = 450;  // a QL part's equalizer, its values from the part's table
// A QL part's equalizer switch: a song or style part's switch alone; a tone part's whole equalizer.
constexpr int PARAMETER_KIND_PART_EQUALIZER_SWITCH = 360;

struct PARAMETER_MESSAGE_TYPE {
    std::int32_t Kind = PARAMETER_KIND_NONE;  // kind code (CInstrument::SendPartParameter)
    std::int32_t Value1 = 0;                  // address or message bytes, by kind
    std::int32_t Value2 = 0;
    std::int32_t Value3 = 0;
    std::int32_t Value4 = 0;
    std::int16_t ValueWord = 0;  // an extra value kept with the message
    BYTE Flag = 1;               // 0 in the controller, program and sound messages the instrument builds
    std::int32_t Id = -1;        // the parameter's number (a Controller4Parts entry or a model code)
};

// Kind none, the four values 0, value word 0, flag 1, id -1. Reset is the same.
void ParameterMessageInit(PARAMETER_MESSAGE_TYPE* message);
void ParameterMessageReset(PARAMETER_MESSAGE_TYPE* message);
// An initialised message of the kind and the four values.
PARAMETER_MESSAGE_TYPE ParameterMessageMake(int kind, int value1 = 0, int value2 = 0, int value3 = 0, int value4 = 0);
void ParameterMessageCopy(PARAMETER_MESSAGE_TYPE* target, const PARAMETER_MESSAGE_TYPE* source);
// Kind, the four values and the value word; null outputs are skipped.
void ParameterMessageGet(const PARAMETER_MESSAGE_TYPE* message, int* kind, int* value1, int* value2, int* value3,
                         int* value4, int* valueWord);
// A negative argument leaves its member unchanged (the value word compared as a 16-bit number);
// flag and id are not touched.
void ParameterMessageSet(PARAMETER_MESSAGE_TYPE* message, int kind, int value1, int value2, int value3, int value4,
                         int valueWord);
// Adds each offset given to its value; a null offset leaves its value alone.
void ParameterMessageAddOffsets(PARAMETER_MESSAGE_TYPE* message, const int* offset1, const int* offset2,
                                const int* offset3, const int* offset4);
void ParameterMessageSetWord(PARAMETER_MESSAGE_TYPE* message, int valueWord);
void ParameterMessageSetId(PARAMETER_MESSAGE_TYPE* message, int id);
int ParameterMessageGetId(const PARAMETER_MESSAGE_TYPE* message);
void ParameterMessageSetFlag(PARAMETER_MESSAGE_TYPE* message, BYTE flag);
BYTE ParameterMessageGetFlag(const PARAMETER_MESSAGE_TYPE* message);
int ParameterMessageGetKind(const PARAMETER_MESSAGE_TYPE* message);
void ParameterMessageSetKind(PARAMETER_MESSAGE_TYPE* message, int kind);

// The kinds of panel view (PANEL_PAGE_TYPE::ViewKind).
constexpr int VIEW_KIND_NONE = 0;
constexpr int VIEW_KIND_INSTRUMENT = 1;       // the instrument's panel
constexpr int VIEW_KIND_PART_MAIN = 2;        // a part's "Main" page
constexpr int VIEW_KIND_PART_MISC = 3;        // a part's "Misc" page
constexpr int VIEW_KIND_INSTRUMENT_PAGE = 4;  // a subpage of the instrument

// A part's page, "Main" or "Misc".
constexpr bool IsPartViewKind(int kind)
{
    return kind == VIEW_KIND_PART_MAIN || kind == VIEW_KIND_PART_MISC;
}

// The page a panel document shows.
struct PANEL_PAGE_TYPE {
    std::int32_t ViewKind = VIEW_KIND_NONE;
    std::int32_t Page = -1;      // part or subpage
    std::int32_t SubPart = -1;
    std::int32_t InstrumentId = INSTRUMENT_NONE;
    std::int32_t Extra = 0;
};

void PanelPageInit(PANEL_PAGE_TYPE* page);
