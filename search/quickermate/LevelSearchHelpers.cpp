/*
 * Orders both sides' moves for a search that steers the black king towards a target square, and
 * walks Black's replies in it. White's moves are keyed by their place relative to king and target
 * or, without a target, by the room they leave the king; Black's are keyed so that the king's
 * farthest squares from the target come first. The reply walk reads the target from the shared
 * search state, filters and publishes the list, then searches child after child until one fails.
 * Ordering and walk overwrite the same child slot, so ordering has to be finished before the walk
 * starts.
 */
#include "search/quickermate/LevelSearchHelpers.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/quickermate/SingleQueenLevelSearch.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/searchstate/SolveStatePolling.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }
int KingDistance(int f1, int r1, int f2, int r2) { return std::max(std::abs(f1 - f2), std::abs(r1 - r2)); }

// Read as signed, key 0x80 is -128 and goes to the very front. Equal keys keep their generated
// order.
void SortBySignedKeys(TMove* moves, u8 count)
{
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return (i8)a.SortKey < (i8)b.SortKey; });
}

void SortByUnsignedKeys(TMove* moves, u8 count)
{
    std::stable_sort(moves, moves + count, [](const TMove& a, const TMove& b) { return a.SortKey < b.SortKey; });
}

int FindWhiteQueen(const TChessboard& b)
{
    // The tracked field is used only if the queen really stands on it; otherwise the board is
    // scanned, with -1 for no queen.
    if (b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.Fields[b.WhiteQueenField] == WQUEEN) return b.WhiteQueenField;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WQUEEN) return sq;
    return -1;
}

// Keys of the moves towards the field next to the black king on the side away from the target.
void KeyMovesTowardsTarget(TChessboard& b, u8 count, TMove* moves, u8 target)
{
    const int bkf = b.BlackKingFile, bkr = b.BlackKingRank;
    const int tf = SquareFile(target), tr = SquareRank(target);
    const int sx = Sign(bkf - tf), sy = Sign(bkr - tr);
    const int ax = std::abs(bkf - tf), ay = std::abs(bkr - tr);
    // The axis on which the king is farther from the target gets weight 2, so a deviation along it
    // costs more.
    const int wf = ay > ax ? 1 : 2, wr = ay > ax ? 2 : 1;
    // With the king on file 4, rank 4 and the target on file 7, rank 5, the wanted square is file
    // 3, rank 3. At the board's edge it is clamped onto the king's own file or rank, and the
    // penalties below then spare moves to that line.
    int ex = bkf + sx, ey = bkr + sy;
    const bool clampedX = ex < 0 || ex > 7, clampedY = ey < 0 || ey > 7;
    ex = std::clamp(ex, 0, 7);
    ey = std::clamp(ey, 0, 7);
    TChessboard lifted = b;
    const int queen = FindWhiteQueen(b);
    // The queen is taken off the copy so that the test shows whether another white figure covers
    // the wanted square, where she would stand next to the king.
    if (queen >= 0) lifted.Fields[queen] = EMPTY;
    lifted.WhiteQueens = 0;
    const bool attacked = IsFieldAttackedByWhite(lifted, ex, ey);
    for (int i = 0; i < count; ++i) {
        const int mx = SquareFile(moves[i].To), my = SquareRank(moves[i].To);
        const int dx = std::abs(mx - ex), dy = std::abs(my - ey);
        // In the example a move to file 2, rank 3 gets 4 + 2 = 6. One to file 5, rank 3 gets 8 + 4
        // = 12 and then 15 more for being on the wrong side of the king. The largest possible sum
        // is 94, so keys stay positive when sorted as signed.
        int key = 4 * std::max(dx, dy) + wr * dy + wf * dx;
        if (key == 0 && !attacked) key = 30;
        if (!(clampedX && mx == bkf) && Sign(mx - bkf) != sx) key += sx != 0 ? 15 : 1;
        if (!(clampedY && my == bkr) && Sign(my - bkr) != sy) key += sy != 0 ? 15 : 1;
        if ((mx == bkf && !clampedX) || (my == bkr && !clampedY)) key += 15;
        moves[i].SortKey = (u8)key;
    }
}

// Keys of the moves by the room they leave the black king, measured towards the nearest open corner.
void KeyMovesByKingRoom(TChessboard& b, u8 count, TMove* moves)
{
    const int bkf = b.BlackKingFile, bkr = b.BlackKingRank;
    static constexpr int Corners[4][2] = {{0, 0}, {0, 7}, {7, 7}, {7, 0}};
    // If every corner is blocked, these starting values stay in use as the reference point, one
    // rank below the board.
    int cx = 7, cy = -1, best = 99;
    for (const auto& c : Corners) {
        bool blocked = false;
        for (int x = c[0] - 2; x <= c[0] + 2 && !blocked; ++x)
            for (int y = c[1] - 2; y <= c[1] + 2 && !blocked; ++y) {
                if (x < 0 || x > 7 || y < 0 || y > 7) continue;
                u8 attacker;
                // A corner is ruled out if, within two squares of it, the king has an unattacked
                // square at most one step away or another black figure attacks a square.
                if ((KingDistance(x, y, bkf, bkr) <= 1 && !IsFieldAttackedByWhite(b, x, y)) ||
                    b.FindBlackAttackerOfFieldExceptKing(x, y, &attacker))
                    blocked = true;
            }
        if (blocked) continue;
        const int d = KingDistance(c[0], c[1], bkf, bkr);
        if (d < best) best = d, cx = c[0], cy = c[1];
    }
    static constexpr int Steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) {
            moves[i].SortKey = PrunedSortKey;
            continue;
        }
        const int tx = SquareFile(moves[i].To), ty = SquareRank(moves[i].To);
        // The moved figure stands next to the king without cover, so the king could take it; 126
        // puts the move behind all those keyed by room.
        if (KingDistance(tx, ty, bkf, bkr) <= 1 && !IsFieldAttackedByWhite(child, tx, ty)) {
            moves[i].SortKey = 126;
            continue;
        }
        int key = -1;
        for (const auto& s : Steps) {
            const int x = bkf + s[0], y = bkr + s[1];
            if (x < 0 || x > 7 || y < 0 || y > 7 || IsFieldAttackedByWhite(child, x, y)) continue;
            // The farthest unattacked neighbour counts. With the king on file 5, rank 5 and the
            // corner at file 7, rank 7, an open file 4, rank 4 gives 6, while only file 6, rank 6
            // open gives 2 and sorts earlier.
            key = std::max(key, std::abs(x - cx) + std::abs(y - cy));
        }
        // No unattacked neighbour at all gives 0x80, which sorts first.
        moves[i].SortKey = key < 0 ? (u8)0x80 : (u8)key;
    }
}

} // namespace

u8 CurrentLevelTarget(const TChessboard& b)
{
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Four targets are packed one per byte, lowest first: index 1 shifts by 8 bits. The mask keeps
    // the index within the four.
    return (u8)((s.LevelTargetFields >> (8 * (s.LevelTargetIndex & 3))) & 0xFF);
}

bool AreAllBlackPawnsBlocked(const TChessboard& b)
{
    if (b.BlackPawns == 0) return true;
    for (int sq = 8; sq < 64; ++sq) {
        if (b.Fields[sq] != BPAWN) continue;
        // Black pawns move down the board, so the square ahead is sq - 8, and a figure of either
        // colour blocks it. Captures count only against white pawns, not other figures.
        if (b.Fields[sq - 8] == EMPTY) return false;
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (r > 1) {
            if (f > 0 && b.Fields[sq - 9] == WPAWN) return false;
            if (f < 7 && b.Fields[sq - 7] == WPAWN) return false;
        }
    }
    return true;
}

bool LevelSearchFlag(const TChessboard& b, u8 levelNumber, u8 target)
{
    if (levelNumber != 0) return true;
    if (target >= 64) return false;
    const int file = SquareFile(target), rank = SquareRank(target);
    const bool edgeFile = file == 0 || file == 7, edgeRank = rank == 0 || rank == 7;
    if (!edgeFile && !edgeRank) return true;
    // For a corner target the file alone decides: with target 7, a king on file 7, rank 4 gives
    // true, but one on file 3, rank 0 gives false.
    if (edgeFile) return b.BlackKingFile == file;
    return b.BlackKingRank == rank;
}

bool OrderLevelSearchWhiteMoves(TChessboard& b, u8 count, TMove* moves, u8 target)
{
    if (b.WhiteQueens != 1) {
        if (b.WhitePawns == 0) return false;
        for (int i = 0; i < count; ++i) {
            const bool pawn = b.Fields[moves[i].From] == WPAWN;
            // A double step spans 16 squares and gets 0, single steps and captures span 7 to 9 and
            // get 1, so double steps lead and other figures' moves follow.
            moves[i].SortKey = !pawn ? 32 : (moves[i].To - moves[i].From < 15 ? 1 : 0);
        }
        SortBySignedKeys(moves, count);
        return false;
    }
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    // The two orderings are told apart by whether a target is being tried. With no pattern found (mode 255)
    // or no square in the target slot (255) there is none, so the no-target ordering by the king's room
    // applies; steering towards 255 would key the moves towards a square off the board (file 7, rank 31), a
    // plainly wrong target.
    if (s.LevelTargetMode == 0 && target < 64) {
        // True reports an immediate mate with the king already on the target; the moves are then
        // left unsorted.
        if (b.BlackKingSquare() == target && b.HasWhiteMateInOne()) return true;
        KeyMovesTowardsTarget(b, count, moves, target);
    } else {
        KeyMovesByKingRoom(b, count, moves);
    }
    SortBySignedKeys(moves, count);
    return false;
}

int OrderLevelSearchBlackReplies(TChessboard& b, u8 count, TMove* replies, u8 target)
{
    // From here on -1 rejects the whole position, while an unplayable reply is merely sorted to
    // the end and left out of the returned count.
    if (b.WhiteQueens != 1 && b.WhitePawns == 0) return -1;
    const u8 mode = b.PlyStack->SearchState.Data.LevelTargetMode;
    const int tx = target & 7, ty = target >> 3;
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove m = replies[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made < 0) return -1;
        if (made == 0) {
            replies[i].SortKey = 255;
            continue;
        }
        int steps = 0;
        if (FindRepeatedPositionOfLine(child, steps)) return -1;
        const u8 code = b.Fields[replies[i].From];
        // Besides king moves only pawn moves in mode 1 are tolerated; one playable reply by
        // another figure gives up the position.
        if (code != BKING && !(code == BPAWN && mode == 1)) return -1;
        ++accepted;
        const int x = SquareFile(replies[i].To), y = SquareRank(replies[i].To);
        const int dx = std::abs(tx - x), dy = std::abs(ty - y);
        // For target 0, a move to file 2, rank 1 gets 254 - 26 = 228 and one to file 3, rank 3
        // gets 254 - 51 = 203, so the farther square is tried first. With a target on the board
        // the key never reaches the 255 of unplayable replies.
        replies[i].SortKey = target != 255 ? (u8)(254 - (std::max(dx, dy) + 8 * (dx + dy))) : (u8)(254 - (8 * (dx + dy) + dy));
    }
    SortByUnsignedKeys(replies, count);
    return accepted;
}

u8 LevelSearchBlackReplies(TChessboard& b, u8 flag)
{
    TMove replies[MaxMovesPerPosition];
    int count = 0;
    if (b.BlackKingChecker < 0) {
        for (int sq = 0; sq < 64; ++sq)
            if (IsBlackFigure(b.Fields[sq])) count += GenerateBlackFigureMoves(b, sq, replies + count);
    } else {
        count = b.GenerateBlackCheckEvasions(replies);
    }
    const u8 target = CurrentLevelTarget(b);
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    // Below 4 plies the list is neither filtered nor sorted, so the loop below must skip
    // unplayable replies itself.
    if (b.PliesLeft >= 4) {
        const int accepted = OrderLevelSearchBlackReplies(b, (u8)count, replies, target);
        if (accepted < 0) return 0;
        count = accepted;
    }
    const u16 p = b.PliesLeft;
    TPublishedMoveList published(s, p);
    // Published after sorting and trimming, so that the indexes stored in the loop refer to this
    // order.
    published.Publish(replies, count);
    const int tx = target & 7, ty = target >> 3;
    bool anyReply = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *b.PlyStack->ChildSlot(p);
        child = b;
        child.Parent = &b;
        TMove m = replies[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made < 0) return 0;
        if (made == 0) continue;
        anyReply = true;
        s.MoveIndex[p] = (u8)i;
        s.ReplyIndex[p] = (u8)i;
        // Half the child's plies bounds the steps the king may still need: with 5 left, a king 3
        // squares from the target ends the walk with 255. In mode 0 an empty slot is not exempt;
        // its rank of 31 is at least 24 away.
        if ((target != 255 || s.LevelTargetMode == 0) &&
            KingDistance(child.BlackKingFile, child.BlackKingRank, tx, ty) > child.PliesLeft / 2)
            return 255;
        const i8 r = LevelSearchWithAggregatedRegister(child, flag);
        // One reply with a result below 1 settles the node, and a negative result comes back as
        // its unsigned byte, -1 as 255.
        if (r < 1) return (u8)r;
    }
    if (anyReply) return 1;
    // Without a playable reply, check means mate and counts as success; otherwise it is stalemate
    // and gives 0.
    return b.BlackKingChecker >= 0 ? 1 : 0;
}
