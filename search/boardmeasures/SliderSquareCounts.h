// Slider counts asked of a board given by its square sets rather than its squares: the moves of a black rook
// or queen and the king-zone squares a slider reaches. The board forms (WhiteMoveListLocators.h,
// BlackReplyScoring.h) make the sets of the board and ask these; a caller that knows the sets already (the
// reply filter, from its node's sets and the reply) asks them directly.
#pragma once
#include <array>
#include <bit>

#include "core/AttacksGeometry.h"

// The slider counts on a board given by its occupied squares and the other side's squares (`takeable`).
namespace SliderReach {

// The squares of the ray up to its first occupied square, that square included.
template <int Direction>
inline u64 RayReach(int field, u64 occupied)
{
    const u64 ray = RayTables.Ray[field][Direction];
    const u64 blockers = ray & occupied;
    return blockers ? ray & ~RayTables.Ray[NearestOnRay(blockers, Direction)][Direction] : ray;
}

// The moves of a slider on `field` along the diagonals, along the files and ranks, or both (a queen):
// every empty square up to the first figure of each ray, and that figure when it is the other side's.
template <bool Diagonals, bool Straights>
inline u8 CountOnSquares(u64 occupied, u64 takeable, int field)
{
    u64 reached = 0;
    if constexpr (Diagonals)
        reached |= RayReach<1>(field, occupied) | RayReach<3>(field, occupied) | RayReach<5>(field, occupied) | RayReach<7>(field, occupied);
    if constexpr (Straights)
        reached |= RayReach<0>(field, occupied) | RayReach<2>(field, occupied) | RayReach<4>(field, occupied) | RayReach<6>(field, occupied);
    return (u8)CountSquares(reached & (~occupied | takeable));
}

} // namespace SliderReach

// The tables and the walk of the king-zone count, shared by its two forms.
namespace KingZoneReach {

// The square and its neighbours.
inline constexpr auto KingZoneSquares = [] {
    std::array<u64, 64> zone{};
    for (int c = 0; c < 64; ++c)
        for (int s = 0; s < 64; ++s)
            if (KingDistance(c, s) <= 1) zone[c] |= 1ull << s;
    return zone;
}();

// For a slider's square and a king's square, the rays of the walk below that meet the king's zone, one bit
// per direction: the files and ranks (even directions) only the one file and the one rank that lead towards
// the zone from a square on a file or a rank beside or on the king's, the diagonals (odd directions) all.
inline constexpr auto KingZoneWalks = [] {
    std::array<std::array<u8, 64>, 64> walks{};
    for (int s = 0; s < 64; ++s)
        for (int c = 0; c < 64; ++c) {
            const int cf = SquareFile(c), cr = SquareRank(c), sf = SquareFile(s), sr = SquareRank(s);
            u8 bits = 0;
            const auto add = [&](int d) {
                if (RayTables.Ray[s][d] & KingZoneSquares[c]) bits = (u8)(bits | 1u << d);
            };
            if (AbsInt(sf - cf) <= 1 && sr != cr) add(cr > sr ? 2 : 6);
            if (AbsInt(sr - cr) <= 1 && sf != cf) add(cf > sf ? 0 : 4);
            for (int d = 1; d < 8; d += 2) add(d);
            walks[s][c] = bits;
        }
    return walks;
}();

// The walks of the slider with `code` on square s towards the zone of centre, and the zone's squares
// they reach on `occupied` (read only where a walk meets the zone).
template <class TOccupied>
inline u8 Collect(u8 code, int centre, int s, TOccupied occupiedOf)
{
    // A line figure looks only along the file and the rank that lead towards the zone, a diagonal figure
    // along every diagonal; only the rays that meet the zone are walked.
    unsigned walks = KingZoneWalks[s][centre] & ((code & 0x8 ? 0x55u : 0u) | (code & 0x4 ? 0xAAu : 0u));
    if (walks == 0) return 0;
    const u64 occupied = occupiedOf();
    u64 reached = 0;
    // The king distance along a ray falls and then rises, so the zone's fields on a ray follow one
    // another: the slider reaches those up to the ray's first figure, that figure's field included.
    // Rays from one square share no field, so the reached fields of all walks are counted once at the end.
    do {
        const int d = std::countr_zero(walks);
        walks &= walks - 1;
        const u64 ray = RayTables.Ray[s][d];
        const u64 blockers = ray & occupied;
        reached |= blockers ? ray & ~RayTables.Ray[NearestOnRay(blockers, d)][d] : ray;
    } while (walks != 0);
    return (u8)CountSquares(reached & KingZoneSquares[centre]);
}

} // namespace KingZoneReach

// The squares a black rook or queen on a square reaches on a board given by its occupied squares, kept
// ray by ray: each ray up to its first figure, that figure's square included. The figure rules of the
// reply filter ask the mobility and the two king-zone counts of one reply's slider from the same rays.
struct TBlackSliderReach {
    // The reach along the files and ranks, by direction: Straight[k] along direction 2k.
    u64 Straight[4];
    // The reach along the four diagonals together (a queen's; none for a rook).
    u64 Diagonals;
    u64 Occupied;
    int Field;
};

template <bool Diagonals>
inline TBlackSliderReach MakeBlackSliderReach(u64 occupied, int field)
{
    TBlackSliderReach r;
    r.Straight[0] = SliderReach::RayReach<0>(field, occupied);
    r.Straight[1] = SliderReach::RayReach<2>(field, occupied);
    r.Straight[2] = SliderReach::RayReach<4>(field, occupied);
    r.Straight[3] = SliderReach::RayReach<6>(field, occupied);
    r.Diagonals = 0;
    if constexpr (Diagonals)
        r.Diagonals = SliderReach::RayReach<1>(field, occupied) | SliderReach::RayReach<3>(field, occupied) |
                      SliderReach::RayReach<5>(field, occupied) | SliderReach::RayReach<7>(field, occupied);
    r.Occupied = occupied;
    r.Field = field;
    return r;
}

// The slider's moves: every reached square that is empty or holds a white man.
inline u8 CountBlackSliderMoves(const TBlackSliderReach& r, u64 white)
{
    const u64 all = r.Diagonals | r.Straight[0] | r.Straight[1] | r.Straight[2] | r.Straight[3];
    return (u8)CountSquares(all & (~r.Occupied | white));
}

// The king-zone count of KingZoneReach::Collect for the slider with `code` (a rook or a queen) on the
// reach's square: the zone squares of the walks towards centre. The diagonals count whole, as a diagonal
// that does not meet the zone adds no square of it; of the files and ranks only the walked ones count.
inline u8 CountKingZoneSquaresOfReach(const TBlackSliderReach& r, u8 code, int centre)
{
    u64 reached = code & 0x4 ? r.Diagonals : 0;
    unsigned straights = code & 0x8 ? KingZoneReach::KingZoneWalks[r.Field][centre] & 0x55u : 0u;
    while (straights != 0) {
        reached |= r.Straight[std::countr_zero(straights) >> 1];
        straights &= straights - 1;
    }
    return (u8)CountSquares(reached & KingZoneReach::KingZoneSquares[centre]);
}
