// Board geometry shared by the attack, pin and reach tests: the knight-jump table, ray steps,
// king distance and a few pure square relations.
#pragma once
#include <bit>
#include <cstdlib>
#include <initializer_list>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "core/MoveWriter.h"
#include "core/Types.h"

// Knight jumps of every square as square offsets, in ascending order of the offset
// (-17, -15, -10, -6, +6, +10, +15, +17), on-board jumps only, the row padded to eight entries by
// repeating its last jump so that a test may read all eight entries without a bound check.
struct TKnightJumpTable {
    i8 Offsets[64][8];
    u8 Count[64];
};

inline constexpr TKnightJumpTable KnightJumps = [] {
    TKnightJumpTable t{};
    constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (int sq = 0; sq < 64; ++sq) {
        int n = 0;
        for (const auto& j : kJumps) {
            const int f = SquareFile(sq) + j[0], r = SquareRank(sq) + j[1];
            if (IsOnBoard(f, r)) t.Offsets[sq][n++] = (i8)(MakeSquare(f, r) - sq);
        }
        t.Count[sq] = (u8)n;
        for (int i = n; i < 8; ++i) t.Offsets[sq][i] = t.Offsets[sq][n - 1];
    }
    return t;
}();

// Square sets as 64-bit words, bit n for square n, and the rays of every square as such sets.
// Ray directions by index: 0 east (+1), 1 north-east (+9), 2 north (+8), 3 north-west (+7), 4 west (-1),
// 5 south-west (-9), 6 south (-8), 7 south-east (-7): odd indices are the diagonals, 0-3 climb the square
// numbers (the nearest square of a set on such a ray is its lowest), 4-7 descend.
struct TRayTables {
    u64 Ray[64][8];        // the squares from the square (exclusive) to the edge
    u8 Direction[64][64];  // the direction from the first square to the second on one line; 255 off every line or equal
};

inline constexpr TRayTables RayTables = [] {
    TRayTables t{};
    constexpr int kSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) t.Direction[a][b] = 255;
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d)
            for (int f = SquareFile(sq) + kSteps[d][0], r = SquareRank(sq) + kSteps[d][1]; IsOnBoard(f, r);
                 f += kSteps[d][0], r += kSteps[d][1]) {
                t.Ray[sq][d] |= 1ull << MakeSquare(f, r);
                t.Direction[sq][MakeSquare(f, r)] = (u8)d;
            }
    return t;
}();

// The squares of every ray in walking order, and how many there are.
struct TRaySquares {
    u8 Squares[64][8][7];
    u8 Length[64][8];
};

inline constexpr TRaySquares RaySquares = [] {
    TRaySquares t{};
    constexpr int kSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d)
            for (int f = SquareFile(sq) + kSteps[d][0], r = SquareRank(sq) + kSteps[d][1]; IsOnBoard(f, r);
                 f += kSteps[d][0], r += kSteps[d][1])
                t.Squares[sq][d][t.Length[sq][d]++] = (u8)MakeSquare(f, r);
    return t;
}();

// The direction index of a file step and a rank step; -1 for no step at all or a step of more than one.
constexpr int DirectionOfStep(int fileStep, int rankStep)
{
    constexpr int kByStep[3][3] = {{5, 4, 3}, {6, -1, 2}, {7, 0, 1}};  // [file step + 1][rank step + 1]
    if (fileStep < -1 || fileStep > 1 || rankStep < -1 || rankStep > 1) return -1;
    return kByStep[fileStep + 1][rankStep + 1];
}

constexpr bool IsDiagonalDirection(int direction) { return (direction & 1) != 0; }

// The squares strictly between two different squares on one line.
inline u64 SquaresBetween(int a, int b)
{
    const int d = RayTables.Direction[a][b];
    return RayTables.Ray[a][d] & ~RayTables.Ray[b][d] & ~(1ull << b);
}

// Of a non-empty set of squares on a ray of `direction`, the one nearest the ray's start.
inline int NearestOnRay(u64 squares, int direction)
{
    return direction < 4 ? std::countr_zero(squares) : 63 - std::countl_zero(squares);
}

// The squares that hold a figure.
inline u64 OccupiedSquares(const u8* fields)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i zero = _mm_setzero_si128();
    u64 empty = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
        empty |= (u64)(u32)_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero)) << (16 * i);
    }
    return ~empty;
#else
    u64 occupied = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (fields[sq]) occupied |= 1ull << sq;
    return occupied;
#endif
}

// The squares that hold a white figure (colour bit 0x40).
inline u64 WhiteFigureSquares(const u8* fields)
{
#if defined(__SSE2__) || defined(_M_X64)
    u64 white = 0;
    for (int i = 0; i < 4; ++i) {
        // Shifted up by one, each byte's colour bit is its top bit, which the mask gathers.
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
        white |= (u64)(u32)_mm_movemask_epi8(_mm_slli_epi16(chunk, 1)) << (16 * i);
    }
    return white;
#else
    u64 white = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (fields[sq] & 0x40) white |= 1ull << sq;
    return white;
#endif
}

// The squares holding a black figure (colour bit 0x80, whatever marks the type bits carry).
inline u64 BlackFigureSquares(const u8* fields)
{
#if defined(__SSE2__) || defined(_M_X64)
    u64 black = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
        black |= (u64)(u32)_mm_movemask_epi8(chunk) << (16 * i);
    }
    return black;
#else
    u64 black = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (fields[sq] & 0x80) black |= 1ull << sq;
    return black;
#endif
}

// The squares whose code, masked by `mask`, equals `value`.
inline u64 SquaresWithMaskedCode(const u8* fields, u8 mask, u8 value)
{
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i masks = _mm_set1_epi8((char)mask), wanted = _mm_set1_epi8((char)value);
    u64 found = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
        found |= (u64)(u32)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(chunk, masks), wanted)) << (16 * i);
    }
    return found;
#else
    u64 found = 0;
    for (int sq = 0; sq < 64; ++sq)
        if ((fields[sq] & mask) == value) found |= 1ull << sq;
    return found;
#endif
}

// The squares holding exactly the figure code `code`.
inline u64 SquaresWithCode(const u8* fields, u8 code) { return SquaresWithMaskedCode(fields, 0xFF, code); }

// On the four ranks from `lowRank` (0-4) up only: the squares holding a black figure and the squares holding
// exactly `code`, as whole-board sets (nothing outside those ranks).
inline void BlackAndCodeSquaresOnFourRanks(const u8* fields, int lowRank, u8 code, u64& black, u64& withCode)
{
    const u8* window = fields + 8 * lowRank;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16));
    const __m128i wanted = _mm_set1_epi8((char)code);
    black = ((u64)(u32)_mm_movemask_epi8(low) | (u64)(u32)_mm_movemask_epi8(high) << 16) << (8 * lowRank);
    withCode = ((u64)(u32)_mm_movemask_epi8(_mm_cmpeq_epi8(low, wanted)) | (u64)(u32)_mm_movemask_epi8(_mm_cmpeq_epi8(high, wanted)) << 16)
               << (8 * lowRank);
#else
    black = withCode = 0;
    for (int i = 0; i < 32; ++i) {
        if (window[i] & 0x80) black |= 1ull << (8 * lowRank + i);
        if (window[i] == code) withCode |= 1ull << (8 * lowRank + i);
    }
#endif
}

// The squares whose code holds every bit of `bits` (0x44 a white bishop or queen, 0x88 a black rook or
// queen, ...).
inline u64 SquaresWithBits(const u8* fields, u8 bits) { return SquaresWithMaskedCode(fields, bits, bits); }

// Every square on a diagonal, and every square on the file or rank, of each square (the square itself not
// included): the union of its odd and of its even rays.
struct TLineTables {
    u64 Diagonals[64];
    u64 Straights[64];
};

inline constexpr TLineTables LineTables = [] {
    TLineTables t{};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d) (IsDiagonalDirection(d) ? t.Diagonals : t.Straights)[sq] |= RayTables.Ray[sq][d];
    return t;
}();

// Step targets of every square as square sets: the king's neighbours (the square itself not included),
// the knight's jumps, and the squares at king distance two.
struct TStepTargetTables {
    u64 King[64];
    u64 Knight[64];
    u64 KingDistanceTwo[64];
};

inline constexpr TStepTargetTables StepTargets = [] {
    TStepTargetTables t{};
    constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (int sq = 0; sq < 64; ++sq) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && IsOnBoard(f + df, r + dr)) t.King[sq] |= 1ull << MakeSquare(f + df, r + dr);
        for (const auto& j : kJumps)
            if (IsOnBoard(f + j[0], r + j[1])) t.Knight[sq] |= 1ull << MakeSquare(f + j[0], r + j[1]);
        for (int df = -2; df <= 2; ++df)
            for (int dr = -2; dr <= 2; ++dr)
                if ((df == 2 || df == -2 || dr == 2 || dr == -2) && IsOnBoard(f + df, r + dr))
                    t.KingDistanceTwo[sq] |= 1ull << MakeSquare(f + df, r + dr);
    }
    return t;
}();

// The king's neighbours of every square in file-major order (file offset outside, rank offset inside), the
// order in which the king's fields are listed.
struct TFileMajorNeighbourTable {
    u8 Squares[64][8];
    u8 Count[64];
};

inline constexpr TFileMajorNeighbourTable FileMajorNeighbours = [] {
    TFileMajorNeighbourTable t{};
    for (int sq = 0; sq < 64; ++sq)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && IsOnBoard(SquareFile(sq) + df, SquareRank(sq) + dr))
                    t.Squares[sq][t.Count[sq]++] = (u8)MakeSquare(SquareFile(sq) + df, SquareRank(sq) + dr);
    return t;
}();

// The on-board targets of a knight and of a king from every square, in the generators' step order
// (MoveWriter::KnightSteps, MoveWriter::KingSteps).
struct TStepTargetsInOrder {
    u8 Squares[64][8];
    u8 Count[64];
};

constexpr TStepTargetsInOrder MakeStepTargetsInOrder(const int (&steps)[8][2])
{
    TStepTargetsInOrder t{};
    for (int sq = 0; sq < 64; ++sq)
        for (const auto& s : steps) {
            const int x = SquareFile(sq) + s[0], y = SquareRank(sq) + s[1];
            if (IsOnBoard(x, y)) t.Squares[sq][t.Count[sq]++] = (u8)MakeSquare(x, y);
        }
    return t;
}

inline constexpr TStepTargetsInOrder KnightTargetsInOrder = MakeStepTargetsInOrder(MoveWriter::KnightSteps);
inline constexpr TStepTargetsInOrder KingTargetsInOrder = MakeStepTargetsInOrder(MoveWriter::KingSteps);

// The number of squares in a set. Without the processor's bit-count instruction in the build the library's
// count is an out-of-line call; the parallel sum below stays inline and gives the same number.
constexpr int CountSquares(u64 set)
{
#if defined(__POPCNT__)
    return std::popcount(set);
#else
    set = set - ((set >> 1) & 0x5555555555555555ull);
    set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
    set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((set * 0x0101010101010101ull) >> 56);
#endif
}

inline constexpr u64 EdgeSquareSet = 0xFF818181818181FFull;
inline constexpr u64 FileASquares = 0x0101010101010101ull;
inline constexpr u64 FileHSquares = 0x8080808080808080ull;

// The squares a slider on `square` sees along the ray `direction`: up to and including the first square of
// `stops` on it (the whole ray when it holds none).
inline u64 RayUpToFirst(int square, int direction, u64 stops)
{
    u64 ray = RayTables.Ray[square][direction];
    if (const u64 met = ray & stops) ray ^= RayTables.Ray[NearestOnRay(met, direction)][direction];
    return ray;
}

// A ray direction as a file step and a rank step.
struct TStep {
    i8 File;
    i8 Rank;
};

constexpr int Sign(int v) { return (v > 0) - (v < 0); }
constexpr int AbsInt(int v) { return v < 0 ? -v : v; }

// The two diagonal rays from (f, r) that head for the king's rank (when the king is at least as far away
// in ranks as in files) or else for its file: a bishop or queen going along them may reach a square on one
// of the king's diagonals. Written to `rays` as file/rank steps.
inline void DiagonalRaysTowardKing(int f, int r, int kf, int kr, int rays[2][2])
{
    if (AbsInt(kr - r) >= AbsInt(kf - f)) {
        const int sr = kr > r ? 1 : -1;
        rays[0][0] = -1, rays[0][1] = sr, rays[1][0] = 1, rays[1][1] = sr;
    } else {
        const int sf = kf > f ? 1 : -1;
        rays[0][0] = sf, rays[0][1] = -1, rays[1][0] = sf, rays[1][1] = 1;
    }
}

// The jumps of a knight on (f, r) that give check to a king on (kf, kr): at most two, written to `to`
// as file/rank pairs that may lie off the board; returns how many.
constexpr int KnightCheckingJumps(int f, int r, int kf, int kr, int to[2][2])
{
    const int dx = AbsInt(kf - f), dy = AbsInt(kr - r);
    const int sf = Sign(kf - f), sr = Sign(kr - r);
    int n = 0;
    auto add = [&](int x, int y) { to[n][0] = x, to[n][1] = y, ++n; };
    switch (dx * 8 + dy) {
    case 0 * 8 + 2: add(f + 2, r + sr), add(f - 2, r + sr); break;
    case 2 * 8 + 0: add(f + sf, r + 2), add(f + sf, r - 2); break;
    case 1 * 8 + 1: add(f + 2 * sf, r - sr), add(f - sf, r + 2 * sr); break;
    case 0 * 8 + 4: add(f + 1, r + 2 * sr), add(f - 1, r + 2 * sr); break;
    case 4 * 8 + 0: add(f + 2 * sf, r + 1), add(f + 2 * sf, r - 1); break;
    case 1 * 8 + 3: add(f + 2 * sf, r + sr), add(f - sf, r + 2 * sr); break;
    case 3 * 8 + 1: add(f + 2 * sf, r - sr), add(f + sf, r + 2 * sr); break;
    case 3 * 8 + 3: add(f + sf, r + 2 * sr), add(f + 2 * sf, r + sr); break;
    case 2 * 8 + 4: add(f + sf, r + 2 * sr); break;
    case 4 * 8 + 2: add(f + 2 * sf, r + sr); break;
    default: break;
    }
    return n;
}
constexpr int KingDistance(int fileA, int rankA, int fileB, int rankB)
{
    const int df = AbsInt(fileA - fileB), dr = AbsInt(rankA - rankB);
    return df > dr ? df : dr;
}
constexpr int KingDistance(int a, int b) { return KingDistance(SquareFile(a), SquareRank(a), SquareFile(b), SquareRank(b)); }
// Same file, rank or diagonal (the squares may be equal).
constexpr bool AreOnOneLine(int fileA, int rankA, int fileB, int rankB)
{
    return fileA == fileB || rankA == rankB || AbsInt(fileA - fileB) == AbsInt(rankA - rankB);
}
constexpr bool IsEdgeSquare(int file, int rank) { return file == 0 || file == 7 || rank == 0 || rank == 7; }

// The square lies strictly between A and B on a common rank, file or diagonal.
bool IsFieldBetweenFields(int field, int a, int b);
// Both differences field - from and field - to are multiples of 9 (else both of 7); plain index
// arithmetic, so diagonals wrapping across the edge pass as well.
bool IsMoveOnDiagonalThroughField(int field, u16 move);
// The square lies on a1-h8 or h1-a8.
bool IsFieldOnLongDiagonal(int field);
// 0-7 clamped into 1-6.
int ClampToInnerCoordinate(int coordinate);
// File strictly between f1 and f2 and rank strictly between r1 and r2 (either order).
bool IsFieldStrictlyInsideRectangle(int file, int rank, int f1, int r1, int f2, int r2);
// A list of flight squares that hugs a corner: a corner and two or more edge squares touching a
// corner, or one of them with another non-corner edge square next to it.
bool AreFlightFieldsAroundCorner(const u8* squares, int count);

// (f, r) and (kf, kr) are two different squares on one line and every square strictly between them is
// empty; the square `vacated` counts as empty too.
inline bool IsLineBetweenEmpty(const u8* fields, int f, int r, int kf, int kr, int vacated = -1)
{
    if (!AreOnOneLine(f, r, kf, kr) || (f == kf && r == kr)) return false;
    const int sf = Sign(kf - f), sr = Sign(kr - r);
    for (int x = f + sf, y = r + sr; x != kf || y != kr; x += sf, y += sr) {
        const int sq = MakeSquare(x, y);
        if (fields[sq] != EMPTY && sq != vacated) return false;
    }
    return true;
}
