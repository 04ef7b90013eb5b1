// CSoundBox: the record, its copy and look-ups, its UserInstruments.mvd record and the ids of
// user-defined instruments. The *.ins reader is CSoundBoxIns.cpp.
#include "app/instruments/CSoundBox.h"

#include <ctime>
#include <map>
#include <mutex>
#include <new>

#include "app/instruments/BinaryFileInternal.h"
#include "app/instruments/SoundRecord.h"
#include "platform/base/Log.h"

namespace {

// 13 March 2016, 00:00 UTC: the clock's origin of the first id of a run.
constexpr std::int64_t kIdEpoch = 1457827200;
// Both ends count, so there are 32767 - 500 + 1 = 32268 ids; this is also the number of steps
// after which a search has seen the whole range.
constexpr int kIdSpan = USER_INSTRUMENT_ID_LAST - USER_INSTRUMENT_ID_FIRST + 1;

// Shared by all records. The functions below hold the lock for each access, and since std::mutex
// is not recursive, none of them calls another that takes it while holding it.
struct IdState {
    std::mutex lock;
    // A count and not a plain set, because Copy gives the copy the id of its source: the id
    // becomes free only when the last of these records gives it up.
    std::map<int, int> alive;  // id -> number of records alive with it
    bool started = false;      // an id was given in this run
    int previous = 0;
    bool clockSet = false;     // a restart fixed the clock reading of the first id
    std::int64_t clockSeconds = 0;
};

// Built on first use, so a record with static storage in another file can set an id during
// start-up.
IdState& Ids()
{
    static IdState state;
    return state;
}

int NextInRange(int id)
{
    return id >= USER_INSTRUMENT_ID_LAST ? USER_INSTRUMENT_ID_FIRST : id + 1;
}

// With an empty name an entry takes 1 + 1 + 4 = 6 bytes, and a drum entry one more for its
// program. Read checks a count against this before it reads the entries.
constexpr int kMinEntryBytes = 6;  // MSB, LSB and the name length
constexpr int kMinDrumEntryBytes = 7;

// Reads in the order WriteEntry writes. Without a stored program the caller's value is used, which
// for lists 0 to 127 is the list number. On false the patch may hold a name but no values.
bool ReadEntry(FILE* file, bool withProgram, int program, CPatchINS* patch)
{
    using namespace binary_file;
    std::uint8_t msb = 0, lsb = 0, own = 0;
    std::int32_t length = 0;
    if (withProgram && !ReadByte(file, &own))
        return false;
    // The length is checked before the text is read, so that a damaged length cannot ask for more
    // characters than the file holds.
    if (!ReadByte(file, &msb) || !ReadByte(file, &lsb) || !ReadInt32(file, &length) || !Fits(file, length, 1) ||
        !ReadText(file, length, &patch->m_Name))
        return false;
    PatchSetValues(&patch->m_Patch, withProgram ? own : static_cast<unsigned char>(program), msb, lsb);
    return true;
}

bool WriteEntry(FILE* file, bool withProgram, const CPatchINS& patch)
{
    using namespace binary_file;
    return (!withProgram || WriteByte(file, patch.m_Patch.Program)) && WriteByte(file, patch.m_Patch.BankMSB) &&
           WriteByte(file, patch.m_Patch.BankLSB) && WriteInt32(file, patch.m_Name.GetLength()) &&
           WriteBytes(file, patch.m_Name.GetString(), patch.m_Name.GetLength());
}

} // namespace

void PatchListAppend(CPatchListINS* list, const CPatchINS& patch)
{
    if (!list)
        return;
    CPatchINS entry;
    entry.m_Name = patch.m_Name;
    entry.m_Patch = patch.m_Patch;
    list->AddTail(entry);
}

// The id is not reserved: it counts as in use only after SetId. Two calls in a row still differ,
// because the search starts after the previous id given.
int UserInstrumentNextId()
{
    IdState& ids = Ids();
    std::lock_guard<std::mutex> guard(ids.lock);
    int candidate;
    if (ids.started) {
        candidate = NextInRange(ids.previous);
    } else {
        const std::int64_t seconds = ids.clockSet ? ids.clockSeconds : static_cast<std::int64_t>(std::time(nullptr));
        // One id per second from the origin, wrapping at the span: 40000 seconds after it gives
        // 500 + 7732 = 8232. The added span keeps a clock set before the origin in range: one
        // second before gives 500 + 32267 = 32767.
        candidate = USER_INSTRUMENT_ID_FIRST + static_cast<int>(((seconds - kIdEpoch) % kIdSpan + kIdSpan) % kIdSpan);
    }
    // Tests the starting candidate itself first and goes once around the range, past 32767 to 500.
    // When nothing is free, the state stays as it was.
    for (int tried = 0; tried < kIdSpan; ++tried, candidate = NextInRange(candidate)) {
        if (ids.alive.count(candidate) == 0) {
            ids.started = true;
            ids.previous = candidate;
            return candidate;
        }
    }
    return SOUND_BOX_EMPTY_ID;
}

// The ids alive are left alone, so the new run still skips those of existing records.
void UserInstrumentIdsRestart(std::int64_t secondsSince1970)
{
    IdState& ids = Ids();
    std::lock_guard<std::mutex> guard(ids.lock);
    ids.started = false;
    ids.clockSet = true;
    ids.clockSeconds = secondsSince1970;
}

bool UserInstrumentIdInUse(int id)
{
    IdState& ids = Ids();
    std::lock_guard<std::mutex> guard(ids.lock);
    return ids.alive.count(id) != 0;
}

CSoundBox::CSoundBox() = default;

CSoundBox::~CSoundBox()
{
    Clear();
}

// Moves this record's count from the old id to the new one. It does not test whether another
// record has the id; Read does that before it calls.
void CSoundBox::SetId(int id)
{
    // Narrowed before the comparison, so that the count is kept under the value the record really
    // stores: 40000 becomes -25536.
    const auto value = static_cast<std::int16_t>(id);
    if (value == m_Id)
        return;
    IdState& ids = Ids();
    std::lock_guard<std::mutex> guard(ids.lock);
    // The empty id is not counted, as many records may be empty at once.
    if (m_Id != SOUND_BOX_EMPTY_ID) {
        auto it = ids.alive.find(m_Id);
        if (it != ids.alive.end() && --it->second == 0)
            ids.alive.erase(it);
    }
    m_Id = value;
    if (m_Id != SOUND_BOX_EMPTY_ID)
        ++ids.alive[m_Id];
}

void CSoundBox::Clear()
{
    for (CPatchListINS& list : m_Lists)
        list.RemoveAll();
    m_Name.Empty();
    m_Path.Empty();
    SetId(SOUND_BOX_EMPTY_ID);
}

void CSoundBox::Copy(const CSoundBox& source)
{
    // Copying onto itself would append to the lists while walking them and never reach their end.
    if (&source == this)
        return;
    m_Name = source.m_Name;
    m_Path = source.m_Path;
    SetId(source.m_Id);
    for (int i = 0; i < SOUND_BOX_LISTS; ++i) {
        for (POSITION pos = source.m_Lists[i].GetHeadPosition(); pos;)
            PatchListAppend(&m_Lists[i], source.m_Lists[i].GetNext(pos));
    }
}

int CSoundBox::Write(FILE* file, int version) const
{
    using namespace binary_file;
    if (!file || version != 1)
        return 1;
    // The flag is written twice, as it stands and as 0 or 1 after the zero byte; Read takes the
    // second one. The first failed write skips all later ones, and what was written before it
    // stays in the file.
    bool ok = WriteInt16(file, m_Id) && WriteByte(file, m_Flag) && WriteByte(file, 0) &&
              WriteByte(file, m_Flag == 1 ? 1 : 0) && WriteInt32(file, m_Name.GetLength()) &&
              WriteBytes(file, m_Name.GetString(), m_Name.GetLength());
    for (int i = 0; ok && i < SOUND_BOX_LISTS; ++i) {
        const CPatchListINS& list = m_Lists[i];
        ok = WriteInt32(file, list.GetCount());
        for (POSITION pos = list.GetHeadPosition(); ok && pos;)
            ok = WriteEntry(file, i == SOUND_BOX_DRUM_LIST, list.GetNext(pos));
    }
    ok = ok && WriteInt32(file, 0);
    return ok ? 0 : 1;
}

int CSoundBox::Read(FILE* file, int version)
{
    using namespace binary_file;
    // Also gives up the present id, so a record read again from its own data does not find that id
    // taken by itself.
    Clear();
    if (!file || version != 1)
        return 1;
    bool ok = true;
    std::int16_t id = 0;
    std::uint8_t spare = 0, flag = 0;
    std::int32_t length = 0;
    try {
        ok = ReadInt16(file, &id) && ReadByte(file, &spare) && ReadByte(file, &spare) && ReadByte(file, &flag) &&
             ReadInt32(file, &length) && Fits(file, length, 1) && ReadText(file, length, &m_Name);
        for (int i = 0; ok && i < SOUND_BOX_LISTS; ++i) {
            const bool drums = i == SOUND_BOX_DRUM_LIST;
            std::int32_t count = 0;
            ok = ReadInt32(file, &count) && Fits(file, count, drums ? kMinDrumEntryBytes : kMinEntryBytes);
            for (std::int32_t k = 0; ok && k < count; ++k) {
                CPatchINS patch;
                ok = ReadEntry(file, drums, i, &patch);
                if (ok)
                    m_Lists[i].AddTail(patch);
            }
        }
        // These entries are read and dropped so that the file position ends up at the start of the
        // next record.
        std::int32_t trailing = 0;
        ok = ok && ReadInt32(file, &trailing) && Fits(file, trailing, kMinEntryBytes);
        for (std::int32_t k = 0; ok && k < trailing; ++k) {
            CPatchINS dropped;
            ok = ReadEntry(file, false, 0, &dropped);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is treated like a damaged record, since the lists may be half
        // filled.
        ok = false;
    }
    if (!ok) {
        LogWrite(LogCategory::Files, "User-defined instrument record damaged or cut short");
        Clear();
        return 1;
    }
    m_Flag = flag == 1 ? 1 : 0;
    int own = id;
    // The id is looked at only after the whole record was read, so a damaged record uses up no id.
    // The log line appears for an id out of range as well as for one in use.
    if (!IsUserInstrumentId(own) || UserInstrumentIdInUse(own)) {
        own = UserInstrumentNextId();
        LogWrite(LogCategory::Files, "User-defined instrument \"%s\": id %d taken, given %d", m_Name.GetString(),
                 static_cast<int>(id), own);
    }
    SetId(own);
    return 0;
}

// Key 0x00790005 asks for program 5, MSB 0 and LSB 121. Key -1 has program 255 and finds nothing.
// The drum kits in list 128 are not reached, and the pointer is good only while the entry stays in
// its list.
CPatchINS* CSoundBox::FindPatch(int key)
{
    const int program = key & 0xFF;
    if (program > 127)
        return nullptr;
    const int msb = key >> 8 & 0xFF;
    const int lsb = key >> 16 & 0xFF;
    for (POSITION pos = m_Lists[program].GetHeadPosition(); pos;) {
        CPatchINS& patch = m_Lists[program].GetNext(pos);
        const bool msbMatches = msb >= 0x80 || patch.m_Patch.BankMSB >= 0x80 || patch.m_Patch.BankMSB == msb;
        const bool lsbMatches = lsb >= 0x80 || patch.m_Patch.BankLSB >= 0x80 || patch.m_Patch.BankLSB == lsb;
        if (msbMatches && lsbMatches)
            return &patch;
    }
    return nullptr;
}

int CSoundBox::GetSoundRecord(int key, SOUND_TYPE* sound) const
{
    const int program = key & 0xFF;
    if (program > 127 || !sound)
        return 1;
    for (POSITION pos = m_Lists[program].GetHeadPosition(); pos;) {
        const CPatchINS& patch = m_Lists[program].GetNext(pos);
        // The whole key is compared, so unlike in FindPatch a byte of 0x80 or above matches only
        // itself.
        if (patch.m_Patch.ID != key)
            continue;
        SoundSetPatch(sound, program, patch.m_Patch.BankMSB, patch.m_Patch.BankLSB);
        SoundSetName(sound, patch.m_Name.Left(SOUND_BOX_NAME_MAX));
        sound->Owner = m_Id;
        return 0;
    }
    return 1;
}
