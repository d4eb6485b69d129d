// Building blocks of the attack, pin and reach tests, shared by their source files (in the core
// and in the search's predicates) only.
//
// ScanAttackers is the one walk behind every attacker list and first-attacker search: king,
// pawns (with the sliders behind them), knights, diagonal rays, straight rays, in that order,
// each stage skipped when the side's counters say it has no such figure. The members differ only
// in whether the king is looked at, what happens to a pinned candidate and whether batteries
// are followed, which are compile-time parameters here.
#pragma once
#include <array>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"

namespace AttackScan {

inline constexpr TStep WhiteDiagonalRays[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
inline constexpr TStep BlackDiagonalRays[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
inline constexpr TStep StraightRays[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
// The same rays as direction indices of the ray tables, in the same order.
template <size_t N>
constexpr std::array<int, N> DirectionsOfSteps(const TStep (&steps)[N])
{
    std::array<int, N> d{};
    for (size_t i = 0; i < N; ++i) d[i] = DirectionOfStep(steps[i].File, steps[i].Rank);
    return d;
}
inline constexpr auto WhiteDiagonalDirections = DirectionsOfSteps(WhiteDiagonalRays);
inline constexpr auto BlackDiagonalDirections = DirectionsOfSteps(BlackDiagonalRays);
inline constexpr auto StraightDirections = DirectionsOfSteps(StraightRays);
static_assert(WhiteDiagonalDirections[0] == 1 && BlackDiagonalDirections[1] == 3 && StraightDirections[0] == 6);
inline constexpr TStep AllDirections[8] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};

template <bool White>
constexpr bool IsPawnOf(u8 code)
{
    // The blocked mark 0x20 on a black pawn does not stop it from capturing.
    return White ? code == WPAWN : (IsBlackFigure(code) && FigureType(code) == FT_PAWN);
}
template <bool White>
constexpr bool IsDiagonalSliderOf(u8 code) { return White ? IsWhiteDiagonalSlider(code) : IsBlackDiagonalSlider(code); }
template <bool White>
constexpr bool IsLineSliderOf(u8 code) { return White ? IsWhiteLineSlider(code) : IsBlackLineSlider(code); }
template <bool White>
constexpr u8 KnightOf() { return White ? WKNIGHT : BKNIGHT; }

template <bool White>
int KingFileOf(const TChessboard& b) { return White ? b.WhiteKingFile : b.BlackKingFile; }
template <bool White>
int KingRankOf(const TChessboard& b) { return White ? b.WhiteKingRank : b.BlackKingRank; }

template <bool White>
bool HasDiagonalSliders(const TChessboard& b)
{
    return White ? (b.WhiteBishops + b.WhiteQueens) != 0 : (b.BlackBishops + b.BlackQueens) != 0;
}
template <bool White>
bool HasLineSliders(const TChessboard& b)
{
    return White ? (b.WhiteRooks + b.WhiteQueens) != 0 : (b.BlackRooks + b.BlackQueens) != 0;
}

// The first figure on the ray of `square` in `direction` (a RayTables index), EMPTY when the ray holds none;
// `occupied` is the board's OccupiedSquares.
inline u8 FirstFigureOnRay(const TChessboard& b, u64 occupied, int square, int direction)
{
    const u64 met = occupied & RayTables.Ray[square][direction];
    return met ? b.Fields[NearestOnRay(met, direction)] : (u8)EMPTY;
}

// A bishop or queen of the side stands first on a diagonal of the square (when `diagonals`), or a rook
// or queen first on its file or rank (when `lines`).
// Only a ray that holds a slider of its kind can answer yes: the side's sliders are read once, and a ray is
// walked only when one of them stands on it. `occupied()` gives the board's occupied squares, asked only
// when a ray is walked.
template <bool White, typename TOccupied>
bool IsSliderFirstOnRaysWith(const TChessboard& b, int square, bool diagonals, bool lines, TOccupied occupied)
{
    const u64 diagonalSliders = diagonals ? SquaresWithBits(b.Fields, White ? 0x44 : 0x84) & LineTables.Diagonals[square] : 0;
    const u64 lineSliders = lines ? SquaresWithBits(b.Fields, White ? 0x48 : 0x88) & LineTables.Straights[square] : 0;
    if (!(diagonalSliders | lineSliders)) return false;
    const u64 occupiedSquares = occupied();
    if (diagonalSliders)
        for (int d = 1; d < 8; d += 2)
            if ((RayTables.Ray[square][d] & diagonalSliders) && IsDiagonalSliderOf<White>(FirstFigureOnRay(b, occupiedSquares, square, d)))
                return true;
    if (lineSliders)
        for (int d = 0; d < 8; d += 2)
            if ((RayTables.Ray[square][d] & lineSliders) && IsLineSliderOf<White>(FirstFigureOnRay(b, occupiedSquares, square, d)))
                return true;
    return false;
}
template <bool White>
bool IsSliderFirstOnRays(const TChessboard& b, int square, bool diagonals, bool lines, u64 occupied)
{
    return IsSliderFirstOnRaysWith<White>(b, square, diagonals, lines, [occupied] { return occupied; });
}
template <bool White>
bool IsSliderFirstOnRays(const TChessboard& b, int square, bool diagonals, bool lines)
{
    return IsSliderFirstOnRaysWith<White>(b, square, diagonals, lines, [&b] { return OccupiedSquares(b.Fields); });
}

// Tracked white knight squares that really hold a white knight; the table scan is used instead
// when more knights exist than slots (a promoted third knight would otherwise be missed).
inline bool UseTrackedWhiteKnights(const TChessboard& b) { return b.FigureFieldsValid && b.WhiteKnights <= 2; }

enum class EPinned : u8 {
    Ignore,    // pins are not tested
    LeaveOut,  // pinned candidates are skipped; the search goes on
    Mark,      // pinned candidates are reported with AttackerPinnedMark
};

template <bool White, bool King, EPinned Pinned, bool Batteries>
struct TScanner {
    const TChessboard& B;
    int Target;

    // Pin status for a capture on the target; false when pins are ignored.
    bool Held(int square) const
    {
        if constexpr (Pinned == EPinned::Ignore) return false;
        else return IsPinnedForCapture(B, White, square, Target);
    }

    // Reports one candidate; returns true when the sink asks to stop.
    template <typename Sink>
    bool Offer(int square, u8 marks, Sink& sink) const
    {
        const bool held = Held(square);
        if (held && Pinned == EPinned::LeaveOut) return false;
        return sink((u8)(square | marks | (held && Pinned == EPinned::Mark ? TChessboard::AttackerPinnedMark : 0)));
    }

    // Sliders of the side behind a capturing pawn, on the capture diagonal away from the target.
    template <typename Sink>
    bool WalkBehindPawn(int pawnFile, int pawnRank, int df, int dr, Sink& sink) const
    {
        for (int x = pawnFile + df, y = pawnRank + dr; IsOnBoard(x, y); x += df, y += dr) {
            const u8 code = B.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (!IsDiagonalSliderOf<White>(code)) break;
            if (Offer(MakeSquare(x, y), TChessboard::AttackerBatteryMark, sink)) return true;
        }
        return false;
    }

    template <typename Sink>
    bool ScanPawns(int file, int rank, Sink& sink) const
    {
        const int pawns = White ? B.WhitePawns : B.BlackPawns;
        if (pawns == 0 || (White ? rank < 2 : rank > 5)) return false;
        const int dr = White ? -1 : 1;
        for (int df : {-1, 1}) {
            const int pf = file + df, pr = rank + dr;
            if (!IsOnBoard(pf, pr) || !IsPawnOf<White>(B.Fields[MakeSquare(pf, pr)])) continue;
            if (Offer(MakeSquare(pf, pr), 0, sink)) return true;
            if (Batteries && HasDiagonalSliders<White>(B) && WalkBehindPawn(pf, pr, df, dr, sink)) return true;
        }
        return false;
    }

    template <typename Sink>
    bool ScanKnights(int file, int rank, Sink& sink) const
    {
        if ((White ? B.WhiteKnights : B.BlackKnights) == 0) return false;
        if (White && UseTrackedWhiteKnights(B)) {
            for (int i = 0; i < B.WhiteKnights; ++i) {
                const int sq = B.WhiteKnightFields[i];
                if (sq < 0 || sq > 63 || B.Fields[sq] != WKNIGHT) continue;
                if (AbsInt(SquareFile(sq) - file) * AbsInt(SquareRank(sq) - rank) == 2 && Offer(sq, 0, sink)) return true;
            }
            return false;
        }
        const int target = MakeSquare(file, rank);
        for (int i = 0; i < KnightJumps.Count[target]; ++i) {
            const int sq = target + KnightJumps.Offsets[target][i];
            if (B.Fields[sq] == KnightOf<White>() && Offer(sq, 0, sink)) return true;
        }
        return false;
    }

    template <bool Diagonal, typename Sink>
    bool ScanRay(int file, int rank, TStep s, Sink& sink) const
    {
        bool passedSlider = false;
        for (int x = file + s.File, y = rank + s.Rank; IsOnBoard(x, y); x += s.File, y += s.Rank) {
            const u8 code = B.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (!(Diagonal ? IsDiagonalSliderOf<White>(code) : IsLineSliderOf<White>(code))) break;
            if (Offer(MakeSquare(x, y), passedSlider ? TChessboard::AttackerBatteryMark : 0, sink)) return true;
            if (!Batteries) break;
            passedSlider = true;
        }
        return false;
    }

    // The slider stage without batteries: on each ray only the first figure can be offered, and only a ray
    // that holds a slider of its kind can have one first. The rays in the walk's order (diagonals, then files
    // and ranks), the first figure found from the ray tables; the same candidates in the same order as the walk.
    template <typename Sink>
    bool ScanRaysByTables(Sink& sink) const
    {
        const bool diagonals = HasDiagonalSliders<White>(B), lines = HasLineSliders<White>(B);
        if (!diagonals && !lines) return false;
        const u64 diagonalSliders = diagonals ? SquaresWithBits(B.Fields, White ? 0x44 : 0x84) & LineTables.Diagonals[Target] : 0;
        const u64 lineSliders = lines ? SquaresWithBits(B.Fields, White ? 0x48 : 0x88) & LineTables.Straights[Target] : 0;
        if (!(diagonalSliders | lineSliders)) return false;
        const u64 occupied = OccupiedSquares(B.Fields);
        auto scan = [&](int d, u64 sliders) {
            const u64 ray = RayTables.Ray[Target][d];
            if (!(ray & sliders)) return false;
            const int first = NearestOnRay(ray & occupied, d);
            return ((sliders >> first) & 1) && Offer(first, 0, sink);
        };
        if (diagonalSliders)
            for (const int d : White ? WhiteDiagonalDirections : BlackDiagonalDirections)
                if (scan(d, diagonalSliders)) return true;
        if (lineSliders)
            for (const int d : StraightDirections)
                if (scan(d, lineSliders)) return true;
        return false;
    }

    template <typename Sink>
    bool Run(int file, int rank, Sink& sink) const
    {
        if constexpr (King) {
            const int kf = KingFileOf<White>(B), kr = KingRankOf<White>(B);
            if (kf >= 0 && KingDistance(kf, kr, file, rank) <= 1 && sink((u8)MakeSquare(kf, kr))) return true;
        }
        if (ScanPawns(file, rank, sink) || ScanKnights(file, rank, sink)) return true;
        if constexpr (!Batteries) return ScanRaysByTables(sink);
        if (HasDiagonalSliders<White>(B)) {
            for (const TStep& s : White ? WhiteDiagonalRays : BlackDiagonalRays)
                if (ScanRay<true>(file, rank, s, sink)) return true;
        }
        if (HasLineSliders<White>(B)) {
            for (const TStep& s : StraightRays)
                if (ScanRay<false>(file, rank, s, sink)) return true;
        }
        return false;
    }
};

// Writes every candidate to `list`; returns the count.
template <bool White, bool King, EPinned Pinned, bool Batteries>
u8 ListAttackers(const TChessboard& b, int file, int rank, u8* list)
{
    int count = 0;
    auto sink = [&](u8 entry) {
        list[count++] = entry;
        return count >= 16;  // a side has no more than 16 figures; never overrun the caller's buffer
    };
    TScanner<White, King, Pinned, Batteries>{b, MakeSquare(file, rank)}.Run(file, rank, sink);
    return (u8)count;
}

// Writes the first candidate to *out and returns true; false leaves *out untouched.
template <bool White, bool King, EPinned Pinned, bool Batteries>
bool FindAttacker(const TChessboard& b, int file, int rank, u8* out)
{
    auto sink = [&](u8 entry) {
        *out = entry;
        return true;
    };
    return TScanner<White, King, Pinned, Batteries>{b, MakeSquare(file, rank)}.Run(file, rank, sink);
}

// First figure met walking from (file, rank), exclusive, by (df, dr); EMPTY when the walk leaves the board.
inline u8 FirstFigureAlong(const TChessboard& b, int file, int rank, int df, int dr)
{
    for (int x = file + df, y = rank + dr; IsOnBoard(x, y); x += df, y += dr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code != EMPTY) return code;
    }
    return EMPTY;
}

// Every square strictly between A and B (on one line) is empty.
inline bool IsPathEmpty(const TChessboard& b, int fileA, int rankA, int fileB, int rankB)
{
    const int sf = Sign(fileB - fileA), sr = Sign(rankB - rankA);
    for (int x = fileA + sf, y = rankA + sr; x != fileB || y != rankB; x += sf, y += sr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

// Empties a square of a board copy and keeps its figure counter in step.
inline void LiftFigure(TChessboard& b, int square)
{
    const u8 code = b.Fields[square];
    b.Fields[square] = EMPTY;
    u8* counter = nullptr;
    switch (code & ~0x20) {
    case WQUEEN: counter = &b.WhiteQueens; break;
    case BQUEEN: counter = &b.BlackQueens; break;
    case WROOK: counter = &b.WhiteRooks; break;
    case BROOK: counter = &b.BlackRooks; break;
    case WBISHOP: counter = &b.WhiteBishops; break;
    case BBISHOP: counter = &b.BlackBishops; break;
    case WKNIGHT: counter = &b.WhiteKnights; break;
    case BKNIGHT: counter = &b.BlackKnights; break;
    case WPAWN: counter = &b.WhitePawns; break;
    case BPAWN: counter = &b.BlackPawns; break;
    default: break;
    }
    if (counter && *counter) --*counter;
    // The tracked squares would still name the lifted figure: let the copy scan instead.
    if (IsWhiteFigure(code) && code != WKING && code != WPAWN) b.FigureFieldsValid = 0;
}

// Pin test for a move of the figure on `from` to `to`: the move leaves its king exposed to a
// slider. Cheap geometry first (off every king line, on an edge the king does not share, along
// the king line), the walk only when those do not decide. The walk is asked of `isPinned(file, rank)`,
// which answers as the board's pin test of the figure on that square does (a list filter passes one that
// keeps the answers of the squares it has asked).
template <bool White, typename IsPinned>
bool MoveBreaksPinWith(const TChessboard& b, int from, int to, IsPinned isPinned)
{
    const int kf = KingFileOf<White>(b), kr = KingRankOf<White>(b);
    if (kf < 0) return false;
    const int ff = SquareFile(from), fr = SquareRank(from);
    if (ff == kf && fr == kr) return false;
    if (!AreOnOneLine(ff, fr, kf, kr)) return false;
    if (IsEdgeSquare(ff, fr)) {
        // No pin on an edge square that the king does not share an edge line with; for the black king the
        // board's edge distance tells at once that the king is on no edge.
        if (!White && (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0) return false;
        const bool sharesEdgeFile = ff == kf && (ff == 0 || ff == 7);
        const bool sharesEdgeRank = fr == kr && (fr == 0 || fr == 7);
        if (!sharesEdgeFile && !sharesEdgeRank) return false;
    }
    const int tf = SquareFile(to), tr = SquareRank(to);
    if ((ff - tf) * (fr - kr) == (fr - tr) * (ff - kf)) return false;
    return isPinned(ff, fr);
}

// The same with the board's own pin test.
template <bool White>
bool MoveBreaksPin(const TChessboard& b, int from, int to)
{
    return MoveBreaksPinWith<White>(b, from, to, [&b](int file, int rank) {
        return White ? b.IsPinnedToWhiteKing(file, rank) : b.IsPinnedToBlackKing(file, rank);
    });
}

// The tracked sliders (queen, rooks, bishops) in that order, each checked and handed to `visit` in one pass;
// a visit returning true ends the walk. Returns 1 when a visit ended it, 0 when every slot held its figure
// and was visited, -1 when the tracking cannot be used: more sliders than slots, or a slot met that does
// not name its figure (a stale or overfull tracking would miss attackers; the caller then scans the rays).
template <typename Visit>
inline int VisitTrackedSliders(const TChessboard& b, Visit visit)
{
    if (!b.FigureFieldsValid || b.WhiteQueens > 1 || b.WhiteRooks > 2 || b.WhiteBishops > 2) return -1;
    auto holds = [&](int square, u8 code) { return square >= 0 && square < 64 && b.Fields[square] == code; };
    if (b.WhiteQueens) {
        if (!holds(b.WhiteQueenField, WQUEEN)) return -1;
        if (visit((int)b.WhiteQueenField)) return 1;
    }
    for (int i = 0; i < b.WhiteRooks; ++i) {
        if (!holds(b.WhiteRookFields[i], WROOK)) return -1;
        if (visit((int)b.WhiteRookFields[i])) return 1;
    }
    for (int i = 0; i < b.WhiteBishops; ++i) {
        if (!holds(b.WhiteBishopFields[i], WBISHOP)) return -1;
        if (visit((int)b.WhiteBishopFields[i])) return 1;
    }
    return 0;
}

// The sliding half of IsFieldAttackedByWhite: a white queen, rook or bishop sees the square (the tracked
// sliders where the tracking holds, else the ray scan), with IsAttackedByWhiteKingPawnOrKnight the whole
// test. `occupied`: the squares to count as occupied (the board's, or the board's less a figure looked
// through, such as a king whose flights are tested); no other square is read as a figure.
inline bool IsAttackedByWhiteSlider(const TChessboard& b, int target, u64 occupied)
{
    const int tracked = VisitTrackedSliders(b, [&](int sq) {
        const int d = RayTables.Direction[sq][target];
        return d != 255 && (b.Fields[sq] & (IsDiagonalDirection(d) ? FT_BISHOP : FT_ROOK)) && !(SquaresBetween(sq, target) & occupied);
    });
    if (tracked >= 0) return tracked == 1;
    const bool diagonals = b.WhiteBishops + b.WhiteQueens != 0, lines = b.WhiteRooks + b.WhiteQueens != 0;
    return (diagonals || lines) && IsSliderFirstOnRays<true>(b, target, diagonals, lines, occupied);
}

inline bool IsAttackedByWhitePawnOrKnight(const TChessboard& b, int file, int rank)
{
    const int target = MakeSquare(file, rank);
    if (rank >= 2) {
        if (file > 0 && b.Fields[target - 9] == WPAWN) return true;
        if (file < 7 && b.Fields[target - 7] == WPAWN) return true;
    }
    // Knights by the jump squares of the target, never by the tracked knight squares: a tracked square that no
    // longer holds its knight would hide the knight from the test (a knight's check read as none).
    if (b.WhiteKnights) {
        const i8* jumps = KnightJumps.Offsets[target];
        for (int i = 0; i < 8; ++i)
            if (b.Fields[target + jumps[i]] == WKNIGHT) return true;
    }
    return false;
}

inline bool IsAttackedByWhiteKingPawnOrKnight(const TChessboard& b, int file, int rank)
{
    if (b.WhiteKingFile >= 0 && KingDistance(b.WhiteKingFile, b.WhiteKingRank, file, rank) <= 1) return true;
    return IsAttackedByWhitePawnOrKnight(b, file, rank);
}

// Every square IsAttackedByWhiteKingPawnOrKnight reports, as one set: the king's neighbours and its own
// square, the pawns' captures onto ranks 3-8, the knights' jumps (every knight on the board, and none while
// the counter says there are none). `pawns`: the white pawns to count, the board's SquaresWithCode(WPAWN) or the
// part of it whose captures the caller asks about.
inline u64 WhiteKingPawnKnightAttacks(const TChessboard& b, u64 pawns)
{
    u64 attacked = 0;
    if (b.WhiteKingFile >= 0) {
        const int king = MakeSquare(b.WhiteKingFile, b.WhiteKingRank);
        attacked |= StepTargets.King[king] | 1ull << king;
    }
    pawns &= ~0xFFull;
    attacked |= (pawns & ~FileHSquares) << 9 | (pawns & ~FileASquares) << 7;
    if (b.WhiteKnights) {
        for (u64 knights = SquaresWithCode(b.Fields, WKNIGHT); knights; knights &= knights - 1)
            attacked |= StepTargets.Knight[std::countr_zero(knights)];
    }
    return attacked;
}

inline u64 WhiteKingPawnKnightAttacks(const TChessboard& b) { return WhiteKingPawnKnightAttacks(b, SquaresWithCode(b.Fields, WPAWN)); }

// Neighbours in file-major order: file offset outside, rank offset inside.
template <typename Visit>
inline bool AnyNeighbourFileMajor(int file, int rank, Visit visit)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr)
            if ((df || dr) && IsOnBoard(file + df, rank + dr) && visit(MakeSquare(file + df, rank + dr))) return true;
    return false;
}

// Holds no black figure and White does not attack it.
inline bool IsFreeForBlackKing(const TChessboard& b, int square)
{
    return !IsBlackFigure(b.Fields[square]) && !IsFieldAttackedByWhite(b, SquareFile(square), SquareRank(square));
}

// Rank case: the king on the pawns' rank sees along it once both pawns are gone. Diagonal case:
// the taken pawn stood on a diagonal with the king. A file cannot open: the capturer lands on it.
template <bool White>
bool DoesEnPassantOpenLine(const TChessboard& b, const TMove& m)
{
    const int kf = KingFileOf<White>(b), kr = KingRankOf<White>(b);
    if (kf < 0) return false;
    const int pawnRank = White ? 4 : 3;
    const int takenFile = SquareFile(m.To);
    const int taken = MakeSquare(takenFile, pawnRank);
    if (takenFile == kf && pawnRank == kr) return false;
    TChessboard copy = b;
    copy.Fields[m.From] = EMPTY;
    if (AbsInt(takenFile - kf) != AbsInt(kr - pawnRank)) {
        if (kr != pawnRank) return false;
    }
    if (!IsPathEmpty(copy, takenFile, pawnRank, kf, kr)) return false;
    const int df = Sign(takenFile - kf), dr = Sign(pawnRank - kr);
    const int tf = SquareFile(taken), tr = SquareRank(taken);
    if constexpr (White)
        return dr == 0 ? IsBlackRookOrQueenAlongRay(copy, tf, tr, df, dr) : IsBlackBishopOrQueenAlongRay(copy, tf, tr, df, dr);
    else
        return dr == 0 ? IsWhiteRookOrQueenAlongRay(copy, tf, tr, df, dr) : IsWhiteBishopOrQueenAlongRay(copy, tf, tr, df, dr);
}

// The board's sets for asking which black figures reach several squares of one board: the occupied squares
// and the squares of Black's knights, diagonal sliders and line sliders, each left empty where Black's
// counters say it has none (the kinds ListBlackFiguresReachingField passes over by the counters).
struct TBlackReachSets {
    u64 Occupied = 0, Knights = 0, DiagonalSliders = 0, LineSliders = 0;
};
TBlackReachSets BlackReachSetsOf(const TChessboard& b);
// The black figures that reach `target` (file, rank), as ListBlackFiguresReachingField lists them and in its
// order, with the sets read once by the caller: a kind with no figure on the squares it could come from is
// passed over without the walk of its jumps or rays.
u8 ListBlackFiguresReachingFieldWithSets(const TChessboard& b, int file, int rank, const TBlackReachSets& sets, u8* pairs);

} // namespace AttackScan
