// Any bytes as a part's look-up table: the sub-tables' values, flags, keys, adapt states and factors
// and the counts come from the input. The dialog's rows and one half of a sub-table are built for
// every sub-part the input names (inside or outside the table), and the CSV of the table written:
// nothing reads outside the table and every row is an entry of the fixed order. The input's layout
// is LookUpTableInput.h's.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/instruments/CInstrument.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/LookUpTableRows.h"
#include "platform/base/MessageBox.h"
#include "tests/app/instruments/FakeInstrumentApplication.h"
#include "tests/fuzz/QuietLog.h"

namespace {

struct World {
    FakeInstrumentApplication app;
    CInstrument instrument;
    PART_LUT lut;

    World()
    {
        instrument.m_TypeId = 0;
        instrument.AllocateSounds(40);
        for (int i = 0; i < 40; ++i) {
            SOUND_TYPE* sound = instrument.GetSound(i);
            SoundSetPatch(sound, i, i % 2, 0);
            SoundSetName(sound, "Sound");
        }
        instrument.m_MelodicCount = 40;
        instrument.AllocateParts(4, &app);
        instrument.m_Parts[1]->SetPartLut(&lut);
    }
};

// The next bytes of the input, zero past its end.
class Reader {
public:
    Reader(const std::uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    void Fill(void* out, size_t n)
    {
        auto* bytes = static_cast<std::uint8_t*>(out);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = m_Position < m_Size ? m_Data[m_Position++] : 0;
    }
    int Byte()
    {
        std::uint8_t b = 0;
        Fill(&b, 1);
        return b;
    }

private:
    const std::uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

bool Listed(int entry)
{
    return entry == LUT_ROW_SOUND_PATCH ||
           std::find(std::begin(LUT_ROW_ORDER), std::end(LUT_ROW_ORDER), entry) != std::end(LUT_ROW_ORDER);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    static World* world = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return new World;
    }();
    if (size > 32768)
        return 0;
    Reader in(data, size);
    PART_LUT& lut = world->lut;
    const int count = in.Byte() % 6;
    if (PartLutAllocSubParts(&lut, count) != 0)
        return 0;
    {
        CPartLutLock lock(&lut);
        lut.ActiveSubPart = static_cast<std::int8_t>(in.Byte());
        in.Fill(&lut.DefaultSubPart, sizeof lut.DefaultSubPart);
        for (int s = 0; s < lut.SubPartCount; ++s)
            in.Fill(&lut.SubParts[s], sizeof lut.SubParts[s]);
    }
    for (int k = 0; k < 4; ++k) {
        const int subPart = static_cast<std::int8_t>(in.Byte());
        const bool hexadecimal = (k & 1) != 0;
        SUBPART_LUT copy;
        std::vector<LUT_ROW> rows;
        const bool shown = TakeLookUpTableSnapshot(&world->instrument, 1, subPart, &copy, nullptr);
        if (shown != (subPart >= 0 && subPart < count))
            std::abort();
        BuildLookUpTableRows(shown ? &copy : nullptr, &world->instrument, hexadecimal, &rows);
        for (const LUT_ROW& row : rows)
            if (!Listed(row.Entry))
                std::abort();
        std::vector<CString> lines;
        BuildLookUpTableHalf(shown ? &copy : nullptr, &world->instrument, k % 3, hexadecimal, &lines);
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink) {
        PartLutWriteCsv(&lut, in.Byte() % 16, (size & 1) != 0, sink);
        std::fclose(sink);
    }
    return 0;
}
