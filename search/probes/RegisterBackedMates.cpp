// The register-backed short mate searches of the position test.
#include "search/probes/RegisterBackedMates.h"
#include "search/shortsearches/ShortMateRegister.h"

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/probes/ChecksOnlyMate.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/boardfacts/WhiteCaptures.h"

namespace {

// Register depths of the questions: a mate in two, and the extension's mate in three.
constexpr u16 TwoMovePlies = 3;
constexpr u16 ThreeMovePlies = 5;

u8 GenerateBlackReplies(const TChessboard& board, TMove* out) { return GenerateFullBlackMoveList(board, out); }

// White's second move of the extension: a check after which Black has at most two legal replies, each
// running into a mate in one. `grandchild` has Black's reply made, White to move.
bool IsReplyAnsweredByForcingCheck(TChessboard& grandchild)
{
    TMove checks[MaxMovesPerPosition];
    const u8 n = grandchild.GenerateWhiteMovesWithCastling(checks);
    for (int i = 0; i < n; ++i) {
        TChessboard& next = CopyIntoChildSlot(grandchild);
        TMove m = checks[i];
        if (!next.MakeWhiteMove(&m) || next.BlackKingChecker < 0) continue;
        TMove replies[MaxMovesPerPosition];
        u8 count = GenerateBlackReplies(next, replies);
        count = KeepLegalBlackMoves(next, replies, count);
        if (count >= 3) continue;
        if (count == 0) return true;  // in check: mate (stalemate cannot happen after a check)
        bool answered = true;
        for (int j = 0; j < count && answered; ++j) {
            TChessboard& after = CopyIntoChildSlot(next);
            TMove r = replies[j];
            // A refused evasion (0) leaves a copy that is no position of the game; it is never asked for a
            // mate, and the second move is not counted as forcing.
            answered = after.MakeBlackMove(&r, false) > 0 && after.HasWhiteMateInOne();
        }
        if (answered) return true;
    }
    return false;
}

enum class TCandidates { Checks, AllMoves, ForcingMoves };

struct TMateSearchOutcome {
    bool Mate = false;
    bool Extended = false;  // the mate used the extension
    bool Exact = true;      // a failure rests only on proofs
    TMove FirstMove{};      // the mating first move
};

// One candidate's play: every Black reply is answered by a mate in one or, with `extend`, by the
// extension. `extended` is set when the extension was tried; `exact` is cleared when a -1 of make-move
// refuted the candidate.
bool IsCandidateMating(TChessboard& child, bool extend, bool& extended, bool& exact)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(child, replies);
    bool anyReply = false;
    for (int i = 0; i < n; ++i) {
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove r = replies[i];
        const i8 made = grandchild.MakeBlackMove(&r, false);
        if (made == 0) continue;
        anyReply = true;
        if (made != 1) {
            exact = false;
            return false;
        }
        if (grandchild.HasWhiteMateInOne()) continue;
        if (!extend || grandchild.PliesLeft <= 1) return false;
        extended = true;
        if (!IsReplyAnsweredByForcingCheck(grandchild)) return false;
    }
    // No legal reply: mate when in check, stalemate (no mate) otherwise.
    return anyReply || child.BlackKingChecker >= 0;
}

u8 CollectCandidates(const TChessboard& board, TCandidates kind, TMove* out)
{
    if (kind == TCandidates::Checks) return board.GenerateWhiteMovesWithCastling(out);
    // Every White move, castling included (the figures' generator lists it for the king on e1). Left out, a
    // mate whose first move is castling would not be found, and the failure this search stores in the register
    // would call a position with a mate "no mate" there: a wrong fact the later searches would read.
    if (kind == TCandidates::AllMoves) return GenerateFullWhiteMoveList(board, out);
    u8 n = board.GenerateWhiteMovesWithCastling(out);
    const int wk = board.WhiteKingSquare(), bk = board.BlackKingSquare();
    if (KingDistance(SquareFile(wk), SquareRank(wk), SquareFile(bk), SquareRank(bk)) <= 2) {
        TMove kingMoves[MaxMovesPerPosition];
        const u8 k = board.GenerateWhiteKingMoves(SquareFile(wk), SquareRank(wk), kingMoves);
        for (int i = 0; i < k && n < MaxMovesPerPosition; ++i)
            if (KingDistance(SquareFile(kingMoves[i].To), SquareRank(kingMoves[i].To), SquareFile(bk), SquareRank(bk)) == 2)
                out[n++] = kingMoves[i];
    }
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(board.Fields[sq])) continue;
        TMove captures[MaxMovesPerPosition];
        const u8 c = GenerateWhiteFigureCaptures(board, sq, captures);
        for (int i = 0; i < c && n < MaxMovesPerPosition; ++i) {
            const u8 taken = board.Fields[captures[i].To];
            const u8 type = FigureType(taken);
            if (!IsBlackFigure(taken) || type == FT_PAWN || type == FT_KING) continue;
            if (DoesWhiteFigureReachBlackKingZone(board, captures[i].To)) out[n++] = captures[i];
        }
    }
    return n;
}

TMateSearchOutcome SearchCandidates(TChessboard& board, TCandidates kind, bool extend)
{
    TMateSearchOutcome outcome;
    TMove moves[MaxMovesPerPosition];
    const u8 n = CollectCandidates(board, kind, moves);
    for (int i = 0; i < n; ++i) {
        // A stop or skip ends the search with no mate claimed and its failure unproved: a stop must land
        // within 100 ms, and the search over every first move and its replies can run longer.
        if (ShouldLeaveProbe(board)) {
            outcome.Exact = false;
            return outcome;
        }
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        bool extended = false;
        if (IsCandidateMating(child, extend, extended, outcome.Exact)) {
            outcome.Mate = true;
            outcome.Extended = extended;
            outcome.FirstMove = moves[i];
            return outcome;
        }
    }
    return outcome;
}

bool RunExtendedSearch(TChessboard& board, TCandidates kind, bool storeFailure, bool lookUp = true, bool recordMove = false)
{
    if (!board.PlyStack) return false;
    if (lookUp) {
        const int known = ProbeShortMateRegister(board, ThreeMovePlies);
        if (known >= 0) return known == 1;
    }
    const TMateSearchOutcome outcome = SearchCandidates(board, kind, true);
    if (outcome.Mate) {
        if (recordMove) board.PlyStack->SearchState.Data.LastMatingMove = outcome.FirstMove;
        StoreShortMateResult(board, outcome.Extended ? ThreeMovePlies : TwoMovePlies, true, true);
        return true;
    }
    // The extension only ever adds mates, so a failure is "no mate in two", whatever the extension saw.
    if (storeFailure) StoreShortMateResult(board, TwoMovePlies, false, outcome.Exact);
    return false;
}

} // namespace

bool HasWhiteMateInTwoWithCastling(TChessboard& board)
{
    if (!board.PlyStack) return false;
    const int known = ProbeShortMateRegister(board, TwoMovePlies);
    if (known >= 0) return known == 1;
    if (!SearchCandidates(board, TCandidates::Checks, false).Mate) return false;
    StoreShortMateResult(board, TwoMovePlies, true, true);
    return true;
}

bool HasWhiteMateInTwoExtended(TChessboard& board) { return RunExtendedSearch(board, TCandidates::AllMoves, true); }

bool HasWhiteCheckingMateInThree(TChessboard& board)
{
    return RunExtendedSearch(board, TCandidates::AllMoves, true, false, true);
}

bool HasWhiteMateInThreeByForcingMoves(TChessboard& board)
{
    return RunExtendedSearch(board, TCandidates::ForcingMoves, false);
}

bool HasWhiteMateWithSingleEscapes(TChessboard& board, u16 depthLimit)
{
    return SearchForcingLineMate(board, depthLimit, TForcingLine::SingleEscapes, false);
}

template <bool LogMoves>
bool CheckAssertBlackKingSurrounded(TChessboard& board)
{
    if (!board.PlyStack) return false;
    // The test's own mate probes run as a nested position test: the moves log stays silent while they
    // run, with the moves log on or off, so that both leave the same state to the probes.
    TSearchStateData& data = board.PlyStack->SearchState.Data;
    ++data.SpecialHeuristicsTestDepth;
    struct TLeave {
        TSearchStateData& D;
        ~TLeave() { --D.SpecialHeuristicsTestDepth; }
    } leave{data};
    if (!(board.Heur & SH_ASSERTBLACKKINGSURROUNDED)) return false;
    auto freeFields = [](TChessboard& b) {
        const int king = b.BlackKingSquare();
        b.Fields[king] = EMPTY;
        const int n = CountBlackKingFreeFields(b);
        b.Fields[king] = BKING;
        return n;
    };
    if (freeFields(board) < 5) return false;
    if (board.Parent && freeFields(*board.Parent) < 5) return false;
    bool mate;
    if (board.PliesLeft <= 1) {
        mate = board.HasWhiteMateInOne();
    } else if (board.PliesLeft <= 3) {
        mate = HasWhiteMateInTwoWithCastling(board);
    } else {
        TChessboard& copy = *board.PlyStack->ChildSlot(board.PliesLeft);
        copy = board;
        copy.PliesLeft = 3;
        mate = HasWhiteMateInTwoWithCastling(copy);
    }
    if (mate) return false;
    // In the logging form the refusal is the prune reason and the doubtful reason that the moves log prints
    // behind the doubtful node result it leads to, so that the line names this heuristic; the silent form
    // writes neither.
    if constexpr (LogMoves) {
        data.LastPruneReason = SH_ASSERTBLACKKINGSURROUNDED;
        data.DoubtfulReason = SH_ASSERTBLACKKINGSURROUNDED;
    }
    return true;
}

template bool CheckAssertBlackKingSurrounded<true>(TChessboard&);
template bool CheckAssertBlackKingSurrounded<false>(TChessboard&);
