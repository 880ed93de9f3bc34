/*
 * Checks how ShelfPacker hands out rectangles of a fixed page and takes them back. The first two
 * tests use small pages that can be followed by hand: shelf heights round up to a multiple of 4,
 * freed spans merge, and an emptied shelf gives its rows back. The last test mixes random reserves
 * and frees and keeps its own cell map, which Claim stamps with the owner's number, so an overlap
 * shows at the cell where it happens. Free is given the position and size of an earlier Reserve,
 * so the tests keep both together in an Area.
 */
#include "talvoappframework/platform/TextureAtlas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Talvo::ShelfPacker;

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Marks an area's cells, failing where one is taken already or lies outside.
void Claim(std::vector<int>* cells, int pageWidth, int pageHeight, const Area& a, int owner)
{
    // A failed ASSERT leaves only Claim, so the caller has to ask HasFatalFailure before it goes
    // on.
    ASSERT_GE(a.x, 0);
    ASSERT_GE(a.y, 0);
    ASSERT_LE(a.x + a.width, pageWidth);
    ASSERT_LE(a.y + a.height, pageHeight);
    for (int y = a.y; y < a.y + a.height; ++y)
        for (int x = a.x; x < a.x + a.width; ++x) {
            int& cell = (*cells)[static_cast<size_t>(y) * pageWidth + x];
            ASSERT_EQ(cell, 0) << "(" << x << ", " << y << ") given twice";
            cell = owner;
        }
}

TEST(ShelfPackerTest, AreasFitTheirShelvesAndTheRestOfThePageRefuses)
{
    ShelfPacker packer(100, 40);
    Area a{0, 0, 60, 10};
    Area b{0, 0, 40, 9};  // joins the 12-row shelf beside a
    Area c{0, 0, 50, 20};
    ASSERT_TRUE(packer.Reserve(a.width, a.height, &a.x, &a.y));
    ASSERT_TRUE(packer.Reserve(b.width, b.height, &b.x, &b.y));
    ASSERT_TRUE(packer.Reserve(c.width, c.height, &c.x, &c.y));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(b.x, 60);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(c.y, 12) << "a new shelf below the first, whose height is rounded up to 4";
    int x = 0;
    int y = 0;
    // The shelves of 12 and 20 rows use 32 of the 40, so 8 remain and this area starts at row 32.
    EXPECT_TRUE(packer.Reserve(50, 8, &x, &y)) << "the last 8 rows take an exact shelf";
    EXPECT_EQ(y, 32);
    EXPECT_FALSE(packer.Reserve(1, 1, &x, &y)) << "no row is left, and every shelf is full or of another height";
    EXPECT_FALSE(packer.Reserve(101, 1, &x, &y));
    EXPECT_FALSE(packer.Reserve(0, 5, &x, &y));
}

TEST(ShelfPackerTest, FreedRoomIsTakenAgainAndJoinsItsNeighbours)
{
    ShelfPacker packer(90, 16);
    Area parts[3];
    for (Area& p : parts) {
        p.width = 30;
        p.height = 16;
        ASSERT_TRUE(packer.Reserve(p.width, p.height, &p.x, &p.y));
    }
    int x = 0;
    int y = 0;
    ASSERT_FALSE(packer.Reserve(30, 16, &x, &y));
    packer.Free(parts[0].x, parts[0].y, 30, 16);
    packer.Free(parts[1].x, parts[1].y, 30, 16);
    // 14 rounds up to 16 and so matches the existing shelf; 60 columns fit only if the spans at 0
    // and 30 have merged.
    EXPECT_TRUE(packer.Reserve(60, 14, &x, &y)) << "the two freed spans are one";
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(packer.Empty());
    packer.Free(x, y, 60, 14);
    packer.Free(parts[2].x, parts[2].y, 30, 16);
    EXPECT_TRUE(packer.Empty());
    EXPECT_TRUE(packer.Reserve(90, 8, &x, &y)) << "the emptied shelf's rows take another height";
    EXPECT_EQ(y, 0);
}

TEST(ShelfPackerTest, ManyReservesAndFreesNeverOverlap)
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 128;
    ShelfPacker packer(kWidth, kHeight);
    std::vector<int> cells(static_cast<size_t>(kWidth) * kHeight, 0);
    std::vector<Area> held;
    // A fixed seed repeats the same sequence on a given C library, so a failing step can be
    // reached again.
    std::srand(7);
    // Steps count from 1 because 0 marks a free cell in the map.
    for (int step = 1; step <= 3000; ++step) {
        if (!held.empty() && std::rand() % 3 == 0) {
            const size_t which = static_cast<size_t>(std::rand()) % held.size();
            const Area gone = held[which];
            packer.Free(gone.x, gone.y, gone.width, gone.height);
            for (int y = gone.y; y < gone.y + gone.height; ++y)
                for (int x = gone.x; x < gone.x + gone.width; ++x)
                    cells[static_cast<size_t>(y) * kWidth + x] = 0;
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(which));
            continue;
        }
        Area a;
        a.width = 1 + std::rand() % 60;
        a.height = 1 + std::rand() % 30;
        if (!packer.Reserve(a.width, a.height, &a.x, &a.y))
            continue;
        Claim(&cells, kWidth, kHeight, a, step);
        if (testing::Test::HasFatalFailure())
            return;
        held.push_back(a);
    }
    EXPECT_FALSE(held.empty());
    for (const Area& a : held)
        packer.Free(a.x, a.y, a.width, a.height);
    EXPECT_TRUE(packer.Empty());
}

} // namespace
