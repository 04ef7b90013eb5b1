// Names of notes, controllers and channel summaries, sizes and frequencies of channel messages,
// and the list colours of event classes.
#pragma once

#include "platform/base/Types.h"
#include "suite/MiruvoApi.h"

class CDataMIDI;

// "%s%d" of the note's two-character name ("C ", "C#", ...) and its octave (note / 12 - 1):
// 60 gives "C 4". out holds at least 8 characters.
MIRUVO_API void NoteGetName(const unsigned char* note, char* out);
// The long name of a controller; "UNKNOWN" for 128 and above. out holds at least 32 characters.
MIRUVO_API void ControllerGetName(const unsigned char* controller, char* out);
// With shortName, controllers 2 and 70 get their short names; all others are the same.
MIRUVO_API void ControllerGetName(const unsigned char* controller, char* out, bool shortName);
// Bytes of a channel message by its status class: 3, 2, or 0 outside 0x80-0xEF.
MIRUVO_API int ChannelMessageSize(const CDataMIDI* data);
// Frequency in Hz of the note data1: the pitch class's base frequency doubled note / 12 times
// (note 69 gives 880.0).
MIRUVO_API double NoteGetFrequency(const CDataMIDI* data);
// The text of a track's channel summary code ("Ch 10", "no channel data", ...); any other code
// leaves out unchanged.
MIRUVO_API void ChannelSummaryGetText(int code, char* out);
// The list colour of an event class (0x80, 0x90, ... 0xF0; red in the low byte); 0 for any other
// value.
MIRUVO_API DWORD StatusGetColour(int statusClass);
