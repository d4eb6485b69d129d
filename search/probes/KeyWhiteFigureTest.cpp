#include "search/probes/KeyWhiteFigureTest.h"

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/probes/BlackEscapeProbes.h"

namespace {

// Black's replies, all figures; room for more than any position has, the count kept wide.
constexpr int ReplyRoom = 512;

// The last move of the board was a quiet figure move: no pawn moved and nothing was taken.
bool IsQuietLastMove(const TChessboard& b)
{
    const TChessboard* parent = b.Parent;
    if (!parent || b.LastMove.From > 63 || b.LastMove.To > 63) return false;
    if ((parent->Fields[b.LastMove.From] & 0x3F) == FT_PAWN) return false;
    return parent->Fields[b.LastMove.To] == EMPTY;
}

// Two boards back from `e`, both quiet; false when the step is not allowed.
bool StepBack(const TChessboard*& e)
{
    for (int k = 0; k < 2; ++k) {
        if (!e || !e->Parent || !IsQuietLastMove(*e)) return false;
        e = e->Parent;
    }
    return e != nullptr;
}

// Black's castling rights as the line of play left them: 0 when the king's square was ever a target,
// else 2 for the a8 rook and 1 for the h8 rook still at home as at the root.
int BlackCastlingRightsByHistory(const TChessboard& b, const TChessboard& root)
{
    bool a8Moved = false, h8Moved = false;
    for (const TChessboard* x = &b; x && x->Parent; x = x->Parent) {
        if (x->LastMove.To == 60) return 0;
        if (x->LastMove.To == 56) a8Moved = true;
        if (x->LastMove.To == 63) h8Moved = true;
    }
    int rights = 0;
    if (!a8Moved && b.Fields[56] == BROOK && root.Fields[56] == BROOK) rights += 2;
    if (!h8Moved && b.Fields[63] == BROOK && root.Fields[63] == BROOK) rights += 1;
    return rights;
}

bool HasCastlingShape(const TChessboard& b) { return b.Fields[60] == BKING && (b.Fields[56] == BROOK || b.Fields[63] == BROOK); }

// After a reply that takes Black's move back: does it repeat a board of the line, and does that
// repetition refute the White move?
bool IsRefutingRepetition(const TChessboard& c2)
{
    const TChessboard* root = c2.PlyStack ? c2.PlyStack->SearchState.Data.RootBoard : nullptr;
    const TChessboard* e = &c2;
    if (!StepBack(e)) return false;
    while (StepBack(e)) {
        bool same = true;
        for (int sq = 0; sq < 64 && same; ++sq) same = c2.Fields[sq] == e->Fields[sq];
        if (!same) continue;
        if (root && root->Fields[60] == BKING && HasCastlingShape(c2) && HasCastlingShape(*e)) {
            const int earlier = BlackCastlingRightsByHistory(*e, *root);
            if (earlier != 0 && earlier != BlackCastlingRightsByHistory(c2, *root)) continue;
        }
        const u16 plies = e->PliesLeft;
        const u16 limit = c2.Problem ? c2.Problem->Plies : 0;
        return (plies & 1) == (c2.PliesLeft & 1) && plies != 0 && plies <= limit;
    }
    return false;
}

// Does Black's reply R (made on c2, answer `made`) refute the White move?
bool RefutesWhiteMove(TChessboard& c2, const TMove& r, i8 made, int from, int to)
{
    if (made == 0) return false;
    if (made < 0) return true;
    if (r.From == to && r.To == from) return IsRefutingRepetition(c2);
    if (r.To != from || c2.PliesLeft <= 1) return true;
    const u8 escapes = (c2.Heur & SH_SEASNAKE) ? HasBlackFigureMoveAvoidingMate(c2) : HasBlackFigureMoveAvoidingMateInOne(c2);
    return escapes > 0;
}

} // namespace

bool CheckKeyWhiteFigureAfterBlackMove(TChessboard& board, TMove* out)
{
    // White's answers and Black's replies to them are played on the ply stack's two slots below the board:
    // with fewer than two plies left the second slot would lie outside the stack and its plies would wrap.
    if (!board.PlyStack || board.PliesLeft < 2) return false;
    const int from = board.LastMove.From, to = board.LastMove.To;
    TMove whites[MaxMovesPerPosition];
    const u8 whiteCount = board.GenerateWhiteMovesWithCastling(whites);
    TChessboard* slot1 = board.PlyStack->ChildSlot(board.PliesLeft);
    TChessboard* slot2 = board.PlyStack->ChildSlot((u16)(board.PliesLeft - 1));
    const TChessboard saved1 = *slot1, saved2 = *slot2;
    const auto restore = [&] {
        *slot1 = saved1;
        *slot2 = saved2;
    };
    for (int i = 0; i < whiteCount; ++i) {
        TChessboard& c1 = *slot1;
        c1 = board;
        c1.Parent = &board;
        TMove w = whites[i];
        if (!c1.MakeWhiteMove(&w)) continue;
        TMove replies[ReplyRoom];
        int replyCount = 0;
        if (c1.BlackKingChecker >= 0) {
            replyCount = c1.GenerateBlackCheckEvasions(replies);
        } else {
            for (int sq = 0; sq < 64 && replyCount <= ReplyRoom - 32; ++sq)
                if (IsBlackFigure(c1.Fields[sq])) replyCount += GenerateBlackFigureMoves(c1, sq, replies + replyCount);
        }
        bool refuted = false;
        for (int j = 0; j < replyCount && !refuted; ++j) {
            TChessboard& c2 = *slot2;
            c2 = c1;
            c2.Parent = &c1;
            TMove r = replies[j];
            const i8 made = c2.MakeBlackMove(&r, false);
            refuted = RefutesWhiteMove(c2, replies[j], made, from, to);
        }
        if (!refuted) {
            out[0] = whites[i];
            restore();
            return true;
        }
    }
    restore();
    return false;
}

bool RunKeyWhiteFigureCheck(TChessboard& board)
{
    TMove scratch[1];
    return CheckKeyWhiteFigureAfterBlackMove(board, scratch);
}
