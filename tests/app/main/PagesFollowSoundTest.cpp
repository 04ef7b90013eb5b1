// The pages of the started program name the sound a part or sub-part plays, as the instrument
// answers it: on the simulated QL-4m a GM song's sub-parts play their suggested sounds, and the
// part page's sound list and category, the favourite rank chosen there and the part's settings
// sent follow that sound; the arranger's main page names the sound each tone part plays; on the
// simulated Cantara-2 the part page and the mixer show the same values for a part, "---" for what
// the module has not told yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QMenu>

#include "app/arranger/CInstrumentQL.h"
#include "app/instruments/CInstrumentPart.h"
#include "app/instruments/PartLut.h"
#include "app/instruments/SoundModule.h"
#include "app/instruments/SoundRecord.h"
#include "app/shared/OperationMode.h"
#include "app/ui/panel/CMiruvoView.h"
#include "app/ui/panel/CPanelDisplay.h"
#include "app/ui/panel/CPanelKnob.h"
#include "app/ui/panel/CPanelSwitch.h"
#include "app/ui/panel/SoundModulePage.h"
#include "tests/app/main/ArrangerProgram.h"
#include "tests/app/main/GmDrumSong.h"
#include "tests/app/main/SoundModuleProgram.h"
#include "tests/app/ui/panel/PanelMouse.h"

namespace {

// The part page's sound list (displays 15 to 49), its category buttons (switches 4 to 31; switch 4
// is the first category, the acoustic pianos) and the favourite grade of its strip (display 3).
constexpr int kFirstListDisplay = 15;
constexpr int kListDisplays = 35;
constexpr int kFirstCategoryButton = 4;
constexpr int kLastCategoryButton = 31;
constexpr int kPianoButton = 4;
constexpr int kCategoryList = 1;  // the part's sound-list mode: one category
constexpr int kCategorySelector = 1;  // the part's filter that holds the one category
constexpr int kFavoriteDisplay = 3;

// A GM file's tracks: a flute on channel 1, strings on channel 3.
const std::vector<std::pair<int, int>> kVoices = {{0, 73}, {2, 48}};

std::string NameOf(const SOUND_TYPE* sound)
{
    CString name;
    RecordGetName(sound, &name);
    return name.GetString();
}

// The sounds the part page lists, in list order.
std::vector<const SOUND_TYPE*> ListedSounds(CMiruvoView* page, CInstrument& instrument)
{
    std::vector<const SOUND_TYPE*> sounds;
    for (int i = 0; i < kListDisplays; ++i) {
        const int key = page->GetDisplay(kFirstListDisplay + i)->GetValue();
        if (key < 0)
            continue;
        const SOUND_TYPE* sound = instrument.FindSoundByKey(key, true);
        EXPECT_NE(nullptr, sound) << key;
        if (sound)
            sounds.push_back(sound);
    }
    return sounds;
}

// The QL-4m edits a GM song whose sub-parts play the sounds suggested for them.
class SongPartPages : public ArrangerProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SONG_EDITOR; }

    void LoadVoices()
    {
        LoadGmSong(m_Vexa, m_App->m_App.m_EditorPlayer, WriteGmVoices(m_Vexa, kVoices, "Voices"), kOriginalRowGm);
        Flush();
        ASSERT_NE(nullptr, m_App->m_App.m_EditorPlayer.GetSong());
    }
    // The substitute of the track on the channel; null when none.
    const CSubstitute* VoiceOn(int channel)
    {
        const CSubstitute* found = nullptr;
        for (const CSubstitute& s : m_App->m_App.m_EditorPlayer.GetSong()->m_Substitutes)
            if (s.m_Track >= 0 && s.m_OriginalChannel == channel)
                found = &s;
        return found;
    }
    // The sound the sub-part plays, which is its suggestion: none chosen yet.
    const SOUND_TYPE* Suggested(const CSubstitute* s)
    {
        EXPECT_EQ(SUBPART_SOUND_SUGGESTED, QL().GetSubPartSound(s->m_PartIndex, s->m_SubPart).Origin);
        return QL().FindPartSound(s->m_PartIndex, s->m_SubPart);
    }
};

} // namespace

// The part page of a sub-part lists the sounds of the category of the sound the sub-part plays and
// lights that category, not the acoustic pianos it starts with.
TEST_F(SongPartPages, TheSoundListAndItsCategoryFollowTheSoundTheSubPartPlays)
{
    LoadVoices();
    for (const auto& [channel, program] : kVoices) {
        SCOPED_TRACE("channel " + std::to_string(channel + 1) + ", program " + std::to_string(program));
        const CSubstitute* s = VoiceOn(channel);
        ASSERT_NE(nullptr, s);
        const SOUND_TYPE* playing = Suggested(s);
        ASSERT_NE(nullptr, playing);
        ASSERT_NE(1, playing->Category) << NameOf(playing);  // not a piano
        CInstrumentPart* part = QL().m_Parts[s->m_PartIndex];
        ASSERT_EQ(kCategoryList, part->m_SoundFilterMode);

        CMiruvoView* page = OpenPage(VIEW_KIND_PART_MAIN, s->m_PartIndex, s->m_SubPart);
        ASSERT_NE(nullptr, page);
        ASSERT_NE(nullptr, part->m_Filters[kCategorySelector]);
        EXPECT_EQ(playing->Category, part->m_Filters[kCategorySelector][0] & 0xFFFF);
        int listed = 0;
        bool current = false;
        std::vector<std::string> others;  // listed sounds of another category
        for (const SOUND_TYPE* sound : ListedSounds(page, QL())) {
            if (sound->Category != playing->Category)
                others.push_back(NameOf(sound));
            current = current || sound == playing;
            ++listed;
        }
        EXPECT_TRUE(others.empty()) << "not of the category of " << NameOf(playing) << ": " << ::testing::PrintToString(others);
        EXPECT_GT(listed, 0);
        if (listed < kListDisplays)  // the whole category shows: the playing sound among it
            EXPECT_TRUE(current) << NameOf(playing);
        EXPECT_EQ(0, page->GetSwitch(kPianoButton)->IsOn());
        int lit = 0;
        for (int b = kFirstCategoryButton; b <= kLastCategoryButton; ++b)
            lit += page->GetSwitch(b)->IsVisible() && page->GetSwitch(b)->IsOn();
        EXPECT_LE(lit, 1);
        GrabWindow(page->parentWidget(), ("song-part-page-" + std::to_string(channel + 1) + "-A").c_str());
    }
}

// The favourite grade chosen on the part page of a sub-part ranks the sound the page names, the
// one the sub-part plays.
TEST_F(SongPartPages, TheFavouriteRankChosenRanksTheSoundThePageNames)
{
    LoadVoices();
    const CSubstitute* s = VoiceOn(kVoices[0].first);
    ASSERT_NE(nullptr, s);
    SOUND_TYPE* playing = const_cast<SOUND_TYPE*>(Suggested(s));
    ASSERT_NE(nullptr, playing);
    ASSERT_NE(4, SoundGetFavoriteRank(playing));
    CMiruvoView* page = OpenPage(VIEW_KIND_PART_MAIN, s->m_PartIndex, s->m_SubPart);
    ASSERT_NE(nullptr, page);
    const RECT r = page->GetDisplay(kFavoriteDisplay)->GetRedrawRect();
    PanelPress(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QMenu* menu = page->GetOpenMenu();
    PanelRelease(page, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QAction* item = PanelMenuItem(menu, "4: Very good");
    ASSERT_NE(nullptr, item);
    item->trigger();
    menu->close();
    Settle();
    EXPECT_EQ(4, SoundGetFavoriteRank(playing)) << NameOf(playing);
}

// Sending a song part's settings sends the sound its active sub-part plays, its suggestion too.
TEST_F(SongPartPages, APartsSettingsSendTheSoundItsActiveSubPartPlays)
{
    LoadVoices();
    const CSubstitute* s = VoiceOn(kVoices[0].first);
    ASSERT_NE(nullptr, s);
    ASSERT_EQ(s->m_SubPart, QL().GetActiveSubPart(s->m_PartIndex));
    const SOUND_TYPE* playing = Suggested(s);
    ASSERT_NE(nullptr, playing);
    m_QL.ClearTrace();
    QL().SendConfiguration(QL_SEND_SONG_SETTINGS, s->m_PartIndex, -1, 0, &m_App->m_App, 0, nullptr, true);
    // The send runs as the arranger's job: waited for until the part's sound has come (or the bound).
    SettleUntil([&] { return !PartSoundsSent(m_QL.Received(), s->m_PartIndex).empty(); });
    Flush();
    const std::vector<int> patch = {playing->Patch.BankMSB, playing->Patch.BankLSB, playing->Patch.Program};
    EXPECT_EQ(PartSoundsSent(m_QL.Received(), s->m_PartIndex), std::vector<std::vector<int>>{patch})
        << NameOf(playing);
}

namespace {

// The QL-4m plays styles with its tone parts.
class ArrangerMainPage : public ArrangerProgramTest {};

} // namespace

// The arranger's main page names, for each tone part, the sound its strip names: one the arranger
// reported for a part with none chosen too.
TEST_F(ArrangerMainPage, NamesTheSoundEachTonePartPlays)
{
    struct TONE_ROW {
        int part;
        int display;
    };
    constexpr TONE_ROW kRows[] = {{16, 75}, {17, 76}, {18, 78}, {21, 79}, {19, 80}, {23, 81}};
    // Part 16 has no sound chosen and plays the one the arranger reported.
    const SOUND_TYPE* reported = QL().GetSound(10);
    ASSERT_NE(nullptr, reported);
    CInstrumentPart* part = QL().m_Parts[16];
    {
        PART_LUT* lut = part->GetPartLut();
        ASSERT_NE(nullptr, lut);
        CPartLutLock lock(lut);
        lut->DefaultSubPart.DefinedKey = LUT_KEY_NONE;
        lut->DefaultSubPart.DefinedFlags[PART_PARAMETER_PROGRAM] = 0;
    }
    part->SetReceivedSound(-1, true, false, reported->Patch.Program, reported->Patch.BankMSB, reported->Patch.BankLSB,
                           &QL(), &m_App->m_App);
    ASSERT_EQ(SUBPART_SOUND_RECEIVED, QL().GetSubPartSound(16, -1).Origin);
    ASSERT_EQ(reported, QL().FindPartSound(16, -1));

    CMiruvoView* page = OpenPage(VIEW_KIND_INSTRUMENT_PAGE, 0);
    ASSERT_NE(nullptr, page);
    for (const TONE_ROW& row : kRows) {
        SCOPED_TRACE("part " + std::to_string(row.part + 1));
        const SOUND_TYPE* playing = QL().FindPartSound(row.part, -1);
        const std::string shown = page->GetDisplay(row.display)->GetText(&QL()).GetString();
        EXPECT_EQ(playing ? NameOf(playing) : std::string("---------"), shown);
    }
    EXPECT_EQ(NameOf(reported), std::string(page->GetDisplay(75)->GetText(&QL()).GetString()));
    GrabWindow(page->parentWidget(), "arranger-main-tone-sounds");
}

// Each category button of a tone part's page lists the sounds of its category, starting with the
// arranger's first sound of that kind; a category the arranger has no sound of lists nothing.
TEST_F(ArrangerMainPage, EachCategoryButtonListsTheSoundsOfItsCategory)
{
    struct BUTTON {
        int category;
        const char* first;  // null: the arranger has no sound of the category
    };
    // The upper row (switches 4 to 17), then the lower row (switches 18 to 31).
    constexpr BUTTON kButtons[28] = {
        {1, "Concert Grand"}, {2, "Tine Piano"},    {3, "Harpsichord"},  {4, "Celesta"},
        {5, "Tonewheel Org"}, {6, "Musette"},       {7, "Nylon Guitar"}, {10, "Upright Bass"},
        {11, "Finger Bass"},  {12, "Analog Bass"},  {9, "Crunch Guitar"}, {33, nullptr},
        {35, nullptr},        {28, "Sitar"},        {15, "Orchestra Hit"}, {14, "Full Strings"},
        {16, "Choir Aah"},    {19, "French Horn"},  {17, "Trumpet"},     {18, "Trombone"},
        {21, "Synth Brass"},  {22, "Soprano Sax"},  {23, "Oboe"},        {24, "Piccolo"},
        {25, "Square Lead"},  {26, "Fantasy Pad"},  {27, "Ice Rain"},    {37, nullptr}};
    constexpr int kColumnX[14] = {9, 70, 130, 190, 251, 311, 371, 432, 492, 552, 613, 673, 733, 794};
    constexpr int kTonePart = 16;
    CMiruvoView* page = OpenPage(VIEW_KIND_PART_MAIN, kTonePart);
    ASSERT_NE(nullptr, page);
    auto render = [page] {
        QImage image(page->viewport()->size(), QImage::Format_RGB32);
        page->viewport()->render(&image);
    };
    if (QL().m_Parts[kTonePart]->m_SoundFilterMode != kCategoryList)
        PanelClick(page, 56, 260);  // the list of one category
    render();
    ASSERT_EQ(kCategoryList, QL().m_Parts[kTonePart]->m_SoundFilterMode);
    for (int b = 0; b < 28; ++b) {
        const BUTTON& button = kButtons[b];
        SCOPED_TRACE("category " + std::to_string(button.category));
        const int x = kColumnX[b % 14];
        PanelClick(page, x + 51, (b < 14 ? 441 : 529) - 32);
        render();
        EXPECT_EQ(1, page->GetSwitch(kFirstCategoryButton + b)->IsOn());
        std::vector<std::string> listed;
        std::vector<std::string> others;
        for (const SOUND_TYPE* sound : ListedSounds(page, QL())) {
            listed.push_back(NameOf(sound));
            if (sound->Category != button.category)
                others.push_back(NameOf(sound));
        }
        EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
        if (button.first) {
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(button.first, listed.front());
        } else {
            EXPECT_TRUE(listed.empty()) << ::testing::PrintToString(listed);
        }
        if (b == 1)
            GrabWindow(page->parentWidget(), "arranger-part-category-e-piano");
    }
}

namespace {

class ModulePartPages : public SoundModuleProgramTest {
protected:
    int StartMode() const override { return OPERATION_MODE_SOUND_MODULE; }

    CMiruvoView* Open(int kind, int page)
    {
        return OpenPanelPage(Panels(), INSTRUMENT_SOUND_MODULE, kind, page);
    }
};

} // namespace

// A part's volume, pan, reverb and chorus read the same on its part page and on its mixer strip:
// "---" while the module has not told them, the value once it has.
TEST_F(ModulePartPages, ThePartPageAndTheMixerShowAPartsValuesAlike)
{
    struct VALUE {
        const char* what;
        int entry;
        int partKnob;   // on the part page
        int mixerRow;   // of the part's strip: reverb, chorus, pan, volume from the top
        int value;
    };
    constexpr VALUE kValues[] = {
        {"volume", 7, 0, 3, 100}, {"pan", 10, 1, 2, 40}, {"reverb", 91, 2, 0, 33}, {"chorus", 93, 3, 1, 12}};
    constexpr int kMixerStripKnobs = 4;
    for (int part : {0, 6}) {
        SCOPED_TRACE("part " + std::to_string(part + 1));
        CMiruvoView* page = Open(VIEW_KIND_PART_MAIN, part);
        ASSERT_NE(nullptr, page);
        CMiruvoView* mixer = Open(VIEW_KIND_INSTRUMENT_PAGE, SOUND_MODULE_PAGE_MIXER);
        ASSERT_NE(nullptr, mixer);
        auto texts = [&](const VALUE& v) {
            return std::make_pair(std::string(page->GetKnob(v.partKnob)->GetText(&Module()).GetString()),
                                  std::string(mixer->GetKnob(part * kMixerStripKnobs + v.mixerRow)->GetText(&Module()).GetString()));
        };
        for (const VALUE& v : kValues) {
            SCOPED_TRACE(v.what);
            const auto [onPage, onMixer] = texts(v);
            EXPECT_EQ("---", onPage);
            EXPECT_EQ("---", onMixer);
        }
        if (part == 0) {
            GrabWindow(page->parentWidget(), "module-part-page-unread");
            GrabWindow(mixer->parentWidget(), "module-mixer-unread");
        }
        for (const VALUE& v : kValues) {
            SCOPED_TRACE(v.what);
            Module().m_Parts[part]->SetControllerValue(v.entry, -1, v.value, false);
            const auto [onPage, onMixer] = texts(v);
            EXPECT_NE("---", onPage);
            EXPECT_EQ(onPage, onMixer);
        }
    }
}

// A part's page of the module opens its list where the sound the part plays is, and lights it: the
// list of a part follows its own sound, not the first screen of every part.
TEST_F(ModulePartPages, ThePartPageListsAndLightsTheSoundThePartPlays)
{
    struct PLAYING {
        int part;
        const char* sound;
    };
    constexpr PLAYING kPlaying[] = {{0, "Reed EP GM"}, {9, "Standard Kit GM"}};
    std::vector<std::vector<int>> lists;
    for (const PLAYING& p : kPlaying) {
        SCOPED_TRACE(p.sound);
        int index = -1;
        for (int i = 0; i < Module().m_SoundCount && index < 0; ++i)
            if (NameOf(Module().GetSound(i)) == p.sound)
                index = i;
        ASSERT_GE(index, 0);
        const SOUND_TYPE* sound = Module().GetSound(index);
        // The module reports the part's sound.
        Module().m_Parts[p.part]->SetReceivedSound(-1, true, false, sound->Patch.Program, sound->Patch.BankMSB,
                                                   sound->Patch.BankLSB, &Module(), &m_App->m_App);
        ASSERT_EQ(sound, Module().FindPartSound(p.part, -1));

        CMiruvoView* page = Open(VIEW_KIND_PART_MAIN, p.part);
        ASSERT_NE(nullptr, page);
        GrabWindow(page->parentWidget(), ("module-part-page-" + std::to_string(p.part + 1)).c_str());
        std::vector<int> list;
        for (int k = 0; k < SOUND_MODULE_SCREEN; ++k)
            list.push_back(page->GetDisplay(k)->GetValue());
        EXPECT_NE(std::find(list.begin(), list.end(), index), list.end());
        ASSERT_GE(page->m_SelectedDisplay10, 0);
        EXPECT_EQ(index, page->GetDisplay(page->m_SelectedDisplay10)->GetValue());
        lists.push_back(list);
    }
    EXPECT_NE(lists[0], lists[1]);
}
