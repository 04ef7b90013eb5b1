// Bank select and program as a packed record, and the free functions on it.
#pragma once

#include <cstdint>

#include "suite/MiruvoApi.h"

// Bank select MSB (controller 0), LSB (controller 32) and program; 0xFF = not set.
struct MIDI_PATCH_TRIPLE {
    unsigned char BankMSB;
    unsigned char BankLSB;
    unsigned char Program;
};

// The triple and its id LSB << 16 | MSB << 8 | program (0xFFFFFF = not set).
struct MIDI_PATCH_TYPE {
    unsigned char BankMSB;
    unsigned char BankLSB;
    unsigned char Program;
    int ID;
};

constexpr int PATCH_ID_NONE = 0xFFFFFF;

MIRUVO_API void PatchInit(MIDI_PATCH_TYPE* patch);
MIRUVO_API void PatchDetermineID(MIDI_PATCH_TYPE* patch);
MIRUVO_API int PatchDetermineID(unsigned char program, unsigned char msb, unsigned char lsb);
MIRUVO_API int PatchDetermineID(const MIDI_PATCH_TRIPLE* triple);
MIRUVO_API void PatchSetValues(MIDI_PATCH_TYPE* patch, unsigned char program, unsigned char msb, unsigned char lsb);
// The three bytes from the id: program bits 0-7, MSB bits 8-15, LSB bits 16-23.
MIRUVO_API void PatchUnpackID(MIDI_PATCH_TYPE* patch);
MIRUVO_API void PatchTripleInit(MIDI_PATCH_TRIPLE* triple);
// Banks without sound names: MSB 111 or 127, and MSB 120 with LSB 0.
MIRUVO_API bool BankIsSpecial(unsigned char program, unsigned char msb, unsigned char lsb);
// MSB 120, 111 or 127; only the MSB is read.
MIRUVO_API bool BankIsSpecialMsb(unsigned char program, unsigned char msb, unsigned char lsb, int unused);
MIRUVO_API bool PatchHasSpecialBank(const MIDI_PATCH_TYPE* patch);
MIRUVO_API bool BankIsPerformance(unsigned char msb);
// From one packed integer: byte 0 (MSB) in bits 0-7, LSB in 8-15, program in 16-23, the id in
// bits 32-63.
MIRUVO_API void PatchAssign(MIDI_PATCH_TYPE* patch, std::uint64_t packed);
MIRUVO_API void PatchTripleSet(MIDI_PATCH_TRIPLE* triple, std::uint64_t packed);
// Tracked by default: 7, 10, 11, 71-78, 91, 93.
MIRUVO_API bool PatchControllerIsTracked(int controller);
// 64 for controllers 10 and 71-78, else 0.
MIRUVO_API int PatchControllerDefault(int controller);
