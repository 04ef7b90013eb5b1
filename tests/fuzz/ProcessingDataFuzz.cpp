// Rebuilds a song's substitutes from arbitrary processing-data records (the SysEx records of a
// suite track). Each chunk of the input is one record: a length byte, then that many bytes; a
// chunk whose first byte is odd becomes a substitute record (0x5E 0xD7, 24 bytes), one whose first
// byte is even and below 0x80 a part-settings record (0x5E 0x45), any other is taken as it is.
// Nothing may be written outside the part tables, and every value written is a data byte.
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/PartLut.h"
#include "app/songs/CEditorSong.h"
#include "platform/base/MessageBox.h"
#include "tests/app/songs/FakeSongApplication.h"

namespace {

constexpr int kParts = 24;
constexpr int kSubParts = 3;

struct World {
    FakeSongApplication app;
    PART_LUT luts[kParts];
    CInstrumentQL ql;

    World()
    {
        ql.m_TypeId = INSTRUMENT_QL_4M;
        ql.m_MakerName = "Zorvan";
        ql.m_ModelName = "QL-4m";
        ql.AllocateParts(kParts, &app);
        for (int i = 0; i < kParts && i < ql.m_PartCount; ++i)
            ql.m_Parts[i]->SetPartLut(&luts[i]);
        app.m_Instruments[INSTRUMENT_QL_4M] = &ql;
        app.m_Settings.GetInstrumentSettings(INSTRUMENT_QL_4M)->m_Enabled = 1;
    }
    ~World()
    {
        for (int i = 0; i < ql.m_PartCount; ++i)
            ql.m_Parts[i]->SetPartLut(nullptr);
    }

    void ResetTables()
    {
        for (int i = 0; i < ql.m_PartCount; ++i) {
            PartLutFreeSubParts(&luts[i]);
            PartLutInitDefaults(&luts[i], 0, 0, ql.m_Parts[i], false, true, &app);
            PartLutAllocSubParts(&luts[i], kSubParts);
            CPartLutLock lock(&luts[i]);
            for (int s = 0; s < kSubParts; ++s)
                std::memset(luts[i].SubParts[s].DefinedValues, LUT_UNSET, LUT_ENTRIES);
        }
    }
};

void AddRecord(CEditorTrack& track, const std::vector<BYTE>& bytes)
{
    CEventMIDI e;
    e.m_Status = 0xF0;
    if (bytes.empty() || e.DataAllocate(static_cast<int>(bytes.size())) != MIDI_DATA_OK)
        return;
    std::memcpy(e.m_DataExtended, bytes.data(), bytes.size());
    track.AppendEvent(&e);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static World* world = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return new World;
    }();
    if (size > 4096)
        return 0;
    world->ResetTables();
    world->app.ClearRecords();
    world->app.m_BoxAnswers.clear();

    CEditorTrack track;
    size_t at = 0;
    int records = 0;
    while (at < size) {
        const size_t length = data[at++];
        const size_t take = length < size - at ? length : size - at;
        std::vector<BYTE> bytes(data + at, data + at + take);
        at += take;
        if (!bytes.empty() && (bytes[0] & 1)) {
            bytes.resize(SUBSTITUTE_RECORD_SIZE, 0);
            bytes[0] = 0x5E;
            bytes[1] = 0xD7;
            bytes[SUBSTITUTE_RECORD_SIZE - 1] = 0xF7;
            ++records;
        } else if (!bytes.empty() && bytes[0] < 0x80) {
            bytes.insert(bytes.begin(), {0x5E, 0x45});
        }
        AddRecord(track, bytes);
    }

    CEditorSong song(&world->app);
    song.ReconstructOriginal(&track);
    if (static_cast<int>(song.m_Substitutes.size()) > records)
        __builtin_trap();
    for (int i = 0; i < world->ql.m_PartCount; ++i) {
        CPartLutLock lock(&world->luts[i]);
        if (world->luts[i].SubPartCount != kSubParts)
            __builtin_trap();
        for (int s = 0; s < kSubParts; ++s)
            for (BYTE value : world->luts[i].SubParts[s].DefinedValues)
                if (value > 127 && value != LUT_UNSET)
                    __builtin_trap();
    }
    for (const CSubstitute& s : song.m_Substitutes)
        for (BYTE value : s.m_Values)
            if (value > 127 && value != 0xFF)
                __builtin_trap();
    return 0;
}
