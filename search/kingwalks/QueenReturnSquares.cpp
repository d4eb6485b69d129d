// Queen return search: the king walk's barred squares.
#include "search/kingwalks/QueenReturnSquares.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/probes/SweepingRookLookAheads.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PassProbes.h"

// Plays a white pass and Black's only legal king move, then lets an 11-ply queen search look for a
// way back to the squares of b. The proof tree it leaves is replayed from the same position, and
// the squares found there go into the search state on the ply stack. That list is emptied before
// the other guards, so an early return leaves no squares of an earlier position in it.
void CollectQueenReturnSquares(TChessboard& b)
{
    if (!b.PlyStack) return;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    d.KingWalkBarredCount = 0;
    if (!b.IsWhiteToMove() || b.PliesLeft < 17 || b.WhiteQueens == 0 || b.WhiteKingChecker >= 0) return;
    TChessboard& passed = MakeWhitePassChild(b);
    TMove moves[MaxMovesPerPosition];
    u8 n = GenerateBlackFigureMoves(passed, passed.BlackKingSquare(), moves);
    n = KeepLegalBlackMoves(passed, moves, n);
    if (n != 1) return;
    TChessboard& q = CopyIntoChildSlot(passed);
    TMove m = moves[0];
    if (q.MakeBlackMove(&m, false) == 0) return;
    TMoveTreeList tree;
    if (!SearchQueenManoeuvreAgainstKingMoves(q, 11, tree, b.Fields, 1, 1)) return;
    TFieldList<64> squares;
    CollectBlackControlledSquaresOnTree(q, tree, squares);
    for (int i = 0; i < squares.Count && d.KingWalkBarredCount < 64; ++i) {
        bool known = false;
        for (int j = 0; j < d.KingWalkBarredCount && !known; ++j) known = d.KingWalkBarredFields[j] == squares.Fields[i];
        if (!known) d.KingWalkBarredFields[d.KingWalkBarredCount++] = squares.Fields[i];
    }
}

// Replays the tree depth first: the nodes at one level are alternatives for the side to move in x,
// and each one rebuilds the child slot from x. A move that cannot be made drops its whole subtree.
void CollectBlackControlledSquaresOnTree(TChessboard& x, const TMoveTreeList& tree, TFieldList<64>& squares)
{
    if (!x.PlyStack || x.PliesLeft < 1) return;
    const bool whiteMoves = x.IsWhiteToMove();
    const int k = x.BlackKingSquare();
    for (const TMoveTreeNode& node : tree) {
        TChessboard* c = nullptr;
        // Equal from- and to-squares mark the tempo pass, which the search stores as an all-zero
        // move.
        if (node.Move.From == node.Move.To) {
            if (whiteMoves) {
                if (x.WhiteKingChecker >= 0) continue;
                c = &MakeWhitePassChild(x);
            } else {
                c = MakeBlackPassChild(x);
                if (!c) continue;
            }
        } else {
            c = &CopyIntoChildSlot(x);
            TMove m = node.Move;
            if (whiteMoves ? !c->MakeWhiteMove(&m) : c->MakeBlackMove(&m, false) <= 0) continue;
        }
        // Squares are gathered only while Black is free to use them: after a White move that gives
        // no check.
        if (whiteMoves && c->BlackKingChecker < 0) {
            for (int s = 0; s < 64; ++s) {
                if (s == k || squares.Contains((u8)s)) continue;
                u8 list[64];
                const u8 n = ListBlackFiguresAttackingFieldExceptKingMarkPinned(*c, (u8)SquareFile(s), (u8)SquareRank(s), list);
                bool added = false;
                for (int i = 0; i < n && !added; ++i) {
                    const int a = list[i] & 63;
                    // A pawn three or more steps from its king does not count: with the king on
                    // e8, a pawn on h7 is passed over and one on g7 counts.
                    if (x.Fields[a] != BPAWN || KingDistance(a, k) < 3) {
                        squares.AddUnique((u8)s);
                        added = true;
                    }
                }
                if (added) continue;
                TMove approach[MaxMovesPerPosition];
                const u8 m = CollectBlackApproachMovesToField(*c, (u8)SquareFile(s), (u8)SquareRank(s), approach, -1);
                // The first move not made by such a distant pawn settles the square, which is
                // added only when more than three steps from the black king.
                for (int i = 0; i < m; ++i) {
                    const int o = approach[i].From;
                    if (x.Fields[o] == BPAWN && KingDistance(o, k) >= 3) continue;
                    if (KingDistance(s, k) > 3) squares.AddUnique((u8)s);
                    break;
                }
            }
        }
        CollectBlackControlledSquaresOnTree(*c, node.Replies, squares);
    }
}
