// Classifies and describes any bytes, as received (after F0) and as sent (with F0), from an
// exact-size copy so that a read behind the message is caught, and checks what comes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/instruments/SysExClassifier.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Describe(const unsigned char* bytes, int length, bool startsWithF0, bool mustClassify)
{
    int code = 0;
    int part = 0;
    CString section;
    CString parameter;
    const MIDI_SYS_EX_TYPE* row =
        SysExDescribe(bytes, length, startsWithF0, mustClassify, &code, &part, &section, &parameter);
    Check(part >= -1 && part <= 23);
    if (row) {
        Check(row->Code == code && row == SysExGetRow(code));
        Check(std::memchr(row->Name, '\0', sizeof row->Name) != nullptr);
    } else {
        Check(section.IsEmpty() && parameter.IsEmpty());
    }
    Check(section.GetLength() < 32 && parameter.GetLength() < 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const int n = static_cast<int>(size);
    std::unique_ptr<unsigned char[]> message(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(message.get(), data, size);
    for (bool full : {false, true}) {
        int code = 0;
        int part = 0;
        const bool classified = SysExIdentify(message.get(), n, full, &code, &part);
        Check(part >= -1 && part <= 23);
        Check(code == -1 || SysExGetRow(code) != nullptr);
        Check(!classified || n >= 4);
    }
    for (bool mustClassify : {false, true}) {
        Describe(message.get(), n, false, mustClassify);
        Describe(message.get(), n, true, mustClassify);
    }
    return 0;
}
