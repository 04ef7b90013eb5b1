// CPerformanceList: reading and writing *.ups files.
#include "app/arranger/CPerformanceList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentApplication.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"

namespace {

// Complete records of length bytes the file holds behind its header; -1 when its size is unknown.
long long RecordsInFile(FILE* file, int headerLength, int length)
{
    struct stat info {};
    // The test of length also protects the division below from zero.
    if (fstat(fileno(file), &info) != 0 || length <= 0)
        return -1;
    // A file of 10,064 bytes with a header of 64 and records of 1,000 gives 10. The division drops
    // an incomplete record at the end.
    long long body = static_cast<long long>(info.st_size) - headerLength;
    return body > 0 ? body / length : 0;
}

} // namespace

// The record format of the list must be set beforehand. Returns 1 when the file cannot be opened
// or its records are too long, 2 when the header is incomplete and 3 when a record cannot be read
// or stored; the records taken before a 3 stay in the list.
int CPerformanceList::ReadFile(const char* path, bool append, bool firstOnly, CInstrumentQL* instrument,
                               bool withoutStyles, CInstrumentApplication* app)
{
    FILE* file = path ? FOpenForReading(path) : nullptr;
    if (!file) {
        MessageBox(app, "Cannot open selected file to read the performances!", MB_OK | MB_ICONERROR);
        return 1;
    }
    // The header fields the reader needs lie in its first 32 bytes.
    const int headerLength = std::max<int>(m_HeaderLength, QL_HEADER_LENGTH);
    BYTE header[QL_HEADER_MAX] = {};
    if (std::fread(header, 1, static_cast<size_t>(headerLength), file) != static_cast<size_t>(headerLength)) {
        std::fclose(file);
        MessageBox(app, "Error while reading the header of the selected file!", MB_OK | MB_ICONERROR);
        return 2;
    }
    std::memcpy(m_HeaderImage, header, sizeof(m_HeaderImage));
    if (!append) {
        FreeRecords();
        m_Path = path;
    }
    // High byte first, plus 256: the bytes 4 and 0 give 4 * 256 + 0 + 256 = 1280. The result is at
    // least 256, so the loop below always asks for a positive length.
    const int length = header[30] * 256 + header[31] + 256;
    // Only longer records are refused. Shorter ones are accepted, and the rest of their buffer
    // stays zero.
    if (m_RecordLength < length) {
        std::fclose(file);
        MessageBox(app, "File Format not supported.\nPlease contact the support\nteam of MIRUVO!",
                   MB_OK | MB_ICONERROR);
        return 1;
    }
    // The old performance-based styles go before the new ones are added after reading; otherwise
    // both sets would stand side by side.
    if (instrument && !withoutStyles && instrument->GetStyleCount(STYLE_KIND_PERFORMANCE) > 0)
        instrument->ResizeStyleArray(0, STYLE_KIND_PERFORMANCE, app);

    // Room for the records the file holds, as far as its header is right about them: the header's
    // count alone would size the block by a number the file need not back.
    long long promised = header[26] * 256 + header[27];
    long long present = RecordsInFile(file, headerLength, length);
    // A header that promises 500 records in a file that holds 20 reserves 20. With an unknown file
    // size the promise counts only up to 64.
    long long reserve = present < 0 ? std::min<long long>(promised, 64) : std::min(promised, present);
    if (firstOnly)
        reserve = std::min<long long>(reserve, 1);
    // A failed reservation is only logged, because the loop below stores record by record and
    // checks each AppendRecord itself.
    if (reserve > 0 && Grow(static_cast<int>(std::min<long long>(m_Count + reserve, UPS_MAX_RECORDS)), false) != 0)
        LogWrite(LogCategory::Files, "Performance list \"%s\": no room reserved for %lld records", path, reserve);

    int result = 0;
    bool taken = false;
    QL_PERFORMANCE buffer;
    for (;;) {
        std::memset(&buffer, 0, sizeof(buffer));
        size_t got = std::fread(buffer.Bytes, 1, static_cast<size_t>(length), file);
        if (got == static_cast<size_t>(length)) {
            // The remaining records are read but not stored, so a read error or a cut at the end
            // of the file is still noticed.
            if (firstOnly && taken)
                continue;
            if (AppendRecord(&buffer) != 0) {
                MessageBox(app, "Error while reading data sets of selected file!", MB_OK | MB_ICONERROR);
                result = 3;
                break;
            }
            taken = true;
            continue;
        }
        // A short read can mean an error or the end of the file, and only ferror tells them apart.
        // With no error and got at 0 the file ended exactly on a record boundary.
        if (std::ferror(file)) {
            MessageBox(app, "Error while reading data sets of selected file!", MB_OK | MB_ICONERROR);
            result = 3;
        } else if (got > 0) {
            // Cut inside a performance: the complete ones stay read, and the user is told.
            LogWrite(LogCategory::Files, "Performance list \"%s\" ends inside a performance (%zu of %d bytes)", path, got,
                     length);
            MessageBox(app, "The file ends inside a performance.\nOnly the complete performances were read.",
                       MB_OK | MB_ICONWARNING);
        }
        break;
    }
    std::fclose(file);
    // After appending, the list no longer equals one file on disk and counts as modified; a list
    // that was replaced starts unmodified.
    m_Modified.store(append ? 1 : 0);
    // The performances that play an external style become performance-based styles.
    if (instrument && !withoutStyles)
        for (int r = 0; r < m_Count && r < PERFORMANCE_NAME_ROWS; ++r)
            instrument->AddPerformanceStyle(r, this, nullptr, app);
    return result;
}

// Returns 0 on success, 2 when the header cannot be written and 1 for the other failures. An empty
// list is refused before any file is opened.
int CPerformanceList::WriteFile(const char* path, CInstrumentQL* instrument, CInstrumentApplication* app)
{
    if (m_Count <= 0) {
        MessageBox(app, "No performances defined.\nNo data to be saved!", MB_OK | MB_ICONERROR);
        return 1;
    }
    AtomicFile file;
    if (!path || !file.Open(path)) {
        MessageBox(app, "Cannot open selected file to write the performance list!", MB_OK | MB_ICONERROR);
        return 1;
    }
    m_Path = path;
    BYTE header[QL_HEADER_MAX] = {};
    const int headerLength = std::clamp<int>(m_HeaderLength, 0, QL_HEADER_MAX);
    // The instrument builds the header for its model; without one the list builds it from its own
    // data.
    if (instrument)
        instrument->BuildPerformanceListHeader(header, this);
    else
        BuildHeader(header, headerLength);
    if (std::fwrite(header, 1, static_cast<size_t>(headerLength), file.Stream()) != static_cast<size_t>(headerLength)) {
        file.Abandon();
        MessageBox(app, "Error while writing the header of the selected file!", MB_OK | MB_ICONERROR);
        return 2;
    }
    // All records are written with this one length. ReadFile derives the length from header bytes
    // 30 and 31, so the header has to state the same value or the file is split at the wrong
    // places.
    const size_t length = static_cast<size_t>(std::clamp<int>(m_RecordLength, 0, QL_PERFORMANCE_SIZE));
    for (int r = 0; r < m_Count; ++r) {
        if (std::fwrite(m_Records[r].Bytes, 1, length, file.Stream()) != length) {
            file.Abandon();
            MessageBox(app, "Error while writing PerformDataSets.\nData not saved correctly!", MB_OK | MB_ICONERROR);
            return 1;
        }
    }
    if (!file.Commit()) {
        MessageBox(app, "Error while writing PerformDataSets.\nData not saved correctly!", MB_OK | MB_ICONERROR);
        return 1;
    }
    // Cleared only after a successful Commit, so a failed save still leaves the changes marked as
    // unsaved.
    m_Modified.store(0);
    return 0;
}
