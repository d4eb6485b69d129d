#include "search/shortsearches/KnownMateProbe.h"

#include <algorithm>

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"

namespace {

// Below this remaining depth the caller's own search is as quick as the short mate tests.
constexpr u16 ShortMateTestDepth = 6;

} // namespace

u8 ProbeTemporaryRegisterOrShortMate(TChessboard& board, u16 depth)
{
    // Only the register's own table holds proofs: its answers speak for every pass. A heuristic
    // sub-register's no-mate holds only under its own heuristics and is not taken as a verdict here.
    // A mate counts only within the plies the caller searches (depth + 1), since the caller proves and
    // stores its own result for those plies: a longer mate would be stored as too short. A no-mate counts
    // only when it covers the board's own plies; one known for fewer plies says nothing about a mate in the
    // plies between, and the caller searches those itself.
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
    if (reg && MayUseTemporaryRegister(board)) {
        const u16 mateLimit = (u16)std::min<int>(board.PliesLeft, depth + 1);
        const i8 known = reg->Find(mateLimit, board, 0, 0);
        if (known == TR_MATE) return 1;
        const i8 own = mateLimit == board.PliesLeft ? known : reg->Find(board.PliesLeft, board, 0, 0);
        if (own == TR_NO_MATE) return 0;
    }
    if (depth < ShortMateTestDepth || !board.PlyStack) return 254;
    if (board.PliesLeft <= 1) return board.PliesLeft == 1 && board.HasWhiteMateInOne() ? 1 : 254;
    if (board.PliesLeft <= 3) return HasWhiteMateInTwo(board) ? 1 : 254;
    // A copy that stands in the board's place with three plies: a mate in two or nothing.
    TChessboard& capped = *board.PlyStack->ChildSlot(board.PliesLeft);
    if (&capped != &board) capped = board;
    capped.Parent = board.Parent;
    capped.PliesLeft = 3;
    return HasWhiteMateInTwo(capped) ? 1 : 254;
}

bool HasWhiteMateWithRegisterLookup(TChessboard& board)
{
    if (board.PliesLeft < 1 || !board.IsWhiteToMove()) return false;
    return ProbeTemporaryRegisterOrShortMate(board, (u16)(board.PliesLeft - 1)) == 1;
}
