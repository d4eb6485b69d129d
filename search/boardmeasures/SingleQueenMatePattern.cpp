#include "search/boardmeasures/SingleQueenMatePattern.h"

#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/SingleQueenMateFields.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/boardtests/LoneKingEndgames.h"
#include "search/boardfacts/PromotionRaces.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardtests/PositionTestPawnTests.h"

namespace {

bool HoldsBlackFigureOtherThanKing(const TChessboard& b, int x, int y)
{
    return !IsOnBoard(x, y) || (IsBlackFigure(b.Fields[MakeSquare(x, y)]) && b.Fields[MakeSquare(x, y)] != BKING);
}

// The black knight, bishop, rook or queen on `sq` sees only black men other than the king (or the
// edge) on its first steps: knights on their jump fields, sliders along their lines, queens on all
// eight neighbours.
bool IsBlackOfficerWalledIn(const TChessboard& b, int sq, u8 code)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (code == BKNIGHT) {
        for (int i = 0; i < KnightJumps.Count[sq]; ++i) {
            const int t = sq + KnightJumps.Offsets[sq][i];
            if (!HoldsBlackFigureOtherThanKing(b, SquareFile(t), SquareRank(t))) return false;
        }
        return true;
    }
    for (int d = 0; d < 9; ++d) {
        const int sx = d % 3 - 1, sy = d / 3 - 1;
        if (d == 4 || !((sx && sy) ? (code & FT_BISHOP) : (code & FT_ROOK))) continue;
        if (!HoldsBlackFigureOtherThanKing(b, f + sx, r + sy)) return false;
    }
    return true;
}

// No black figure other than the king can move: the officers by the rule above, pawns with a man
// (not the black king) right below them and no white figure to take.
bool AreBlackFiguresWalledIn(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING) continue;
        if (IsBlackPawnCode(code)) {
            const int f = SquareFile(sq), r = SquareRank(sq);
            if (r == 0) return false;
            const u8 below = b.Fields[sq - 8];
            if (below == EMPTY || below == BKING) return false;
            for (int s : {-1, 1})
                if (IsOnBoard(f + s, r - 1) && IsWhiteFigure(b.Fields[MakeSquare(f + s, r - 1)])) return false;
            continue;
        }
        if (!IsBlackOfficerWalledIn(b, sq, code)) return false;
    }
    return true;
}

// The same question with the pawns followed down their files: a pawn counts as walled in when it can
// never reach the first rank, whatever white unit it takes on the way.
bool AreBlackFiguresWalledInAlt(const TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || code == BKING) continue;
        const bool held = IsBlackPawnCode(code) ? IsBlackPawnStopped(b, SquareFile(sq), SquareRank(sq)) : IsBlackOfficerWalledIn(b, sq, code);
        if (!held) return false;
    }
    return true;
}

bool CoreTest(const TChessboard& board, u8 variant)
{
    TChessboard b = board;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN) {
            b.Fields[sq] = EMPTY;
            --b.WhiteQueens;
            b.FigureFieldsValid = 0;
            break;
        }
    const bool walledIn = variant == 0 ? AreBlackFiguresWalledIn(b) : AreBlackFiguresWalledInAlt(b);
    return walledIn && AreWhiteFiguresBlockedByBlackPawns(b);
}

TChessboard Lifted(const TChessboard& b, int sq)
{
    TChessboard copy = b;
    copy.Fields[sq] = EMPTY;
    copy.WhitePawns = (u8)(copy.WhitePawns - 1);
    return copy;
}

// Neither the black king (the square undefended) nor another black figure can take on `q`.
bool IsPromotionFieldSafe(const TChessboard& lifted, int q)
{
    const int qf = SquareFile(q), qr = SquareRank(q);
    if (KingDistance(qf, qr, lifted.BlackKingFile, lifted.BlackKingRank) <= 1 && !IsFieldAttackedByWhite(lifted, qf, qr)) return false;
    u8 taker;
    return !lifted.FindBlackAttackerOfFieldExceptKing(qf, qr, &taker);
}

bool IsBackedBySecondPawn(const TChessboard& lifted, int first, int q)
{
    if (!IsFieldAttackedByFreeWhitePawn(lifted, SquareFile(q), SquareRank(q))) return false;
    for (int s : {-1, 1}) {
        const int x = SquareFile(q) + s;
        const int second = MakeSquare(x, 6);
        if (x < 0 || x > 7 || second == first || lifted.Fields[second] != WPAWN) continue;
        // Only a pawn free to capture on the field is the second pawn that backs the capture.
        if (!PassesFreeMoveTest<true>(lifted, second, q)) continue;
        u8 list[16];
        if (Lifted(lifted, second).ListBlackFiguresAttackingField(SquareFile(q), SquareRank(q), list) < 2) return true;
    }
    return false;
}

// Route 2: a pawn on the seventh rank promotes safely. 1: core test to run, 0: none found.
bool SeventhRankPawnOpens(const TChessboard& b, int sq)
{
    const int f = SquareFile(sq);
    const TChessboard lifted = Lifted(b, sq);
    if (b.WhiteKingChecker >= 0) {
        const int c = b.WhiteKingChecker;
        if (c == DoubleCheck || SquareRank(c) != 7 || AbsInt(SquareFile(c) - f) != 1) return false;
        return IsPromotionFieldSafe(lifted, c) && PassesFreeMoveTest<true>(b, sq, c);
    }
    if (b.Fields[sq + 8] == EMPTY && IsPromotionFieldSafe(lifted, sq + 8) &&
        (!b.IsPinnedToWhiteKing(f, 6) || f == b.WhiteKingFile))
        return true;
    for (int s : {-1, 1}) {
        const int q = sq + 8 + s;
        if (f + s < 0 || f + s > 7 || !IsBlackFigure(b.Fields[q]) || b.Fields[q] == BKING) continue;
        // The pin test holds for a capture backed by a second pawn as well: a pawn pinned across the capture
        // line cannot make the capture at all, and the pattern would rest on a promotion White cannot play.
        if (!PassesFreeMoveTest<true>(b, sq, q)) continue;
        if (IsPromotionFieldSafe(lifted, q) || IsBackedBySecondPawn(lifted, sq, q)) return true;
    }
    return false;
}

// Route 3: a pawn on the sixth rank gets through to a promotion square next move.
bool SixthRankPawnOpens(TChessboard& b, int sq)
{
    const int f = SquareFile(sq);
    if (b.BlackKingRank == 7 && AbsInt(b.BlackKingFile - f) == 1) {
        const TChessboard lifted = Lifted(b, sq);
        u8 attacker;
        const bool pinned = b.IsPinnedToWhiteKing(f, 5) && b.WhiteKingFile != f;
        if (IsFieldAttackedByWhite(lifted, f, 6) && IsFieldAttackedByWhite(lifted, f, 7) && !pinned &&
            !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, f, 6, &attacker) &&
            !FindBlackAttackerOfFieldExceptKingMarkPinned(lifted, f, 7, &attacker))
            return true;
    }
    for (int s : {-1, 1, 0}) {
        if (f + s < 0 || f + s > 7) continue;
        const int step = sq + 8 + s, promotion = step + 8;
        const bool possible = s == 0 ? b.Fields[step] == EMPTY && b.Fields[promotion] == EMPTY
                                     : IsBlackFigure(b.Fields[step]) && b.Fields[step] != BKING && b.Fields[promotion] == EMPTY;
        if (!possible || b.IsFieldAttackedByBlack(SquareFile(step), SquareRank(step)) || !b.PlyStack) continue;
        // The trial step is made on the snapshot for the board's children; where that slot is the board itself
        // (the ply stack's second block in use) it is made on a copy of its own, as made there it would
        // overwrite the board it is made from.
        TChessboard local;
        TChessboard* child = b.PlyStack->ChildSlot(b.PliesLeft);
        if (child == &b) child = &local;
        *child = b;
        child->Parent = &b;
        TMove move{(u8)sq, (u8)step, 0, 0};
        if (!child->MakeWhiteMove(&move)) continue;
        const int pf = SquareFile(promotion);
        if (child->IsFieldAttackedByBlack(pf, 7) || HasBlackLegalMoveWithOtherFigure(*child, pf, 7) || CanBlackGiveCheck(*child))
            continue;
        return true;
    }
    return false;
}

} // namespace

bool IsSingleQueenMatePattern(TChessboard& b, u8 variant)
{
    if (b.PliesLeft < 8 || b.BlackKnights + b.BlackBishops + b.BlackRooks + b.BlackQueens < 2) return false;
    if (b.WhiteQueens == 1) return CoreTest(b, variant);
    if (b.WhiteQueens == 0 && b.IsWhiteToMove()) {
        for (int sq = 48; sq < 56; ++sq)
            if (b.Fields[sq] == WPAWN && SeventhRankPawnOpens(b, sq)) return CoreTest(b, variant);
        if (b.WhiteKingChecker >= 0) {
            if (HasRunningWhitePawnOnSeventhRank(b)) return CoreTest(b, variant);
        } else {
            for (int sq = 40; sq < 48; ++sq)
                if (b.Fields[sq] == WPAWN && SixthRankPawnOpens(b, sq)) return CoreTest(b, variant);
        }
    }
    if (b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 0 && b.WhitePawns == 1) return CoreTest(b, variant);
    return false;
}

bool DetectSingleQueenMate(TChessboard& b)
{
    if (!b.PlyStack) return false;
    TSearchState& state = b.PlyStack->SearchState;
    TSearchStateData& d = state.Data;
    if (IsSingleQueenMatePattern(b, 0)) {
        d.LevelTargetFields = GetPackedCandidateFields(b);
        state.List.clear();
        if (d.LevelTargetFields != NoPackedFields) {
            b.Heur |= SH_SINGLEQUEENMATE;
            d.LevelTargetMode = 0;
        }
    }
    if (b.Heur & SH_SINGLEQUEENMATE) return true;
    if (IsSingleQueenMatePattern(b, 1)) {
        state.List.clear();
        b.Heur |= SH_SINGLEQUEENMATE;
        d.LevelTargetMode = 1;
        return true;
    }
    d.LevelTargetMode = 255;
    return false;
}
