// The Cantara-2 sound module's own model code (instrument 0), which the generic instrument code
// calls: its set-up (names, sound list, sixteen parts, SysEx identity), its parts, its sound
// filter, its value texts and part labels, its page check and its own parameter message, the
// expansion load request. The module's page routines (slots, drag image, page mouse) belong to the
// panel views.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/instruments/PartLut.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

class CInstrument;
class CInstrumentApplication;
class CInstrumentPart;
class CWorkspaceSettings;
struct PARAMETER_MESSAGE_TYPE;
struct SOUND_TYPE;

constexpr int SOUND_MODULE_SOUNDS = 5739;
constexpr int SOUND_MODULE_MELODIC = 5518;
constexpr int SOUND_MODULE_DRUM_SETS = 221;
constexpr int SOUND_MODULE_PARTS = 16;
constexpr int SOUND_MODULE_SLOTS = 4;
// The module's subpages (view kind 4).
constexpr int SOUND_MODULE_PAGE_EXPANSION = 3;  // the boards and the four slots
constexpr int SOUND_MODULE_PAGE_MIXER = 5;
// The part filters of the module: categories, banks, favourite ranks.
constexpr int SOUND_MODULE_CATEGORY_ENTRIES = 38;
constexpr int SOUND_MODULE_BANK_ENTRIES = 39;
constexpr int SOUND_MODULE_FAVORITE_ENTRIES = 5;
// The rows of the bank table that are expansion boards (board code = row - 9, 1 to 18).
constexpr int SOUND_MODULE_FIRST_BOARD_ROW = 10;
constexpr int SOUND_MODULE_LAST_BOARD_ROW = 27;
// The module's own parameter message (its value 1 is the parameter number).
constexpr int PARAMETER_KIND_SOUND_MODULE = 701;
// The expansion load request: F0 41 dev 00 00 64 11 0F 00 30 00 b1 b2 b3 b4 cs F7.
constexpr int SOUND_MODULE_LOAD_REQUEST_SIZE = 17;
constexpr int SOUND_MODULE_CHECKSUM_START = 7;

// One row of the module's sound table.
struct SOUND_MODULE_ROW {
    char Name[31];
    BYTE Category;   // row of SOUND_CATEGORY
    std::int32_t Type;
    BYTE BankRow;    // row of SOUND_BANK
    BYTE BankMSB;
    BYTE BankLSB;
    BYTE Program;
    BYTE SecondProgram;  // 255: none
};

// The sound table: 5518 melodic sounds, then 221 drum sets.
const SOUND_MODULE_ROW* SoundModuleTable(int* count);

// The module's own members, besides its instrument object (there is one module). Used on the
// user-interface thread; the changed flag from any thread.
struct SOUND_MODULE_DATA {
    SUBPART_LUT Records[2] = {};     // shaped like a sub-part table, with the table defaults
    std::int32_t MixerPart = 0;      // the part chosen on the module's subpage 5
    std::atomic<BYTE> Changed{0};
    std::int32_t Slots[SOUND_MODULE_SLOTS] = {-1, -1, -1, -1};  // bank rows in slots A to D; -1 empty
};
SOUND_MODULE_DATA& SoundModuleData();

// Sets up the application's sound-module instrument (names, sound list, parts, tables); 0 success,
// 1 when the application has no module or the sounds or parts cannot be had.
int SoundModuleInitInstrument(CInstrumentApplication* app);
// Sets up one part of the module: channel of its number, sound-list mode 5, the module's filters
// with the user banks hidden.
void SoundModuleInitPart(CInstrumentPart* part, int number, CInstrumentApplication* app);
// Whether the module offers the sound to the part: its bank filter (by the board byte) and its
// category filter (related categories folded together) may hide it.
bool SoundModuleIsParameterAvailable(const SOUND_TYPE* sound, const CInstrumentPart* part);
// The category that the module's category filter decides a sound of this category by.
int SoundModuleFoldCategory(int category);
// True when it made a text for one of the module's own display types (16, 18, 38, 56); unit
// appends " Hz" to the filter frequencies.
bool SoundModuleFormatValue(int type, int value, bool unit, CString* text);
// The module's label of a part (number from 1): "Part 03", "Drums 10", "Part 03-B".
void SoundModuleGetPartName(const CInstrument* module, int labelKind, CString* text, bool shortForm, int number,
                            int subPart, const CWorkspaceSettings* settings);
// Whether the module has a page for the current operation mode (0 to 6); otherwise the message
// box and false.
bool SoundModuleCheckModePage(CInstrumentApplication* app);
// The module's own message (kind 701): the expansion load request for the four slots. Any other
// kind sends nothing.
void SoundModuleSendParameter(CInstrument* module, CInstrumentPart* part, int subPart, int entry, int value,
                              PARAMETER_MESSAGE_TYPE* message, CInstrumentApplication* app);
// The board code of a bank row in a slot: row - 9 for the expansion boards, else 0.
int SoundModuleBoardCode(int bankRow);
// The 17 bytes of the load request for the slots as they are (checksum byte 0: the sender writes it).
void SoundModuleBuildLoadRequest(const CInstrument* module, BYTE request[SOUND_MODULE_LOAD_REQUEST_SIZE]);
// The mixer part of subpage 5 (-1 for other subpages), and storing it there.
int SoundModuleGetMixerPart(int subpage);
void SoundModuleSetMixerPart(int subpage, int part);
// Sets the module's changed flag.
void SoundModuleMarkChanged();
bool SoundModuleIsChanged();
// The module's configuration send: it sends nothing and returns 0.
int ReturnFalse();
