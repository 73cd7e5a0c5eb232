// The map sprite table: loaded by name from a pack, shadows thinned, missing slots logged.
#include "transport/network/MapSprites.h"

#include "platform/FileData.h"
#include "platform/PackWriter.h"
#include "platform/graphics/ImagePack.h"
#include "support/DisplayFixture.h"

#include <filesystem>

namespace {

class MapSpritesTest : public DisplayTest {
protected:
    // The sprites hold surfaces, so the table is emptied before the base fixture's own teardown
    // runs.
    void TearDown() override {
        ReleaseMapSprites();
        DisplayTest::TearDown();
    }
};

TEST_F(MapSpritesTest, EverySlotLoadsByNameAndTheShadowsAreThinned) {
    std::vector<pixtest::PackImage> images;
    // Each picture takes its slot number as seed, so its pixels later tell which picture a slot
    // received.
    for (int i = 0; i < kMapSpriteCount; ++i)
        if (i != 40) // one picture missing
            images.push_back(pixtest::Picture(kMapSpriteNames[i], 4, 4, i));
    std::filesystem::create_directory("Collection");
    pixtest::WriteAll("Collection/Master.ICF", pixtest::MakePack(images));
    ImagePack pack("Master.ICF", "Collection");
    // The result counts filled slots. One less than the full count also requires that no other
    // slot shares slot 40's name, since a namesake's picture would fill it.
    EXPECT_EQ(kMapSpriteCount - 1, LoadMapSprites(&pack));
    EXPECT_EQ(nullptr, GetMapSprite(40));
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("MapSprites[40]"));
    EXPECT_EQ(nullptr, GetMapSprite(kNoMapSprite));
    EXPECT_EQ(nullptr, GetMapSprite(-1));
    for (int slot : {0, 13, 52, 65, 66, 72, 76}) {
        SCOPED_TRACE(slot);
        FileData* f = GetMapSprite(slot);
        ASSERT_NE(nullptr, f);
        LPDIRECTDRAWSURFACE s = f->surfaces[0];
        ASSERT_NE(nullptr, s);
        const bool shadow = slot >= kFirstShadowSprite && slot <= kLastShadowSprite;
        // The search ends at the slot itself at the latest, because its own name matches there.
        int seed = 0; // a name met twice finds its first picture
        while (std::string(kMapSpriteNames[seed]) != kMapSpriteNames[slot])
            ++seed;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Thinning clears a checkerboard: in a shadow slot (0,0) and (1,1) become 0, while
                // (1,0) keeps its pixel.
                const uint8_t expected = shadow && (x + y) % 2 == 0 ? 0 : pixtest::PackPixel(x, y, seed);
                EXPECT_EQ(expected, At(s, x, y)) << x << "," << y;
            }
    }
    // Slots 66 and 71 name one picture but are two sprites, each thinned once.
    EXPECT_NE(GetMapSprite(66), GetMapSprite(71));
    EXPECT_STREQ(kMapSpriteNames[66], kMapSpriteNames[71]);
    // A null pack fills nothing and also drops the earlier load: slot 0 held a sprite in the loop
    // above and is null afterwards.
    EXPECT_EQ(0, LoadMapSprites(nullptr));
    EXPECT_EQ(nullptr, GetMapSprite(0));
}

} // namespace
