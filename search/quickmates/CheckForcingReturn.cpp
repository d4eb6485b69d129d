// The check that forces the last move back.
#include "search/quickmates/CheckForcingReturn.h"

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/probes/BlackEscapeProbes.h"

namespace {

// One Black reply (made on `reply`) to the check leaves the check standing.
bool IsReplyAccepted(const TChessboard& board, TChessboard& reply, const TMove& r)
{
    // If Black last played g8 to h8, the reply h8 to g8 is judged by repetition alone, another
    // figure going to g8 by the escape probe, and every other reply refutes the check.
    const TMove& last = board.LastMove;
    if (r.From == last.To && r.To == last.From) return !RepeatsEarlierPosition(reply);
    if (r.To != last.From || reply.PliesLeft <= 1) return false;
    const u8 escapes = (reply.Heur & SH_SEASNAKE) ? HasBlackFigureMoveAvoidingMate(reply) : HasBlackFigureMoveAvoidingMateInOne(reply);
    return escapes == 0;
}

} // namespace

// Returns the first candidate in generator order that no Black reply refutes; out stays unwritten
// when the result is 0.
u8 FindCheckForcingReturn(TChessboard& board, TMove* out)
{
    if (!board.PlyStack || !board.Parent || board.PliesLeft < 1) return 0;
    TMove checks[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(checks);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        // The move is made through a copy, so checks[i] stays as generated for out[0].
        TMove m = checks[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove replies[MaxMovesPerPosition];
        const u8 k = GenerateFullBlackMoveList(child, replies);
        // Stays false when Black has no legal reply, so such a move is accepted too.
        bool refuted = false;
        for (int j = 0; j < k && !refuted; ++j) {
            TChessboard& reply = CopyIntoChildSlot(child);
            TMove r = replies[j];
            const i8 made = reply.MakeBlackMove(&r, false);
            if (made == 0) continue;
            // A negative result refutes at once, without asking IsReplyAccepted.
            refuted = made < 0 || !IsReplyAccepted(board, reply, replies[j]);
        }
        if (refuted) continue;
        out[0] = checks[i];
        return 1;
    }
    return 0;
}
