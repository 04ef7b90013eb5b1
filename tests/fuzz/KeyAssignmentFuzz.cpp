// Reads key-assignment records from any bytes until one fails: the reader ends, keeps every
// operation in 0 to 37 and writes back what it read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/instruments/KeyAssignment.h"
#include "platform/base/MessageBox.h"

// Walks the input as one stream of consecutive records: each pass reads one, checks its ranges,
// writes it to a second memory stream and reads that back to compare name and operations. A broken
// rule aborts, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    // fmemopen takes a non-const buffer, while the fuzzer's input must stay unchanged.
    std::vector<unsigned char> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file)
        return 0;
    for (int records = 0;; ++records) {
        // With 3 input bytes, a fourth successful read brings the count to 4 and aborts.
        if (records > static_cast<int>(size))
            std::abort();  // every record read takes bytes
        KEY_ASSIGNMENT assignment;
        KeyAssignmentClear(&assignment);
        const long before = std::ftell(file);
        const int result = KeyAssignmentRead(&assignment, file);
        if (result < 0 || result > 2)
            std::abort();
        for (int operation : assignment.Operations)
            if (operation < 0 || operation > KEY_OPERATION_MAX)
                std::abort();
        if (assignment.Name.GetLength() > static_cast<int>(size))
            std::abort();
        // Results 1 and 2 end the walk, as does a read that leaves the position unchanged.
        if (result != 0 || std::ftell(file) == before)
            break;
        // What was read writes back and reads again the same.
        char* buffer = nullptr;
        size_t length = 0;
        FILE* out = open_memstream(&buffer, &length);
        if (!out || !KeyAssignmentWrite(&assignment, out))
            std::abort();
        // Closing flushes the stream; only then are buffer and length final.
        std::fclose(out);
        FILE* again = fmemopen(buffer, length ? length : 1, "rb");
        KEY_ASSIGNMENT copy;
        if (!again || KeyAssignmentRead(&copy, again) != 0 || copy.Name != assignment.Name)
            std::abort();
        for (int key = 0; key < KEY_ASSIGNMENT_KEYS; ++key)
            if (copy.Operations[key] != assignment.Operations[key])
                std::abort();
        std::fclose(again);
        // The buffer belongs to the caller and must outlive the stream reading it.
        std::free(buffer);
    }
    std::fclose(file);
    return 0;
}
