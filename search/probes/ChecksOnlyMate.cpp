// The checks-only mate search and its single-defence counters.
#include "search/probes/ChecksOnlyMate.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/probes/ForcingLineMates.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

// Depths are odd for White to move; each check and its defence take two plies, so the line is at
// most bound / 2 + 1 White moves deep.
constexpr u16 LastWhitePly = 1;

int Sign(int v) { return (v > 0) - (v < 0); }

// A check Black can simply take: by a figure other than the king, or by the king when nothing
// else guards the checker.
bool CanBlackTakeChecker(const TChessboard& board, const TMove& m, int king)
{
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    u8 attacker;
    if (board.FindBlackAttackerOfFieldWithoutFigure(tf, tr, &attacker, m.From)) return true;
    if (std::max(std::abs(tf - SquareFile(king)), std::abs(tr - SquareRank(king))) != 1) return false;
    TChessboard probe = board;
    probe.Fields[m.From] = EMPTY;
    probe.Fields[king] = EMPTY;
    return !probe.IsFieldAttackedByWhiteByScan(tf, tr);
}

// Checks that cannot lead anywhere are dropped before any move is made.
bool PassesCheckFilters(const TChessboard& board, const TMove& m)
{
    const int king = board.BlackKingSquare();
    int dx = 0, dy = 0;
    const int slider = FindWhiteSliderBehindOnBlackKingLine(board, m.From, king, dx, dy);
    // A mover staying on its line to the king opens nothing: it is the checker, if any. No discovered checker
    // stands behind it, so there is no field for the after-move test to look at (a fixed field such as a1
    // would test some unrelated square); the direct test judges what the move risks, Black taking the mover.
    if (slider < 0 || IsMoveAlongDirection(m, dx, dy)) return !CanBlackTakeChecker(board, m, king);
    TChessboard probe = board;
    u8 mover = probe.Fields[m.From];
    if (mover == WPAWN && SquareRank(m.To) == 7) mover = WQUEEN;
    probe.Fields[m.From] = EMPTY;
    probe.Fields[m.To] = mover;
    return !probe.IsFieldAttackedByBlackExceptKing(SquareFile(slider), SquareRank(slider));
}

// The members of the forcing-line family differ in which moves they try, how they count Black's
// defences and whether a sacrifice may be followed (see TForcingLine).
constexpr bool UsesCheckFilter(TForcingLine kind) { return kind != TForcingLine::OnlyDefence; }
constexpr bool CountsEscapesFromMateInOne(TForcingLine kind) { return kind == TForcingLine::SingleEscapes; }

template <TForcingLine Kind>
bool TryCheckingMoves(TChessboard& board, u16 depth);

template <TForcingLine Kind>
bool StepSearch(TChessboard& board, u16 depth)
{
    if (board.HasWhiteMateInOne()) return true;
    return TryCheckingMoves<Kind>(board, depth);
}

// The search goes on after Black's defence through the family member's own recursive step.
template <TForcingLine Kind>
bool NextStep(TChessboard& board, u16 depth)
{
    switch (Kind) {
    case TForcingLine::ChecksOnly: return SearchChecksOnlyMateStep(board, depth);
    case TForcingLine::SingleEscapes: return SearchChecksOnlyMateThoroughStep(board, depth);
    case TForcingLine::Sacrifices: return SearchChecksOnlyMateWithSacrificesStep(board, depth);
    case TForcingLine::OnlyDefence: return SearchOnlyDefenceMateStep(board, depth);
    }
    return false;
}

template <TForcingLine Kind>
u8 CountDefences(TChessboard& child, TMove& defence)
{
    const bool inCheck = child.BlackKingChecker >= 0;
    if (CountsEscapesFromMateInOne(Kind))
        return inCheck ? FindOnlyBlackReplyAvoidingMateInOne(child, defence)
                       : (u8)(HasOnlyOneBlackReplyAvoidingMateInOne(child, defence) ? OD_ONE : OD_NONE);
    return inCheck ? FindOnlyBlackDefenceExceptToField(child, defence, -1)
                   : (u8)(FindOnlyBlackDefence(child, defence) ? OD_ONE : OD_NONE);
}

// A capture by a white figure that the filter found unsafe may still be played when White keeps a
// queen besides the mover and the black king has at most one free field.
bool IsAdmittedSacrifice(const TChessboard& board, const TMove& m)
{
    if (board.WhiteQueens == 0 || board.Fields[m.To] == EMPTY) return false;
    if (board.Fields[m.From] == WQUEEN && board.WhiteQueens < 2) return false;
    TChessboard lifted = board;
    lifted.Fields[board.BlackKingSquare()] = EMPTY;
    return CountBlackKingFreeFields(lifted) <= 1;
}

template <TForcingLine Kind>
bool TryCheckingMove(TChessboard& board, TMove m, u16 depth)
{
    bool sacrifice = false;
    if (UsesCheckFilter(Kind) && !PassesCheckFilters(board, m)) {
        if (Kind != TForcingLine::Sacrifices || !IsAdmittedSacrifice(board, m)) return false;
        sacrifice = true;
    }
    TChessboard& child = CopyIntoChildSlot(board);
    if (!child.MakeWhiteMove(&m)) return false;
    TMove defence{};
    const u8 code = CountDefences<Kind>(child, defence);
    if (code == OD_MATED) return true;
    if (code != OD_ONE) return false;
    if (UsesCheckFilter(Kind) && defence.To == m.To && !sacrifice) return false;
    TChessboard& grandchild = CopyIntoChildSlot(child);
    if (grandchild.MakeBlackMove(&defence, false) <= 0) return false;
    return NextStep<Kind>(grandchild, (u16)(depth - 2));
}

template <TForcingLine Kind>
bool TryCheckingMoves(TChessboard& board, u16 depth)
{
    depth = std::min(depth, board.PliesLeft);
    // Even or spent depths end here too, so no line outlives the board's plies.
    if (depth <= LastWhitePly || !board.PlyStack || !board.IsWhiteToMove()) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = board.GenerateWhiteMovesWithCastling(moves);
    for (int i = 0; i < n; ++i)
        if (TryCheckingMove<Kind>(board, moves[i], depth)) return true;
    return false;
}

template <TForcingLine Kind>
bool SearchForcingLine(TChessboard& board, u16 depth, bool mateInOneFirst)
{
    return mateInOneFirst ? StepSearch<Kind>(board, depth) : TryCheckingMoves<Kind>(board, depth);
}

// The counters' common walk over Black's replies.
template <bool FreeFieldShortcut, bool EveryReplyTested>
u8 CountOnlyDefence(TChessboard& board, TMove& defence, i8 excludedField)
{
    if (!board.PlyStack) return OD_NONE;
    const bool inCheck = board.BlackKingChecker >= 0;
    if (FreeFieldShortcut) {
        TChessboard lifted = board;
        lifted.Fields[board.BlackKingSquare()] = EMPTY;
        if (CountBlackKingFreeFields(lifted) > (excludedField >= 0 ? 2 : 1)) return OD_NONE;
    }
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(board, replies);
    if (n == 0) return inCheck ? OD_MATED : OD_NONE;
    const int king = board.BlackKingSquare();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        TMove reply = replies[i];
        if (reply.To == (u8)excludedField) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        const i8 made = child.MakeBlackMove(&reply, false);
        if (made == 0) continue;
        if (made < 0) return OD_NONE;
        const bool tested = EveryReplyTested || (inCheck && reply.To != (u8)board.BlackKingChecker && reply.From != king);
        if (tested && child.PliesLeft > 0 && child.HasWhiteMateInOne()) continue;
        defence = replies[i];
        if (++count > 1) return OD_NONE;
    }
    if (count == 1) return OD_ONE;
    return inCheck ? OD_MATED : OD_NONE;
}

} // namespace

int FindWhiteSliderBehindOnBlackKingLine(const TChessboard& board, int from, int king, int& dx, int& dy)
{
    const int ff = SquareFile(from), fr = SquareRank(from), kf = SquareFile(king), kr = SquareRank(king);
    const int df = ff - kf, dr = fr - kr;
    if (df != 0 && dr != 0 && df != dr && df != -dr) return -2;  // not on a line with the king
    dx = Sign(df);
    dy = Sign(dr);
    for (int f = kf + dx, r = kr + dy; f != ff || r != fr; f += dx, r += dy)
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return -2;  // blocked before the mover
    const bool diagonal = dx != 0 && dy != 0;
    for (int f = ff + dx, r = fr + dy; (unsigned)f < 8 && (unsigned)r < 8; f += dx, r += dy) {
        const u8 code = board.Fields[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        const bool slides = code == WQUEEN || (diagonal ? code == WBISHOP : code == WROOK);
        return slides ? MakeSquare(f, r) : -2;
    }
    return -2;
}

bool SearchChecksOnlyMate(TChessboard& board, u16 bound)
{
    return TryCheckingMoves<TForcingLine::ChecksOnly>(board, bound);
}

bool SearchChecksOnlyMateStep(TChessboard& board, u16 depth) { return StepSearch<TForcingLine::ChecksOnly>(board, depth); }

bool SearchChecksOnlyMateThoroughStep(TChessboard& board, u16 depth)
{
    return StepSearch<TForcingLine::SingleEscapes>(board, depth);
}

bool SearchForcingLineMate(TChessboard& board, u16 depth, TForcingLine kind, bool mateInOneFirst)
{
    switch (kind) {
    case TForcingLine::ChecksOnly: return SearchForcingLine<TForcingLine::ChecksOnly>(board, depth, mateInOneFirst);
    case TForcingLine::SingleEscapes: return SearchForcingLine<TForcingLine::SingleEscapes>(board, depth, mateInOneFirst);
    case TForcingLine::Sacrifices: return SearchForcingLine<TForcingLine::Sacrifices>(board, depth, mateInOneFirst);
    case TForcingLine::OnlyDefence: return SearchForcingLine<TForcingLine::OnlyDefence>(board, depth, mateInOneFirst);
    }
    return false;
}

u8 FindOnlyBlackDefenceExceptToField(TChessboard& board, TMove& defence, i8 excludedField)
{
    return CountOnlyDefence<true, false>(board, defence, excludedField);
}

bool FindOnlyBlackDefence(TChessboard& board, TMove& defence)
{
    return CountOnlyDefence<true, false>(board, defence, -1) == OD_ONE;
}

u8 FindOnlyBlackReplyAvoidingMateInOne(TChessboard& board, TMove& defence)
{
    return CountOnlyDefence<false, true>(board, defence, -1);
}

bool HasOnlyOneBlackReplyAvoidingMateInOne(TChessboard& board, TMove& defence)
{
    return CountOnlyDefence<false, true>(board, defence, -1) == OD_ONE;
}
