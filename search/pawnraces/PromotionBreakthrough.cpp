/*
 * Finds out whether and how soon White can force a pawn through, mixing static attack tests with
 * short look-ahead. The breakthrough test first turns a position with Black to move into one with
 * White to move, then scans the advanced pawns, and may test once more after one capture. For a
 * pawn two steps from promotion it plays the advance and asks whether Black can stop the pawn,
 * which may try Black's moves and White's replies. Moves are played in the child slot of the board
 * they start from, so a child is valid only until the next copy from the same board.
 */
#include "search/pawnraces/PromotionBreakthrough.h"

#include <algorithm>
#include <utility>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// The king is excluded because it can never be captured, so no pawn plan may count on taking it.
bool IsBlackUnitToTake(u8 code) { return IsBlackFigure(code) && code != BKING; }

TMove MakeMove(int from, int to) { return TMove{(u8)from, (u8)to, 0, 0}; }

// The move played on a child of `board`; null when it is refused.
TChessboard* PlayWhite(TChessboard& board, int from, int to)
{
    // The returned pointer refers to the child slot, so the caller must finish with it before
    // playing another move from the same board.
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = MakeMove(from, to);
    if (to >= 56 && board.Fields[from] == WPAWN) m.Promotion = FT_QUEEN;
    return child.MakeWhiteMove(&m) ? &child : nullptr;
}

// The white pawn on `from` may go to `to` as far as a pin to its king goes.
bool IsPawnFreeToGo(const TChessboard& b, int from, int to) { return !IsPinnedForCapture(b, true, from, to); }

// A black bishop or queen attacks the square: a bishop or queen along a diagonal, a queen along its file
// or rank too.
bool IsAttackedByBlackBishopOrQueen(const TChessboard& b, int square)
{
    const int x = SquareFile(square), y = SquareRank(square);
    if (IsBlackBishopOrQueenAlongRay(b, x, y, 1, 1) || IsBlackBishopOrQueenAlongRay(b, x, y, 1, -1) ||
        IsBlackBishopOrQueenAlongRay(b, x, y, -1, 1) || IsBlackBishopOrQueenAlongRay(b, x, y, -1, -1))
        return true;
    // The straight lines matter only for a queen, so without one the walk is skipped. A rook met
    // there ends the ray like any other figure.
    if (b.BlackQueens == 0) return false;
    for (const auto& [df, dr] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        for (int f = x + df, r = y + dr; IsOnBoard(f, r); f += df, r += dr) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (code == EMPTY) continue;
            if (code == BQUEEN) return true;
            break;
        }
    }
    return false;
}

// The pawn on s promotes on t: with the pawn lifted, Black does not attack t, or t lies next to the
// black king and White covers it.
bool DoesPromotionWork(const TChessboard& b, int s, int t)
{
    const int x = SquareFile(t), y = SquareRank(t);
    // The pawn is lifted because it would otherwise hide a rook or queen standing behind it on the
    // file from the promotion square.
    if (!b.IsFieldAttackedByBlackWithoutFigure(x, y, s)) return true;
    return KingDistance(t, b.BlackKingSquare()) == 1 && IsFieldAttackedByWhiteWithFieldEmptied(b, x, y, s);
}

// Every square ahead of the pawn on s up to the eighth rank is free of black units and of black attacks
// (where White guards a square only a black unit other than the king counts).
bool HasFreeRun(const TChessboard& b, int s)
{
    const int x = SquareFile(s);
    for (int y = SquareRank(s) + 1; y < 8; ++y) {
        if (IsBlackFigure(b.Fields[MakeSquare(x, y)])) return false;
        // The black king cannot take on a square White guards, so its attack counts only where
        // White has no guard.
        const bool attacked = IsFieldAttackedByWhite(b, x, y) ? b.IsFieldAttackedByBlackExceptKing(x, y) : b.IsFieldAttackedByBlack(x, y);
        if (attacked) return false;
    }
    return true;
}

// The quota of black bishops a running pawn may ignore; -1 when Black's heavy figures forbid any run.
int RunBishopQuota(const TChessboard& b)
{
    // With this heuristic set, every black queen and rook must be trapped, and the quota is the
    // number of trapped bishops. With two bishops and one trapped, the quota of 1 fails the
    // caller's comparison 2 <= 1.
    if (b.Heur & SH_DONTLETFIGUREUNBLOCK) {
        if (CountTrappedBlackQueens(b) != b.BlackQueens || CountTrappedBlackRooks(b) != b.BlackRooks) return -1;
        return CountTrappedBlackBishops(b);
    }
    return b.BlackQueens + b.BlackRooks == 0 ? 0 : -1;
}

u8 TestBreakthroughWhiteToMove(TChessboard& b, u8 depth)
{
    // NoBreakthrough has to be larger than any step count, because std::min is what replaces it
    // with a real result.
    u8 best = NoBreakthrough;
    const bool inCheck = b.WhiteKingChecker >= 0;
    const int quota = RunBishopQuota(b);
    // Squares 32 to 55 are ranks 4 to 6, so the step counts 7 - r run from 3 down to 1.
    for (int s = 32; s < 56; ++s) {
        if (b.Fields[s] != WPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        if (r == 6) {
            if (!inCheck && b.Fields[s + 8] == EMPTY && DoesPromotionWork(b, s, s + 8)) return 1;
            for (const int t : {s + 7, s + 9}) {
                // The file checks stop a capture from wrapping round the board: from a7 (48), s +
                // 7 would be h7 (55), and from h7, s + 9 would be 64.
                if ((t == s + 7 && f == 0) || (t == s + 9 && f == 7)) continue;
                // While White is in check, only a capture of the checking figure itself is
                // considered.
                if (IsBlackUnitToTake(b.Fields[t]) && (!inCheck || b.WhiteKingChecker == t) && DoesPromotionWork(b, s, t)) return 1;
            }
        }
        // A run needs every bishop covered by the quota, or a pawn on rank 5 that Black cannot
        // stop. Either way the squares ahead must be free as well.
        if (quota >= 0 && (b.BlackBishops <= quota || (r == 5 && !CanBlackStopPawnOnSixthRank(b, (u8)s))) && HasFreeRun(b, s))
            best = std::min<u8>(best, (u8)(7 - r));
        // Captures are tried only while depth remains, and the test on the child gets depth 0, so
        // the recursion ends after one capture.
        if (depth == 0) continue;
        for (const int t : {s + 7, s + 9}) {
            if ((t == s + 7 && f == 0) || (t == s + 9 && f == 7)) continue;
            if (!IsBlackUnitToTake(b.Fields[t])) continue;
            const int tx = SquareFile(t), ty = SquareRank(t);
            if (KingDistance(t, b.WhiteKingSquare()) == 1 && !IsFieldAttackedByWhite(b, tx, ty)) continue;
            u8 taker = 0;
            if (b.FindBlackAttackerOfFieldExceptKing(tx, ty, &taker)) continue;
            if (r == 6) {
                best = 1;
                continue;
            }
            TChessboard* child = PlayWhite(b, s, t);
            // The child test accepts a breakthrough by any white pawn, but the count comes from
            // the capturing pawn's starting rank: a capture from rank 5 gives 2, whatever number
            // the child reports.
            if (child && TestWhitePromotionBreakthrough(*child, 0) != NoBreakthrough) best = std::min<u8>(best, (u8)(7 - r));
        }
    }
    return best;
}

}  // namespace

u8 TestWhitePromotionBreakthrough(TChessboard& board, u8 depth)
{
    if (board.WhitePawns == 0) return NoBreakthrough;
    TChessboard* b = &board;
    if (!b->IsWhiteToMove()) {
        if (b->PliesLeft == 0) return NoBreakthrough;
        TChessboard& child = CopyIntoChildSlot(*b);
        // When Black is not in check he passes, so the result measures White's threat as if Black
        // did nothing. In check a pass is impossible, and the first evasion that can be played
        // stands in for it.
        if (b->BlackKingChecker < 0) {
            if (!child.MakeBlackPassMoveInPlace()) return NoBreakthrough;
        } else {
            TMove evasions[MaxMovesPerPosition];
            const u8 n = b->GenerateBlackCheckEvasions(evasions);
            bool played = false;
            for (int i = 0; i < n && !played; ++i) {
                // A refused evasion may have altered the slot, so it is filled afresh each time.
                // The assignment also copies b's own parent pointer, which therefore has to be set
                // to b again.
                child = *b;
                child.Parent = b;
                const i8 made = child.MakeBlackMove(&evasions[i], false);
                if (made < 0) return NoBreakthrough;
                played = made > 0;
            }
            if (!played) return 1;  // Black is mated
        }
        // The evasion may have taken White's last pawn.
        if (child.WhitePawns == 0) return NoBreakthrough;
        b = &child;
    }
    return TestBreakthroughWhiteToMove(*b, depth);
}

u8 TestPromotionAfterWhiteKingCapture(TChessboard& board, u8 field)
{
    const int officers = BlackOfficers(board);
    const u8 code = board.Fields[field];
    // After the capture Black must have no officers left: with one officer the king has to take
    // exactly that one, and with two or more no single capture is enough.
    if (officers >= 2 || (officers == 1 && !(IsBlackUnitToTake(code) && code != BPAWN))) return NoBreakthrough;
    const int king = board.WhiteKingSquare();
    if (KingDistance(king, field) != 1) return NoBreakthrough;
    // The king is lifted so that a slider attacking through its present square is seen. Otherwise
    // a king stepping straight back from a rook would appear to leave the check.
    if (board.IsFieldAttackedByBlackWithoutFigure(SquareFile(field), SquareRank(field), king)) return NoBreakthrough;
    TChessboard* child = PlayWhite(board, king, field);
    return child ? TestWhitePromotionBreakthrough(*child, 1) : NoBreakthrough;
}

bool CanBlackStopPawnOnSixthRank(TChessboard& board, u8 field)
{
    const int p = field, f = SquareFile(p);
    const bool inCheck = board.WhiteKingChecker >= 0;
    const int kf = board.WhiteKingFile, kr = board.WhiteKingRank, pr = SquareRank(p);
    const bool aligned = f == kf || pr == kr || AbsInt(f - kf) == AbsInt(pr - kr);
    auto advance = [&](int t) {
        // The pin query is made only when pawn and king share a line. An advance that is pinned or
        // refused counts as stopped.
        if (aligned && !IsPawnFreeToGo(board, p, t)) return true;
        TChessboard* child = PlayWhite(board, p, t);
        return !child || CanBlackStopAdvancedPawn(*child, (u8)t) != 0;
    };
    // One advance that Black cannot stop is enough for false. In check the push is left out, and
    // the captures below must take the checking figure.
    if (!inCheck && board.Fields[p + 8] == EMPTY && !advance(p + 8)) return false;
    if (f > 0 && IsBlackUnitToTake(board.Fields[p + 7]) && (!inCheck || board.WhiteKingChecker == p + 7) && !advance(p + 7)) return false;
    if (f < 7 && IsBlackUnitToTake(board.Fields[p + 9]) && (!inCheck || board.WhiteKingChecker == p + 9) && !advance(p + 9)) return false;
    return true;
}

u8 CanBlackStopAdvancedPawn(TChessboard& board, u8 field)
{
    const int p = field, f = SquareFile(p), r = SquareRank(p), ahead = p + 8;
    if (board.Fields[ahead] != EMPTY) return 1;
    const int bk = board.BlackKingSquare();
    u8 unit = 0;
    // If Black is in check from another figure, taking this pawn is not considered as his answer;
    // if the pawn itself gives the check, it is.
    if (board.BlackKingChecker < 0 || board.BlackKingChecker == p) {
        if (KingDistance(bk, p) == 1 && !IsFieldAttackedByWhite(board, f, r)) return 1;
        if (board.FindBlackAttackerOfFieldExceptKing(f, r, &unit)) return 1;
    }
    // White pawns on both sides each cover the promotion square, since p - 1 + 9 and p + 1 + 7 are
    // both p + 8, so the pawn counts as unstoppable.
    if (f >= 1 && f <= 6 && board.Fields[p - 1] == WPAWN && board.Fields[p + 1] == WPAWN) return 0;
    u8 list[40];
    const u8 attackers = board.ListBlackFiguresAttackingField(f, 7, list);
    const bool pawnCovers = IsFieldAttackedByFreeWhitePawn(board, f, 7);
    if (attackers > 0) {
        // One attacker of the promotion square is tolerated if a free white pawn can take back
        // there; a second attacker stops the pawn.
        if (!(pawnCovers && attackers == 1)) return 1;
        // The covering pawns must survive too: if Black can take one of them, the recapture on the
        // promotion square may be gone.
        for (const int q : {p - 1, p + 1}) {
            if ((q == p - 1 && f == 0) || (q == p + 1 && f == 7) || board.Fields[q] != WPAWN) continue;
            if (KingDistance(bk, q) == 1 && !IsFieldAttackedByWhite(board, SquareFile(q), SquareRank(q))) return 1;
            if (board.FindBlackAttackerOfFieldExceptKing(SquareFile(q), SquareRank(q), &unit)) return 1;
        }
    }
    // The remaining tests assume Black may use his move freely, which a check does not allow.
    if (board.BlackKingChecker >= 0) return 0;
    // Black stops the pawn when a unit can get onto the promotion field itself (or the unit standing there can
    // move away): a unit that could only attack the field from elsewhere is left to the look-ahead below.
    if (!pawnCovers) {
        TRemovedFigure lifted(&board, (u8)p);
        return !CanBlackFigureReachField(board, f, 7) && !CanBlackControlFieldAheadOfPawn(board, (u8)ahead) ? 0 : 1;
    }
    // Exactly one neighbour can be the covering pawn here, because the case with white pawns on
    // both sides has already returned.
    const int n = f > 0 && board.Fields[p - 1] == WPAWN ? p - 1 : p + 1;
    bool otherTaker;
    {
        // The covering pawn is lifted only inside this block, to learn whether another white unit
        // also bears on the promotion square.
        TRemovedFigure lifted(&board, (u8)n);
        u8 taker = 0;
        otherTaker = board.FindWhiteAttackerOfField(f, 7, &taker);
    }
    bool stopped;
    if (otherTaker) stopped = IsAttackedByBlackBishopOrQueen(board, n);
    else if (KingDistance(bk, n) == 1 && !IsFieldAttackedByWhiteWithFieldEmptied(board, SquareFile(n), SquareRank(n), bk)) stopped = true;
    else stopped = IsAttackedByBlackBishopOrQueen(board, n);
    if (stopped) return 1;
    // The look-ahead needs a black move, a white reply and a look at the result; with fewer plies
    // the pawn counts as not stopped.
    if (board.PliesLeft < 3) return 0;
    TMove moves[MaxMovesPerPosition];
    // Black's whole move list, castling included: the king's generator adds castling from e8.
    const u8 count = GenerateFullBlackMoveList(board, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&moves[i], false);
        if (made < 0) return 1;
        // Black succeeds if one of his moves leaves the covering pawn's square open to capture
        // after every white reply.
        if (made > 0 && DoAllWhiteMovesLeaveFieldTakeable(child, (u8)n)) return 1;
    }
    return 0;
}

bool DoAllWhiteMovesLeaveFieldTakeable(TChessboard& board, u8 field)
{
    if (board.PliesLeft < 2) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(board, moves);
    const int x = SquareFile(field), y = SquareRank(field);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&moves[i])) continue;
        // The black king can still take on the square, so this white move does not help and the
        // next one is tried.
        if (KingDistance(child.BlackKingSquare(), field) == 1 && !IsFieldAttackedByWhite(child, x, y)) continue;
        u8 taker = 0;
        // A single white move after which nothing can take there settles the answer. If no move
        // can be played, the result is true.
        if (!child.FindBlackAttackerOfFieldExceptKing(x, y, &taker)) return false;
    }
    return true;
}

bool CanBlackControlFieldAheadOfPawn(TChessboard& board, u8 field)
{
    if (board.PliesLeft < 3) return false;
    TMove moves[MaxMovesPerPosition];
    // Castling is part of this list (the king's generator adds it from e8).
    const u8 count = GenerateFullBlackMoveList(board, moves);
    const int x = SquareFile(field), y = SquareRank(field);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&moves[i], false);
        if (made < 0) return true;
        if (made == 0 || child.PliesLeft <= 1) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(child, replies);
        if (n == 0) return true;
        bool fails = false;
        for (int j = 0; j < n && !fails; ++j) {
            TChessboard& next = CopyIntoChildSlot(child);
            if (!next.MakeWhiteMove(&replies[j])) continue;
            u8 unit = 0;
            // A white reply refutes the black move only if Black afterwards neither attacks the
            // square nor can move a figure onto it. One such reply is enough to drop the move.
            fails = !FindBlackAttackerOfField(next, x, y, &unit) && !CanBlackFigureReachField(next, x, y);
        }
        if (!fails) return true;
    }
    return false;
}

bool PassesSeventhRankPromotionTest(TChessboard& board, int pawn)
{
    if (pawn < 48 || pawn > 55 || board.Fields[pawn] != WPAWN) return false;
    const int s = pawn;
    const int bk = board.BlackKingSquare();
    const bool inCheck = board.WhiteKingChecker >= 0;
    // The pawn on s may land on t: next to the black king only when White covers t, and no black unit
    // but the king takes there (the pawn lifted for both tests).
    auto safe = [&](int from, int t) {
        const int x = SquareFile(t), y = SquareRank(t);
        if (KingDistance(t, bk) == 1 && !IsFieldAttackedByWhiteWithFieldEmptied(board, x, y, from)) return false;
        u8 unit = 0;
        return !board.FindBlackAttackerOfFieldWithoutFigure(x, y, &unit, from);
    };
    // A free white pawn other than s covers t and, with it lifted, fewer than two black units attack t.
    auto coveredByPawn = [&](int from, int t) {
        const int x = SquareFile(t);
        for (const int c : {t - 9, t - 7}) {
            if ((c == t - 9 && x == 0) || (c == t - 7 && x == 7) || c == from || board.Fields[c] != WPAWN) continue;
            if (!IsPawnFreeToGo(board, c, t)) continue;
            // Lifting the covering pawn lets black sliders behind it count as attackers. With
            // fewer than two, White's recapture meets no further black capture on the square.
            TChessboard lifted = board;
            lifted.Fields[c] = EMPTY;
            u8 list[40];
            if (lifted.ListBlackFiguresAttackingField(x, 7, list) < 2) return true;
        }
        return false;
    };
    const int f = SquareFile(s);
    if (inCheck) {
        const int c = board.WhiteKingChecker;
        // In check, the pawn can help only by taking the checking figure on the eighth rank. The
        // range test also rejects checker values that are not squares of that rank.
        if (c < 56 || c > 63 || !((f > 0 && c == s + 7) || (f < 7 && c == s + 9))) return false;
        return safe(s, c) && IsPawnFreeToGo(board, s, c);
    }
    if (board.Fields[s + 8] == EMPTY && safe(s, s + 8) && IsPawnFreeToGo(board, s, s + 8)) return true;
    for (const int t : {s + 7, s + 9}) {
        if ((t == s + 7 && f == 0) || (t == s + 9 && f == 7) || !IsBlackUnitToTake(board.Fields[t])) continue;
        if (!IsPawnFreeToGo(board, s, t)) continue;
        if (safe(s, t) || coveredByPawn(s, t)) return true;
    }
    return false;
}

bool HasWhiteWinningPromotion(TChessboard& board, bool withRunnerRule)
{
    if (board.WhitePawns == 0) return false;
    int first = -1;
    for (int s = 0; s < 64 && first < 0; ++s)
        if (board.Fields[s] == WPAWN) first = s;
    if (first < 0) return false;
    if (!board.IsWhiteToMove()) {
        TMove moves[MaxMovesPerPosition];
        const u8 count = GenerateFullBlackMoveList(board, moves);
        // Counts the black moves that could really be played. Without it, a position where Black
        // is mated or stalemated would pass the test for every move.
        int accepted = 0;
        bool failed = false;
        for (int i = 0; i < count && !failed; ++i) {
            TChessboard& child = CopyIntoChildSlot(board);
            const i8 made = child.MakeBlackMove(&moves[i], false);
            if (made < 0) failed = true;
            else if (made > 0) {
                ++accepted;
                failed = !CanWhitePromotePawnSafely(child);
            }
        }
        if (!failed && accepted > 0) return true;
    } else {
        const bool inCheck = board.WhiteKingChecker >= 0;
        for (int s = 48; s < 56; ++s)
            if (board.Fields[s] == WPAWN && PassesSeventhRankPromotionTest(board, s)) return true;
        if (!inCheck && board.PliesLeft > 1) {
            for (int s = 40; s < 48; ++s) {
                if (board.Fields[s] != WPAWN) continue;
                const int f = SquareFile(s);
                // With the black king on the eighth rank beside the pawn's file, White must guard
                // both squares ahead so that the king can take on neither. The pawn is lifted to
                // let support from behind it through.
                if (board.BlackKingRank == 7 && AbsInt(board.BlackKingFile - f) == 1 && IsFieldAttackedByWhiteWithFieldEmptied(board, f, 6, s) &&
                    IsFieldAttackedByWhiteWithFieldEmptied(board, f, 7, s) && IsPawnFreeToGo(board, s, s + 8)) {
                    // The black takers are looked for with the pawn lifted too: with it on its field a rook or
                    // queen behind it on the file would be hidden and the promotion wrongly called safe.
                    bool first7, first8;
                    {
                        TRemovedFigure lifted(&board, (u8)s);
                        u8 a = 0, b = 0;
                        // Pinned takers count as well: the promotion is called won only when no black unit
                        // bears on either field at all.
                        first7 = FindBlackAttackerOfFieldExceptKingMarkPinned(board, f, 6, &a);
                        first8 = FindBlackAttackerOfFieldExceptKingMarkPinned(board, f, 7, &b);
                    }
                    if (!first7 && !first8) return true;
                }
                // Each plan pairs a square on the seventh rank with the promotion square behind
                // it. For a pawn on e6 (44), taking on d7 gives 51 and 59, and the push gives 52
                // and 60.
                int plans[3][2];
                int n = 0;
                if (f > 0 && IsBlackUnitToTake(board.Fields[s + 7]) && board.Fields[s + 15] == EMPTY) plans[n][0] = s + 7, plans[n++][1] = s + 15;
                if (f < 7 && IsBlackUnitToTake(board.Fields[s + 9]) && board.Fields[s + 17] == EMPTY) plans[n][0] = s + 9, plans[n++][1] = s + 17;
                if (board.Fields[s + 8] == EMPTY && board.Fields[s + 16] == EMPTY) plans[n][0] = s + 8, plans[n++][1] = s + 16;
                for (int i = 0; i < n; ++i) {
                    const int mid = plans[i][0], promotion = plans[i][1];
                    // The square on the way must be free of every black attack, the king's
                    // included, even if White guards it.
                    if (board.IsFieldAttackedByBlack(SquareFile(mid), SquareRank(mid))) continue;
                    TChessboard* child = PlayWhite(board, s, mid);
                    if (!child) continue;
                    const int px = SquareFile(promotion);
                    if (!child->IsFieldAttackedByBlack(px, 7) && !HasBlackLegalMoveWithOtherFigure(*child, px, 7) && !CanBlackGiveCheck(*child))
                        return true;
                }
            }
        }
        if (inCheck && HasRunningWhitePawnOnSeventhRank(board)) return true;
    }
    // Also reached with Black to move when his replies did not prove the win, so the runner rule
    // can still decide.
    if (!withRunnerRule || BlackOfficers(board) != 0) return false;
    for (int s = first; s < 64; ++s) {
        if (board.Fields[s] != WPAWN) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        // The black king catches the pawn when it is not below the pawn's rank and is no more
        // files away than the pawn has steps. For a pawn on rank 4, three files away catches it
        // and four does not.
        if (board.BlackKingRank >= r && AbsInt(board.BlackKingFile - f) <= 7 - r) continue;
        bool blocked = false;
        // Any black figure higher up on the pawn's own or a neighbouring file, the king included,
        // rules the runner out.
        for (int x = std::max(f - 1, 0); x <= std::min(f + 1, 7) && !blocked; ++x)
            for (int y = r + 1; y < 8 && !blocked; ++y) blocked = IsBlackFigure(board.Fields[MakeSquare(x, y)]);
        if (!blocked) return true;
    }
    return false;
}

bool CanWhiteForcePromotionAfterMove(TChessboard& board, u8 field)
{
    bool seventh = false;
    for (int s = 48; s < 56 && !seventh; ++s) seventh = board.Fields[s] == WPAWN;
    if (!seventh || board.PliesLeft < 3) return false;
    TMove captures[32];
    const u8 count = ListWhiteCapturesOnField(board, field, captures);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&captures[i])) continue;
        TMove replies[32];
        const u8 n = ListBlackRecapturesOnField(child, field, replies);
        // If Black cannot take back, the capture counts as success without a new look at the
        // promotion.
        if (n == 0) return true;
        bool refuted = false;
        for (int j = 0; j < n && !refuted; ++j) {
            TChessboard& next = CopyIntoChildSlot(child);
            const i8 made = next.MakeBlackMove(&replies[j], false);
            // Every recapture that can be played must leave White able to promote from the seventh
            // rank. This is tested on the new position, since the exchange may have moved or
            // removed the pawn found at the start.
            refuted = made < 0 || (made > 0 && !CanWhitePawnPromoteFromSeventh(next));
        }
        if (!refuted) return true;
    }
    return false;
}
