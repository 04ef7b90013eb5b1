// Bulk IN buffers into the packet dispatch: three readers (one disabled, one nearly full) never
// get bytes beyond their rings, and what a full ring held stays as it was.
#include <cstdlib>
#include <vector>

#include "driver/usb/CBulkEngine.h"

using namespace tqmx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    static CBulkIn* in = new CBulkIn;
    CByteRing* rings[3] = {CByteRing::Allocate(), CByteRing::Allocate(), CByteRing::Allocate()};
    rings[0]->Enabled = 1;
    rings[1]->Enabled = 1;
    rings[2]->Enabled = 0;
    // The second ring keeps data[0] % 8 free places of a known pattern.
    std::vector<UCHAR> pattern;
    while (rings[1]->Free() > static_cast<ULONG>(data[0] % 8)) {
        pattern.push_back(static_cast<UCHAR>(pattern.size() & 0x7F));
        rings[1]->Put(pattern.back());
    }
    {
        CSpinLockGuard guard(&in->Lock);
        for (CByteRing* r : rings)
            in->List.Append(r);
        in->DispatchPackets(data + 1, static_cast<ULONG>(size - 1));
        for (CByteRing* r : rings)
            in->List.Remove(r);
    }
    if (rings[2]->Count() != 0 || rings[0]->Count() > (size - 1) / 4 * 3)
        std::abort();
    for (size_t i = 0; i < pattern.size(); ++i) {
        UCHAR b;
        if (!rings[1]->Get(&b) || b != pattern[i])
            std::abort();
    }
    for (CByteRing* r : rings)
        CByteRing::Free(r);
    return 0;
}
