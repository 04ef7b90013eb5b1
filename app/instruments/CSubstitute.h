// One sub-track of a song or style element: where it comes from (its track, original sound and the
// instrument the file was made for) and what plays it now (instrument, part, sub-part, the sound
// selected or suggested, and the part-parameter values to send). Stored in songs as a 24-byte
// SysEx record of the program's own (0x5E 0xD7).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Types.h"
#include "suite/Patch.h"

class CInstrument;
class CInstrumentApplication;
class CInstrumentPart;
struct SOUND_TYPE;

constexpr int SUBSTITUTE_VALUES = 170;
constexpr int SUBSTITUTE_RECORD_SIZE = 24;
constexpr int SUBSTITUTE_ENTRY_SOUND = 320;  // SetParameterValue: the whole packed sound key

// General MIDI plays drum sets on channel 10; GM2 keeps them in this bank.
constexpr int GM_DRUM_CHANNEL = 9;
constexpr BYTE GM_DRUM_BANK_MSB = 120;

// The bank MSB that a file made for an instrument of this General MIDI level (0 none) means with
// the MSB it sends on a channel (0xFF none): channel 10 plays the drum bank unless an MSB other
// than 0 names another.
BYTE GmChannelBankMsb(int gmLevel, int channel, BYTE msb);

// The part-parameter entries that form a part's controller set, in the order of the part-settings
// record and of the substitute's CSV text block.
constexpr int GUI_CONTROLLER_COUNT = 58;
extern const int GUI_CONTROLLER_LIST[GUI_CONTROLLER_COUNT];

// Sound states of a stored substitute (bits 4 and up of its flags byte).
constexpr int SUBSTITUTE_SOUND_NONE = 0;
constexpr int SUBSTITUTE_SOUND_SUGGESTED = 1;
constexpr int SUBSTITUTE_SOUND_SELECTED = 2;

class CSubstitute {
public:
    CSubstitute();
    CSubstitute(const CSubstitute& other);
    CSubstitute& operator=(const CSubstitute& other);
    ~CSubstitute();

    // Every field to "none" but m_FirstNoteTick.
    void Reset();
    // Only the new assignment: part, sub-part, instrument, both sounds, spare and values.
    void ResetAssignment();
    // Instrument, part, sub-part, both sounds and the values of another substitute.
    void CopyAssignment(const CSubstitute* other);
    // The assigned part when the instrument has it within its parts and the part has its look-up
    // table; null otherwise.
    CInstrumentPart* GetAssignedPart() const;

    // Entries 0 to 169 store the value (0, 32 and 128 also update the selected sound's bytes);
    // SUBSTITUTE_ENTRY_SOUND sets the selected sound and entries 0, 32, 128 from it. False for any
    // other index.
    bool SetParameterValue(int index, int value);
    // The value of entry 0 to 169 (0xFF unset); 0xFF for other entries.
    int GetParameterValue(int entry) const;

    // The name of the original sound into text, or into m_OriginalSoundName when text is null:
    // "**Unknown**" without the original instrument, else its sound's name or the patch text.
    void FormatOriginalSoundName(CString* text, CInstrumentApplication* app);
    // The sound the original patch names on the original instrument; none when there is none. On
    // channel 10 of a General MIDI original whose bank is unset or 0 it is the drum set of the
    // program (the GM2 instrument's: GM has none of its own).
    SOUND_TYPE* FindOriginalSound(CInstrumentApplication* app) const;

    // Writes the record into 24 bytes that the caller has cleared. patch: the sub-part's sound key,
    // or null for none; state is stored with it, mute (the track's m_Mute) and scope (the track's
    // m_SettingsScope) beside it. Result 0.
    int BuildRecord(BYTE* record, const int* patch, int state, int mute, int scope) const;
    // Reads a record of 24 bytes; 1 (nothing changed) when it does not start with 0x5E 0xD7. The
    // out values (each may be null): the stored sound key with unset bytes 0xFF, its state, the
    // mute flag and whether the track uses the general settings. A part assigned before the read
    // takes the stored receive channel and drum flag.
    int ParseRecord(const BYTE* record, int* patch, int* state, int* mute, int* general, CInstrumentApplication* app);

    // The substitute's text block (nine lines; with csv the controller list follows, cells
    // separated by ';', otherwise by blanks). Nothing without a file.
    void WriteText(FILE* file, bool csv) const;

    std::int32_t m_Track;                 // song track 0 to 31; -1 none (control track: a negative mark)
    std::int32_t m_SubTrack;              // sub-track index; -1 none
    MIDI_PATCH_TYPE m_OriginalPatch;      // the sub-track's sound as found in the file
    CString m_OriginalSoundName;
    std::int16_t m_OriginalInstrumentId;  // the instrument the file was made for; INSTRUMENT_NONE none
    std::int32_t m_OriginalTrack;         // track number in the file; -1 none
    CString m_OriginalTrackName;
    std::int32_t m_OriginalChannel;       // MIDI channel 0 to 15 in the file; -1 none
    CInstrument* m_pInstrument;           // the assigned instrument (not owned)
    std::int16_t m_InstrumentId;          // INSTRUMENT_NONE none
    std::int32_t m_PartIndex;             // -1 none
    std::int32_t m_SubPart;               // -1 none
    std::int64_t m_Spare;                 // copied, read by nothing
    std::int32_t m_SelectedSound;         // packed key: program | MSB << 8 | LSB << 16; -1 none
    std::int32_t m_SuggestedSound;        // the same form; -1 none
    BYTE m_Values[SUBSTITUTE_VALUES];     // per Controller4Parts entry; 0xFF unset
    std::int32_t m_EventCount;            // events of the sub-track, shared ones included
    BYTE m_HasChannelData;                // 1: the track has channel messages
    BYTE m_HasNotes;                      // 1: the sub-track has notes
    std::int32_t m_FirstNoteTick;         // tick of the first note-on; -1 none
};

// The substitutes of a song or of a style element: what the instruments post part values into and
// send substitutions from.
class CSubstituteList {
public:
    std::vector<CSubstitute> m_Substitutes;
};

// The text of a sub-track index: 'A' to 'Z' for 0 to 25, 'a' to 'z' for 26 to 51, '0' to '9' for
// 52 to 61, '#' beyond; empty for a negative index. buffer holds at least 2 characters.
void SubTrackLetter(int index, char* buffer);
