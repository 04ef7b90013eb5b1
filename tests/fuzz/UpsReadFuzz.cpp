// Reads any bytes as a *.ups performance list, with the QL-4m's and the QL-6's record length,
// fresh and appending, and checks what the list then holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/arranger/CPerformanceList.h"
#include "platform/base/MessageBox.h"
#include "tests/fuzz/MemoryFile.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The record length is the one thing that differs between the two calls per input. A list of its
// own for each call keeps the records of one length from reaching the checks of the other.
void Read(const std::string& path, int length)
{
    CPerformanceList list;
    list.SetFormat(QL_HEADER_LENGTH, length);
    const int lengths[PERFORMANCE_FIELDS] = {256, 256, 256};
    list.SetNameFields(lengths, PERFORMANCE_FIELD_OFFSETS);
    const int result = list.ReadFile(path.c_str(), false, false, nullptr, true);
    Check(result == 0 || result == 1 || result == 2 || result == 3);
    const int count = list.GetCount();
    Check(count >= 0 && count <= list.GetCapacity() && list.GetCapacity() <= UPS_MAX_RECORDS);
    for (int i = 0; i < count; ++i) {
        CString text;
        for (int kind = 0; kind < PERFORMANCE_FIELDS; ++kind) {
            Check(list.GetFieldText(i, &text, kind) == 0);
            Check(text.GetLength() <= 256);
        }
        bool external = false;
        const int style = list.GetStyleIndex(i, &external);
        // A style marked external has no index and must give -1; any other index must fit in 16
        // bits.
        Check(external ? style == -1 : style >= 0 && style <= 0xFFFF);
    }
    // The index count is one past the last record, so the lookup has to answer null there, also
    // for an empty list, where it is index 0.
    Check(list.GetRecord(count) == nullptr);
    // Appending the same file once more: the records read first stay.
    if (result == 0 && count > 0) {
        // The name is copied out before the second read, so the comparison does not depend on the
        // list's storage staying in place. Whatever the second read returns, the count may not
        // shrink and may grow by one record at most.
        CString first;
        list.GetFieldText(0, &first, PERFORMANCE_FIELD_NAME);
        list.ReadFile(path.c_str(), true, true, nullptr, true);
        CString again;
        list.GetFieldText(0, &again, PERFORMANCE_FIELD_NAME);
        Check(first == again);
        Check(list.GetCount() >= count && list.GetCount() <= count + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // The static initializer runs once, at the first input, so the handler is in place before any
    // list can raise a message box and hold up the run.
    static const MessageBoxHandler previous = SetMessageBoxHandler([](const MessageBoxRequest& request) {
        return MessageBoxDefaultAnswer(request.type);
    });
    (void)previous;
    if (size > 64 * 1024)
        return 0;
    MemoryFile file(data, size);
    if (file.Path().empty())
        return 0;
    Read(file.Path(), QL_RECORD_LENGTH_SHORT);
    Read(file.Path(), QL_RECORD_LENGTH_LONG);
    return 0;
}
