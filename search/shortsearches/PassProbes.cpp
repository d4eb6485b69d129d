// Passes and the probes after them.
#include "search/shortsearches/PassProbes.h"

#include "core/AttacksInternal.h"
#include "core/PlyStack.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

// A pass is written as a king move from its square to the same square, which no real move can be.
// IsInPassMode relies on that mark. The squares of the board stay as they are.
void ApplyPass(TChessboard& child, int kingSquare)
{
    --child.PliesLeft;
    child.LastMove.From = child.LastMove.To = (u8)kingSquare;
    child.LastMove.Promotion = 0;
    // The index is the child's own ply count, already lowered above, so the word cleared belongs
    // to the child and not to its parent. Counts of PlyStackSlots or more have no word.
    if (child.PlyStack && child.PliesLeft < PlyStackSlots) child.PlyStack->SearchState.Data.PerPlyWord[child.PliesLeft] = 0;
}

void ApplyWhitePass(TChessboard& child)
{
    ApplyPass(child, child.WhiteKingSquare());
    child.BlackKingChecker = -1;
}

void ApplyBlackPass(TChessboard& child)
{
    ApplyPass(child, child.BlackKingSquare());
    child.WhiteKingChecker = -1;
}

TChessboard* BlackPassChild(TChessboard& board)
{
    // No pass below two plies (the child's plies would run below zero and its slot lie past the line of
    // boards), and none in check (Black must answer the check).
    if (!board.PlyStack || board.PliesLeft < 2 || board.BlackKingChecker != -1) return nullptr;
    TChessboard& child = CopyIntoChildSlot(board);
    ApplyBlackPass(child);
    return &child;
}

bool IsBlackPawn(u8 code) { return AttackScan::IsPawnOf<false>(code); }

// A quiet pawn move: to an empty square on the same file (an en-passant capture changes file).
bool IsPawnPush(const TChessboard& board, const TMove& m)
{
    // Double steps and promotions without capture count as pushes too: from 52 to 36 the file is 4
    // both times.
    return board.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To);
}

} // namespace

bool MakeWhitePassMove(TChessboard& child)
{
    if (child.Parent && child.Parent->WhiteKingChecker >= 0) return false;
    ApplyWhitePass(child);
    return true;
}

TChessboard& MakeWhitePassChild(TChessboard& board)
{
    TChessboard& child = CopyIntoChildSlot(board);
    ApplyWhitePass(child);
    return child;
}

TChessboard* MakeBlackPassChild(TChessboard& board) { return BlackPassChild(board); }

bool TestMateThreatAfterBlackPass(TChessboard& board)
{
    if (!board.PlyStack || board.PliesLeft < 2) return false;
    TChessboard& child = CopyIntoChildSlot(board);
    if (board.BlackKingChecker < 0) ApplyBlackPass(child);
    return child.HasWhiteMateInOne();
}

bool IsMateThreatAfterBlackPass(TChessboard& board)
{
    TChessboard* child = BlackPassChild(board);
    return child && child->HasWhiteMateInOne();
}

// A board with 2 plies gives a child with 1, where only the mate in one is asked. With 4 the child
// has 3 and goes straight to HasWhiteMateInTwo; with 6 it has 5 and is capped to 3 first.
bool IsMateInTwoThreatAfterBlackPass(TChessboard& board)
{
    TChessboard* child = BlackPassChild(board);
    if (!child) return false;
    if (child->HasWhiteMateInOne()) return true;
    if (child->PliesLeft <= 1) return false;
    if (child->PliesLeft <= 3) return HasWhiteMateInTwo(*child);
    // Cap the question at two moves: a copy with three plies whose parent is the board before the pass.
    TChessboard& capped = *child->PlyStack->ChildSlot(child->PliesLeft);
    // The slot may be the child itself, which is then capped in place.
    if (&capped != child) capped = *child;
    capped.PliesLeft = 3;
    capped.Parent = &board;
    return HasWhiteMateInTwo(capped);
}

bool IsInPassMode(const TChessboard& board)
{
    // The check is read from the parent, the board before the pass. With the white king on 4 and
    // its checker on 60, the pass stores 4 to 4 and the parent still holds 60, so the answer is
    // true.
    return board.LastMove.From == board.LastMove.To && board.Parent && board.Parent->WhiteKingChecker >= 0;
}

bool HasBlackFigureOnFieldSafeMove(TChessboard& board, int square, bool skipPawnPushes)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackFigureMoves(board, square, moves);
    for (int i = 0; i < count; ++i) {
        if (skipPawnPushes && IsPawnPush(board, moves[i])) continue;
        // The slot is filled afresh for each move, since the move tried before has changed it.
        TChessboard& child = CopyIntoChildSlot(board);
        TMove move = moves[i];
        const i8 made = child.MakeBlackMove(&move, false);
        // Zero is an illegal move. A negative value means White can no longer mate, so the move is
        // safe without the tests below.
        if (made == 0) continue;
        if (made < 0) return true;
        // The mate search comes last and runs only for moves that pass both other tests.
        if (!IsLastMovedFigureHanging(child) && !IsBlackQueenOnLastMoveDiagonal(child) && !child.HasWhiteMateInOne()) return true;
    }
    return false;
}

bool HasBlackSafeMove(TChessboard& board, bool allowPawnPushes)
{
    if (!board.PlyStack) return false;
    // The pass uses up one ply, so the inner call finds Black to move and works on the child, with
    // its own tries one slot further down.
    if (board.IsWhiteToMove()) return HasBlackSafeMove(MakeWhitePassChild(board), allowPawnPushes);
    const bool passMode = IsInPassMode(board);
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (!IsBlackFigure(code)) continue;
        const bool skipPushes = !allowPawnPushes && IsBlackPawn(code);
        if (!passMode) {
            if (HasBlackFigureOnFieldSafeMove(board, sq, skipPushes)) return true;
            continue;
        }
        // This holds even for a pawn whose pushes are not to count, as staying put needs no move.
        if (sq == board.Parent->WhiteKingChecker) return true;
        TMove moves[MaxMovesPerPosition];
        int count = GenerateBlackFigureMoves(board, sq, moves);
        if (skipPushes) {
            // The list is packed in place; kept never passes i, so no unread move is overwritten.
            // With pushes at 0 and 2 of four moves, those at 1 and 3 end up at 0 and 1.
            int kept = 0;
            for (int i = 0; i < count; ++i)
                if (!IsPawnPush(board, moves[i])) moves[kept++] = moves[i];
            count = kept;
        }
        // In pass mode one legal move is enough: neither a hanging figure nor a mate in one is
        // tested.
        if (KeepLegalBlackMoves(board, moves, count) > 0) return true;
    }
    return false;
}
