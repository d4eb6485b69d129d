// Black pawn capture evaluation.
#include "search/boardtests/BlackPawnCaptureEvaluation.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/boardtests/PawnFieldQueries.h"

namespace {

// The state that the steps below share for one pawn; the rank is passed separately. Class may be
// null. It is only ever set to 1, never cleared, so the caller must initialise the byte before the
// call.
struct TPawnEval {
    const TChessboard& Board;
    u8 File;
    bool WithClass;
    u8* Class;
};

int Officers(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights; }

// True makes the judgement lenient: a contested square on the run may then end as doubtful instead
// of lost. A lone white officer or two minor figures pass at once; a rook with a knight passes
// only by the heuristic's rule below.
bool FewFigures(const TChessboard& b)
{
    const int officers = Officers(b);
    if (officers == 1 || (b.WhiteQueens == 0 && b.WhiteRooks == 0 && officers == 2)) return true;
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE)) return false;
    if (b.BlackKnights + b.BlackBishops + b.BlackRooks + b.BlackQueens == 0) return false;
    int low = 0;
    // Squares 0 to 23 are the three lowest ranks, so these black pawns are at most two steps from
    // promotion.
    for (int sq = 0; sq < 24; ++sq) low += b.Fields[sq] == BPAWN;
    return low >= 3;
}

int KingStepsTo(int kingFile, int kingRank, int f, int r) { return KingDistance(kingFile, kingRank, f, r); }

// Looks for a king or pawn below rank q on the pawn's file and the files beside it. Rank q itself
// is left out: q = 2 searches ranks 0 and 1, and q = 0 finds nothing.
bool IsHelperNear(const TChessboard& b, int f, int q)
{
    const int lo = std::max(f - 1, 0), hi = std::min(f + 1, 7);
    for (int rank = 0; rank < q; ++rank)
        for (int file = lo; file <= hi; ++file) {
            const u8 code = b.Fields[MakeSquare(file, rank)];
            if (code == WKING || code == WPAWN || code == BPAWN) return true;
        }
    return false;
}

// The verdict is lost either way; what is decided here is whether the class byte is set.
u8 ClassFromRunScan(const TPawnEval& e, int q)
{
    if (e.Class && (q == 0 || !IsHelperNear(e.Board, e.File, q))) *e.Class = 1;
    return PAWN_LOST;
}

// Also lost in every case. The class byte is set only for an officer that blocks the file, has no
// helper below it and is not protected by White.
u8 ClassFromBlocker(const TPawnEval& e, int q, bool few)
{
    const TChessboard& b = e.Board;
    const u8 blocker = b.Fields[MakeSquare(e.File, q)];
    if (!e.Class || !few || blocker == WKING || blocker == WPAWN) return PAWN_LOST;
    if (q > 0 && IsHelperNear(b, e.File, q)) return PAWN_LOST;
    if (!IsFieldAttackedByWhite(b, e.File, q)) *e.Class = 1;
    return PAWN_LOST;
}

// The pawn one step from the promotion square, a white figure standing on it.
u8 JudgeBlockedPromotion(const TPawnEval& e, bool few)
{
    const TChessboard& b = e.Board;
    const int f = e.File;
    auto lost = [&] { return e.WithClass ? ClassFromBlocker(e, 0, few) : (u8)PAWN_LOST; };
    const bool kingNext0 = KingStepsTo(b.BlackKingFile, b.BlackKingRank, f, 0) == 1;
    const bool blackHolds0 = b.IsFieldAttackedByBlackExceptKing(f, 0);
    if (!few) return lost();
    if (kingNext0 && IsFieldAttackedByWhite(b, f, 0) && !blackHolds0) return lost();
    if (!kingNext0 && !blackHolds0) return lost();
    // The pawn's own square on rank 1 counts too: if White attacks it and neither the black king
    // nor another black figure holds it, the pawn falls before the blocker matters.
    if (KingStepsTo(b.BlackKingFile, b.BlackKingRank, f, 1) != 1 && !b.IsFieldAttackedByBlackExceptKing(f, 1) &&
        IsFieldAttackedByWhite(b, f, 1))
        return lost();
    // A protected blocker loses the pawn even when Black attacks the promotion square.
    if (IsFieldAttackedByWhite(b, f, 0)) return lost();
    TMove moves[MaxMovesPerPosition];
    return GenerateOtherWhiteMovesBearingOnField(b, f, 0, moves) == 0 ? (u8)PAWN_DOUBTFUL : lost();
}

// The pawn's run down its file from rank r.
u8 JudgeRun(const TPawnEval& e, int r, u8 result)
{
    const TChessboard& b = e.Board;
    const int f = e.File;
    const bool few = FewFigures(b);
    // From r = 3 this visits ranks 2, 1 and 0. From r = 0 it visits none, and the caller's result
    // comes back unchanged.
    for (int q = r - 1; q >= 0; --q) {
        const u8 code = b.Fields[MakeSquare(f, q)];
        if (IsWhiteFigure(code)) {
            if (q == 0 && r == 1) return JudgeBlockedPromotion(e, few);
            return e.WithClass ? ClassFromBlocker(e, q, few) : (u8)PAWN_LOST;
        }
        // Of Black's own men only a pawn ends the run; an officer or the king on the file is
        // passed over.
        if (code == BPAWN) return PAWN_LOST;
        if (!few) {
            u8 attacker = 0;
            if (b.FindWhiteAttackerOfFieldExceptKing(f, q, &attacker)) return PAWN_LOST;
        } else {
            u8 list[17];
            const u8 n = ListWhiteFiguresAttackingFieldExceptKing(b, f, q, list);
            if (n > 0) {
                if (b.IsFieldAttackedByBlackExceptKing(f, q)) {
                    // The downgrade to doubtful stays for the rest of the run, though a lower
                    // square can still return lost.
                    result = PAWN_DOUBTFUL;
                } else if (n == 1 && KingStepsTo(b.BlackKingFile, b.BlackKingRank, f, q) <= 1 &&
                           KingStepsTo(b.WhiteKingFile, b.WhiteKingRank, f, q) > 1) {
                    result = PAWN_DOUBTFUL;
                } else {
                    if (n == 1 && e.WithClass) return ClassFromRunScan(e, q);
                    return PAWN_LOST;
                }
            }
        }
        // The white king was left out of the attacker searches above, so it is asked here. It
        // stops the pawn only where no black figure, king included, covers the square.
        if (KingStepsTo(b.WhiteKingFile, b.WhiteKingRank, f, q) == 1 && !b.IsFieldAttackedByBlack(f, q)) return PAWN_LOST;
    }
    return result;
}

u8 Evaluate(const TChessboard& b, u8 f, i8 r, bool withClass, u8* pawnClass);

// Tries both captures first and falls back on the run down the file.
u8 BlackToMove(const TPawnEval& e, int r)
{
    const TChessboard& b = e.Board;
    const int f = e.File;
    for (int side : {-1, 1}) {
        const int tf = f + side;
        if (tf < 0 || tf > 7 || r < 1 || !IsWhiteFigure(b.Fields[MakeSquare(tf, r - 1)])) continue;
        // The board is passed on unchanged, so Black is still to move and the target square is
        // judged like the pawn's own. Each level goes one rank down, and a capture on rank 0 needs
        // no further judgement, so the recursion ends. The null class pointer keeps this probe
        // from writing the caller's byte.
        if (r != 1 && Evaluate(b, (u8)tf, (i8)(r - 1), e.WithClass, nullptr) == PAWN_LOST) continue;
        // With the pawn lifted, a white slider behind it on the same line counts as protecting the
        // target.
        TChessboard emptied = b;
        emptied.Fields[MakeSquare(f, r)] = EMPTY;
        if (!emptied.IsFieldAttackedByWhiteByScan(tf, r - 1)) return PAWN_GOOD;
    }
    return JudgeRun(e, r, PAWN_GOOD);
}

u8 WhiteToMove(const TPawnEval& e, int r)
{
    const TChessboard& b = e.Board;
    const int f = e.File;
    const u8 wonOrKeptOn = PAWN_KEPT_ON;
    // The plain evaluation stops here with lost. The class twin still walks the file, which can
    // turn 254 into doubtful or lost and set the class byte.
    auto whiteWins = [&]() -> u8 { return e.WithClass ? JudgeRun(e, r, wonOrKeptOn) : (u8)PAWN_LOST; };
    if (KingStepsTo(b.WhiteKingFile, b.WhiteKingRank, f, r) <= 1) {
        // The king leaves its square when it takes, so a black slider looking through that square
        // must count as a defender.
        TChessboard emptied = b;
        emptied.Fields[b.WhiteKingSquare()] = EMPTY;
        if (!emptied.IsFieldAttackedByBlack(f, r)) return whiteWins();
    }
    if (IsFieldAttackedByFreeWhitePawn(b, f, r)) return whiteWins();
    u8 attacker = 0;
    // Bit 64 marks a pinned attacker. It is treated like no attacker, so the pawn goes on to its
    // run.
    if (!FindWhiteAttackerOfFieldExceptKingMarkPinned(b, f, r, &attacker) || (attacker & 64)) return JudgeRun(e, r, PAWN_GOOD);
    if (b.Fields[MakeSquare(f, r)] != BPAWN || Officers(b) != 1) return whiteWins();
    if (r < 6 && b.BlackPawns)
        for (int side : {-1, 1}) {
            const int pf = f + side;
            if (pf < 0 || pf > 7) continue;
            const int pawn = MakeSquare(pf, r + 1);
            // A neighbouring pawn that can recapture makes the win doubtful, unless a pin holds
            // it.
            if (b.Fields[pawn] == BPAWN && !IsPinnedForCapture(b, false, pawn, MakeSquare(f, r))) return JudgeRun(e, r, PAWN_DOUBTFUL);
        }
    if (KingStepsTo(b.BlackKingFile, b.BlackKingRank, f, r) > 1 && TestBlackPawnNearPromotion(b, attacker & 63, MakeSquare(f, r)))
        return whiteWins();
    return JudgeRun(e, r, PAWN_DOUBTFUL);
}

// A negative file wraps above 7 in the unsigned type, while the signed rank needs its own test
// below zero. Off the board the class byte stays untouched.
u8 Evaluate(const TChessboard& b, u8 f, i8 r, bool withClass, u8* pawnClass)
{
    if (f > 7 || r < 0 || r > 7) return PAWN_LOST;
    const TPawnEval e{b, f, withClass, pawnClass};
    return b.IsWhiteToMove() ? WhiteToMove(e, r) : BlackToMove(e, r);
}

} // namespace

u8 EvaluateBlackPawnCaptureOnField(const TChessboard& board, u8 file, i8 rank) { return Evaluate(board, file, rank, false, nullptr); }

u8 EvaluateBlackPawnCaptureOnFieldWithClass(const TChessboard& board, u8 file, i8 rank, u8* pawnClass)
{
    return Evaluate(board, file, rank, true, pawnClass);
}
