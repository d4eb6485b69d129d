#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardmeasures/SliderSquareCounts.h"

#include <algorithm>
#include <array>
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackFigureMoveTests.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/boardfacts/BlackKingFreeFields.h"

namespace {

constexpr int KnightJumpSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
constexpr int DiagonalSteps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

int FigureValue(u8 code) { return FigureType(code) <= 16 ? FigureValueByType[FigureType(code)] : 0; }

bool IsKnightJump(int a, int b) { return AbsInt(SquareFile(a) - SquareFile(b)) * AbsInt(SquareRank(a) - SquareRank(b)) == 2; }

} // namespace

bool IsAnyListedFigureCheaperThan(const TChessboard& b, u8 count, const u8* list, u8 value)
{
    for (int i = 0; i < count; ++i)
        if (list[i] < 64 && FigureValue(b.Fields[list[i]]) < value) return true;
    return false;
}

namespace {

// The squares within two king steps of every square, the square itself included.
constexpr auto KingDistanceTwoZones = [] {
    std::array<u64, 64> zone{};
    for (int c = 0; c < 64; ++c) zone[c] = StepTargets.King[c] | StepTargets.KingDistanceTwo[c] | 1ull << c;
    return zone;
}();

// The squares a black pawn on the square captures on.
constexpr auto BlackPawnCaptureTargets = [] {
    std::array<u64, 64> targets{};
    for (int s = 8; s < 64; ++s) {
        if (SquareFile(s) > 0) targets[s] |= 1ull << (s - 9);
        if (SquareFile(s) < 7) targets[s] |= 1ull << (s - 7);
    }
    return targets;
}();

// The steps of a pawn or knight on the square (0 for a slider or any other code; `stepper` tells).
inline u64 BlackStepTargets(u8 code, int square, bool& stepper)
{
    stepper = code == BPAWN || code == BKNIGHT;
    if (code == BPAWN) return BlackPawnCaptureTargets[square];
    if (code == BKNIGHT) return StepTargets.Knight[square];
    return 0;
}

// The rays of the line powers of the code: even directions for a rook's, odd ones for a bishop's.
inline u8 BlackSliderDirections(u8 code)
{
    return (u8)((IsBlackLineSlider(code) ? 0x55 : 0) | (IsBlackDiagonalSlider(code) ? 0xAA : 0));
}

} // namespace

bool DoesBlackFigureAttackWhiteFigureNearBlackKing(const TChessboard& b, int square)
{
    // A line walk ends before the first black figure and passes over white ones: a ray sees every white
    // figure before its first black one.
    const u8 code = b.Fields[square];
    const u64 zone = KingDistanceTwoZones[b.BlackKingSquare()];
    bool stepper = false;
    if (const u64 steps = BlackStepTargets(code, square, stepper); stepper) return (steps & zone & WhiteFigureSquares(b.Fields)) != 0;
    const u8 directions = BlackSliderDirections(code);
    if (!directions) return false;
    const u64 targets = WhiteFigureSquares(b.Fields) & zone;
    if (!targets) return false;
    const u64 black = BlackFigureSquares(b.Fields);
    for (int d = 0; d < 8; ++d) {
        if (!(directions >> d & 1)) continue;
        const u64 ray = RayTables.Ray[square][d];
        if (!(ray & targets)) continue;
        const u64 stops = ray & black;
        const u64 seen = stops ? ray & ~RayTables.Ray[NearestOnRay(stops, d)][d] & ~stops : ray;
        if (seen & targets) return true;
    }
    return false;
}

bool DoesBlackFigureAttackWhiteNonPawnFigure(const TChessboard& b, int square)
{
    const u8 code = b.Fields[square];
    bool stepper = false;
    if (const u64 steps = BlackStepTargets(code, square, stepper); stepper) {
        const u64 officers =
            WhiteFigureSquares(b.Fields) & ~SquaresWithCode(b.Fields, WKING) & ~SquaresWithCode(b.Fields, WPAWN);
        return (steps & officers) != 0;
    }
    const u8 directions = BlackSliderDirections(code);
    if (!directions) return false;
    // A line walk passes over the white king and the white pawns and ends at any other figure: the ray
    // answers by the first figure on it that is neither, a white one (and no black one) an attacked officer.
    const u64 occupied = OccupiedSquares(b.Fields);
    for (int d = 0; d < 8; ++d) {
        if (!(directions >> d & 1)) continue;
        for (u64 met = RayTables.Ray[square][d] & occupied; met;) {
            const int t = NearestOnRay(met, d);
            const u8 c = b.Fields[t];
            if (c == WKING || c == WPAWN) {
                met &= ~(1ull << t);
                continue;
            }
            if (!IsBlackFigure(c) && IsWhiteFigure(c)) return true;
            break;
        }
    }
    return false;
}

bool DoesRookReachHitUnprotectedWhiteMinor(const TChessboard& b, const TBlackSliderReach& reach, u64 whiteMinors)
{
    // Each ray's reach ends on its first figure: the reached occupied squares are those first figures.
    u64 met = (reach.Straight[0] | reach.Straight[1] | reach.Straight[2] | reach.Straight[3]) & reach.Occupied & whiteMinors;
    while (met) {
        const int first = std::countr_zero(met);
        met &= met - 1;
        if (!IsFieldAttackedByWhite(b, SquareFile(first), SquareRank(first))) return true;
    }
    return false;
}

bool CanBlackKnightForkKingAndField(const TChessboard& b, int square)
{
    if (FigureType(b.Fields[square]) == FT_KNIGHT) return false;
    const int wk = b.WhiteKingSquare();
    const int sum = AbsInt(SquareFile(square) - SquareFile(wk)) + AbsInt(SquareRank(square) - SquareRank(wk));
    if (sum % 2 != 0 || sum > 6) return false;
    for (int n = 0; n < 64; ++n) {
        if (b.Fields[n] != BKNIGHT) continue;
        TMove checks[8];
        const u8 count = GenerateBlackKnightCheckingMoves(b, SquareFile(n), SquareRank(n), checks);
        for (int i = 0; i < count; ++i) {
            const int t = checks[i].To;
            if (IsKnightJump(t, square) && !IsFieldAttackedByWhite(b, SquareFile(t), SquareRank(t))) return true;
        }
    }
    return false;
}

u8 FindFirstWhiteFigureOnDiagonals(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (const auto& s : DiagonalSteps)
        for (int x = f + s[0], y = r + s[1]; IsOnBoard(x, y); x += s[0], y += s[1])
            if (IsWhiteFigure(b.Fields[MakeSquare(x, y)])) return (u8)MakeSquare(x, y);
    return NoSquare;
}

u8 GetWhiteQueenOrRookField(const TChessboard& b)
{
    auto first = [&](u8 code) -> u8 {
        for (int s = 0; s < 64; ++s)
            if (b.Fields[s] == code) return (u8)s;
        return NoSquare;
    };
    // A tracked square is taken only while it still holds the figure: a figure lifted for a test leaves its
    // tracked square behind, and that square would name an empty field; the board is scanned then.
    if (b.WhiteQueens != 0) {
        if (b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.Fields[b.WhiteQueenField] == WQUEEN) return (u8)b.WhiteQueenField;
        return first(WQUEEN);
    }
    if (b.WhiteRooks != 0) {
        if (b.FigureFieldsValid && b.WhiteRookFields[0] >= 0 && b.Fields[b.WhiteRookFields[0]] == WROOK) return (u8)b.WhiteRookFields[0];
        return first(WROOK);
    }
    return NoSquare;
}

bool DoesLastBlackMovePinWhiteFigure(const TChessboard& b)
{
    const int t = b.LastMove.To;
    if (t > 63) return false;
    const int wk = b.WhiteKingSquare();
    const int tf = SquareFile(t), tr = SquareRank(t), kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (!AreOnOneLine(tf, tr, kf, kr) || KingDistance(t, wk) <= 1) return false;
    const bool diagonal = tf != kf && tr != kr;
    const u8 code = b.Fields[t];
    if (diagonal ? !IsBlackDiagonalSlider(code) : !IsBlackLineSlider(code)) return false;
    // Exactly one figure stands between the slider and the king, and it is a white officer that does not
    // move along this kind of line.
    const u64 between = SquaresBetween(t, wk) & OccupiedSquares(b.Fields);
    if (!between || (between & (between - 1))) return false;
    const u8 p = b.Fields[std::countr_zero(between)];
    if (p == WKING || !IsWhiteFigure(p) || p == WPAWN) return false;
    return !(diagonal ? IsWhiteDiagonalSlider(p) : IsWhiteLineSlider(p));
}

u8 CountAdvancedBlackPawns(const TChessboard& b, bool threeRanks)
{
    const int bound = threeRanks ? 24 : 16;
    u8 n = 0;
    for (int s = 0; s < 64; ++s) {
        if (b.Fields[s] != BPAWN) continue;
        if (s >= bound) break;
        ++n;
    }
    return n;
}

bool DoesBlackFigureReachWhiteKingZone(const TChessboard& b, int file, int rank)
{
    const u8 code = b.Fields[MakeSquare(file, rank)];
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int df = AbsInt(file - kf), dr = AbsInt(rank - kr);
    if (code == BKING) return KingDistance(file, rank, kf, kr) == 2;
    if (code == BKNIGHT) return KingDistance(file, rank, kf, kr) < 4 && (df < 3 || dr < 3);
    const bool rookPower = IsBlackLineSlider(code), bishopPower = IsBlackDiagonalSlider(code);
    if (!rookPower && !bishopPower) return rank >= kr && rank <= kr + 2 && df <= 2;
    if (rookPower) {
        if (df > 1 && dr <= 1) {
            const int s = Sign(kf - file);
            for (int x = file + s; x != kf + s; x += s) {
                if (AbsInt(x - kf) <= 1) return true;
                if (b.Fields[MakeSquare(x, rank)] != EMPTY) break;
            }
        } else if (df <= 1) {
            if (dr <= 1) return true;
            const int s = Sign(kr - rank);
            for (int y = rank + s; y != kr + s; y += s) {
                if (AbsInt(y - kr) <= 1) return true;
                if (b.Fields[MakeSquare(file, y)] != EMPTY) break;
            }
        }
    }
    if (bishopPower) {
        if (file != kf && rank != kr) {
            const int sf = Sign(kf - file), sr = Sign(kr - rank);
            for (int x = file + sf, y = rank + sr; IsOnBoard(x, y); x += sf, y += sr) {
                if (KingDistance(x, y, kf, kr) <= 1) return true;
                if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
            }
            return false;
        }
        return (file == kf ? dr : df) < 3;
    }
    return false;
}

bool DoAllRemainingMovesUseOneNonPawnFigure(const TChessboard& b, const TMove* moves, u8 count)
{
    // An empty list has no first move whose figure the others could share (and moves[0] would be read
    // past the list): false, as for a pruned first move.
    if (count == 0 || moves[0].SortKey == PrunedSortKey || FigureType(b.Fields[moves[0].From]) == FT_PAWN) return false;
    for (int i = 1; i < count && moves[i].SortKey != PrunedSortKey; ++i)
        if (moves[i].From != moves[0].From) return false;
    return true;
}

void DemoteMovesBesideWhiteKingOnEdge(const TChessboard& b, TMove* moves, u8 count)
{
    if (count == 0) return;
    static constexpr int Penalty[3] = {18, 9, 5};
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank, from = moves[0].From;
    // A key lowered below -128 would wrap round in its byte to a high key and sort the move first: the
    // lowered keys stop at -128.
    const auto lower = [](TMove& m, int by) {
        const int key = (i8)m.SortKey - by;
        m.SortKey = (u8)(i8)(key < -128 ? -128 : key);
    };
    const auto takesPart = [&](const TMove& m) { return m.SortKey != PrunedSortKey && m.From == from; };
    bool changed = false;
    for (int ring = 0; ring < 3; ++ring) {
        const bool onFileRing = kf == ring || kf == 7 - ring, onRankRing = kr == ring || kr == 7 - ring;
        for (int i = 0; i < count; ++i) {
            if (!takesPart(moves[i])) continue;
            const int tf = SquareFile(moves[i].To), tr = SquareRank(moves[i].To);
            if ((onFileRing && tr == kr && AbsInt(tf - kf) == 1) || (onRankRing && tf == kf && AbsInt(tr - kr) == 1)) {
                lower(moves[i], Penalty[ring]);
                changed = true;
            }
        }
    }
    if (!changed) {
        for (int i = 0; i < count; ++i) {
            if (!takesPart(moves[i])) continue;
            const int tf = SquareFile(moves[i].To), tr = SquareRank(moves[i].To);
            if ((tf == kf || tr == kr) && KingDistance(tf, tr, kf, kr) == 1) {
                lower(moves[i], 4);
                changed = true;
            }
        }
    }
    if (changed)
        std::stable_sort(moves, moves + count, [](const TMove& x, const TMove& y) { return (i8)x.SortKey < (i8)y.SortKey; });
}

namespace {

int CountOpenDirections(const TChessboard& b, int t, const int (&steps)[4][2])
{
    int open = 0;
    const int f = SquareFile(t), r = SquareRank(t);
    for (const auto& s : steps) {
        const int x1 = f + s[0], y1 = r + s[1], x2 = f + 2 * s[0], y2 = r + 2 * s[1];
        if (IsOnBoard(x2, y2) && b.Fields[MakeSquare(x1, y1)] == EMPTY && b.Fields[MakeSquare(x2, y2)] == EMPTY) ++open;
    }
    return open;
}

// Along each line from t: a white figure worth at least the mover's value, or a square the mover
// could hold (no free white pawn on it, and White not on it or Black covering it twice).
bool HasSafeSquareOrCaptureAlong(const TChessboard& b, int t, const int (&steps)[4][2])
{
    const int value = FigureValue(b.Fields[t]);
    const int f = SquareFile(t), r = SquareRank(t);
    for (const auto& s : steps)
        for (int x = f + s[0], y = r + s[1]; IsOnBoard(x, y); x += s[0], y += s[1]) {
            const u8 c = b.Fields[MakeSquare(x, y)];
            if (IsBlackFigure(c)) break;
            if (IsWhiteFigure(c) && FigureValue(c) >= value) return true;
            if (!IsFieldAttackedByFreeWhitePawn(b, x, y)) {
                if (!IsFieldAttackedByWhite(b, x, y)) return true;
                u8 list[32];
                if (ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, x, y, list) > 1) return true;
            }
            if (c != EMPTY) break;
        }
    return false;
}

} // namespace

bool IsConfinedMovedBlackFigureSafe(const TChessboard& b, const TMove& move)
{
    static constexpr int Straight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int t = move.To;
    const u8 c = b.Fields[t];
    int room = 0;
    if (IsBlackLineSlider(c)) room += CountOpenDirections(b, t, Straight);
    if (IsBlackDiagonalSlider(c)) room += CountOpenDirections(b, t, DiagonalSteps);
    if (c == BKNIGHT)
        for (const auto& j : KnightJumpSteps) {
            const int x = SquareFile(t) + j[0], y = SquareRank(t) + j[1];
            if (IsOnBoard(x, y) && !IsBlackFigure(b.Fields[MakeSquare(x, y)])) ++room;
        }
    if (room >= 2) return false;
    const u8 taken = b.Parent ? b.Parent->Fields[t] : (u8)EMPTY;
    if (FigureValue(taken) < 3) {
        const int f = SquareFile(t), r = SquareRank(t);
        if (r > 1 && ((f > 0 && b.Fields[t - 9] == WPAWN) || (f < 7 && b.Fields[t - 7] == WPAWN))) return false;
        if (IsFieldAttackedByWhite(b, f, r) && !b.IsFieldAttackedByBlack(f, r)) return false;
    }
    if (IsBlackLineSlider(c) && HasSafeSquareOrCaptureAlong(b, t, Straight)) return true;
    if (IsBlackDiagonalSlider(c) && HasSafeSquareOrCaptureAlong(b, t, DiagonalSteps)) return true;
    return false;
}

u8 CountBlackKingFreeFieldsAfterMove(TChessboard& board, TMove* move)
{
    // The move is made on the ply stack's work slot: without a ply stack there is none. A refused move
    // (result 0) leaves no position to count in, only a copy the move was turned away from, so like a move
    // after which White can no longer mate (a negative result) it gives 8, as much room as a king can have.
    if (!board.PlyStack) return 8;
    TChessboard& copy = *board.PlyStack->ChildSlot(board.PliesLeft);
    copy = board;
    copy.Parent = &board;
    TMove m = *move;
    if (board.IsWhiteToMove()) {
        if (!copy.MakeWhiteMove(&m)) return 8;
    } else if (copy.MakeBlackMove(&m, false) <= 0) {
        return 8;
    }
    const int k = copy.BlackKingSquare();
    copy.Fields[k] = EMPTY;
    const u8 n = (u8)CountBlackKingFreeFields(copy);
    copy.Fields[k] = BKING;
    return n;
}

i8 RateBlackKingDistanceToField(const TChessboard& b, int file, int rank)
{
    const int kx = b.BlackKingFile, ky = b.BlackKingRank;
    if (ky < rank) return (i8)((rank - ky) * 12);
    if (kx == file) return (i8)(ky == rank ? -1 : 0);
    const int d = AbsInt(file - kx);
    if (ky >= 6 && d == 1) return 0;
    return (i8)(std::max(AbsInt(7 - ky), d) + d);
}

bool CanBlackKingWalkToRoomyField(const TChessboard& b, u8 steps, int file, int rank)
{
    if (steps == 0) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = file + df, y = rank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(x, y) || IsFieldAttackedByWhite(b, x, y)) continue;
            if (steps == 1 ? CountBlackKingFreeFieldsAround(b, x, y) > 3 : CanBlackKingWalkToRoomyField(b, (u8)(steps - 1), x, y))
                return true;
        }
    return false;
}

bool IsLastMoveToDontLetFigureUnblockField(const TChessboard& b)
{
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK) || !b.PlyStack || b.LastMove.To > 63) return false;
    // The board's own list: a listed figure that moved carries its entry to its new square, while the
    // ply stack keeps the squares the list was made with.
    const int count = b.PlyStack->SearchState.Data.UnblockCount;
    for (int i = 0; i < count && i < 8; ++i)
        if (b.DontLetFigureUnblock[i] < 128 && b.DontLetFigureUnblock[i] == b.LastMove.To) return true;
    return false;
}


u8 FindBestBlackFigureWonByWhiteFigure(const TChessboard& b, int square)
{
    TMove captures[MaxMovesPerPosition];
    const u8 n = GenerateWhiteFigureCaptures(b, square, captures);
    int best = -1, bestValue = -1;
    for (int i = 0; i < n; ++i) {
        const int t = captures[i].To;
        // An en-passant capture lands on an empty square: it wins a pawn beside it, no black figure there.
        if (!IsBlackFigure(b.Fields[t])) continue;
        u8 list[32];
        u8 count = b.ListWhiteFiguresAttackingField(SquareFile(t), SquareRank(t), list);
        if (b.Heur & SH_SWEEPINGWHITEROOK) {
            u8 kept = 0;
            for (u8 k = 0; k < count; ++k)
                if ((list[k] & 63) < 64 && b.Fields[list[k] & 63] == WROOK) list[kept++] = list[k];
            count = kept;
        }
        int cheapest = -1;
        for (u8 k = 0; k < count; ++k)
            if (list[k] < 64 && (cheapest < 0 || FigureValue(b.Fields[list[k]]) < FigureValue(b.Fields[cheapest]))) cheapest = list[k];
        if (cheapest < 0) continue;
        const int value = FigureValue(b.Fields[t]);
        if (value <= FigureValue(b.Fields[cheapest])) {
            u8 defender = 0;
            if (b.FindBlackAttackerOfFieldExceptKing(SquareFile(t), SquareRank(t), &defender)) continue;
            if (count == 1 && KingDistance(t, b.BlackKingSquare()) == 1) continue;
        }
        if (value > bestValue) {
            best = t;
            bestValue = value;
        }
    }
    return best < 0 ? NoSquare : (u8)best;
}

u8 CollectKingZoneFieldsAttackedBySlider(const TChessboard& b, int centre, int s)
{
    return KingZoneReach::Collect(b.Fields[s], centre, s, [&b] { return OccupiedSquares(b.Fields); });
}
