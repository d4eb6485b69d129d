// The white king walk to the black king.
#include "search/kingwalks/WhiteKingWalk.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/boardtests/CheckGiving.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/kingwalks/KingPathSearch.h"
#include "search/boardfacts/KingWalkServices.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/quickmates/SmallLookAheads.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

// Looks at no more than the first eight listed squares; one black figure that can still move is
// enough, and an empty list gives false.
bool HasMovableListedFigure(const TChessboard& b)
{
    const int count = b.PlyStack->SearchState.Data.UnblockCount;
    if (count == 0) return false;
    for (int i = 0; i < count && i < 8; ++i) {
        const u8 sq = b.DontLetFigureUnblock[i];
        if (sq < 64 && IsBlackFigure(b.Fields[sq]) && b.CanBlackPieceMove(SquareFile(sq), SquareRank(sq))) return true;
    }
    return false;
}

// Reads the list that CollectQueenReturnSquares leaves in the ply stack's search state, so the
// answer depends on the last call of it and not on b alone.
bool IsBarred(const TChessboard& b, int sq)
{
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    for (int i = 0; i < d.KingWalkBarredCount && i < 64; ++i)
        if (d.KingWalkBarredFields[i] == sq) return true;
    return false;
}

// Marks with 1 the squares the path may use. The order of the tests matters: the black king's
// square is the goal and is opened before the barred and attacked tests could close it. Attacks by
// the black king itself are left out, and a black figure that no other one covers stands on an
// open square.
void BuildWalkMap(const TChessboard& b, u8 map[64])
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (IsWhiteFigure(code) && code != WKING) map[sq] = 0;
        else if (sq == b.BlackKingSquare()) map[sq] = 1;
        else if (IsBarred(b, sq)) map[sq] = 0;
        else if (!b.IsFieldAttackedByBlackExceptKing(SquareFile(sq), SquareRank(sq))) map[sq] = 1;
        else map[sq] = IsPromotionFieldGuardedOnce(b, sq) != 0 ? 1 : 0;
    }
}

bool CanBlackPawnNextToKingEscape(TChessboard& b)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == BPAWN && KingDistance(sq, b.BlackKingSquare()) == 1 && DoesBlackFigureKeepEscape(b, sq))
            return true;
    return false;
}

// Only the ply count changes for the question and it is put back afterwards; no figure moves.
bool CanBlackCheckAfterPass(TChessboard& b)
{
    const u16 plies = b.PliesLeft;
    --b.PliesLeft;
    const bool check = CanBlackGiveCheck(b);
    b.PliesLeft = plies;
    return check;
}

} // namespace

// A chain of necessary conditions, with the path search near the end; the first one that fails
// answers false. With flag 1 the unblock heuristic must be switched on, while with another flag
// its list is tested only if it is on.
bool CanWhiteKingWalkToBlackKing(TChessboard& board, u8 flag)
{
    TChessboard& b = board;
    if (!b.PlyStack || b.BlackRooks + b.BlackQueens == 0) return false;
    const bool unblockOn = (b.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
    if (flag == 1 && !unblockOn) return false;
    if (KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) < 4) return false;
    if (!BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank)) return false;
    if (!SearchWhiteMovesWithBlackPassing(b, 255)) return false;
    if (unblockOn && !HasMovableListedFigure(b)) return false;
    // The blocked pawn stands in for one shut-in figure only when there is none. With three white
    // figures and none shut in, three remain and the test below fails; the pawn brings that to
    // two, which passes.
    u8 unblocked = CountShutInWhiteFigures(b);
    if (unblocked == 0) unblocked = HasProtectedBlockedBlackPawnOnSecondRank(b) ? 1 : 0;
    const int figures = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    // Taken on 8 bits as the rule has it: more unblocked figures than figures wraps and fails.
    if ((u8)(figures - unblocked) > 2) return false;
    if (CountBlackOfficersWithSafeMove(b) > 1) return false;
    u8 map[64], path[64];
    BuildWalkMap(b, map);
    const u8 length = FindKingPath(b, (u8)b.WhiteKingFile, (u8)b.WhiteKingRank, (u8)b.BlackKingFile, (u8)b.BlackKingRank, map,
                                   path, 0, nullptr, NoKingWalk);
    // Read as signed, a length of 128 or more is negative and fails like 0, and path[1] is looked
    // at only once the length is at least 1.
    if ((i8)length < 1 || path[1] >= 128) return false;
    if (CanBlackCheckAfterPass(b)) return false;
    return !CanBlackPawnNextToKingEscape(b);
}

// Tries White moves that leave Black a single defence, plays both and tests the walk in the
// position reached. Depth counts the further move pairs allowed: 0 tests after one pair, 2 after
// up to three.
bool CanReachWhiteKingWalkPosition(TChessboard& board, u8 depth)
{
    if (!board.PlyStack || !board.IsWhiteToMove() || board.PliesLeft < 4) return false;
    TMove moves[MaxMovesPerPosition]{};
    // The last two levels try all generated moves, castling included; higher ones keep to forcing
    // moves and ask for the only defence against a mate in two.
    const u8 n = depth < 2 ? board.GenerateWhiteMovesWithCastling(moves) : CollectForcingWhiteMoves(board, 0, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&m)) continue;
        TMove defence{};
        const bool only = depth < 2 ? FindOnlyBlackDefence(child, defence) : FindOnlyBlackDefenceAgainstMateInTwo(child, defence);
        if (!only) continue;
        TChessboard& grandchild = CopyIntoChildSlot(child);
        if (grandchild.MakeBlackMove(&defence, false) <= 0) continue;
        if (CanWhiteKingWalkToBlackKing(grandchild, 1)) return true;
        // The test for 0 ends the recursion; without it depth - 1 would wrap to 255.
        if (depth != 0 && CanReachWhiteKingWalkPosition(grandchild, (u8)(depth - 1))) return true;
    }
    return false;
}
