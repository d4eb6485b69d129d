// The closed one-colour region and the white moves of the zugzwang triangle, on the positions that show
// their rules.
#include <string>

#include "search/probes/OneColourRegion.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

struct TRegion {
    bool Closed = false;
    u8 Path[64] = {};
    u8 Pawns[24] = {};
    u8 Fields[65] = {};
};

TRegion Walk(const char* fen, const char* start)
{
    TFenBoard b(fen);
    TRegion r;
    r.Closed = IsClosedOneColourRegion(*b, SquareFile(Sq(start)), SquareRank(Sq(start)), r.Path, 0, r.Pawns, r.Fields);
    return r;
}

std::string Names(const u8* list, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + SquareName(list[i]);
    return text;
}

// The dark corner h8, g7, f8 closed off by the fixed black pawns f6, e7 and h6.
constexpr const char* kCorner = "8/4p3/4Pp1p/5P1P/8/8/8/k2K4 w - -";

TEST(OneColourRegion, ClosedCorner)
{
    const TRegion r = Walk(kCorner, "h8");
    EXPECT_TRUE(r.Closed);
    EXPECT_EQ(Names(r.Fields, r.Fields[64]), "h8 g7 f8");
    EXPECT_EQ(Names(r.Pawns, r.Pawns[23]), "f6 e7 h6");
}

TEST(OneColourRegion, OpenRegions)
{
    const struct { const char* Fen; const char* What; } kCases[] = {
        {"8/4p3/4Pp1p/5PNP/8/8/8/k2K4 w - -", "a white knight on g5: f6 and h6 could take it"},
        {"8/4pn2/4Pp1p/5P1P/8/8/8/k2K4 w - -", "a black knight on f7 beside the region square g7"},
        {"8/4p1P1/4Pp1p/5P1P/8/8/8/k2K4 w - -", "a white pawn on the region square g7"},
        {"8/4p3/4Pp1p/5P2/8/8/8/k2K4 w - -", "h6 not blocked by a white pawn"},
    };
    for (const auto& c : kCases) EXPECT_FALSE(Walk(c.Fen, "h8").Closed) << c.What;
}

TEST(OneColourRegion, TriangleMoveThatMates)
{
    TFenBoard b("7k/8/6K1/8/8/8/Q7/8 w - -", 5);
    EXPECT_TRUE(IsZugzwangTriangleWhiteMove(*b, TMove{Sq("a2"), Sq("a8"), 0, 0})) << "no reply after the mate";
}

} // namespace
