// The interactive substitution search and the sound selection's list without windows: the four
// lists of proposals and what a combo box of each shows, the candidates of the instruments and of
// the substitution table, the choice of the dialog, and the selection's filters, sort and stored
// substitutes.
#include <string>
#include <vector>

#include "app/instruments/CSoundBox.h"
#include "app/instruments/SubstitutionTable.h"
#include "app/songs/CSoundSelectionList.h"
#include "app/songs/CSubstitutionLists.h"
#include "tests/app/instruments/sounds/SoundTestSupport.h"
#include "tests/app/songs/SongTestSupport.h"

namespace {

constexpr int kQl = INSTRUMENT_QL_4M;
constexpr int kModule = INSTRUMENT_SOUND_MODULE;

MIDI_PATCH_TYPE Patch(int program, int msb, int lsb)
{
    MIDI_PATCH_TYPE patch;
    PatchSetValues(&patch, static_cast<unsigned char>(program), static_cast<unsigned char>(msb),
                   static_cast<unsigned char>(lsb));
    return patch;
}

class SoundSubstitutionTest : public SongTest {
protected:
    void SetUp() override
    {
        SongTest::SetUp();
        MakeArranger(m_Ql);
        // The arranger: 0 to 3 melodic, 4 a drum set.
        MakeSoundList(m_Ql,
                      {{10, 0, 0, "Strings QL", 5}, {10, 8, 0, "Strings Wide", 5}, {33, 0, 0, "Finger Bass", 4},
                       {48, 0, 0, "Slow Strings", 5}, {0, 120, 0, "Standard Kit", SOUND_CATEGORY_DRUM_SET}},
                      4);
        m_Ql.GetSound(1)->ReferenceProgram = 48;
        m_Module.m_TypeId = kModule;
        m_Module.m_MakerName = "Zorvan";
        m_Module.m_ModelName = "Cantara-2";
        MakeSoundList(m_Module, {{10, 0, 0, "Module Strings", 5, 0},
                                 {12, 87, 64, "A Very Long Name Of Thirty..", 5, 6},
                                 {10, 87, 65, "User Strings", 5, 1},
                                 {0, 86, 0, "Module Kit", SOUND_CATEGORY_DRUM_SET, 8}},
                      3);
        m_Module.GetSound(1)->ReferenceProgram = 48;
        m_App.m_Instruments[kModule] = &m_Module;
        m_App.m_Settings.GetInstrumentSettings(kModule)->m_Enabled = 1;
        SubstitutionTableInit(&m_App.m_SubstitutionTable);
    }
    void TearDown() override
    {
        SubstitutionTableFree(&m_App.m_SubstitutionTable);
        m_App.m_Instruments.erase(kModule);
        SongTest::TearDown();
    }

    // A substitute of a sound of the original instrument, not yet assigned.
    static CSubstitute Substitute(int original, MIDI_PATCH_TYPE patch)
    {
        CSubstitute s;
        s.m_Track = 0;
        s.m_SubTrack = 0;
        s.m_OriginalInstrumentId = static_cast<std::int16_t>(original);
        s.m_OriginalPatch = patch;
        return s;
    }

    CInstrument m_Module;
};

int Id(int instrument, int position)
{
    return instrument * SOUND_ID_FACTOR + position;
}

std::vector<std::string> Texts(const std::vector<CSubstitutionLists::ITEM>& items)
{
    std::vector<std::string> texts;
    for (const auto& item : items)
        texts.push_back(item.Text.GetString());
    return texts;
}

} // namespace

TEST_F(SoundSubstitutionTest, TheListsShowTheirSoundsOfTheKindPreferredFirst)
{
    CSubstitutionLists lists;
    EXPECT_FALSE(lists.AddToLists(false, false, false, true, true, Id(0, 0)));
    EXPECT_FALSE(lists.AddToLists(false, false, false, true, false, Id(0, 2)));
    EXPECT_FALSE(lists.AddToLists(false, false, false, true, true, Id(kQl, 3)));
    EXPECT_EQ((std::vector<int>{-(Id(0, 0) + 1), Id(0, 2) + 1, -(Id(kQl, 3) + 1)}), lists.GetList(4));
    std::vector<CSubstitutionLists::ITEM> items;
    lists.GetItems(4, false, &m_App, &items);
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(Id(0, 0), items[0].SoundId);
    EXPECT_EQ(Id(kQl, 3), items[1].SoundId);
    EXPECT_EQ(Id(0, 2), items[2].SoundId);
    EXPECT_EQ("Cantara-2:  Module Strings            (010:000:000)", Texts(items)[0]);

    // A name of 30 characters is not padded; drum sets only with "Drums Track"; sounds that do
    // not exist (an instrument outside the list, a position past the list) are left out.
    struct Case {
        int id;
        bool drums;
        const char* text;  // null: not shown
    };
    const Case cases[] = {
        {Id(0, 1), false, "Cantara-2:  A Very Long Name Of Thirty.. (012:087:064)"},
        {Id(0, 3), false, nullptr},
        {Id(0, 3), true, "Cantara-2:  Module Kit                (000:086:000)"},
        {Id(kQl, 4), true, "QL-4m:  Standard Kit              (000:120:000)"},
        {Id(kQl, 5), true, nullptr},
        {Id(kQl, 0), true, nullptr},
        {Id(7, 0), false, nullptr},
        {Id(2, 0), false, nullptr},
    };
    for (const Case& c : cases) {
        CSubstitutionLists one;
        ASSERT_FALSE(one.AddToLists(true, false, false, false, false, c.id));
        one.GetItems(1, c.drums, &m_App, &items);
        if (!c.text) {
            EXPECT_TRUE(items.empty()) << c.id;
        } else {
            ASSERT_EQ(1u, items.size()) << c.id;
            EXPECT_EQ(c.text, Texts(items)[0]);
        }
    }

    int instrument = 0, position = 0;
    EXPECT_FALSE(SplitSoundId(Id(2, 45), &instrument, &position));
    EXPECT_EQ(2, instrument);
    EXPECT_EQ(45, position);
    EXPECT_TRUE(SplitSoundId(-1, &instrument, &position));
    EXPECT_EQ(-1, instrument);
    EXPECT_EQ(Id(kQl, 2), MakeSoundId(&m_App, kQl, 2));
    EXPECT_EQ(-1, MakeSoundId(&m_App, kQl, 5));
    EXPECT_EQ(-1, MakeSoundId(&m_App, 17, 0));
    EXPECT_EQ(-1, MakeSoundId(&m_App, kQl, SOUND_ID_FACTOR + 2));
}

// The interactive search: the table's sound as a former substitution, then every enabled
// instrument's sounds of the same patch, program or category (preferred when the reference program
// matches); the dialog's choice comes back as the sound of the chosen instrument.
TEST_F(SoundSubstitutionTest, TheInteractiveSearchProposesAndTakesTheChoice)
{
    AddTableEntry(kQl, Patch(10, 0, 0), kModule, 1, 1);
    CEditorSong song(&m_App);
    CSubstitute s = Substitute(kQl, Patch(10, 0, 0));
    m_App.m_SubstitutionDialog = [](const CSubstitute*, CSubstitutionLists*) { return Id(kModule, 2); };
    m_App.m_SubstitutionContinue = true;
    int index = -1;
    bool option = false;
    EXPECT_EQ(0, song.SuggestSubstitute(-1, &s, nullptr, &index, true, &option, false));
    EXPECT_EQ(2, index);
    EXPECT_EQ(kModule, s.m_InstrumentId);
    EXPECT_EQ(&m_Module, s.m_pInstrument);
    EXPECT_TRUE(option);
    ASSERT_EQ(1u, m_App.m_SubstitutionLists.size());
    EXPECT_TRUE(m_App.m_SubstitutionShowContinue[0]);
    // List 1 the identical patches, 2 the identical programs, 3 the table's, 4 the category
    // (Strings, 5) with the reference program 255 of the original: nothing preferred. The module's
    // user bank (board 1) is never proposed.
    const std::vector<int> expected = {Id(0, 0), Id(kQl, 0), -2,
                                       Id(0, 0), Id(kQl, 0), Id(kQl, 1), -2,
                                       Id(kModule, 1), -2,
                                       Id(0, 0) + 1, Id(0, 1) + 1, Id(kQl, 0) + 1, Id(kQl, 1) + 1, Id(kQl, 3) + 1};
    EXPECT_EQ(expected, m_App.m_SubstitutionLists[0]);

    // Only one target instrument; the dialog cancelled: 100.
    m_App.m_SubstitutionDialog = nullptr;
    CSubstitute t = Substitute(kQl, Patch(33, 0, 0));
    EXPECT_EQ(100, song.SuggestSubstitute(kModule, &t, nullptr, &index, true, nullptr, false));
    EXPECT_EQ(-1, index);
    EXPECT_FALSE(m_App.m_SubstitutionShowContinue.back());
    EXPECT_EQ((std::vector<int>{-2, -2, -2}), m_App.m_SubstitutionLists.back());
}

// A preferred sound has the reference program of the original; a damaged table entry (an
// instrument outside the list, a sound past the list) is no proposal.
TEST_F(SoundSubstitutionTest, PreferredSoundsAndDamagedTableEntries)
{
    m_Ql.GetSound(3)->ReferenceProgram = 48;
    m_Ql.GetSound(0)->ReferenceProgram = 48;
    AddTableEntry(kQl, Patch(48, 0, 0), kModule, 4000, 1);
    CEditorSong song(&m_App);
    CSubstitute s = Substitute(kQl, Patch(48, 0, 0));
    int index = -1;
    EXPECT_EQ(100, song.SuggestSubstitute(kModule, &s, nullptr, &index, true, nullptr, false));
    // Slow Strings (48) has no counterpart on the module by patch or program; by category the
    // sounds whose reference program is 48 are preferred.
    EXPECT_EQ((std::vector<int>{-2, -2, -2, Id(0, 0) + 1, -(Id(0, 1) + 1)}), m_App.m_SubstitutionLists.back());
    SubstitutionTableFree(&m_App.m_SubstitutionTable);
    SubstitutionTableInit(&m_App.m_SubstitutionTable);
    AddTableEntry(kQl, Patch(48, 0, 0), 7, 0, 1);
    EXPECT_EQ(100, song.SuggestSubstitute(kModule, &s, nullptr, &index, true, nullptr, false));
    EXPECT_EQ((std::vector<int>{-2, -2, -2, Id(0, 0) + 1, -(Id(0, 1) + 1)}), m_App.m_SubstitutionLists.back());
}

// No free part on the chosen instrument: its own message and -3, not the memory message.
TEST_F(SoundSubstitutionTest, NoFreePartIsToldOnceAndGivesMinusThree)
{
    ASSERT_EQ(0, m_Module.AllocateParts(16, &m_App));
    CEditorSong song(&m_App);
    for (int track = 0; track < 16; ++track)
        song.m_Tracks[track].AssignInstrument(kModule, track, false, &m_App);
    CSubstitute s = Substitute(kQl, Patch(10, 0, 0));
    s.m_Track = 20;
    s.m_InstrumentId = kQl;
    s.m_PartIndex = 3;
    m_App.m_SubstitutionDialog = [](const CSubstitute*, CSubstitutionLists*) { return Id(kModule, 0); };
    int index = -1;
    EXPECT_EQ(-3, song.SuggestSubstitute(-1, &s, nullptr, &index, true, nullptr, true));
    const std::vector<std::string> boxes = m_App.BoxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].find("are no free (unused) parts available"));
    EXPECT_EQ(kQl, s.m_InstrumentId);
}

TEST_F(SoundSubstitutionTest, TheSelectionFiltersSortsAndStoresSubstitutes)
{
    CSoundSelectionList list(&m_App);
    ASSERT_TRUE(list.SetInstrument(kModule));
    struct Case {
        const char* what;
        SOUND_SELECTION_FILTER filter;
        std::vector<std::string> names;
    };
    auto filter = [](int type, int program, int bank, int category) {
        SOUND_SELECTION_FILTER f;
        f.InstrumentId = kModule;
        f.SoundType = type;
        f.Program = program;
        f.Bank = bank;
        f.Category = category;
        return f;
    };
    const Case cases[] = {
        {"all sounds", filter(0, -1, -1, 0), {"Module Strings", "A Very Long Name Of Thirty..", "User Strings"}},
        {"program 010", filter(0, 10, -1, 0), {"Module Strings", "User Strings"}},
        {"bank row 6", filter(0, -1, 6, 0), {"A Very Long Name Of Thirty.."}},
        {"category 4", filter(0, -1, -1, 4), {}},
        {"drum sets, no filter", filter(1, -1, -1, 0),
         {"Module Strings", "A Very Long Name Of Thirty..", "User Strings", "Module Kit"}},
        {"drum sets, category 5", filter(1, -1, -1, 5), {}},
        {"drum sets, category Drum Sets", filter(1, -1, -1, SOUND_SELECTION_DRUM_SETS),
         {"Module Strings", "A Very Long Name Of Thirty..", "User Strings", "Module Kit"}},
    };
    for (const Case& c : cases) {
        list.Build(c.filter);
        std::vector<std::string> names;
        for (const SOUND_SELECTION_ROW& row : list.GetRows())
            names.push_back(row.Sound.Name);
        EXPECT_EQ(c.names, names) << c.what;
    }

    // Sorting: program twice reverses, then the MSB keeps the descending order.
    list.Build(filter(0, -1, -1, 0));
    list.OnColumnClick(3);
    EXPECT_STREQ("Module Strings", list.CellText(0, 0));
    list.OnColumnClick(3);
    EXPECT_EQ(-1, list.GetSortSign());
    EXPECT_STREQ("012", list.CellText(0, 3));
    list.OnColumnClick(4);
    EXPECT_STREQ("087", list.CellText(0, 4));
    EXPECT_STREQ("000", list.CellText(2, 4));

    // Three rows substituted with one choice: three entries of that target, each row's picture 2.
    list.OnColumnClick(0);  // by name, descending
    m_App.m_SubstitutionDialog = [](const CSubstitute*, CSubstitutionLists*) { return Id(kQl, 2); };
    CEditorSong workspace(&m_App);
    EXPECT_EQ(0, list.SubstituteRows({0, 1, 2}, &workspace));
    EXPECT_EQ(3, m_App.m_SubstitutionTable.Count);
    for (int i = 0; i < 3; ++i) {
        const SOUND_SUBSTITUTION& e = m_App.m_SubstitutionTable.Entries[i];
        EXPECT_EQ(kModule, e.SourceInstrument);
        EXPECT_EQ(kQl, e.TargetInstrument);
        EXPECT_EQ(2, e.TargetSound);
        EXPECT_EQ(1, e.Suggestion);
    }
    for (const SOUND_SELECTION_ROW& row : list.GetRows())
        EXPECT_EQ(SOUND_SELECTION_IMAGE_SUGGESTED, row.Image);
    EXPECT_STREQ("Zorvan QL-4m", list.CellText(0, 6));
    EXPECT_STREQ("Finger Bass", list.CellText(0, 7));

    // Again for the same target: the entry is updated, no new one that no look-up would return.
    m_App.m_SubstitutionDialog = [](const CSubstitute*, CSubstitutionLists*) { return Id(kQl, 3); };
    EXPECT_EQ(0, list.SubstituteRows({0}, &workspace));
    EXPECT_EQ(3, m_App.m_SubstitutionTable.Count);
    EXPECT_STREQ("Slow Strings", list.CellText(0, 7));
    // Cancelled: nothing stored; nothing selected: nothing at all.
    m_App.m_SubstitutionDialog = nullptr;
    EXPECT_EQ(1, list.SubstituteRows({1}, &workspace));
    EXPECT_EQ(1, list.SubstituteRows({}, &workspace));
    EXPECT_EQ(3, m_App.m_SubstitutionTable.Count);
}

// The first id a user-defined instrument gets is 500: it is one, not an instrument object.
TEST_F(SoundSubstitutionTest, AUserInstrumentFromIdFiveHundred)
{
    CSoundBox box;
    box.m_Name = "Rack";
    box.SetId(500);
    CPatchINS patch;
    patch.m_Name = "Rack Piano";
    PatchSetValues(&patch.m_Patch, 3, 1, 2);
    PatchListAppend(&box.m_Lists[3], patch);
    m_App.m_UserInstruments.push_back(&box);
    CSoundSelectionList list(&m_App);
    ASSERT_TRUE(list.SetInstrument(500));
    EXPECT_EQ(&box, list.GetUserInstrument());
    EXPECT_EQ(nullptr, list.GetInstrument());
    SOUND_SELECTION_FILTER f;
    f.InstrumentId = 500;
    list.Build(f);
    ASSERT_EQ(1u, list.GetRows().size());
    EXPECT_STREQ("Rack Piano", list.GetRows()[0].Sound.Name);
    m_App.m_UserInstruments.clear();
}
