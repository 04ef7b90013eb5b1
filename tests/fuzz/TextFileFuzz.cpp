// Reads arbitrary bytes as a text file with switches and buffer size from the first two bytes, and
// checks that every field lies inside the buffer and ends there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/shared/TextFile.h"
#include "platform/base/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        return true;
    }();
    (void)quiet;
    if (size < 3)
        return 0;
    BYTE switches = data[0];
    int bufferSize = 2 + data[1] * 2;
    std::vector<char> text(data + 2, data + size);
    FILE* file = fmemopen(text.data(), text.size(), "r");
    if (!file)
        return 0;
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    char* fields[TEXT_FILE_FIELDS];
    int lineNumber = 0;
    int error = 0;
    for (int calls = 0; lineNumber != -1 && error == 0; ++calls) {
        if (calls > 100000)
            std::abort();  // the reader must reach the end
        int count = -1;
        int result = ReadTextFileLine(file, "fuzz", &count, &lineNumber, fields, buffer.data(), switches & 1,
                                      switches >> 1 & 1, switches >> 2 & 1, switches >> 3 & 1, switches >> 4 & 1,
                                      switches >> 5 & 1, bufferSize, &error);
        if (count < 0 || count > TEXT_FILE_FIELDS || (result == 1 && count == 0))
            std::abort();
        for (int i = 0; i < count; ++i) {
            if (fields[i] < buffer.data() || fields[i] >= buffer.data() + bufferSize)
                std::abort();
            if (!std::memchr(fields[i], '\0', static_cast<size_t>(buffer.data() + bufferSize - fields[i])))
                std::abort();
        }
    }
    std::fclose(file);
    return 0;
}
