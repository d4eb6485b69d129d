// The steps of the choice of heuristics that do not choose the king rules themselves: the watched-figure
// list of SH_DONTLETFIGUREUNBLOCK beside the key white figure, the statistics of the quiet root moves
// (and the exit when there are none), the sea-snake probe ahead, conflicts between chosen bits,
// SH_ZUGZWANG, SH_SWEEPINGWHITEROOK, the node-flag bits, the register, and the last HeurParams.
#include <cstdlib>
#include <cstring>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardtests/ChoiceHelpers.h"
#include "search/pawnraces/ChoicePawnPredicates.h"
#include "search/heuristicchoice/ChoiceSteps.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/quickmates/QuietWhiteFigureMoves.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "search/boardtests/StalemateTests.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/trialsearches/KeyWhiteFigureChoice.h"
#include "search/pawnraces/PawnStructurePredicates.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/trialsearches/SafeModeDecision.h"
#include "search/trialsearches/SweepingWhiteRook.h"
#include "search/trialsearches/TrialSearches.h"
#include "search/boardtests/UnblockList.h"
#include "search/trialsearches/UnblockTrials.h"
#include "search/kingwalks/WhiteKingWalk.h"
#include "search/boardtests/LineOfPlayTracing.h"

namespace {

constexpr u16 NodeFlagQuietMovesOrBlackAhead = 0x1;
constexpr u16 NodeFlagNoMobileBlackFigure = 0x4000;
constexpr u16 PositionFlagKingWalk = 0x4000;  // read by the root move list
constexpr u32 EdgeRules = SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
constexpr u32 PromotedFigureRules = SH_DONTLETPROMOTEDFIGUREMOVE | SH_DONTLETPROMOTEDQUEENMOVE;

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool Has(const TChessboard& board, u32 bits) { return (board.Heur & bits) != 0; }

// The figures may stay watched only when White is not far ahead in heavy material.
bool WatchedListFits(const TChessboard& board, const TSpecialHeuristicsChoice& choice)
{
    return board.WhiteRooks + choice.Facts.Q <= 2 || choice.Facts.BMAT > (2 * choice.Facts.WMAT) / 3;
}

} // namespace

// Blocked black figures beside the key white figure are watched.
void ChooseStep30(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (!Has(board, SH_KEYWHITEFIGURE) || !board.PlyStack) return;
    u8 fields[24];
    std::memset(fields, 255, sizeof fields);
    const u8 n = FindBlockedBlackFigures(board, fields, 0);
    if (n > 0 && WatchedListFits(board, choice)) SetDontLetFigureUnblockFields(board, n, fields);
}

// No quiet root move: the problem's own settings and the saved node flags end the choice.
void ChooseStep31(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (choice.QuietMoves && !choice.QuietMoves->empty()) return;
    if (board.Problem) ApplyProblemHeuristicOptions(*board.Problem, board);
    board.HeurParams = ComputeHeurParams(board);
    choice.Exit = true;
    choice.ExitResult = choice.RetSaved;
}

// Node flag 0x1: quiet moves with few answers, or Black clearly ahead in material.
void ChooseStep32(TChessboard&, TSpecialHeuristicsChoice& choice)
{
    QuietMoveMap* quiet = choice.QuietMoves;
    size_t few = 0;
    if (quiet) {
        quiet->erase(-1);
        if (!quiet->empty()) {
            const i32 limit = quiet->rbegin()->first / 5;
            for (auto it = quiet->lower_bound(0); it != quiet->end() && it->first <= limit; ++it) few += it->second.size();
        }
    }
    const TChoiceFacts& f = choice.Facts;
    if (few > 0 || (f.BMAT >= 15 && (3 * f.WMAT) / 2 <= f.BMAT)) choice.RetSaved |= NodeFlagQuietMovesOrBlackAhead;
}

void ChooseStep33(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (choice.Facts.KP) board.Heur &= ~(u32)SH_AREKINGSNEAR;
}

// The sea-snake probe: a pattern one White move ahead, or after a White move and Black's forced reply.
void ChooseStep40(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    choice.SeaSnakeAhead = 0;
    if (Has(board, SH_SEASNAKE) || !board.PlyStack || !StateOf(board).bSeaSnakeDetection || board.PliesLeft < 17) return;
    TMove moves[MaxMovesPerPosition];
    u8 count = 0;
    if (board.WhiteKingChecker >= 0) {
        count = board.GenerateWhiteCheckEvasions(moves);
    } else {
        for (int sq = 0; sq < 64; ++sq)
            if (IsWhiteFigure(board.Fields[sq]) && count < MaxMovesPerPosition - 32)
                count = (u8)(count + board.GenerateWhiteFigureMoves(sq, moves + count));
    }
    choice.SeaSnakeAhead = FindSeaSnakeAfterWhiteMove(board, count, moves);
    if (choice.SeaSnakeAhead == 0) choice.SeaSnakeAhead = FindSeaSnakeAfterForcedReply(board);
}

// The watched figures whose trial fails leave the list.
void ChooseStep41(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (Has(board, SH_DONTLETFIGUREUNBLOCK) && board.PlyStack) TrimDontLetFigureUnblockList(board, -1, &choice.TrialCache);
}

// With a sea snake, FindForcedMate goes, and a black king without a flight square is kept strictly on the edge.
void ChooseStep42(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (!Has(board, SH_SEASNAKE) && choice.SeaSnakeAhead == 0) return;
    board.Heur &= ~(u32)SH_FINDFORCEDMATE;
    if (!Has(board, EdgeRules) && !IsKeepKingAlmostStrict(board)) return;
    if (BlackKingHasFlightSquare(board, board.BlackKingFile, board.BlackKingRank)) return;
    board.Heur = (board.Heur & ~EdgeRules) | SH_KEEPKINGONTHEEDGE;
    if (!board.PlyStack) return;
    StateOf(board).KeepKingOnTheEdgeStrict = 1;
    StateOf(board).bKeepKingAllowExceptions = 0;
}

// Recorded first moves make the zugzwang heuristic worth having.
void ChooseStep44(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (board.Problem && board.Problem->FirstMoveMap && !board.Problem->FirstMoveMap->empty()) board.Heur |= SH_ZUGZWANG;
}

// The watched list may be shortened first when the relaxation comes to it.
void ChooseStep45(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (!Has(board, SH_DONTLETFIGUREUNBLOCK) || !board.PlyStack || ClassifyQueenAgainstKingWithThreePawns(board) != 0) return;
    TSearchStateData& d = StateOf(board);
    const bool surrounded = Has(board, SH_ASSERTBLACKKINGSURROUNDED) ||
                            (Has(board, SH_KEEPKINGONTHEEDGE) && d.KeepKingOnTheEdgeStrict != 0 && d.bEdgeEarlySurround != 0);
    if (choice.Facts.OFF > 1 && surrounded) d.bDLFUReducible = 1;
    if (choice.Facts.WMAT > choice.Facts.BMAT) d.bDLFUReducible = 1;
}

// A key figure on a diagonal through the black figure kept on the main diagonal is no key figure.
void ChooseStep49(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if ((board.Heur & (SH_DONTLEAVEMAINDIAGONAL | SH_KEYWHITEFIGURE)) != (SH_DONTLEAVEMAINDIAGONAL | SH_KEYWHITEFIGURE) || !board.PlyStack)
        return;
    const TSearchStateData& d = StateOf(board);
    const int diagonal = d.MainDiagonalBlackField, key = d.KeyWhiteFigureField;
    if (diagonal > 63 || key > 63) return;
    if (std::abs(SquareFile(diagonal) - SquareFile(key)) == std::abs(SquareRank(diagonal) - SquareRank(key)))
        board.Heur &= ~(u32)SH_KEYWHITEFIGURE;
}

void ChooseStep50(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (Has(board, SH_SINGLEQUEENMATE)) board.Heur &= ~(u32)(SH_FINDFORCEDMATE | SH_REDUCTIONTOGLOBREGPOS);
}

// Node flag 0x4000: no mobile black figure against two white officers, one of them heavy.
void ChooseStep51(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (choice.Facts.MOB == 0 && choice.Facts.OFFNOW >= 2 && board.WhiteRooks + board.WhiteQueens >= 1)
        choice.RetSaved |= NodeFlagNoMobileBlackFigure;
}

// The white king can walk to the black king, now or after a forced line.
void ChooseStep53(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (!board.PlyStack) return;
    if (CanWhiteKingWalkToBlackKing(board, 1) || CanReachWhiteKingWalkPosition(board, 1)) board.PositionFlags |= PositionFlagKingWalk;
}

// The sweeping rook; when the same rook is the key figure, one of the two rules goes.
void ChooseStep54(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (!board.PlyStack || !IsSweepingWhiteRookPosition(board)) return;
    board.Heur |= SH_SWEEPINGWHITEROOK;
    if (!Has(board, SH_KEYWHITEFIGURE)) return;
    const int key = StateOf(board).KeyWhiteFigureField;
    if (key > 63 || board.Fields[key] != WROOK) return;
    if (board.WhiteRooks != 1 && SquareRank(key) != 0) return;
    if (PrefersSweepingRookToKeyFigure(board)) board.Heur &= ~(u32)SH_KEYWHITEFIGURE;
    else board.Heur &= ~(u32)SH_SWEEPINGWHITEROOK;
}

// The doubtful-position analysis: the safe-mode decision, which on one path makes the edge rules strict
// instead. A strict edge rule it adds must still leave White a mate beside a promoted-figure rule, or the
// promoted-figure rules go.
void ChooseStep56(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (!board.Problem || board.Problem->bRemoveDoubtfulPending != 0 || !board.PlyStack) return;
    const bool edgeBefore = Has(board, SH_KEEPKINGONTHEEDGE);
    // Switched to safe mode, the solve no longer trusts what it stored under its heuristics before: those
    // results are dropped (the register step).
    if (DecideSafeMode(board, choice.SeaSnakeAhead != 0 ? 1 : 0, &choice.TrialCache)) board.Problem->bRemoveDoubtfulPending = 1;
    if (edgeBefore || !Has(board, SH_KEEPKINGONTHEEDGE) || !Has(board, PromotedFigureRules)) return;
    const u32 rule = Has(board, SH_DONTLETPROMOTEDFIGUREMOVE) ? (u32)SH_DONTLETPROMOTEDFIGUREMOVE : (u32)SH_DONTLETPROMOTEDQUEENMOVE;
    // The trial search keeps the key-figure heuristic beside the edge rule by the trial searches' one rule:
    // off the root, and at the root unless the sweeping white rook pattern stands.
    if (!PassesTrialSearchWithHeuristics(board, rule | SH_KEEPKINGONTHEEDGE, &choice.TrialCache, 0))
        board.Heur &= ~PromotedFigureRules;
}

// HeurParams as chosen so far; the doubtful results of this heuristic setting are dropped when a step
// asked for it, and the positions the problem knows mated go into the register.
// The doubtful results dropped are those of the setting just chosen, as the register's own description of
// this call has it, not those of the key 0, 0 that the step's list names: under 0, 0 the register keeps the
// no-mate bounds of the searches without heuristics, which are exact, so emptying them would lose proved
// results while the doubtful ones of this setting, which the pending flag asks to drop, stayed in place.
void ChooseStep59(TChessboard& board, TSpecialHeuristicsChoice&)
{
    board.HeurParams = ComputeHeurParams(board);
    if (!board.Problem) return;
    if (board.Problem->bRemoveDoubtfulPending)
        if (TAggregatedTemporaryChessboardRegister* reg = TemporaryRegisterOf(board))
            if (board.Heur != 0) reg->RemoveDoubtful(board.Heur, board.HeurParams);
    board.Problem->InsertPositionIntoRegister(board);
}

// The watched list is marked as set at the root.
void ChooseStep61(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (!Has(board, SH_DONTLETFIGUREUNBLOCK) || !board.PlyStack) return;
    TSearchStateData& d = StateOf(board);
    if (CountBlackPawnsInUnblockList(board) != 0) d.bUnblockListHasPawns = 1;
    d.bUnblockListSetAtRoot = 1;
    d.UnblockInitPlies = board.PliesLeft;
}

// After the forced two-ply line: a key figure chosen there, and the black figures blocked there (not the one
// that made Black's reply) are watched.
void ChooseStep62(TChessboard& board, TSpecialHeuristicsChoice&)
{
    if (!board.PlyStack) return;
    TChessboard* line = FindForcedExchangeLine(board);
    if (!line) return;
    if (!Has(board, SH_KEYWHITEFIGURE)) {
        ChooseKeyWhiteFigure(*line);
        if ((line->Heur & SH_KEYWHITEFIGURE) && line->Parent && StateOf(board).KeyWhiteFigureField != line->Parent->LastMove.To)
            board.Heur |= SH_KEYWHITEFIGURE;
    }
    u8 fields[24];
    std::memset(fields, 255, sizeof fields);
    const u8 n = FindBlockedBlackFigures(*line, fields, 0);
    if (n == 0) return;
    u8 kept[24];
    u8 count = 0;
    for (int i = 0; i < n && i < 8; ++i)
        if (fields[i] != line->LastMove.To) kept[count++] = fields[i];
    if (Has(board, SH_DONTLETFIGUREUNBLOCK)) {
        for (int i = 0; i < count; ++i) AddDontLetFigureUnblockSquare(board, kept[i]);
    } else {
        SetDontLetFigureUnblockFields(board, count, kept);
    }
}

// Every black figure is watched when White's figures have no quiet alternative to the key figure.
void ChooseStep63(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if ((board.Heur & (SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK)) != (SH_KEYWHITEFIGURE | SH_DONTLETFIGUREUNBLOCK)) return;
    if (Has(board, SH_SEASNAKE) || choice.SeaSnakeAhead != 0 || choice.Facts.OFFNOW <= 1 || !board.PlyStack || !board.Problem) return;
    // Both tests only read the board; the cheap one goes first.
    if (ClassifyForcedLinePosition(board) <= 1 || HasWhiteFigureMoveWithoutFailingReply(board) != 0) return;
    ListAllBlackFiguresForUnblock(board);
    TrimDontLetFigureUnblockList(board, -1, &choice.TrialCache);
    board.Problem->bRemoveDoubtfulPending = 1;
}

// The pendulum figures of a sea snake with exits are not watched.
void ChooseStep64(TChessboard& board, TSpecialHeuristicsChoice& choice)
{
    if (!Has(board, SH_DONTLETFIGUREUNBLOCK) || !board.PlyStack) return;
    if (!Has(board, SH_SEASNAKE) && choice.SeaSnakeAhead == 0) return;
    const TSeaSnakeRecord& record = StateOf(board).SeaSnakeRecord;
    if (record.FigureHasExits != 0) RemoveRecordFiguresFromUnblockList(board, &record);
}

// The last HeurParams; the frame adds the global-register bit to the saved node flags it returns.
void ChooseStep67(TChessboard& board, TSpecialHeuristicsChoice&)
{
    board.HeurParams = ComputeHeurParams(board);
}
