#include "solving/analysis/GuiMateChecks.h"

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/GlobalRegisterReplyProbes.h"

namespace {

// White's moves: the check evasions in check, else the moves of every white figure from a1 to h8.
u8 GenerateWhiteMoves(const TChessboard& board, TMove* out)
{
    if (board.WhiteKingChecker >= 0) return board.GenerateWhiteCheckEvasions(out);
    u8 n = 0;
    for (int square = 0; square < 64; ++square)
        if (IsWhiteFigure(board.Fields[square])) n = (u8)(n + board.GenerateWhiteFigureMoves(square, out + n));
    return n;
}

// Black's moves likewise.
u8 GenerateBlackMoves(const TChessboard& board, TMove* out)
{
    if (board.BlackKingChecker >= 0) return board.GenerateBlackCheckEvasions(out);
    u8 n = 0;
    for (int square = 0; square < 64; ++square)
        if (IsBlackFigure(board.Fields[square])) n = (u8)(n + GenerateBlackFigureMoves(board, square, out + n));
    return n;
}

TChessboard& FreshChild(TChessboard& parent)
{
    TChessboard& child = *parent.PlyStack->ChildSlot(parent.PliesLeft);
    child = parent;
    child.Parent = &parent;
    return child;
}

// Plays White's move on the parent's child slot; null when the move is illegal. The search's move maker
// may refuse a legal move for a rule of the board's special heuristics or mode; such a move is played as
// the user plays it, so that every legal move is tried.
TChessboard* PlayWhiteMove(TChessboard& parent, const TMove& move)
{
    TChessboard& child = FreshChild(parent);
    TMove played = move;
    if (child.MakeWhiteMove(&played)) return &child;
    TChessboard& again = FreshChild(parent);
    played = move;
    // The user-interface maker keeps some refusals of the special heuristics too: none apply to this make.
    again.Heur = 0;
    const bool made = again.MakeWhiteMoveForGUI(&played);
    again.Heur = parent.Heur;
    return made ? &again : nullptr;
}

// Plays Black's reply on the parent's child slot: 1 made, 0 illegal, -1 legal but White can no longer mate.
// As above, a reply the search refuses for a rule of its heuristics is played again as the user plays it:
// a reply that a heuristic cuts off must not count as mated.
i8 PlayBlackReply(TChessboard& parent, const TMove& move, TChessboard*& child)
{
    child = &FreshChild(parent);
    TMove played = move;
    const i8 made = child->MakeBlackMove(&played, false);
    if (made != 0) return made;
    child = &FreshChild(parent);
    played = move;
    child->Heur = 0;
    const i8 again = child->MakeBlackMoveForGUI(&played);
    child->Heur = parent.Heur;
    return again;
}

int CountMenWithKings(const TChessboard& board)
{
    int men = 2;
    for (int i = 0; i < 10; ++i) men += board.FigureCounts()[i];
    return men;
}

enum TReplyKnowledge { RK_MATED, RK_ESCAPES, RK_UNDECIDED };

// What the precalculated data know of the position after a Black reply.
TReplyKnowledge AskGlobalRegisterAfterReply(const TChessboard& board, const TChessboard& child, i32 depth)
{
    TGlobalSubregister* sub = nullptr;
    if (child.NodeFlags & NF_GLOBAL_REGISTER_COVERED) {
        sub = GetOrLoadSubregister(child);
    } else {
        // Inside a defender reply filter entered with many plies still to search, a small ending is worth a
        // load of its own; the outermost running filter's board tells how deep that search still goes.
        const TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
        const TChessboard* filterBoard = d && d->ReplyFilterRunning ? d->ReplyFilterBoard : nullptr;
        if (!filterBoard || CountMenWithKings(child) > 6 || filterBoard->PliesLeft < 16) return RK_UNDECIDED;
        sub = GetOrLoadSubregisterUnfiltered(child);
    }
    if (!sub) return RK_UNDECIDED;
    TReplyKnowledge answer = RK_UNDECIDED;
    if (HasNoCastlingOrEnPassantRights(child)) {
        const u16 m = IsMateByIndex(sub, child);
        // An entry that cannot be read proves nothing either way.
        if (m == 0 || (m != GlobalRegisterNoAnswer && (i32)m > depth)) answer = RK_ESCAPES;
        else if (m != GlobalRegisterNoAnswer) answer = RK_MATED;
    }
    ReleaseGlobalSubregister(sub);
    return answer;
}

// The probe with the depth as a signed number: below 1 no reply can be known mated within it.
i8 ProbeBlackReplies(TChessboard& board, i32 depth)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackMoves(board, moves);
    const bool registerUsable = MayUseTemporaryRegister(board);
    const TAggregatedTemporaryChessboardRegister* reg = registerUsable ? TemporaryRegisterOf(board) : nullptr;
    bool allMated = true, anyLegal = false;
    for (int i = 0; i < count; ++i) {
        TChessboard* child = nullptr;
        const i8 made = PlayBlackReply(board, moves[i], child);
        if (made == 0) continue;
        anyLegal = true;
        if (made < 0) return 0;
        if (depth < 1) {
            allMated = false;
            continue;
        }
        if (reg) {
            const i8 r = reg->Find((u16)depth, *child, child->Heur, child->HeurParams);
            if (r > 0) continue;
            // A recorded no-mate, plain (0) or found under special heuristics (doubtful, -1), answers "not known
            // mated": no mate is claimed, and the caller's own search still decides the move.
            if (r > TR_NO_ANSWER) return 0;
        }
        if (child->HasWhiteMateInOne()) continue;
        const TReplyKnowledge known = AskGlobalRegisterAfterReply(board, *child, depth);
        if (known == RK_ESCAPES) return 0;
        if (known == RK_UNDECIDED) allMated = false;
    }
    if (!anyLegal) return board.BlackKingChecker >= 0 ? 1 : 0;
    return allMated ? 1 : -1;
}

// The White moves of the board after which every reply is known mated within depth - 2 plies; stops after
// the first unless a list is given.
TMove CollectWhiteMovesWithKnownMate(TChessboard& board, u16 depth, std::vector<TMove>* list, u8* count)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteMoves(board, moves);
    TMove first{0, 0, 0, 0};
    u8 found = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard* child = PlayWhiteMove(board, moves[i]);
        if (!child) continue;
        // A depth of 2 leaves 0, which stands for the child's own plies minus 1.
        const i32 replyDepth = depth == 2 ? (i32)child->PliesLeft - 1 : (i32)depth - 2;
        if (ProbeBlackReplies(*child, replyDepth) <= 0) continue;
        if (found == 0) first = moves[i];
        if (found < 255) ++found;
        if (!list) break;
        list->push_back(moves[i]);
    }
    if (count) *count = found;
    return first;
}

bool IsWhiteMoveMatingInTwo(TChessboard& board, const TMove& move)
{
    TChessboard* child = PlayWhiteMove(board, move);
    if (!child) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackMoves(*child, replies);
    bool anyLegal = false;
    for (int i = 0; i < n; ++i) {
        TChessboard* grandchild = nullptr;
        const i8 made = PlayBlackReply(*child, replies[i], grandchild);
        if (made == 0) continue;
        if (made < 0) return false;
        anyLegal = true;
        if (!HasWhiteMateInOneForGUI(*grandchild)) return false;
    }
    // Without a legal reply the move mates at once, or stalemates.
    return anyLegal || child->BlackKingChecker >= 0;
}

} // namespace

// Without a ply stack no trial position can be built: nothing is found.
bool HasWhiteMateInOneForGUI(TChessboard& board) { return board.PlyStack && board.HasWhiteMateInOne(); }

bool HasWhiteMateInTwoForGUI(TChessboard& board)
{
    if (!board.PlyStack) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteMoves(board, moves);
    for (int i = 0; i < n; ++i)
        if (IsWhiteMoveMatingInTwo(board, moves[i])) return true;
    return false;
}

namespace {

// Without a ply stack the short tests cannot run: the material counts as not covered.
i8 MateInOneAnswer(TChessboard& board)
{
    if (!board.PlyStack) return -1;
    return board.HasWhiteMateInOne() ? 1 : 0;
}

// By the plies left: a mate in one with one ply, else a mate in two, never deeper.
i8 PliesTestAnswer(TChessboard& board)
{
    if (!board.PlyStack) return -1;
    const u16 plies = board.PliesLeft;
    if (plies == 1) return HasWhiteMateInOneForGUI(board) ? 1 : 0;
    if (plies <= 3) return HasWhiteMateInTwoForGUI(board) ? 1 : 0;
    TChessboard& limited = *board.PlyStack->ChildSlot(plies);
    limited = board;
    limited.Parent = board.Parent;
    limited.PliesLeft = 3;
    return HasWhiteMateInTwoForGUI(limited) ? 1 : 0;
}

} // namespace

i8 ScantMaterialMateTest(TChessboard& board)
{
    const TChessboard& b = board;
    const int whiteMen = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights + b.WhitePawns;
    const int blackMen = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + b.BlackPawns;
    const int W = 1 + whiteMen, M = blackMen, T = W + M;
    if (W == 1) return 0;
    // With one white man: is it a queen, rook or pawn (the heavy class), else a bishop or a knight.
    const bool whiteHeavy = b.WhiteQueens + b.WhiteRooks + b.WhitePawns > 0;
    const bool twoKnights = W == 3 && b.WhiteKnights == 2;
    if (T == 2) return whiteHeavy ? -1 : 0;
    if (T == 3) {
        if (M == 0) return twoKnights ? MateInOneAnswer(board) : -1;
        // W = 2, M = 1.
        if (whiteHeavy) return -1;
        if (b.WhiteKnights && b.BlackPawns) return -1;
        if (b.BlackQueens) return 0;
        return MateInOneAnswer(board);
    }
    if (T == 4) {
        if (W == 2) {
            if (whiteHeavy) return -1;
            if (b.BlackPawns == 0) {
                const bool edge = b.BlackKingRank == 0 || b.BlackKingRank == 7 || b.BlackKingFile == 0 || b.BlackKingFile == 7;
                return edge ? MateInOneAnswer(board) : 0;
            }
            if (b.WhiteKnights) return -1;
            if (b.BlackBishops || b.BlackKnights || b.BlackPawns == 2) return -1;
            // A bishop against a pawn and a queen or a rook.
            return PliesTestAnswer(board);
        }
        if (twoKnights) {
            if (b.BlackQueens) return MateInOneAnswer(board);
            if (b.BlackRooks) return PliesTestAnswer(board);
        }
        return -1;
    }
    if (twoKnights && b.BlackQueens + b.BlackRooks == M) return MateInOneAnswer(board);
    return -1;
}

i8 ProbeBlackRepliesForGUI(TChessboard& board, u16 depth)
{
    if (!board.PlyStack) return -1;
    return ProbeBlackReplies(board, depth == 0 ? (i32)board.PliesLeft - 1 : (i32)depth);
}

TMove FindWhiteMoveWithKnownMate(TChessboard& board, u16 depth)
{
    if (depth == 0) depth = board.PliesLeft;
    if (!board.PlyStack || !MayUseTemporaryRegister(board)) return TMove{0, 0, 0, 0};
    return CollectWhiteMovesWithKnownMate(board, depth, nullptr, nullptr);
}

TMove ListWhiteMovesWithKnownMate(TChessboard& board, std::vector<TMove>* list, u8* count)
{
    if (count) *count = 0;
    const u16 depth = board.PliesLeft;
    if (!board.PlyStack || !MayUseTemporaryRegister(board)) return TMove{0, 0, 0, 0};
    const TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board);
    if (!reg || reg->Find(depth, board, board.Heur, board.HeurParams) <= 0) return TMove{0, 0, 0, 0};
    return CollectWhiteMovesWithKnownMate(board, depth, list, count);
}
