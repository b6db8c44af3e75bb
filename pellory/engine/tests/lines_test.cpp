// SPDX-License-Identifier: GPL-3.0-or-later
// The line set: wall flags, links between floors and walls, hit search,
// delete and clear, the fixed capacity.
#include "engine.h"
#include "level.h"

#include <gtest/gtest.h>

#include <vector>

using test::AddSegs;
using test::Seg;

TEST(LineTest, ConstructionValues) {
    CLine L;
    EXPECT_EQ(L.Index, -1);
    EXPECT_EQ(L.X1, -1);
    EXPECT_EQ(L.Y1, -1);
    EXPECT_EQ(L.X2, -1);
    EXPECT_EQ(L.Y2, -1);
    EXPECT_FALSE(L.IsWall);
    EXPECT_EQ(L.LeftJoinWall, -1);
    EXPECT_EQ(L.RightJoinWall, -1);
    EXPECT_EQ(L.LeftPassWall, -1);
    EXPECT_EQ(L.RightPassWall, -1);
    EXPECT_EQ(L.TileX, 0);
    EXPECT_EQ(L.TileY, 0);
    EXPECT_EQ(L.TileIndex, 0);

    CLines set;
    EXPECT_EQ(set.LineCount, 0);
    EXPECT_EQ(set.HitIndex, 0);
    EXPECT_FALSE(set.Cleared);
}

TEST(LineTest, WallFlagFollowsEndPoints) {
    struct Case {
        Seg s;
        bool wall;
    };
    const Case cases[] = {
        {{200, 300, 200, 400}, true},  // vertical, top first
        {{200, 400, 200, 300}, true},  // vertical, bottom first
        {{100, 300, 400, 300}, false}, // horizontal
        {{100, 300, 400, 350}, false}, // slope
        {{200, 300, 200, 300}, false}, // zero length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.s.X1 << "," << c.s.Y1 << " " << c.s.X2 << "," << c.s.Y2);
        CLines set;
        AddSegs(set, {c.s});
        EXPECT_EQ(set.GetLine(0)->IsWall, c.wall);
    }

    // The setters recompute the flag each time.
    CLine L;
    L.SetX1(5);
    L.SetY1(10);
    L.SetX2(5);
    EXPECT_TRUE(L.IsWall); // X1 = X2 = 5, and Y2 is still -1
    L.SetY2(10);
    EXPECT_FALSE(L.IsWall); // zero length
    L.SetY2(20);
    EXPECT_TRUE(L.IsWall);
    L.SetX2(6);
    EXPECT_FALSE(L.IsWall);
}

TEST(LineTest, AddLineSetsIndexAndClearsCleared) {
    CLines set;
    set.Clear();
    EXPECT_TRUE(set.Cleared);
    AddSegs(set, {{0, 0, 10, 0}, {10, 0, 20, 5}});
    EXPECT_FALSE(set.Cleared);
    ASSERT_EQ(set.LineCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.GetLine(i)->Index, i);
        EXPECT_EQ(set.GetLine(i)->TileIndex, 0);
    }
    EXPECT_EQ(set.GetLine(1)->X2, 20);
    EXPECT_EQ(set.GetLine(1)->Y2, 5);
}

// A wall from (200, 300) to (200, 400), then a floor starting on its vertical.
TEST(LineTest, LinkRules) {
    struct Case {
        const char* name;
        std::vector<Seg> segs;
        int32_t floor; // position of the floor under test
        int32_t join, pass;
    };
    const Seg filler{-50, 0, -40, 0}; // position 0 is never linked
    const Seg wall{200, 300, 200, 400};
    const Case cases[] = {
        {"floor at the wall's lower end joins it", {filler, wall, {200, 400, 500, 400}}, 2, 1, -1},
        {"floor above the lower end passes it", {filler, wall, {200, 350, 500, 350}}, 2, -1, 1},
        {"floor below the wall gets no link", {filler, wall, {200, 450, 500, 450}}, 2, -1, -1},
        {"wall stored after the floor links nothing",
         {filler, {200, 400, 500, 400}, wall},
         1,
         -1,
         -1},
        {"only the wall's second end point counts",
         {filler, {200, 400, 200, 300}, {200, 400, 500, 400}},
         2,
         -1,
         -1},
        {"the later wall wins",
         {filler, wall, {200, 250, 200, 420}, {200, 400, 500, 400}},
         3,
         -1,
         2},
        {"a floor is no wall", {filler, {100, 400, 200, 400}, {200, 400, 500, 400}}, 2, -1, -1},
        {"position 0 is never linked", {{200, 400, 500, 400}}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLines set;
        for (const Seg& s : c.segs) {
            set.AddLine(CPoint{s.X1, s.Y1}, CPoint{s.X2, s.Y2});
        }
        const CLine* L = set.GetLine(c.floor);
        EXPECT_EQ(L->LeftJoinWall, c.join);
        EXPECT_EQ(L->LeftPassWall, c.pass);
        EXPECT_EQ(L->RightJoinWall, -1);
        EXPECT_EQ(L->RightPassWall, -1);
    }

    // Line 0 touching a later wall stays unlinked even after RelinkAll.
    CLines set;
    AddSegs(set, {{200, 400, 500, 400}, {200, 300, 200, 400}});
    set.RelinkAll();
    EXPECT_EQ(set.GetLine(0)->LeftJoinWall, -1);
    EXPECT_EQ(set.GetLine(0)->LeftPassWall, -1);
}

TEST(LineTest, LinkNeighboursIgnoresBadPositionsAndKeepsOldLinks) {
    CLines set;
    AddSegs(set, {{0, 0, 1, 0}, {200, 300, 200, 400}, {200, 400, 500, 400}});
    ASSERT_EQ(set.GetLine(2)->LeftJoinWall, 1);
    set.LinkNeighbours(-1);
    set.LinkNeighbours(3);

    // A line that no longer touches the wall keeps the link it had: links are
    // never reset, neither by LinkNeighbours nor by RelinkAll.
    set.GetLine(2)->SetX1(250);
    set.RelinkAll();
    EXPECT_EQ(set.GetLine(2)->LeftJoinWall, 1);

    // A relink after moving the floor onto the wall's vertical above its end
    // turns the join into a pass.
    set.GetLine(2)->SetX1(200);
    set.GetLine(2)->SetY1(380);
    set.RelinkAll();
    EXPECT_EQ(set.GetLine(2)->LeftJoinWall, -1);
    EXPECT_EQ(set.GetLine(2)->LeftPassWall, 1);
}

TEST(LineTest, HitRect) {
    CLines set;
    AddSegs(set, {
                     {10, 10, 50, 10},   // 0: first end inside
                     {60, 60, 20, 20},   // 1: second end inside
                     {100, 20, 100, 50}, // 2: first end on the right edge
                     {15, 100, 15, 40},  // 3: second end on the bottom edge
                 });
    struct Case {
        CRect r;
        int32_t hit;
    };
    const Case cases[] = {
        {{0, 0, 30, 30}, 1},     // 0 and 1 match: the highest wins
        {{0, 0, 15, 15}, 0},     // only line 0
        {{90, 10, 100, 60}, -1}, // x = 100 lies on the right edge: outside
        {{100, 10, 101, 60}, 2}, // ... and on the left edge: inside
        {{0, 0, 20, 40}, 0},     // y = 40 on the bottom edge: line 3 outside
        {{0, 40, 20, 41}, 3},    // ... on the top edge: inside
        {{500, 500, 600, 600}, -1}, {{30, 30, 10, 10}, -1}, // an inverted rectangle holds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom);
        set.SetHitRect(c.r);
        EXPECT_EQ(set.HitIndex, c.hit);
        EXPECT_EQ(set.HitRect.Right, c.r.Right);
        int32_t found = 1234;
        set.FindLineAt(found);
        EXPECT_EQ(found, c.hit);
    }

    CLines empty;
    empty.SetHitRect({0, 0, 100, 100});
    EXPECT_EQ(empty.HitIndex, -1);
}

TEST(LineTest, DeleteLineMovesContentsNotObjects) {
    CLines set;
    AddSegs(set, {{0, 0, 1, 0}, {200, 300, 200, 400}, {200, 400, 500, 400}, {7, 8, 9, 10}});
    set.GetLine(2)->TileX = 11;
    set.GetLine(2)->TileY = 12;
    set.GetLine(2)->TileIndex = 13;
    CLine* const at1 = set.GetLine(1);
    CLine* const at2 = set.GetLine(2);

    set.DeleteLine(1);
    ASSERT_EQ(set.LineCount, 3);
    // The object at 1 stays where it is and takes over the floor's contents.
    EXPECT_EQ(set.GetLine(1), at1);
    EXPECT_EQ(at1->Index, 1);
    EXPECT_EQ(at1->X1, 200);
    EXPECT_EQ(at1->Y1, 400);
    EXPECT_EQ(at1->X2, 500);
    EXPECT_FALSE(at1->IsWall);
    EXPECT_EQ(at1->TileX, 11);
    EXPECT_EQ(at1->TileY, 12);
    EXPECT_EQ(at1->TileIndex, 13);
    // Links are copied, not renumbered: it still names position 1.
    EXPECT_EQ(at1->LeftJoinWall, 1);
    EXPECT_EQ(set.GetLine(2), at2);
    EXPECT_EQ(at2->X1, 7);
    EXPECT_EQ(at2->Y2, 10);
    EXPECT_EQ(set.Lines[3], nullptr); // the last object was released

    // Out-of-range positions change nothing.
    set.DeleteLine(-1);
    set.DeleteLine(3);
    EXPECT_EQ(set.LineCount, 3);

    // Deleting the last releases only it.
    set.DeleteLine(2);
    EXPECT_EQ(set.LineCount, 2);
    EXPECT_EQ(set.GetLine(1), at1);
    EXPECT_EQ(set.Lines[2], nullptr);
    EXPECT_FALSE(set.Cleared); // DeleteLine leaves the flag alone
}

TEST(LineTest, ClearReleasesOnce) {
    CLines set;
    AddSegs(set, {{0, 0, 1, 0}, {1, 0, 2, 0}});
    set.Clear();
    EXPECT_TRUE(set.Cleared);
    EXPECT_EQ(set.LineCount, 0);
    EXPECT_EQ(set.Lines[0], nullptr);
    EXPECT_EQ(set.Lines[1], nullptr);
    set.Clear(); // nothing left to release; LeakSanitizer and ASan watch both
    EXPECT_EQ(set.LineCount, 0);

    AddSegs(set, {{5, 5, 6, 6}});
    EXPECT_FALSE(set.Cleared);
    set.Clear();
    EXPECT_EQ(set.LineCount, 0);
    EXPECT_EQ(set.Lines[0], nullptr);
}

TEST(LineTest, FullTableStoresNothing) {
    CLines set;
    for (int32_t i = 0; i < CLines::LineCapacity; ++i) {
        ASSERT_TRUE(set.AddLine(CPoint{i, 0}, CPoint{i + 1, 0}));
    }
    ASSERT_EQ(set.LineCount, 2001);
    set.Clear();
    for (int32_t i = 0; i < CLines::LineCapacity; ++i) {
        set.AddLine(CPoint{i, 0}, CPoint{i + 1, 0});
    }
    EXPECT_FALSE(set.AddLine(CPoint{-7, -7}, CPoint{-8, -8}));
    EXPECT_EQ(set.LineCount, 2001);
    EXPECT_EQ(set.GetLine(2000)->X1, 2000);
    EXPECT_EQ(set.GetLine(2000)->Index, 2000);
}

TEST(LineTest, IsBetween) {
    struct Case {
        int32_t v, a, b;
        bool in;
    };
    const Case cases[] = {
        {5, 1, 10, true},
        {1, 1, 10, true},
        {10, 1, 10, true},
        {0, 1, 10, false},
        {11, 1, 10, false},
        {5, 10, 1, true},
        {10, 10, 1, true},
        {1, 10, 1, true},
        {11, 10, 1, false},
        {3, 3, 3, false}, // A = B: never
        {INT32_MIN, INT32_MIN, INT32_MAX, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBetween(c.v, c.a, c.b), c.in) << c.v << " " << c.a << " " << c.b;
    }
}
