// Threats to White's figures and Black's room, as the white move-list preparation asks them.
#include <initializer_list>

#include "search/probes/WhiteMoveListThreats.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/QueenRookWinSearches.h"

namespace {

// The black king counts as an attacker only when he stands next to the field and White does not
// defend it, since he may not step onto a covered field. Black's other figures are asked for
// separately, and for them White's defence does not matter: a defended figure still counts as
// attacked.
bool IsWhiteFigureOnFieldAttacked(const TChessboard& b, int sq)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (KingDistance(sq, b.BlackKingSquare()) == 1 && !IsFieldAttackedByWhite(b, f, r)) return true;
    u8 attacker;
    return b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
}

// The white queen, rooks, bishops and knights, from the tracked squares while they are valid.
TFieldList<23> WhiteOfficerFields(const TChessboard& b)
{
    TFieldList<23> list;
    // While tracking is valid, at most two squares per kind are read and negative entries are
    // skipped. Otherwise the scan of all 64 squares finds the officers, however many there are.
    if (b.FigureFieldsValid) {
        if (b.WhiteQueens && b.WhiteQueenField >= 0) list.AddUnique((u8)b.WhiteQueenField);
        for (int i = 0; i < b.WhiteRooks && i < 2; ++i)
            if (b.WhiteRookFields[i] >= 0) list.AddUnique((u8)b.WhiteRookFields[i]);
        for (int i = 0; i < b.WhiteBishops && i < 2; ++i)
            if (b.WhiteBishopFields[i] >= 0) list.AddUnique((u8)b.WhiteBishopFields[i]);
        for (int i = 0; i < b.WhiteKnights && i < 2; ++i)
            if (b.WhiteKnightFields[i] >= 0) list.AddUnique((u8)b.WhiteKnightFields[i]);
        return list;
    }
    for (int sq = 0; sq < 64; ++sq)
        if ((b.Fields[sq] & 0x5C) >= 0x44) list.AddUnique((u8)sq);
    return list;
}

// `skipField` is compared with squares 0 to 63, so -1 leaves no officer out. The king and pawns
// are never looked at, because the list holds officers only.
bool IsAnyOfficerAttacked(const TChessboard& b, int skipField)
{
    const TFieldList<23> officers = WhiteOfficerFields(b);
    for (int i = 0; i < officers.Count; ++i)
        if (officers.Fields[i] != skipField && IsWhiteFigureOnFieldAttacked(b, officers.Fields[i])) return true;
    return false;
}

// The figure on `square` taken off with its counter (and the first tracked square) kept in step.
void LiftFigure(TChessboard& b, int square)
{
    // The code must be read before the field is emptied, because UncountFigure needs it to choose
    // the counter.
    const u8 code = b.Fields[square];
    b.Fields[square] = EMPTY;
    UncountFigure(b, code, (u8)square);
}

// White has two ways to make use of the field, a free pawn's attack and a figure's safe move
// there; it is refused only when both fail.
bool IsFieldRefusedToWhite(const TChessboard& child, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    return !IsFieldAttackedByFreeWhitePawn(child, f, r) && !CanWhiteSafelyMoveToField(child, f, r);
}

// Along the line from (file, rank) stepping by (df, dr): the squares up to the one next to the king
// line must be empty, then a white rook or queen anywhere behind the square backs it.
bool IsBackedAlong(const TChessboard& b, int file, int rank, bool alongFile)
{
    // `s` points from the king towards the field. With the king on e8 and the field d4, along the
    // file, `s` is -1 and `near` is rank index 6 (d7). d7 itself is not tested, d6 and d5 must be
    // empty, and the backing rook or queen is looked for on d3, d2 and d1.
    const int s = alongFile ? Sign(rank - b.BlackKingRank) : Sign(file - b.BlackKingFile);
    const int near = alongFile ? b.BlackKingRank + s : b.BlackKingFile + s;
    const int own = alongFile ? rank : file;
    // A step of zero would keep the second loop on one square for ever.
    if (s == 0) return false;
    for (int x = near + s; (own - x) * s > 0; x += s) {
        const int sq = alongFile ? MakeSquare(file, x) : MakeSquare(x, rank);
        if (b.Fields[sq] != EMPTY) return false;
    }
    for (int x = own + s; x >= 0 && x <= 7; x += s) {
        const int sq = alongFile ? MakeSquare(file, x) : MakeSquare(x, rank);
        if (IsWhiteLineSlider(b.Fields[sq])) return true;
    }
    return false;
}

} // namespace

// Returns the pawn's square only when it is the sole black attacker of the field and no black unit
// covers it. 0 can mean "none" because square 0 lies on the first rank, where no pawn stands.
u8 FindUnprotectedAttackingBlackPawn(const TChessboard& board, int field)
{
    u8 attackers[16];
    if (board.ListBlackFiguresAttackingField(SquareFile(field), SquareRank(field), attackers) != 1) return 0;
    const int pawn = attackers[0] & 63;
    if (board.Fields[pawn] != BPAWN || board.IsFieldAttackedByBlack(SquareFile(pawn), SquareRank(pawn))) return 0;
    return (u8)pawn;
}

bool HasKeepKingOnEdgeHeuristic(const TChessboard& board, u8 withSurrounded)
{
    if (board.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) return true;
    return withSurrounded && (board.Heur & SH_ASSERTBLACKKINGSURROUNDED);
}

bool IsAnyWhiteFigureAttacked(const TChessboard& board) { return IsAnyOfficerAttacked(board, -1); }

bool IsAnyOtherWhiteFigureAttacked(const TChessboard& board, int skipField) { return IsAnyOfficerAttacked(board, skipField); }

// Plays the move on the board itself, not in a child slot, so every path must reach the restore
// below. A pawn reaching the last rank is taken to become a queen, and that new queen is left out
// of the question; any other moved officer is tested on its new field too.
bool DoesWhiteMoveLeaveFigureAttacked(TChessboard& board, int from, int to)
{
    const u8 moved = board.Fields[from], captured = board.Fields[to];
    const bool promotion = moved == WPAWN && to >= 56;
    const u8 arriving = promotion ? (u8)WQUEEN : moved;
    const TChessboard saved = board;
    LiftFigure(board, from);
    // The captured figure is lifted before the arriving one is put down, so that its counter drops
    // as well.
    if (captured != EMPTY) LiftFigure(board, to);
    board.PutFigure(to, arriving);
    const bool attacked = promotion ? IsAnyOtherWhiteFigureAttacked(board, to) : IsAnyWhiteFigureAttacked(board);
    // Lifting and putting back may reorder the tracked squares or end the tracking (a second queen):
    // the whole record is put back as it was.
    board = saved;
    return attacked;
}

bool CanWhiteCaptureOnFieldIndex(const TChessboard& board, int field)
{
    return CanWhiteCaptureOnField(board, SquareFile(field), SquareRank(field));
}

// Looks for one black move that spoils the field for White. When the figure on the field itself
// moves away, the question follows it to its new field; for any other move it stays with the
// original field.
bool CanBlackDenyFieldToWhite(TChessboard& board, int file, int rank)
{
    if (!board.PlyStack) return false;
    const int field = MakeSquare(file, rank);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&m, false);
        // A negative result settles the answer before the child position is read; zero means the
        // move was not made, and it is skipped.
        if (made < 0) return true;
        if (made == 0) continue;
        if (moves[i].From == field) {
            // The target is read from `board`, because in `child` the capturing figure already
            // stands there. Taking anything above a pawn is enough by itself.
            if (FigureType(board.Fields[moves[i].To]) > FT_PAWN) return true;
            if (IsFieldRefusedToWhite(child, moves[i].To)) return true;
        } else if (IsFieldRefusedToWhite(child, field)) {
            return true;
        }
    }
    return false;
}

// The field must lie on the king's file or rank or on one directly beside it. When both directions
// qualify, the file is tried first and the rank decides if that fails.
bool IsFieldBackedByWhiteRookLine(const TChessboard& board, int file, int rank)
{
    if (AbsInt(file - board.BlackKingFile) <= 1 && rank != board.BlackKingRank && IsBackedAlong(board, file, rank, true))
        return true;
    if (AbsInt(rank - board.BlackKingRank) <= 1 && file != board.BlackKingFile) return IsBackedAlong(board, file, rank, false);
    return false;
}

u8 GetMaxBlackKingFreeFieldsAfterBlackMove(TChessboard& board)
{
    if (!board.PlyStack) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, moves);
    u8 best = 0;
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&m, false);
        // 9 is more than the eight fields around a king, so it stands above every real count.
        if (made < 0) return 9;
        if (made == 0) continue;
        const int king = child.BlackKingSquare();
        // With the king lifted, he no longer shields the fields behind him from a white slider
        // that looks through his square. His square is noted first so that he can be put back.
        child.Fields[king] = EMPTY;
        const int free = CountBlackKingFreeFields(child);
        child.Fields[king] = BKING;
        if (free > best) best = (u8)free;
    }
    return best;
}

// Works from the squares alone, with no test of whether the move is legal. One pawn with an empty
// field ahead or a white figure diagonally ahead is enough.
bool CanAnyBlackPawnMove(const TChessboard& board)
{
    if (board.BlackPawns == 0) return false;
    for (int sq = 8; sq < 56; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        if (board.Fields[sq - 8] == EMPTY) return true;
        const int f = SquareFile(sq);
        // The file tests stop captures from wrapping round the board edge: from square 8 (a2), 8 -
        // 9 would index -1, and from square 15 (h2), 15 - 7 gives 8, on the other side of the same
        // rank.
        if (f > 0 && IsWhiteFigure(board.Fields[sq - 9])) return true;
        if (f < 7 && IsWhiteFigure(board.Fields[sq - 7])) return true;
    }
    return false;
}

bool HasHighFindForcedMateThreatLevel(const TChessboard& board)
{
    // The order matters: the ply stack is tested for null before its search state is read.
    return (board.Heur & SH_FINDFORCEDMATE) && board.PlyStack && board.PlyStack->SearchState.Data.FFMThreatLevel >= 4;
}

// The number of listed figures comes from the search state, their squares from the board's own
// list. Without a ply stack the number is 0, so Black must have exactly one officer.
bool IsOnlyUnlistedBlackFigureRookNextToKing(const TChessboard& board)
{
    const int listed = board.PlyStack ? board.PlyStack->SearchState.Data.UnblockCount : 0;
    const int officers = board.BlackBishops + board.BlackKnights + board.BlackRooks + board.BlackQueens;
    if (officers != listed + 1) return false;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (code < BBISHOP) continue;
        bool onList = false;
        for (int i = 0; i < 8; ++i) onList = onList || board.DontLetFigureUnblock[i] == sq;
        if (onList) continue;
        if (code != BROOK || KingDistance(sq, board.BlackKingSquare()) > 1) return false;
    }
    return true;
}

bool IsLastCaptureNearBlackKingSafe(const TChessboard& board)
{
    const int t = board.LastMove.To;
    // The last move counts as a capture when its target was occupied in the parent position. The
    // range test comes first, as it guards the index into `Fields`.
    if (!board.Parent || t > 63 || board.Parent->Fields[t] == EMPTY) return false;
    const int distance = KingDistance(t, board.BlackKingSquare());
    if (distance > 3) return false;
    const int f = SquareFile(t), r = SquareRank(t);
    if (distance == 1 && !IsFieldAttackedByWhite(board, f, r)) return false;
    u8 attacker;
    return !board.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
}

// Tries depths 1, 2, 3 and so on, so the depth returned is the smallest that succeeds. On 0 `move`
// is left untouched.
u16 FindQueenAgainstRookWinDepth(TChessboard& board, u32& move, u16 maxDepth)
{
    if (!board.PlyStack) return 0;
    // A reference into the shared search state, where the search leaves its move; it is read right
    // after a success, before another search can overwrite it.
    TMove& found = board.PlyStack->SearchState.Data.ShortWinMove;
    for (u16 d = 1; d <= maxDepth; ++d) {
        // The search records no move at depth 1; cleared, the answer there carries no stale move.
        found = TMove{};
        if (!FindWhiteMoveWinningBlackRookWithinDepth(board, d)) continue;
        // From takes the lowest byte, To the next, Promotion the bits from 16 up: From 12, To 28
        // and Promotion 0 give 12 + 28 * 256 = 7180.
        move = (u32)found.From | ((u32)found.To << 8) | ((u32)found.Promotion << 16);
        return d;
    }
    return 0;
}
