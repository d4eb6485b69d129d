#include "solving/control/WhiteThreats.h"

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "search/nodes/FindMate.h"
#include "search/nodes/FullMoveLists.h"
#include "search/heuristicchoice/HeuristicHooks.h"
#include "search/nodes/SearchResult.h"

namespace {

// True when the move mates within `plies` plies from the passed position `white`.
bool MatesWithin(TChessboard& white, TMove move, u16 plies)
{
    white.PliesLeft = plies;
    TChessboard& child = *white.PlyStack->ChildSlot(plies);
    child = white;
    child.Parent = &white;
    if (!child.MakeWhiteMove(&move)) return false;
    return SearchDefenderReplies<SM_SOLVE, false>(child) == SR_MATE;
}

}  // namespace

bool FindWhiteThreats(TChessboard& board, u16 maxPlies, TWhiteThreatMap& threats)
{
    threats.clear();
    if (board.IsWhiteToMove() || board.BlackKingChecker >= 0 || board.PliesLeft < 2 || !board.PlyStack) return false;
    u16 depth = (u16)(maxPlies | 1);
    while (depth > board.PliesLeft - 1 && depth > 2) depth -= 2;
    if (depth > board.PliesLeft - 1) return false;
    // The pass: the same position with White to move and no last move, so that no en-passant capture
    // follows from Black's earlier double step.
    TChessboard& passed = *board.PlyStack->ChildSlot(board.PliesLeft);
    passed = board;
    passed.Parent = &board;
    passed.LastMove = TMove{0, 0, 0, 0};
    passed.PliesLeft = depth;
    // Special heuristics prune moves: a threat must be looked for in full.
    passed.Heur = 0;
    passed.HeurParams = ComputeHeurParams(passed);
    TMove moves[WhiteMoveListCapacity];
    const u8 count = GenerateFullWhiteMoveList(passed, moves);
    const TChessboard position = passed;
    for (int i = 0; i < count; ++i)
        for (u16 plies = 1; plies <= depth; plies += 2) {
            passed = position;
            if (!MatesWithin(passed, moves[i], plies)) continue;
            threats[plies].push_back({moves[i], MoveTextInPosition(position, moves[i])});
            break;
        }
    return !threats.empty();
}

std::wstring FormatThreatText(const TWhiteThreatMap& threats)
{
    std::wstring text;
    for (const auto& [plies, moves] : threats) {
        for (size_t i = 0; i < moves.size(); ++i) {
            text += text.empty() ? L"threat: " : (i ? L", " : L"");
            for (const char c : moves[i].Text) text += (wchar_t)(unsigned char)c;
        }
        text += L" (#" + std::to_wstring(plies / 2 + 1) + L")";
    }
    return text;
}
