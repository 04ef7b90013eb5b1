// Any pieces, each from an exact-size copy so that a read behind it is caught, into the joiner of
// SysEx pieces: what comes back is a piece given or a SysEx put together, never longer than the
// joiner keeps; a SysEx put together begins with F0 and ends with F7.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/midi/SysExJoiner.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CSysExJoiner joiner;
    // Each piece: a length byte (up to 255, 0 as 256), then that many bytes.
    std::size_t at = 0;
    while (at < size) {
        std::size_t length = data[at] ? data[at] : 256;
        ++at;
        length = std::min(length, size - at);
        if (length == 0)
            break;
        auto piece = std::make_unique<BYTE[]>(length);
        for (std::size_t i = 0; i < length; ++i)
            piece[i] = data[at + i];
        at += length;
        const BYTE* whole = nullptr;
        int wholeLength = 0;
        if (!joiner.Take(piece.get(), static_cast<int>(length), &whole, &wholeLength))
            continue;
        Check(whole && wholeLength > 0 && static_cast<std::size_t>(wholeLength) <= CSysExJoiner::kMaxLength);
        if (whole == piece.get())
            Check(static_cast<std::size_t>(wholeLength) == length);
        else
            Check(whole[0] == 0xF0 && whole[wholeLength - 1] == 0xF7);
    }
    return 0;
}
