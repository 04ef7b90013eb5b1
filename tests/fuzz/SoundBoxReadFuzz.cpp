// Reads user-defined instrument records from any bytes until one fails: the reader ends, a failed
// record is empty, and every record read writes back and reads again byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/instruments/CSoundBox.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "tests/fuzz/QuietLog.h"

namespace {

// Writes the box into a memory stream and returns the bytes as a copy. Its callers pass boxes that
// were just read successfully, so a failing write aborts.
std::vector<unsigned char> Written(const CSoundBox& box)
{
    char* buffer = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&buffer, &length);
    if (!out || box.Write(out) != 0)
        std::abort();
    // The stream sets buffer and length for good only on a flush or close, so the bytes are copied
    // after this. The buffer outlives the stream and has to be freed here.
    std::fclose(out);
    std::vector<unsigned char> bytes(buffer, buffer + length);
    std::free(buffer);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    static const bool quiet = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;
    std::vector<unsigned char> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file)
        return 0;
    for (int records = 0;; ++records) {
        // With 3 input bytes the counter may reach 3, after three good records; a fourth good one
        // aborts.
        if (records > static_cast<int>(size))
            std::abort();  // every record read takes bytes
        CSoundBox box;
        const int result = box.Read(file);
        if (result != 0) {
            if (result != 1 || box.GetId() != SOUND_BOX_EMPTY_ID || !box.m_Name.IsEmpty() || !box.m_Lists[0].IsEmpty())
                std::abort();
            break;
        }
        if (!IsUserInstrumentId(box.GetId()))
            std::abort();
        // The comparison is between two written forms, not with the input, so a record may be
        // stored differently in the input as long as writing it is stable.
        std::vector<unsigned char> written = Written(box);
        const int id = box.GetId();
        box.Clear();
        FILE* again = fmemopen(written.data(), written.size(), "rb");
        CSoundBox copy;
        if (!again || copy.Read(again) != 0 || copy.GetId() != id || Written(copy) != written)
            std::abort();
        std::fclose(again);
    }
    std::fclose(file);
    return 0;
}
