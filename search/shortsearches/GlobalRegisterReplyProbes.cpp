#include "search/shortsearches/GlobalRegisterReplyProbes.h"

#include <bit>

#include "core/AttacksGeometry.h"
#include "core/MaterialCounts.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/RegisterProbe.h"

namespace {

enum TReplyAnswer { RA_MATED, RA_ESCAPES, RA_UNDECIDED };

// Every black figure's moves, a1 to h8, the figures taken from Black's square set.
u8 GenerateBlackReplies(const TChessboard& board, TMove* out)
{
    if (board.BlackKingChecker >= 0) return board.GenerateBlackCheckEvasions(out);
    u8 n = 0;
    for (u64 s = BlackFigureSquares(board.Fields); s; s &= s - 1)
        n = (u8)(n + GenerateBlackFigureMoves(board, std::countr_zero(s), out + n));
    return n;
}

// The register the replies are asked in, or null where the board may not use one.
const TAggregatedTemporaryChessboardRegister* UsableTemporaryRegister(const TChessboard& board)
{
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
    return reg && MayUseTemporaryRegister(board) ? reg : nullptr;
}

TReplyAnswer AskTemporaryRegister(const TAggregatedTemporaryChessboardRegister* reg, const TChessboard& child, u16 plies)
{
    if (!reg) return RA_UNDECIDED;
    const i8 r = reg->Find(plies, child, child.Heur, child.HeurParams);
    if (r == TR_MATE) return RA_MATED;
    if (r <= TR_NO_ANSWER) return RA_UNDECIDED;
    return RA_ESCAPES;
}

TReplyAnswer AskGlobalRegister(const TChessboard& board, const TChessboard& child, u16 plies)
{
    TGlobalSubregister* sub = nullptr;
    if (child.NodeFlags & NF_GLOBAL_REGISTER_COVERED) {
        sub = GetOrLoadSubregister(child);
    } else {
        // Inside a defender reply filter entered with many plies left, small endings are worth a load of
        // their own.
        const TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
        const TChessboard* filterBoard = d && d->ReplyFilterRunning ? d->ReplyFilterBoard : nullptr;
        if (!filterBoard || CountMen(child) > 6 || filterBoard->PliesLeft < 16) return RA_UNDECIDED;
        sub = GetOrLoadSubregisterUnfiltered(child);
    }
    if (!sub) return RA_UNDECIDED;
    TReplyAnswer answer = RA_UNDECIDED;
    if (HasNoCastlingOrEnPassantRights(child)) {
        const u16 m = IsMateByIndex(sub, child);
        if (m == 0 || (m != GlobalRegisterNoAnswer && (i16)m > (i16)plies)) answer = RA_ESCAPES;
        else if (m != GlobalRegisterNoAnswer) answer = RA_MATED;
    }
    ReleaseGlobalSubregister(sub);
    return answer;
}

} // namespace

bool MayUseTemporaryRegister(const TChessboard& board)
{
    if (board.RootPliesLeft < RegisterMinRootPlies) return false;
    if (board.PliesLeft < 3) {
        const TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
        // Near the leaves only inside a deepening that cut this node's depth by a move or more: the moves the
        // running iteration leaves out, not the allowance a known mate may use beyond it.
        if (!d || d->DeepeningNesting == 0 || d->DepthReduction < 1) return false;
    }
    return CanUseTemporaryRegister(board);
}

i8 ProbeBlackRepliesInGlobalRegister(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    const u16 plies = (u16)(board.PliesLeft - 1);
    bool legal = false, undecided = false;
    // Whether the register may answer reads the board, its ply stack's search state and its problem, none of
    // which a black move made on the child slot writes: it is asked once, unless the slot is the board itself.
    const bool slotIsBoard = board.PlyStack->ChildSlot(board.PliesLeft) == &board;
    const TAggregatedTemporaryChessboardRegister* reg = slotIsBoard ? nullptr : UsableTemporaryRegister(board);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        const i8 made = child.MakeBlackMove(&moves[i], false);
        if (made == 0) continue;
        legal = true;
        if (made < 0) return 0;
        if (slotIsBoard) reg = UsableTemporaryRegister(board);
        TReplyAnswer answer = AskTemporaryRegister(reg, child, plies);
        if (answer == RA_UNDECIDED) answer = AskGlobalRegister(board, child, plies);
        if (answer == RA_ESCAPES) return 0;
        if (answer == RA_UNDECIDED) undecided = true;
    }
    if (!legal) return board.BlackKingChecker >= 0 ? 1 : 0;
    return undecided ? -1 : 1;
}
