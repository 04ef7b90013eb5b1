// Reads any bytes as SubTable.mvd and searches a substitute for every entry's sound interactively, as
// the sound selection does: every proposal the lists hold names an existing sound of an instrument
// of the list, the entries a combo box shows are those sounds, and the sound the dialog takes is
// one of them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/instruments/SubstitutionTable.h"
#include "app/songs/CEditorSong.h"
#include "app/songs/CSubstitutionLists.h"
#include "platform/base/MessageBox.h"
#include "tests/app/songs/FakeSongApplication.h"
#include "tests/fuzz/MemoryFile.h"
#include "tests/fuzz/QuietLog.h"

namespace {

// Two instruments with made-up sounds, registered under ids 0 and 1. It is built once and kept for
// all inputs; only the substitution table is replaced for each one.
struct World {
    FakeSongApplication app;
    CInstrument module;
    CInstrument arranger;

    // Fills the fields from the index with different moduli, so that sounds share some values and
    // differ in others. Sound 130 gets the patch numbers 2, 1 and 1, category 16, board index 10
    // and reference program 4.
    static void Sounds(CInstrument& instrument, int count, int melodic)
    {
        instrument.AllocateSounds(count);
        for (int i = 0; i < count; ++i) {
            SOUND_TYPE* sound = instrument.GetSound(i);
            sound->Index = i;
            SoundSetPatch(sound, i % 128, i / 128, i % 3);
            SoundSetCategory(sound, i % 38);
            SoundSetBoardIndex(sound, i % 12);
            sound->ReferenceProgram = i % 7;
        }
        instrument.m_MelodicCount = melodic;
    }

    World()
    {
        module.m_TypeId = 0;
        module.m_ModelName = "Module";
        arranger.m_TypeId = 1;
        arranger.m_ModelName = "Arranger";
        // 20 sounds of the module and 10 of the arranger lie beyond the melodic count.
        Sounds(module, 300, 280);
        Sounds(arranger, 200, 190);
        // The application holds plain pointers to members of this object, so the object must stay
        // where it is; it is allocated once and not deleted.
        app.m_Instruments[0] = &module;
        app.m_Instruments[1] = &arranger;
        app.m_Settings.GetInstrumentSettings(0)->m_Enabled = 1;
        app.m_Settings.GetInstrumentSettings(1)->m_Enabled = 1;
        // Every input frees the table before reading, so the first one needs an initialised table
        // to free.
        SubstitutionTableInit(&app.m_SubstitutionTable);
    }
};

// True if the sound id splits into an instrument id and a position, and that instrument is found
// and has a sound there. A non-zero result of the split means that the id is not usable.
bool Exists(FakeSongApplication& app, int soundId)
{
    int id = -1, position = -1;
    if (SplitSoundId(soundId, &id, &position))
        return false;
    CInstrument* instrument = app.FindInstrument(id);
    return id >= 0 && id <= 3 && instrument && position < instrument->m_SoundCount && instrument->GetSound(position);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    QuietLog();
    static World* world = [] {
        SetMessageBoxHandler([](const MessageBoxRequest& r) { return MessageBoxDefaultAnswer(r.type); });
        return new World;
    }();
    if (size > (size_t{1} << 14))
        return 0;
    MemoryFile file(data, size);
    if (file.Path().empty())
        return 0;
    FakeSongApplication& app = world->app;
    // The table still holds the entries of the previous input; they are released before the new
    // file is read.
    SubstitutionTableFree(&app.m_SubstitutionTable);
    SubstitutionTableInit(&app.m_SubstitutionTable);
    SubstitutionTableRead(&app.m_SubstitutionTable, file.Path().c_str());
    app.ClearRecords();

    bool checked = true;
    // Stands in for the user: it checks every list, then answers with the first sound a combo box
    // would show, or -1 if there is none. It refers to a local variable of this call, so each
    // input installs its own before searching.
    app.m_SubstitutionDialog = [&](const CSubstitute*, CSubstitutionLists* lists) {
        int chosen = -1;
        for (int n = 1; n <= SUBSTITUTION_LISTS; ++n) {
            for (int value : lists->GetList(n)) {
                // The last list keeps ids shifted by one and signed: 5 and -5 both mean sound id
                // 4, and -1 means id 0, which could not carry a sign unshifted. A value of 0
                // becomes -1 and goes to the same check.
                const int id = n == SUBSTITUTION_LISTS ? (value < 0 ? -value - 1 : value - 1) : value;
                checked = checked && Exists(app, id);
            }
            for (bool drums : {false, true}) {
                std::vector<CSubstitutionLists::ITEM> items;
                lists->GetItems(n, drums, &app, &items);
                for (const auto& item : items) {
                    checked = checked && Exists(app, item.SoundId);
                    if (chosen < 0)
                        chosen = item.SoundId;
                }
            }
        }
        return chosen;
    };
    CEditorSong song(&app);
    // Each search may walk all lists, so the cap bounds the time one input takes.
    const int count = std::min(app.m_SubstitutionTable.Count, 64);
    for (int i = 0; i < count; ++i) {
        const SOUND_SUBSTITUTION& entry = app.m_SubstitutionTable.Entries[i];
        CSubstitute substitute;
        substitute.m_OriginalInstrumentId = entry.SourceInstrument;
        substitute.m_OriginalPatch = entry.SourcePatch;
        // Starts at -1 so that a search reporting success without setting the index is caught
        // below.
        int index = -1;
        const int result = song.SuggestSubstitute(-1, &substitute, nullptr, &index, true, nullptr, false);
        if (result != 0 && result != 100 && result != -10)
            std::abort();
        if (result == 0 && (index < 0 || !substitute.m_pInstrument || !substitute.m_pInstrument->GetSound(index)))
            std::abort();
    }
    // The callback only notes a failure; it is judged here, once all searches have run.
    if (!checked)
        std::abort();
    return 0;
}
