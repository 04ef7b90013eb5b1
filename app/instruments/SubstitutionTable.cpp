/*
 * Keeps a growable array of sound substitutions and moves it to and from a binary file. A table
 * begins with SubstitutionTableInit and is filled by a read or by SubstitutionTableStore, which
 * overwrites a matching entry or passes the new one to SubstitutionTableSet for a free or added
 * slot. The entries form one C heap block that growing may move, so a pointer from
 * SubstitutionTableFind holds only until the table is next grown, allocated, read or freed.
 * Changes to the entries set the modified flag, and a successful write clears it.
 */
#include "app/instruments/SubstitutionTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/instruments/BinaryFileInternal.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

constexpr int kNameMax = SUBSTITUTION_NAME_SIZE - 1;

// Range of a signed byte, because ReadId sign-extends: -1 is written as 0xFF and comes back as -1,
// but 200 would be written as 0xC8 and come back as -56. Such an id makes the writer choose the
// wide format.
bool FitsByte(int id)
{
    return id >= -128 && id <= 127;
}

// The entries go; count 0. The modified flag is left alone.
void Release(SUBSTITUTION_TABLE* table)
{
    std::free(table->Entries);
    table->Entries = nullptr;
    table->Count = 0;
}

bool ReadId(FILE* file, bool wide, std::int16_t* id)
{
    if (wide)
        return binary_file::ReadInt16(file, id);
    std::uint8_t byte = 0;
    if (!binary_file::ReadByte(file, &byte))
        return false;
    *id = static_cast<std::int8_t>(byte);
    return true;
}

bool WriteId(FILE* file, bool wide, std::int16_t id)
{
    return wide ? binary_file::WriteInt16(file, id) : binary_file::WriteByte(file, static_cast<std::uint8_t>(id));
}

// NegativeLength is kept apart from Short so that SubstitutionTableRead can log a damaged record
// differently from a file that ends too early.
enum class RecordRead { Whole, Short, NegativeLength };

// Reads the fields in the order in which WriteRecord writes them; the two must change together. On
// any result but Whole the entry may be partly filled, and the caller resets it.
RecordRead ReadRecord(FILE* file, bool wide, SOUND_SUBSTITUTION* entry)
{
    using namespace binary_file;
    std::uint8_t program = 0, msb = 0, lsb = 0;
    std::int32_t length = 0;
    if (!ReadId(file, wide, &entry->SourceInstrument) || !ReadByte(file, &program) || !ReadByte(file, &msb) ||
        !ReadByte(file, &lsb) || !ReadInt32(file, &length))
        return RecordRead::Short;
    // Checked before the length is used, since a negative value would turn into a huge size in the
    // read below.
    if (length < 0)
        return RecordRead::NegativeLength;
    PatchSetValues(&entry->SourcePatch, program, msb, lsb);
    // With a stored length of 60, 47 characters are kept and the other 13 skipped, so reading
    // continues at the category byte. The zeroed field supplies the closing NUL, which the file
    // does not hold.
    const std::int32_t kept = length < kNameMax ? length : kNameMax;
    std::memset(entry->SourceName, 0, sizeof entry->SourceName);
    if (kept > 0 && std::fread(entry->SourceName, 1, static_cast<size_t>(kept), file) != static_cast<size_t>(kept))
        return RecordRead::Short;
    if (!Skip(file, length - kept))
        return RecordRead::Short;
    if (!ReadByte(file, &entry->Category) || !ReadByte(file, &entry->Board) ||
        !ReadId(file, wide, &entry->TargetInstrument) || !ReadInt32(file, &entry->TargetSound) ||
        !ReadByte(file, &entry->Reserved) || !ReadByte(file, &entry->Suggestion))
        return RecordRead::Short;
    return RecordRead::Whole;
}

bool WriteRecord(FILE* file, bool wide, const SOUND_SUBSTITUTION& entry)
{
    using namespace binary_file;
    // strnlen stops at 47 even if the field has no NUL, so the length written is one that
    // ReadRecord keeps in full.
    const auto length = static_cast<std::int32_t>(strnlen(entry.SourceName, kNameMax));
    return WriteId(file, wide, entry.SourceInstrument) && WriteByte(file, entry.SourcePatch.Program) &&
           WriteByte(file, entry.SourcePatch.BankMSB) && WriteByte(file, entry.SourcePatch.BankLSB) &&
           WriteInt32(file, length) && WriteBytes(file, entry.SourceName, length) &&
           WriteByte(file, entry.Category) && WriteByte(file, entry.Board) &&
           WriteId(file, wide, entry.TargetInstrument) && WriteInt32(file, entry.TargetSound) &&
           WriteByte(file, entry.Reserved) && WriteByte(file, entry.Suggestion);
}

} // namespace

void SubstitutionTableInit(SUBSTITUTION_TABLE* table)
{
    if (!table)
        return;
    table->Count = 0;
    table->Entries = nullptr;
    table->Modified = 0;
}

void SoundSubstitutionInit(SOUND_SUBSTITUTION* entry)
{
    if (!entry)
        return;
    // This value marks the slot as free, so SubstitutionTableSet will fill it before it grows the
    // table.
    entry->SourceInstrument = SUBSTITUTION_FREE;
    PatchInit(&entry->SourcePatch);
    entry->Category = 0;
    entry->Board = 255;
    std::memset(entry->SourceName, 0, sizeof entry->SourceName);
    entry->TargetInstrument = SUBSTITUTION_FREE;
    entry->TargetSound = 0;
    entry->Reserved = 0;
    entry->Suggestion = 1;
}

void SoundSubstitutionCopy(SOUND_SUBSTITUTION* target, const SOUND_SUBSTITUTION* source)
{
    // Copying an entry onto itself has to stop here: the name is zeroed before it is copied back
    // and would be lost.
    if (!target || !source || target == source)
        return;
    *target = *source;
    // The name as text: at most 47 characters, the rest of the field zero.
    const size_t length = strnlen(source->SourceName, kNameMax);
    std::memset(target->SourceName, 0, sizeof target->SourceName);
    std::memcpy(target->SourceName, source->SourceName, length);
}

int SubstitutionTableAllocate(SUBSTITUTION_TABLE* table, int n)
{
    if (!table)
        return 1;
    // The old entries go before the new block is requested, so the table is empty, not unchanged,
    // when memory runs out.
    Release(table);
    if (n <= 0)
        return 0;
    // The block must come from malloc, because SubstitutionTableGrow resizes it with realloc and
    // Release uses free.
    auto* entries = static_cast<SOUND_SUBSTITUTION*>(std::malloc(sizeof(SOUND_SUBSTITUTION) * static_cast<size_t>(n)));
    if (!entries)
        return 1;
    for (int i = 0; i < n; ++i)
        SoundSubstitutionInit(&entries[i]);
    table->Entries = entries;
    table->Count = n;
    return 0;
}

int SubstitutionTableGrow(SUBSTITUTION_TABLE* table, int n)
{
    if (!table)
        return 1;
    if (n <= 0)
        return 0;
    // Written as a subtraction because Count + n could overflow before it was compared.
    if (table->Count > INT32_MAX - n)
        return 1;
    const int count = table->Count + n;
    // The result goes into a local first: when realloc fails the old block stays valid and the
    // table still owns it. With no entries yet, the null pointer makes realloc act as malloc.
    auto* entries = static_cast<SOUND_SUBSTITUTION*>(
        std::realloc(table->Entries, sizeof(SOUND_SUBSTITUTION) * static_cast<size_t>(count)));
    if (!entries)
        return 1;
    for (int i = table->Count; i < count; ++i)
        SoundSubstitutionInit(&entries[i]);
    table->Entries = entries;
    table->Count = count;
    table->Modified = 1;
    return 0;
}

// The entry must not point into the table itself, as growing may move the block before the copy is
// made.
int SubstitutionTableSet(SUBSTITUTION_TABLE* table, const SOUND_SUBSTITUTION* entry)
{
    if (!table || !entry)
        return 1;
    int slot = -1;
    for (int i = 0; i < table->Count; ++i) {
        if (table->Entries[i].SourceInstrument == SUBSTITUTION_FREE) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        const BYTE modified = table->Modified;
        if (SubstitutionTableGrow(table, 1) != 0) {
            table->Modified = modified;
            AfxMessageBox("Memory Problems.\nData is lost.", MB_OK | MB_ICONERROR);
            return 1;
        }
        slot = table->Count - 1;
    }
    SoundSubstitutionCopy(&table->Entries[slot], entry);
    table->Modified = 1;
    return 0;
}

int SubstitutionTableStore(SUBSTITUTION_TABLE* table, const SOUND_SUBSTITUTION* entry)
{
    if (!table || !entry)
        return 1;
    const int target = entry->TargetInstrument;
    // Replacing in place keeps the entry's position, so look-ups without a target still meet the
    // entries in the same order. An entry with the same source but another target is no match and
    // is stored separately.
    if (SOUND_SUBSTITUTION* same = SubstitutionTableFind(table, entry->SourceInstrument, &entry->SourcePatch, &target)) {
        SoundSubstitutionCopy(same, entry);
        table->Modified = 1;
        return 0;
    }
    return SubstitutionTableSet(table, entry);
}

SOUND_SUBSTITUTION* SubstitutionTableFind(SUBSTITUTION_TABLE* table, int instrumentId, const MIDI_PATCH_TYPE* patch,
                                          const int* targetId, int* position)
{
    if (position)
        *position = -1;
    if (!table || !patch)
        return nullptr;
    // Both ids are compared as 16 bits, so a caller's 65535 matches a stored -1.
    const auto source = static_cast<std::int16_t>(instrumentId);
    for (int i = 0; i < table->Count; ++i) {
        SOUND_SUBSTITUTION& entry = table->Entries[i];
        // The three patch bytes are compared, not the packed id, which ReadRecord does not work
        // out explicitly.
        if (entry.SourceInstrument != source || entry.SourcePatch.Program != patch->Program ||
            entry.SourcePatch.BankMSB != patch->BankMSB || entry.SourcePatch.BankLSB != patch->BankLSB)
            continue;
        if (targetId && entry.TargetInstrument != static_cast<std::int16_t>(*targetId))
            continue;
        if (position)
            *position = i;
        return &entry;
    }
    return nullptr;
}

void SubstitutionTableFree(SUBSTITUTION_TABLE* table)
{
    if (!table)
        return;
    Release(table);
    table->Modified = 0;
}

int SubstitutionTableRead(SUBSTITUTION_TABLE* table, const char* path)
{
    using namespace binary_file;
    if (!table)
        return SUBSTITUTION_READ_FAILED;
    // Done before the file is opened, so a missing file or an unknown version also leaves the
    // table empty.
    Release(table);
    FILE* file = path ? FOpenForReading(path) : nullptr;
    if (!file)
        return SUBSTITUTION_READ_FAILED;
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!ReadInt32(file, &version)) {
        std::fclose(file);
        LogWrite(LogCategory::Files, "Substitution table \"%s\": no header", path);
        return SUBSTITUTION_READ_FAILED;
    }
    if (version != SUBSTITUTION_FILE_VERSION && version != SUBSTITUTION_FILE_VERSION_WIDE) {
        std::fclose(file);
        return SUBSTITUTION_READ_VERSION;
    }
    if (!ReadInt32(file, &count)) {
        std::fclose(file);
        LogWrite(LogCategory::Files, "Substitution table \"%s\": no count", path);
        return SUBSTITUTION_READ_FAILED;
    }
    if (count <= 0) {
        std::fclose(file);
        return SUBSTITUTION_READ_OK;
    }
    const bool wide = version == SUBSTITUTION_FILE_VERSION_WIDE;
    const int idBytes = wide ? 2 : 1;
    // Smallest record, with an empty name: patch 3, length 4, category and board 2, target sound
    // 4, last two flags 2, which makes 15, plus two ids. That is 17 bytes in version 1 and 19 in
    // version 2.
    const long long minimum = 15 + 2 * idBytes;
    const long long left = BytesLeft(file);
    const long long room = left < 0 ? count : left / minimum;
    // Limits the allocation by what the file can hold: a count of 1000 with 170 bytes left in
    // version 1 allocates 10 entries. A negative result from BytesLeft leaves the count as the
    // only limit.
    const int allocate = static_cast<int>(room < count ? room : count);
    if (SubstitutionTableAllocate(table, allocate) != 0) {
        std::fclose(file);
        return SUBSTITUTION_READ_FAILED;
    }
    int whole = 0;
    RecordRead last = RecordRead::Whole;
    while (whole < allocate) {
        last = ReadRecord(file, wide, &table->Entries[whole]);
        if (last != RecordRead::Whole)
            break;
        ++whole;
    }
    std::fclose(file);
    // Clears what a broken record left behind; these slots lie beyond the final count.
    for (int i = whole; i < allocate; ++i)
        SoundSubstitutionInit(&table->Entries[i]);
    table->Count = whole;
    // Keeps the rule that a table with count 0 has no block.
    if (whole == 0)
        Release(table);
    // Tested first, because such a record also leaves fewer entries than the count and would
    // otherwise be logged as a short file.
    if (last == RecordRead::NegativeLength) {
        LogWrite(LogCategory::Files, "Substitution table \"%s\": record %d has a negative name length", path, whole + 1);
        return SUBSTITUTION_READ_FAILED;
    }
    if (whole < count) {
        LogWrite(LogCategory::Files, "Substitution table \"%s\": %d of %d records read, the file ends inside record %d",
                 path, whole, count, whole + 1);
        return SUBSTITUTION_READ_FAILED;
    }
    return SUBSTITUTION_READ_OK;
}

int SubstitutionTableWrite(SUBSTITUTION_TABLE* table, const char* path)
{
    if (!table || !path)
        return 1;
    // The version stands at the head of the file, so the ids are examined before anything is
    // written. A single id outside the byte range makes every record wide.
    bool wide = false;
    for (int i = 0; i < table->Count; ++i) {
        const SOUND_SUBSTITUTION& entry = table->Entries[i];
        if (!FitsByte(entry.SourceInstrument) || !FitsByte(entry.TargetInstrument))
            wide = true;
    }
    AtomicFile out;
    if (!out.Open(path)) {
        LogWrite(LogCategory::Files, "Substitution table \"%s\" cannot be created", path);
        return 1;
    }
    FILE* file = out.Stream();
    bool ok = binary_file::WriteInt32(file, wide ? SUBSTITUTION_FILE_VERSION_WIDE : SUBSTITUTION_FILE_VERSION) &&
              binary_file::WriteInt32(file, table->Count);
    for (int i = 0; ok && i < table->Count; ++i)
        ok = WriteRecord(file, wide, table->Entries[i]);
    // Commit is reached only when every write succeeded, and the modified flag is cleared only
    // after it, so a failed save still counts as unsaved.
    if (!ok || !out.Commit()) {
        LogWrite(LogCategory::Files, "Substitution table \"%s\" not written", path);
        return 1;
    }
    table->Modified = 0;
    return 0;
}
