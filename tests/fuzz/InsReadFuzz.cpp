// Reads any bytes as an instrument definition file: the reader ends, and every patch it keeps
// lies in the list of its program with bank bytes of 0 to 127.
#include <cstdint>
#include <cstdlib>

#include "app/instruments/CSoundBox.h"
#include "platform/base/MessageBox.h"
#include "tests/fuzz/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return true;
    }();
    (void)quiet;
    if (size > (size_t{1} << 16))
        return 0;
    MemoryFile file(data, size);
    if (file.Path().empty())
        return 0;
    CSoundBox box;
    const int result = box.ReadInsFile(file.Path().c_str());
    if (result != 0 && result != 1)
        std::abort();
    for (int list = 0; list < SOUND_BOX_LISTS; ++list) {
        for (POSITION pos = box.m_Lists[list].GetHeadPosition(); pos;) {
            const CPatchINS& patch = box.m_Lists[list].GetNext(pos);
            const MIDI_PATCH_TYPE& p = patch.m_Patch;
            if (p.BankMSB > 127 || p.BankLSB > 127 || p.Program > 127)
                std::abort();
            if (list < SOUND_BOX_PROGRAMS && p.Program != list)
                std::abort();
            if (p.ID != PatchDetermineID(p.Program, p.BankMSB, p.BankLSB))
                std::abort();
            if (patch.m_Name.GetLength() > 250)
                std::abort();  // a name comes from one line
        }
    }
    return 0;
}
