// Reads any bytes as SubTable.mvd: the reader ends with a known result, keeps only whole entries
// with names that end inside their field, and a look-up of every entry finds an entry.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/instruments/SubstitutionTable.h"
#include "platform/base/Log.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/fuzz/QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    if (size > (size_t{1} << 16))
        return 0;
    MemoryFile file(data, size);
    if (file.Path().empty())
        return 0;
    SUBSTITUTION_TABLE table;
    SubstitutionTableInit(&table);
    table.Modified = 1;
    const int result = SubstitutionTableRead(&table, file.Path().c_str());
    if (result < 0 || result > 2 || table.Count < 0 || table.Modified != 1)
        std::abort();
    if (table.Count > 0 && (!table.Entries || static_cast<size_t>(table.Count) * 17 > size))
        std::abort();
    if (result == 2 && table.Count != 0)
        std::abort();
    for (int i = 0; i < table.Count; ++i) {
        const SOUND_SUBSTITUTION& entry = table.Entries[i];
        if (!std::memchr(entry.SourceName, '\0', sizeof entry.SourceName))
            std::abort();
        int position = -1;
        if (!SubstitutionTableFind(&table, entry.SourceInstrument, &entry.SourcePatch, nullptr, &position) ||
            position < 0 || position > i)
            std::abort();
    }
    SubstitutionTableFree(&table);
    return 0;
}
