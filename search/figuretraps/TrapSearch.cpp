#include "search/figuretraps/TrapSearch.h"

#include <algorithm>
#include <set>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/Attackers.h"
#include "search/quickmates/MateInThreeCandidates.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardfacts/RefusedSquaresMate.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

// A mate test on a White-to-move board capped at `cap` plies: the board itself when it has no more,
// else a copy in its child slot that keeps the board's place in the parent chain.
template <typename TSearch>
bool CappedMate(TChessboard& board, u16 cap, TSearch search)
{
    if (board.PliesLeft == 1) return board.HasWhiteMateInOne();
    if (board.PliesLeft <= cap) return search(board);
    TChessboard& copy = *board.PlyStack->ChildSlot(board.PliesLeft);
    copy = board;
    copy.PliesLeft = cap;
    return search(copy);
}

// The square of the white slider that pins the black figure on `pinned` against its king; -1 none.
int FindPinner(const TChessboard& b, int pinned)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, pf = SquareFile(pinned), pr = SquareRank(pinned);
    if (!AreOnOneLine(kf, kr, pf, pr)) return -1;
    const int sf = Sign(pf - kf), sr = Sign(pr - kr);
    for (int x = pf + sf, y = pr + sr; IsOnBoard(x, y); x += sf, y += sr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        const bool aimed = (sf == 0 || sr == 0) ? IsWhiteLineSlider(code) : IsWhiteDiagonalSlider(code);
        return aimed ? MakeSquare(x, y) : -1;
    }
    return -1;
}

// A capture that gives no check is worth trying only when it takes more than a pawn and stays on a
// square Black cannot take back.
bool IsCaptureWorthTrying(const TChessboard& before, const TChessboard& after, const TMove& m)
{
    if (after.BlackKingChecker >= 0) return true;
    if ((before.Fields[m.To] & 31) < 4) return false;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if (KingDistance(tf, tr, after.BlackKingFile, after.BlackKingRank) == 1 && !IsFieldAttackedByWhite(after, tf, tr)) return false;
    u8 taker;
    return !after.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker);
}

// After the capture every Black reply runs into a mate (or Black, in check, has no reply).
bool CaptureWins(TChessboard& grand)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(grand, replies);
    bool anyReply = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& reply = CopyIntoChildSlot(grand);
        TMove r = replies[i];
        const i8 made = reply.MakeBlackMove(&r, false);
        if (made == 0) continue;
        if (made < 0) return false;
        anyReply = true;
        if (!CappedMate(reply, 9, [](TChessboard& x) { return HasWhiteMateInThreeWithCandidatesNoLookup(x); })) return false;
    }
    return anyReply || grand.BlackKingChecker >= 0;
}

// The first White capture on the child (White to move) that wins; stored in FoundWhiteMove.
bool FindWinningCapture(TChessboard& child, TMove& found)
{
    // The capture, a Black reply and White's mate need three plies.
    if (child.PliesLeft < 3) return false;
    TMove captures[MaxMovesPerPosition];
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(child.Fields[sq])) continue;
        const u8 n = GenerateWhiteFigureCaptures(child, sq, captures);
        for (int i = 0; i < n; ++i) {
            TChessboard& grand = CopyIntoChildSlot(child);
            TMove m = captures[i];
            if (!grand.MakeWhiteMove(&m) || !IsCaptureWorthTrying(child, grand, captures[i])) continue;
            if (CaptureWins(grand)) {
                found = captures[i];
                child.PlyStack->SearchState.Data.FoundWhiteMove = found;
                return true;
            }
        }
    }
    return false;
}

struct TRefutation {
    bool Found = false;
    bool MoveKnown = false;
    TMove Move{};
    u8 Level = 0;
};

TRefutation RefuteMove(TChessboard& child, const TMove& blackMove, TFieldList<23>& guards, TFieldList<23>& mateSquares,
                       TFieldList<23>& pawnMates)
{
    TRefutation r;
    if (HasWhiteMateInOneWithRefusedSquares(child)) {
        // The mate-in-one test leaves its move in LastMatingMove (its other callers read it there); the trap
        // test keeps the refutation it found in FoundWhiteMove, the mate here as the winning capture below.
        TSearchStateData& s = child.PlyStack->SearchState.Data;
        s.FoundWhiteMove = s.LastMatingMove;
        const TMove mate = s.FoundWhiteMove;
        CollectWhiteFiguresOfMate(child, guards, mate);
        if (mate.To == blackMove.To) mateSquares.AddUnique(mate.To);
        if (mate.To >= 16 && (child.Fields[mate.To - 8] == WPAWN || child.Fields[mate.To - 16] == WPAWN)) pawnMates.AddUnique(mate.To);
        return {true, true, mate, 0};
    }
    // The short mate of the trap analysis: three moves at most, White's second a check that leaves Black two
    // replies or fewer. The register-backed mate in three that this test asks for is that checking mate in
    // three, whose only caller is this capped trap test. Its first move is left in the mating move field and
    // is the refutation.
    if (CappedMate(child, 5, [](TChessboard& x) { return HasWhiteCheckingMateInThree(x); })) {
        if (child.PliesLeft > 1) return {true, true, child.PlyStack->SearchState.Data.LastMatingMove, 1};
        // With one ply left the plain mate in one records no move, yet the refutation's from square joins
        // the guards and its king retake ends the test as at every level: the mate-in-one search with the
        // same candidates names the move.
        TMove mate{};
        if (child.FindWhiteMateInOne(&mate)) return {true, true, mate, 1};
        return {true, false, {}, 1};
    }
    TMove capture;
    if (FindWinningCapture(child, capture)) return {true, true, capture, 2};
    return r;
}

void AppendPinnerOfFigure(const TChessboard& b, int square, TFieldList<23>& guards)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!IsLineBetweenEmpty(b.Fields, SquareFile(square), SquareRank(square), kf, kr)) return;
    const int pinner = FindPinner(b, square);
    if (pinner >= 0) guards.AddUnique((u8)pinner);
}

}  // namespace

u8 CollectWhiteFiguresOfMate(TChessboard& board, TFieldList<23>& list, const TMove& mate)
{
    if (!board.PlyStack) return 0;
    TChessboard& after = CopyIntoChildSlot(board);
    TMove m = mate;
    if (!after.MakeWhiteMove(&m)) return 0;
    u8 added = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = after.BlackKingFile + df, r = after.BlackKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r) || IsBlackFigure(after.Fields[MakeSquare(f, r)])) continue;
            u8 white[16];
            if (after.ListWhiteFiguresAttackingField(f, r, white) == 1 && list.AddUnique((u8)(white[0] & 63))) ++added;
        }
    u8 black[16];
    const u8 n = ListBlackFiguresAttackingFieldMarkPinned(after, SquareFile(mate.To), SquareRank(mate.To), black);
    for (int i = 0; i < n && i < 16; ++i) {
        if (!(black[i] & TChessboard::AttackerPinnedMark)) continue;
        const int pinner = FindPinner(after, black[i] & 63);
        if (pinner >= 0 && list.AddUnique((u8)pinner)) ++added;
    }
    return added;
}

bool IsBlackFigureTrappedBySearch(TChessboard& board, int square, TFieldList<23>& guards, TFieldList<23>& mateSquares,
                                  TFieldList<23>& pawnMates, u8* level)
{
    if (!board.PlyStack) return false;
    TChessboard& b = board.IsWhiteToMove() ? MakeWhitePassChild(board) : board;
    // A Black move and White's answer need two plies: with fewer, F's moves would be made on a board whose
    // ply count wraps below zero, in a slot past the end of the ply stack. None can be tried then, and a
    // figure whose moves were never tried is not called trapped (that would be a verdict taken on no look).
    if (b.PliesLeft < 2 || !IsBlackFigure(b.Fields[square])) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackFigureMoves(b, square, moves);
    std::set<int> refuters;
    bool examined = false;
    u8 deepest = 0;
    const int whiteKing = b.WhiteKingSquare();
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (child.MakeBlackMove(&m, false) != 1) continue;
        examined = true;
        const TRefutation r = RefuteMove(child, moves[i], guards, mateSquares, pawnMates);
        if (!r.Found) return false;
        // The king taking the figure back on its new square is no hold on it.
        if (r.MoveKnown && r.Move.From == whiteKing && r.Move.To == moves[i].To) return false;
        if (r.MoveKnown) refuters.insert(r.Move.From);
        deepest = std::max(deepest, r.Level);
    }
    for (int sq : refuters) guards.AddUnique((u8)sq);
    // The pinner holds the figure only when it had no move at all.
    if (!examined) AppendPinnerOfFigure(b, square, guards);
    if (level && deepest > *level) *level = deepest;
    return true;
}
