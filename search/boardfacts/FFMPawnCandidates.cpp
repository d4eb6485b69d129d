/*
 * Collects two kinds of white pawn candidates: promotions from the seventh rank, and sixth-rank
 * moves that threaten to promote with check. Each pawn tries a push and both captures, passes the
 * shared pin test, and is then judged by what Black can do on the arrival square. Sixth-rank moves
 * also look one step ahead on copies of the board, from which the men that will have gone are
 * lifted. Both functions append to the caller's list and return the new count, which the caller
 * must carry on.
 */
#include "search/boardfacts/FFMPawnCandidates.h"

#include "core/AttacksGeometry.h"
#include "search/searchstate/CandidateListAppend.h"

// A pawn on a line with its king may still move along that line; for other moves the pin test
// decides. Only the target file is needed, since a pawn's rank step is fixed.
bool IsWhitePawnFreeToMove(const TChessboard& b, int file, int rank, int toFile)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int df = file - kf, dr = rank - kr;
    const bool onLine = df == 0 || dr == 0 || df == dr || df == -dr;
    if (!onLine) return true;
    if (toFile == file && df == 0) return true;                               // a push along the file
    // A capture to the left keeps file + rank constant: with the king on h4 and the pawn on f6 the
    // sum is 10, and it is still 10 on e7.
    if (toFile == file - 1 && file + rank == kf + kr) return true;            // capture along file + rank
    if (toFile == file + 1 && file - rank == kf - kr) return true;            // capture along file - rank
    return !b.IsPinnedToWhiteKing(file, rank);
}

namespace {

bool IsOnLineWithBlackKing(const TChessboard& b, int f, int r)
{
    const int df = f - b.BlackKingFile, dr = r - b.BlackKingRank;
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

bool IsBetweenEmpty(const u8* fields, int f, int r, int kf, int kr)
{
    // The two squares must share a line, otherwise the walk misses the king and runs off the
    // board.
    const int sf = kf > f ? 1 : kf < f ? -1 : 0, sr = kr > r ? 1 : kr < r ? -1 : 0;
    for (int x = f + sf, y = r + sr; x != kf || y != kr; x += sf, y += sr)
        if (fields[MakeSquare(x, y)] != EMPTY) return false;
    return true;
}

// Lowers the counter of the man lifted off `square` of the copy (the white officers' tracked squares are
// rebuilt by the caller).
void LiftCounted(TChessboard& copy, int square)
{
    const u8 code = copy.Fields[square];
    copy.Fields[square] = EMPTY;
    const bool white = IsWhiteFigure(code);
    switch (FigureType(code)) {
    case FT_PAWN: --(white ? copy.WhitePawns : copy.BlackPawns); break;
    case FT_BISHOP: --(white ? copy.WhiteBishops : copy.BlackBishops); break;
    case FT_ROOK: --(white ? copy.WhiteRooks : copy.BlackRooks); break;
    case FT_QUEEN: --(white ? copy.WhiteQueens : copy.BlackQueens); break;
    case FT_KNIGHT: --(white ? copy.WhiteKnights : copy.BlackKnights); break;
    default: break;
    }
}

// White can take on `target` with the men on `a` and `b` (255: none) lifted, counters and tracked
// squares kept in step on a private copy.
bool CanWhiteTakeWithLifted(const TChessboard& board, int target, int a, int b)
{
    TChessboard copy = board;
    // The test for an empty square means that equal `a` and `b` lower the counter once, not twice.
    if (a < 64 && copy.Fields[a] != EMPTY) LiftCounted(copy, a);
    if (b < 64 && copy.Fields[b] != EMPTY) LiftCounted(copy, b);
    // Needed after the lifts, because the tracked squares may still name a man that is gone.
    copy.RebuildWhiteFigureFields();
    u8 out = 0;
    return copy.FindWhiteAttackerOfField(SquareFile(target), SquareRank(target), &out);
}

// A seventh-rank pawn that reaches `d` (the pawn from `from`, the captured man on `d` when `capture`)
// promotes with check on an open line on a square Black cannot take.
bool HasCheckingPromotionFollowUp(const TChessboard& board, int from, int d, bool capture)
{
    const int df = SquareFile(d);
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    for (int step = 0; step < 3; ++step) {
        const int tf = step == 0 ? df : step == 1 ? df - 1 : df + 1;
        if (tf < 0 || tf > 7) continue;
        const int t = MakeSquare(tf, 7);
        const u8 code = board.Fields[t];
        // Straight ahead must be empty; sideways there must be a black man other than the king.
        if (step == 0 ? code != EMPTY : !(IsBlackFigure(code) && code != BKING)) continue;
        if (!IsOnLineWithBlackKing(board, tf, 7)) continue;
        TChessboard lifted = board;
        // By then the pawn has left `from`, and a man taken on `d` is gone too, so both the line
        // to the king and Black's attacks are judged with these squares open.
        lifted.Fields[from] = EMPTY;
        if (capture) lifted.Fields[d] = EMPTY;
        if (!IsBetweenEmpty(lifted.Fields, tf, 7, kf, kr)) continue;
        u8 taker = 0;
        if (lifted.FindBlackAttackerOfFieldExceptKing(tf, 7, &taker)) continue;
        // The attacker search left out the black king. Next to the new queen he could take her,
        // unless White covers the square without the pawn's help.
        if (KingDistance(tf, 7, kf, kr) <= 1 && !CanWhiteTakeWithLifted(board, t, from, capture ? d : 255)) continue;
        return true;
    }
    return false;
}

} // namespace

bool IsBlackQueenNearlyImmobile(const TChessboard& b, int square)
{
    // Any other figure answers false, so a caller can pass every guard it finds without checking
    // its type.
    if (square < 0 || square > 63 || b.Fields[square] != BQUEEN) return false;
    static constexpr int Steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    int moves = 0;
    for (const auto& s : Steps) {
        for (int f = SquareFile(square) + s[0], r = SquareRank(square) + s[1]; IsOnBoard(f, r); f += s[0], r += s[1]) {
            const u8 code = b.Fields[MakeSquare(f, r)];
            if (code == EMPTY) {
                ++moves;
                continue;
            }
            // A white figure ends the ray but counts as one move, a capture; a black one only ends
            // it. Two empty squares and one capture make 3, which is no longer nearly immobile.
            // Pins are not considered.
            if (IsWhiteFigure(code)) ++moves;
            break;
        }
    }
    return moves < 3;
}

u8 AppendWhiteSeventhRankPawnCandidates(TChessboard& b, u8 count, TMove* list)
{
    // A double check can be met only by a king move, so no pawn move helps.
    if (b.WhiteKingChecker == (i8)DoubleCheck) return count;
    // Eight pawns with three targets each can never exceed 24 entries.
    TMove found[24];
    int n = 0;
    for (int sq = 48; sq < 56; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int x = SquareFile(sq);
        for (int kind = 0; kind < 3; ++kind) {
            const int tx = kind == 0 ? x : kind == 1 ? x - 1 : x + 1;
            if (tx < 0 || tx > 7) continue;
            const int to = MakeSquare(tx, 7);
            if (kind == 0 ? b.Fields[to] != EMPTY : !IsBlackFigure(b.Fields[to])) continue;
            if (!IsWhitePawnFreeToMove(b, x, 6, tx)) continue;
            if (b.WhiteKingChecker >= 0) {
                const int checker = b.WhiteKingChecker;
                const bool takesChecker = kind != 0 && to == checker;
                const bool interposes = SquareRank(checker) == 7 && b.BlackKingRank == 7 &&
                                        ((tx > b.BlackKingFile && tx < SquareFile(checker)) ||
                                         (tx < b.BlackKingFile && tx > SquareFile(checker)));
                if (!takesChecker && !interposes) continue;
            }
            u8 guards[16];
            const u8 g = b.ListBlackFiguresAttackingFieldExceptKing(tx, 7, guards);
            bool trappedQueen = false;
            // The mask strips marks above the square number. One nearly immobile queen among the
            // guards is enough to drop this promotion.
            for (int i = 0; i < g && !trappedQueen; ++i) trappedQueen = IsBlackQueenNearlyImmobile(b, guards[i] & 63);
            if (trappedQueen) continue;
            found[n++] = TMove{(u8)sq, (u8)to, FT_QUEEN, 0};
        }
    }
    for (int i = 0; i < n; ++i) count = AppendCandidate(list, count, found[i]);
    return count;
}

u8 AppendWhiteSixthRankPawnCandidates(TChessboard& b, u8 count, TMove* list)
{
    // The distance and line tests below measure from the black king, so without one nothing is
    // appended.
    if (b.BlackKingFile < 0) return count;
    for (int sq = 40; sq < 48; ++sq) {
        if (b.Fields[sq] != WPAWN) continue;
        const int x = SquareFile(sq);
        for (int kind = 0; kind < 3; ++kind) {
            const int dx = kind == 0 ? x : kind == 1 ? x - 1 : x + 1;
            if (dx < 0 || dx > 7) continue;
            const int d = MakeSquare(dx, 6);
            const bool capture = kind != 0;
            if (!capture) {
                // A push is dropped whenever White is in check, even if it would interpose; a
                // capture stays if it takes the checker.
                if (b.Fields[d] != EMPTY || b.WhiteKingChecker >= 0) continue;
            } else {
                if (!IsBlackFigure(b.Fields[d])) continue;
                if (b.WhiteKingChecker >= 0 && b.WhiteKingChecker != d) continue;
            }
            if (!IsWhitePawnFreeToMove(b, x, 5, dx)) continue;
            u8 taker = 0;
            // The search ignores the pawn on its old square, so a line that its departure opens
            // towards the arrival square counts as an attack.
            if (b.FindBlackAttackerOfFieldWithoutFigure(dx, 6, &taker, sq)) continue;
            // The pawn is lifted first, so that only other white men count as cover; 255 means
            // that no second man is lifted.
            if (KingDistance(dx, 6, b.BlackKingFile, b.BlackKingRank) <= 1 && !CanWhiteTakeWithLifted(b, d, sq, 255)) continue;
            if (!HasCheckingPromotionFollowUp(b, sq, d, capture)) continue;
            count = AppendCandidate(list, count, TMove{(u8)sq, (u8)d, 0, 0});
        }
    }
    return count;
}
