/*
 * Builds a short list of squares holding black officers in the search state of the board's ply
 * stack, for positions where White has few officers left. CollectUnblockCandidates restarts the
 * list, runs a first step for a lone white queen, then passes a chain of material and king tests
 * before it sweeps the remaining officers. TCandidates does the appending for both steps and keeps
 * the list unique and bounded. The trapped, fixed and unfixed counts and UnblockCount must be in
 * the state beforehand, since they are only read here.
 */
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/boardfacts/KingZone.h"
#include "search/pawnraces/PromotionForcing.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/boardtests/WhitePromotionTests.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool IsBlackOfficer(u8 code) { return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT; }

bool Contains(const u8* list, int count, int sq)
{
    for (int i = 0; i < count; ++i)
        if (list[i] == sq) return true;
    return false;
}

// Squares 8 and 55 lie on the a- and h-files already, so the two bounds add exactly the first and
// last ranks.
bool IsOuterRing(int sq) { return sq < 9 || SquareFile(sq) == 0 || SquareFile(sq) == 7 || sq >= 55; }

// The candidate list of the ply stack, appended once per square.
struct TCandidates {
    TSearchStateData& S;
    const u8* Blocked;
    u8 BlockedCount;
    // False means only that the array is full; a square already listed counts as added. The
    // lone-queen step ignores the result, the final sweep stops on it.
    bool Add(int sq)
    {
        if (Contains(S.UnblockCandidateFields, S.UnblockCandidateCount, sq)) return true;
        if (S.UnblockCandidateCount >= sizeof S.UnblockCandidateFields) return false;
        S.UnblockCandidateFields[S.UnblockCandidateCount++] = (u8)sq;
        return true;
    }
    // The later steps also skip the blocked list and stop when the candidates fill the list.
    bool AddLimited(int sq)
    {
        // Candidates and the unblock list share a budget of eight: with UnblockCount at 6, two
        // candidates fit and the next call answers false. A blocked square answers true, so the
        // sweep goes on past it.
        if (S.UnblockCandidateCount + S.UnblockCount >= 8) return false;
        if (Contains(Blocked, BlockedCount, sq)) return true;
        return Add(sq);
    }
};

// The black bishop's diagonal reaches an outer-ring escape square of the king, free of pawns, while the
// king's own way from there to the edge is free of pawns too: the bishop is then no candidate.
bool DoesBishopCoverEdgeEscape(const TChessboard& b, int bishop, const u8* escapes, int escapeCount)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int bf = SquareFile(bishop), br = SquareRank(bishop);
    for (int i = 0; i < escapeCount; ++i) {
        const int e = escapes[i], ef = SquareFile(e), er = SquareRank(e);
        if (!IsOuterRing(e) || AbsInt(ef - bf) != AbsInt(er - br) || e == bishop) continue;
        if (IsPawnBetweenFields(b, bf, br, ef, er)) continue;
        int tf, tr;
        // The king's way runs through the escape square to the edge. With the king on e1 and the
        // escape square f1 it ends on h1, and a pawn on g1 would close it. If g1 is free of pawns,
        // a bishop on c4 with no pawn on d3 or e2 is left out.
        if (ef == kf) tf = kf, tr = er > kr ? 7 : 0;
        else tf = ef > kf ? 7 : 0, tr = er;
        // An escape square diagonally next to the king off the a- and h-files gives an edge square off the
        // king's lines: no free way to judge, so that escape square does not count.
        const int dx = tf - kf, dy = tr - kr;
        if (!(dx == 0 || dy == 0 || AbsInt(dx) == AbsInt(dy)) || (dx == 0 && dy == 0)) continue;
        if (!IsPawnBetweenFields(b, kf, kr, tf, tr)) return true;
    }
    return false;
}

} // namespace

u8 IsPawnBetweenFields(const TChessboard& b, int f1, int r1, int f2, int r2)
{
    // Both end squares are left out and pawns of either colour count. Fields that share no line
    // send the walk to the board's edge without meeting the target, so the answer has a meaning
    // for aligned fields only.
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    int f = f1 + df, r = r1 + dr;
    while (IsOnBoard(f, r) && (f != f2 || r != r2)) {
        if (FigureType(b.Fields[MakeSquare(f, r)]) == FT_PAWN) return 1;
        f += df, r += dr;
    }
    return 0;
}

// Tries each square the figure can go to, captures included, until one is held by another black
// figure. The figure is lifted and put back on a copy, so the caller's board is untouched; a pawn
// or an empty field answers false.
bool HasBlackFigureProtectedFlight(const TChessboard& board, int field)
{
    TChessboard b = board;
    const u8 code = b.Fields[field];
    const int f = SquareFile(field), r = SquareRank(field);
    auto protectedTarget = [&](int t) {
        if (IsFieldAttackedByFreeWhitePawn(b, SquareFile(t), SquareRank(t))) return false;
        // The figure itself attacks every square it can reach, so left standing it would count as
        // its own protector. It goes back at once because the walk over further targets still
        // needs it.
        b.Fields[field] = EMPTY;
        const bool covered = b.IsFieldAttackedByBlack(SquareFile(t), SquareRank(t));
        b.Fields[field] = code;
        return covered;
    };
    if (code == BKING) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((df == 0 && dr == 0) || !IsOnBoard(f + df, r + dr)) continue;
                const int t = MakeSquare(f + df, r + dr);
                if (IsBlackFigure(b.Fields[t])) continue;
                b.Fields[field] = EMPTY;
                // The king has a stricter rule: another black figure must hold the square and no
                // white figure at all may attack it, not just no free pawn.
                const bool held = b.IsFieldAttackedByBlackExceptKing(f + df, r + dr) && !b.IsFieldAttackedByWhiteByScan(f + df, r + dr);
                b.Fields[field] = code;
                if (held) return true;
            }
        return false;
    }
    if (code == BKNIGHT) {
        for (int j = 0; j < KnightJumps.Count[field]; ++j) {
            const int t = field + KnightJumps.Offsets[field][j];
            if (!IsBlackFigure(b.Fields[t]) && protectedTarget(t)) return true;
        }
        return false;
    }
    if (code != BBISHOP && code != BROOK && code != BQUEEN) return false;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const bool diagonal = df != 0 && dr != 0;
            if (diagonal ? code == BROOK : code == BBISHOP) continue;
            for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr) {
                const int t = MakeSquare(x, y);
                if (IsBlackFigure(b.Fields[t])) break;
                // A white figure's square is tested as a capture before it ends the line, while a
                // black figure ends the line untested.
                if (protectedTarget(t)) return true;
                if (IsWhiteFigure(b.Fields[t])) break;
            }
        }
    return false;
}

void CollectUnblockCandidates(TChessboard& B, const u8* blocked, u8 count)
{
    TSearchStateData& S = StateOf(B);
    S.UnblockCandidateCount = 0;
    S.bUnblockCandidateRule = 0;
    TCandidates c{S, blocked, count};
    const int king = B.BlackKingSquare();
    B.Fields[king] = EMPTY;
    const int freeFields = CountBlackKingFreeFields(B);
    // The king must be back before the tests below, which read the board again.
    B.Fields[king] = BKING;
    const int wo = B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights;
    const int wm = 3 * (B.WhiteBishops + B.WhiteKnights) + 9 * B.WhiteQueens + 5 * B.WhiteRooks + B.WhitePawns;
    // Trapped figures are taken off Black's material at full value: queen, rook and four pawns
    // make 18, and with the rook trapped 13.
    const int bm = 3 * (B.BlackBishops + B.BlackKnights) + 9 * B.BlackQueens + 5 * B.BlackRooks + B.BlackPawns - 9 * S.TrappedQueenCount -
                   5 * S.TrappedRookCount - 3 * S.TrappedKnightCount - 3 * S.TrappedBishopCount;
    const bool loneQueen = wo == 1 && B.WhiteQueens == 1 && S.UnfixedOfficerCount == 1;
    if (loneQueen) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = B.BlackKingFile + df, r = B.BlackKingRank + dr;
                if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
                const int sq = MakeSquare(f, r);
                if (B.Fields[sq] != BROOK || Contains(S.FixedBlackFigureFields, S.FixedBlackFigureCount < 16 ? S.FixedBlackFigureCount : 16, sq)) continue;
                // A rook beside the king that is not on the fixed list qualifies only while the
                // king has at most one free field and the white queen keeps a safe move.
                if (freeFields < 2 && B.WhiteQueenField >= 0 && HasWhiteFigureSafeMoveAfterPass(B, B.WhiteQueenField)) c.Add(sq);
            }
        if (B.BlackPawns > B.WhitePawns + 1 && !HasWhitePawnInReachOfPromotion(B)) {
            int shield = 0;
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = B.BlackKingFile + df, r = B.BlackKingRank + dr;
                    if (IsOnBoard(f, r) && B.Fields[MakeSquare(f, r)] == BPAWN) ++shield;
                }
            if (shield >= 2) {
                for (int sq = 0; sq < 64; ++sq) {
                    if (!IsBlackOfficer(B.Fields[sq]) || Contains(S.UnblockCandidateFields, S.UnblockCandidateCount, sq) ||
                        Contains(blocked, count, sq))
                        continue;
                    if (KingDistance(sq, king) > 2 && !B.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq)) &&
                        !HasBlackFigureProtectedFlight(B, sq))
                        c.Add(sq);
                    // Only the first officer by ascending square that is neither listed nor
                    // blocked is judged; the loop ends there whether or not it was added.
                    break;
                }
            }
        }
    }
    // Set before the sweep, so only candidates of the lone-queen step can raise the rule.
    if (S.UnblockCandidateCount != 0 && CanAnyBlackPawnMove(B)) S.bUnblockCandidateRule = 1;
    // Each return from here on keeps the candidates already added. A queen with pawns beside her,
    // for example, gets no sweep but keeps the first step's squares.
    if (wo == 0) {
        if (B.WhitePawns != 1 || !CanWhiteForcePromotion(B)) return;
    } else if (wo == 1) {
        if (B.WhiteQueens != 1 || B.WhitePawns != 0) return;
    } else {
        TFieldList<23> defenders;
        const int limit = ListBlackDefendersOfBlackKingZone(B, defenders) >= 5 ? 3 : 2;
        int pawnsNear = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (B.Fields[sq] == WPAWN && AbsInt(SquareFile(sq) - B.BlackKingFile) <= 3) ++pawnsNear;
        // The ratio is cut to a whole number: queen and rook make 14, 70 / 3 gives 23, so Black
        // goes on with 23 and stops with 22.
        if (wo > limit || B.WhiteQueens + B.WhiteRooks < 2 || KingDistance(B.WhiteKingSquare(), king) < 4 || B.WhiteQueens != 1 ||
            pawnsNear > 1 || bm < (5 * wm) / 3)
            return;
    }
    if (!HasBlackPawnNearLowBlackKing(B)) return;
    // Against a bare queen, worth 9, Black needs at least 19; 18 is not enough.
    if (wo < 2 && bm <= 2 * wm) return;
    u8 escapes[8];
    int escapeCount = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = B.BlackKingFile + df, r = B.BlackKingRank + dr;
            // The king must be able to run on in the same direction, so a king on g8 can have f8,
            // f7 and g7 as escapes, but not h8 or h7.
            if (!IsOnBoard(f, r) || !IsOnBoard(f + df, r + dr) || B.Fields[MakeSquare(f, r)] != EMPTY) continue;
            escapes[escapeCount++] = (u8)MakeSquare(f, r);
        }
    // The order matters when room is short: queens are placed first and knights last, and a full
    // list ends the whole sweep.
    for (const u8 kind : {BQUEEN, BROOK, BBISHOP, BKNIGHT})
        for (int sq = 0; sq < 64; ++sq) {
            if (B.Fields[sq] != kind) continue;
            if (kind == BBISHOP && DoesBishopCoverEdgeEscape(B, sq, escapes, escapeCount)) continue;
            if (!c.AddLimited(sq)) return;
        }
}
