// A user-defined instrument, known only from an instrument definition file (*.ins): one list of
// named patches per program 0 to 127 and a list of drum kits that carry their own program. The
// application keeps them in UserInstruments.mvd, one record each (CSoundBox::Write).
//
// Record, little-endian without gaps: id (int16) and two further bytes (the flag, 0); the flag
// (1 byte); name length n (int32) and n characters; for each list 0 to 128 a count (int32) and the
// entries: lists 0 to 127 bank MSB, bank LSB (1 byte each), name length m (int32), m characters;
// list 128 the program first, then as the others; last a count (int32, written 0) of entries of
// the form of lists 0 to 127 that a reader skips.
//
// Ids of user-defined instruments lie in 500 to 32767 and differ from the id of every other record
// alive; SOUND_BOX_EMPTY_ID marks an empty record. The first id of a run comes from the clock, the next ones
// count up from there.
#pragma once

#include <cstdint>
#include <cstdio>

#include "app/instruments/CPatchINS.h"
#include "app/shared/InstrumentIds.h"
#include "platform/base/CString.h"
#include "platform/base/Types.h"

struct SOUND_TYPE;

constexpr int SOUND_BOX_PROGRAMS = 128;
constexpr int SOUND_BOX_DRUM_LIST = 128;  // the list of drum kits
constexpr int SOUND_BOX_LISTS = 129;
constexpr int SOUND_BOX_EMPTY_ID = INSTRUMENT_NONE;
constexpr int USER_INSTRUMENT_ID_FIRST = 500;
constexpr int USER_INSTRUMENT_ID_LAST = 32767;
constexpr int SOUND_BOX_NAME_MAX = 30;  // characters of a patch name in a sound record

// Whether an id is one that a user-defined instrument may have.
inline bool IsUserInstrumentId(int id)
{
    return id >= USER_INSTRUMENT_ID_FIRST && id <= USER_INSTRUMENT_ID_LAST;
}

class CSoundBox {
public:
    CSoundBox();
    ~CSoundBox();
    CSoundBox(const CSoundBox&) = delete;
    CSoundBox& operator=(const CSoundBox&) = delete;

    // Empties the lists, name and path; id SOUND_BOX_EMPTY_ID. The flag keeps its value.
    void Clear();
    // Takes name, path and id of the source (not its flag) and appends copies of its entries to
    // the lists of this record (clear it first).
    void Copy(const CSoundBox& source);

    // Writes the record at the file's position; 0 written, 1 a write failed.
    int Write(FILE* file, int version = 1) const;
    // Reads one record from the file's position; 0 read. Counts and lengths are bounded by what
    // the file holds: a short or damaged record gives 1 and leaves the record empty (id SOUND_BOX_EMPTY_ID).
    // A record whose id is not that of a user-defined instrument, or is another record's, gets the
    // next free id.
    int Read(FILE* file, int version = 1);

    // Loads an instrument definition file: 0 loaded; otherwise the failure message (the reader's
    // own first) and 1, the record left empty. Unless keepId the record gets the next free id.
    int LoadInsFile(const char* path, bool keepId);
    // Parses the file into the lists (which the caller cleared), opened once for both passes: 0
    // read to the end; 1 the file cannot be opened or an error stopped the reading (after its
    // message), or the file defines no sound (an empty or cut file: a log line). Of the file's
    // errors the first is shown in a box, the others go to the log.
    int ReadInsFile(const char* path);

    // The first patch of the key's program (key: program | MSB << 8 | LSB << 16) with the key's
    // MSB and LSB, a byte of 0x80 or above on either side matching any; none for a program above
    // 127.
    CPatchINS* FindPatch(int key);
    // 0 and the sound record filled (patch, at most 30 characters of the name, this instrument as
    // owner) when a patch of the key's program has exactly the key; 1 otherwise.
    int GetSoundRecord(int key, SOUND_TYPE* sound) const;

    int GetId() const { return m_Id; }
    // Stores the id (its low 16 bits, as a signed value).
    void SetId(int id);

    CString m_Path;
    CString m_Name;
    BYTE m_Flag = 0;  // the GM-map flag, 0 or 1
    CPatchListINS m_Lists[SOUND_BOX_LISTS];

private:
    std::int16_t m_Id = SOUND_BOX_EMPTY_ID;
};

// The next free id of a user-defined instrument: the first of a run from the clock, then each
// one above the previous, skipping the ids of the records alive; SOUND_BOX_EMPTY_ID when none is free.
int UserInstrumentNextId();
// Starts a new run of ids as if the program had started at that time (seconds since 1970, UTC).
void UserInstrumentIdsRestart(std::int64_t secondsSince1970);
// Whether a record alive has this id.
bool UserInstrumentIdInUse(int id);
