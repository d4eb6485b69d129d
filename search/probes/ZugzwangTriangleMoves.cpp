// The White moves of the queen triangle (SH_ZUGZWANGTRIANGLES): from the record the installing search left
// in the ply stack, the one or two queen moves that walk the triangle on from where the queen stands.
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/probes/OneColourRegion.h"
#include "search/boardfacts/WhiteQueenField.h"

namespace {

// A queen on `from` can step to `to` on this board: a queen line with nothing between, and the target holds
// neither a White figure nor the black king. The record's squares are the triangle's, yet black pawns may
// have moved into its lines since it was built; a move the board does not allow is never handed out.
bool IsQueenStep(const TChessboard& board, int from, int to)
{
    if (to >= 64) return false;
    const u8 target = board.Fields[to];
    return !IsWhiteFigure(target) && target != BKING &&
           IsLineBetweenEmpty(board.Fields, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to));
}

u8 AppendQueenStep(const TChessboard& board, int from, int to, TMove* out, u8 count)
{
    if (!IsQueenStep(board, from, to)) return count;
    out[count].From = (u8)from;
    out[count].To = (u8)to;
    out[count].Promotion = 0;
    return (u8)(count + 1);
}

} // namespace

// A count of 0 leaves the node to generate all of White's moves. The queen is found on the board itself
// (the tracked square only while the tracked fields are valid): a move handed out always starts on the queen.
u8 GetZugzwangTrianglesWhiteMoves(TChessboard& board, TMove* out)
{
    if (board.WhiteQueens == 1 && board.BlackRooks >= 1) {
        const u8 queen = FindWhiteQueenField(board);
        if (queen >= 64 || !board.PlyStack) return 0;
        const TZugzwangTriangleRecord& r = board.PlyStack->SearchState.Data.ZugzwangTriangles;
        if (queen != r.QueenHomeField) {
            const u8 to = queen == r.ReflectedField ? r.QueenHomeField : r.ReflectedField;
            return AppendQueenStep(board, queen, to, out, 0);
        }
        u8 count = AppendQueenStep(board, queen, r.KingRankCorner, out, 0);
        count = AppendQueenStep(board, queen, r.KingFileCorner, out, count);
        if (count == 2 && !IsZugzwangTriangleWhiteMove(board, out[0])) {
            const TMove first = out[0];
            out[0].From = out[1].From, out[0].To = out[1].To, out[0].Promotion = out[1].Promotion;
            out[1].From = first.From, out[1].To = first.To, out[1].Promotion = first.Promotion;
        }
        return count;
    }
    // The pattern has gone. (A board without the heuristic, as in the reordering of a full list, is left as
    // it is.)
    if (board.Heur & SH_ZUGZWANGTRIANGLES) {
        board.Heur &= ~(u32)SH_ZUGZWANGTRIANGLES;
        board.HeurParams = ComputeHeurParams(board);
    }
    return 0;
}
