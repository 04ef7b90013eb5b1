/*
 * Checks the panel picture tables against a slot map written out by hand. SlotMap pairs each table
 * slot with the resource id it should hold, and ExpectedSize turns that id into a width, height
 * and depth. The PanelTables tests compare handles and sizes and run without a QGuiApplication, so
 * they must not cause a picture to be drawn. The PanelPictures tests create the application first
 * and then look at real pixels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QGuiApplication>

#include "data/panel/Panel.h"

namespace {

struct Size {
    int width, height, bits;
};

// Every loaded picture by resource id, with its documented size and depth.
const std::map<int, Size>& PictureSizes()
{
    // Filled once, on the first call, and then shared by reference. Sound bank pictures are
    // absent, since ExpectedSize works them out from BankId.
    static const std::map<int, Size> sizes = [] {
        std::map<int, Size> s;
        for (int id : {400, 397, 546, 547, 549, 393, 391, 390, 494, 634})
            s[id] = {1200, 800, 24};
        for (int id : {384, 383, 548, 721, 741, 485, 720, 589, 613, 614, 621, 558, 574})
            s[id] = {2400, 1600, 24};
        for (int id : {389, 388, 387})
            s[id] = {57, 36, 24};
        s[399] = s[492] = {18, 78, 24};
        s[398] = s[491] = {78, 18, 24};
        s[392] = s[490] = {100, 100, 24};
        s[489] = s[488] = {81, 50, 24};
        s[496] = s[495] = {130, 51, 24};
        s[493] = {95, 65, 24};
        s[395] = {388, 253, 24};
        s[394] = {292, 267, 24};
        s[497] = s[498] = {857, 220, 24};
        for (int id = 499; id <= 514; ++id)
            s[id] = {246, 165, 24};
        s[515] = s[630] = {285, 253, 24};
        s[516] = {63, 664, 24};
        s[573] = {263, 37, 24};
        s[617] = {845, 68, 24};
        s[577] = {230, 188, 24};
        s[722] = {220, 154, 24};
        s[724] = {260, 267, 24};
        s[727] = {835, 87, 24};
        s[729] = {853, 90, 24};
        s[725] = {266, 112, 24};
        s[726] = {190, 60, 24};
        s[730] = {1726, 426, 24};
        s[733] = {583, 845, 24};
        s[735] = {557, 766, 24};
        s[731] = {578, 1379, 24};
        s[736] = {557, 1305, 24};
        s[737] = {429, 257, 24};
        return s;
    }();
    return sizes;
}

// Gives the resource id a sound bank slot should hold, or 0 for a slot that stays empty. Records 0
// to 9 have two pictures, records 10 to 27 three, and later records none.
int BankId(int record, int slot)
{
    static const int first[10][2] = {{410, 409}, {412, 411}, {421, 420}, {423, 422}, {415, 413},
                                     {419, 418}, {406, 405}, {408, 407}, {402, 401}, {404, 403}};
    static const int late[6][3] = {{426, 424, 425}, {429, 427, 428}, {432, 430, 431},
                                   {436, 434, 435}, {439, 437, 438}, {442, 440, 441}};
    if (record < 10)
        return slot < 2 ? first[record][slot] : 0;
    if (record < 22) {
        // Three consecutive ids per record, with slot 0 taking the highest: record 10 gives 445,
        // 443, 444 and record 21, with k = 33, gives 478, 476, 477.
        int k = 3 * (record - 10);
        return slot == 0 ? 445 + k : slot == 1 ? 443 + k : 444 + k;
    }
    if (record < 28)
        return late[record - 22][slot];
    return 0;
}

// One expected slot. The pointer refers to an element of the global panel tables, so the map owns
// nothing.
struct Slot {
    const char* table;
    int record;
    int slot;
    const CBitmap* bitmap;
    int id;  // 0: stays empty
};

// The slot map, written out from the documented one.
std::vector<Slot> SlotMap()
{
    static const int backgrounds[2][16] = {
        {400, 397, 546, 547, 549, 393, 0, 391, 0, 0, 390, 0, 0, 0, 0, 0},
        {494, 384, 383, 384, 548, 721, 741, 485, 720, 589, 0, 613, 614, 634, 621, 558}};
    static const int controllers[2][8] = {{389, 388, 389, 388, 399, 398, 392, 387},
                                          {489, 488, 496, 495, 492, 491, 490, 493}};
    std::vector<Slot> map;
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 16; ++s)
            map.push_back({"PanelBackgrounds", r, s, &PanelBackgrounds[r].Bitmap[s], backgrounds[r][s]});
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 8; ++s)
            map.push_back({"PanelControllers", r, s, &PanelControllers[r].Bitmap[s], controllers[r][s]});
    const int tail[] = {515, 516, 573, 574, 617, 577, 488, 630, 722, 724,
                        727, 729, 725, 726, 730, 733, 735, 731, 736, 737};
    // Records 2 to 8 are empty and 11 to 26 count up from 499 to 514. From 27 on the id comes from
    // tail, whose 20 entries end exactly at record 46; another record needs another entry there.
    for (int r = 0; r < 47; ++r) {
        int id = r == 0 ? 395 : r == 1 ? 394 : r <= 8 ? 0 : r == 9 ? 497 : r == 10 ? 498
                 : r <= 26 ? 499 + (r - 11) : tail[r - 27];
        map.push_back({"PanelModules", r, 0, &PanelModules[r].Bitmap, id});
    }
    for (int r = 0; r < 33; ++r)
        for (int s = 0; s < 3; ++s)
            map.push_back({"PanelSoundBanks", r, s, &PanelSoundBanks[r].Bitmap[s], BankId(r, s)});
    return map;
}

// An id that neither a bank nor PictureSizes knows gives 0 x 0 x 0, which no filled slot should
// match, so a forgotten entry makes the test fail.
Size ExpectedSize(int id)
{
    // Some ids in this range belong to no bank, such as 414; they pass through the loop and end in
    // the lookup below.
    if (id >= 401 && id <= 478) {
        // Sound bank pictures: slot 0 and 2 small (slot 2 with 8 bits), slot 1 large.
        for (int r = 0; r < 28; ++r) {
            if (BankId(r, 0) == id)
                return {100, 122, 24};
            if (BankId(r, 1) == id)
                return {190, 233, 24};
            if (BankId(r, 2) == id)
                return {100, 122, 8};
        }
    }
    auto it = PictureSizes().find(id);
    return it == PictureSizes().end() ? Size{0, 0, 0} : it->second;
}

class PanelPictures : public ::testing::Test {
protected:
    // Captions are drawn with fonts, which need a QGuiApplication.
    static void SetUpTestSuite()
    {
        // The final 0 keeps a platform that is already set in the environment; offscreen is only
        // the default.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // must outlast this function and are static.
        static int argc = 1;
        static char name[] = "test_panel";
        static char* argv[] = {name, nullptr};
        s_App = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroys the application when the suite ends instead of leaving it to the destruction of
    // statics at program exit.
    static void TearDownTestSuite() { s_App.reset(); }

    static std::unique_ptr<QGuiApplication> s_App;
};
std::unique_ptr<QGuiApplication> PanelPictures::s_App;

}  // namespace

TEST(PanelTables, EverySlotHoldsItsPictureOfTheDocumentedSizeAndDepth)
{
    // Remembers the first handle seen for each resource, to compare with later slots of the same
    // id.
    std::map<int, HBITMAP> handles;
    int filled = 0;
    for (const Slot& slot : SlotMap()) {
        SCOPED_TRACE(testing::Message() << slot.table << " record " << slot.record << " slot " << slot.slot);
        BITMAP info;
        if (slot.id == 0) {
            // An empty slot must have no handle, and GetBitmap must report 0 for it; info is then
            // left unread.
            EXPECT_EQ(slot.bitmap->GetSafeHandle(), nullptr);
            EXPECT_EQ(slot.bitmap->GetBitmap(&info), 0);
            continue;
        }
        ++filled;
        ASSERT_NE(slot.bitmap->GetSafeHandle(), nullptr);
        ASSERT_NE(slot.bitmap->GetBitmap(&info), 0);
        Size expected = ExpectedSize(slot.id);
        EXPECT_EQ(info.bmWidth, expected.width);
        EXPECT_EQ(info.bmHeight, expected.height);
        EXPECT_EQ(info.bmBitsPixel, expected.bits);
        // A resource in two slots is one picture; different resources are different pictures.
        auto [it, added] = handles.emplace(slot.id, slot.bitmap->GetSafeHandle());
        if (!added) {
            EXPECT_EQ(it->second, slot.bitmap->GetSafeHandle()) << "resource " << slot.id;
        }
    }
    // 23 backgrounds, 16 controllers, 40 modules and 74 sound bank pictures make 153 filled slots.
    // Resources 384, 388, 389 and 488 each fill two slots, which leaves 149 different ones.
    EXPECT_EQ(filled, 153);
    EXPECT_EQ(handles.size(), 149u);
    // The map alone would not notice two resources sharing one handle; the set does, as its size
    // would fall below 149.
    std::set<HBITMAP> distinct;
    for (const auto& [id, handle] : handles)
        distinct.insert(handle);
    EXPECT_EQ(distinct.size(), 149u);
}

// Spells out the empty and shared slots directly, so this test does not depend on the id tables
// above.
TEST(PanelTables, DocumentedEmptyAndSharedSlots)
{
    EXPECT_EQ(PanelBackgrounds[0].Bitmap[6].GetSafeHandle(), nullptr);
    for (int r = 2; r <= 8; ++r)
        EXPECT_EQ(PanelModules[r].Bitmap.GetSafeHandle(), nullptr) << r;
    EXPECT_NE(PanelControllers[0].Bitmap[0].GetSafeHandle(), nullptr);
    EXPECT_EQ(PanelControllers[0].Bitmap[0].GetSafeHandle(), PanelControllers[0].Bitmap[2].GetSafeHandle());
    EXPECT_EQ(PanelControllers[0].Bitmap[1].GetSafeHandle(), PanelControllers[0].Bitmap[3].GetSafeHandle());
    EXPECT_EQ(PanelBackgrounds[1].Bitmap[1].GetSafeHandle(), PanelBackgrounds[1].Bitmap[3].GetSafeHandle());
    // Sharing also crosses tables: module record 33 takes tail[6], which is 488, the id of
    // controller slot 1 in record 1.
    EXPECT_EQ(PanelModules[33].Bitmap.GetSafeHandle(), PanelControllers[1].Bitmap[1].GetSafeHandle());
    for (int r = 28; r <= 32; ++r)
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(PanelSoundBanks[r].Bitmap[s].GetSafeHandle(), nullptr) << r;
    for (int r = 0; r <= 9; ++r) {
        EXPECT_NE(PanelSoundBanks[r].Bitmap[0].GetSafeHandle(), nullptr) << r;
        EXPECT_NE(PanelSoundBanks[r].Bitmap[1].GetSafeHandle(), nullptr) << r;
        EXPECT_EQ(PanelSoundBanks[r].Bitmap[2].GetSafeHandle(), nullptr) << r;
    }
}

TEST(PanelTables, LargePicturesAreNotDrawnWhileLoading)
{
    // The tests draw only background slot 1 (and 3) of the arrangers; the other 2400 × 1600
    // pictures stay recipes.
    for (int s : {2, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15})
        EXPECT_FALSE(PanelBackgrounds[1].Bitmap[s].GetSafeHandle()->IsDecoded()) << s;
    // Module record 30 takes tail[3], which is 574, another 2400 x 1600 picture.
    EXPECT_FALSE(PanelModules[30].Bitmap.GetSafeHandle()->IsDecoded());
}

// Asks for the images themselves, so these pictures get drawn, and compares each with what
// GetBitmap reports. Bank record 10 brings in all three bank forms, its slot 2 being the 8-bit
// one.
TEST_F(PanelPictures, DrawnPicturesHaveTheirSizeAndDepth)
{
    std::vector<const CBitmap*> drawn = {&PanelBackgrounds[1].Bitmap[1], &PanelBackgrounds[0].Bitmap[0],
                                         &PanelModules[29].Bitmap, &PanelModules[9].Bitmap,
                                         &PanelSoundBanks[10].Bitmap[0], &PanelSoundBanks[10].Bitmap[1],
                                         &PanelSoundBanks[10].Bitmap[2]};
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 8; ++s)
            drawn.push_back(&PanelControllers[r].Bitmap[s]);
    for (const CBitmap* bitmap : drawn) {
        BITMAP info;
        ASSERT_NE(bitmap->GetBitmap(&info), 0);
        const QImage& image = bitmap->GetImage();
        SCOPED_TRACE(testing::Message() << info.bmWidth << " x " << info.bmHeight);
        EXPECT_EQ(image.width(), info.bmWidth);
        EXPECT_EQ(image.height(), info.bmHeight);
        EXPECT_EQ(image.depth(), info.bmBitsPixel);
        // Only 8-bit pictures use a colour table; the others have three bytes per pixel.
        EXPECT_EQ(image.format(), info.bmBitsPixel == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
        // Something is drawn: the picture is not one colour.
        QRgb corner = image.pixel(0, 0);
        // Samples every third pixel in both directions and stops at the first one that differs
        // from the corner. Since pixel() returns colours, the test works for indexed pictures too.
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != corner;
        EXPECT_TRUE(varied);
    }
    // Equal cache keys mean that both slots share the same image data, not merely equal copies.
    // The last check compares contents instead, so two different controller pictures must differ
    // in their pixels.
    EXPECT_EQ(PanelBackgrounds[1].Bitmap[3].GetImage().cacheKey(), PanelBackgrounds[1].Bitmap[1].GetImage().cacheKey());
    EXPECT_EQ(PanelControllers[0].Bitmap[2].GetImage().cacheKey(), PanelControllers[0].Bitmap[0].GetImage().cacheKey());
    EXPECT_NE(PanelControllers[0].Bitmap[0].GetImage(), PanelControllers[0].Bitmap[1].GetImage());
}

TEST_F(PanelPictures, TheCoverPatchIsBlack)
{
    // Record 32 takes tail[5], resource 577, whose size is 230 x 188.
    const QImage& cover = PanelModules[32].Bitmap.GetImage();
    ASSERT_EQ(cover.size(), QSize(230, 188));
    for (int y = 0; y < cover.height(); ++y)
        for (int x = 0; x < cover.width(); ++x)
            ASSERT_EQ(cover.pixel(x, y), qRgb(0, 0, 0)) << x << ", " << y;
}
