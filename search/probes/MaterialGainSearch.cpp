#include "search/probes/MaterialGainSearch.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/DepthLimitedMateSearch.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/KingZone.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/shortsearches/MaterialAndCounterplay.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/searchstate/SearchRecursion.h"

namespace {

u8 Value(u8 code) { return FigureValueByType[code & 31]; }

// The value of the figure the move takes: the unit on its target, or for an en-passant capture (a pawn
// moving to another file onto an empty field) the pawn beside it, which the target field does not show.
u8 TakenValue(const TChessboard& b, const TMove& m)
{
    const u8 onTarget = b.Fields[m.To];
    if (onTarget == EMPTY && (b.Fields[m.From] & 31) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To)) return Value(FT_PAWN);
    return Value(onTarget);
}

// The rating of a white promotion onto `to` by the promotion-gain evaluation; -1 when the pawn may not
// go there.
int RateWhitePromotion(const TChessboard& b, int from, int to)
{
    const TPromotionGain g = EvaluateWhitePawnPromotionGain(b, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to));
    return g.Found ? g.Gain : -1;
}

int BestWhitePromotionAnswer(TChessboard& b)
{
    int best = 0;
    for (int p = 48; p < 56; ++p) {
        if (b.Fields[p] != WPAWN) continue;
        for (int side : {-1, 1}) {
            const int file = SquareFile(p) + side;
            if (file < 0 || file > 7 || !IsBlackFigure(b.Fields[p + 8 + side]) || b.Fields[p + 8 + side] == BKING) continue;
            const int r = RateWhitePromotion(b, p, p + 8 + side);
            if (r >= 0) best = std::max(best, r + Value(b.Fields[p + 8 + side]));
        }
        if (b.Fields[p + 8] == EMPTY && best < 8) best = std::max(best, RateWhitePromotion(b, p, p + 8));
    }
    return best;
}

u8 GenerateMoves(const TChessboard& b, TMove* out)
{
    if (b.IsWhiteToMove()) return b.WhiteKingChecker >= 0 ? b.GenerateWhiteCheckEvasions(out) : GenerateFullWhiteMoveList(b, out);
    return b.BlackKingChecker >= 0 ? b.GenerateBlackCheckEvasions(out) : GenerateFullBlackMoveList(b, out);
}

// Walks back at most nine boards: a promotion or the capture of an officer lately.
bool HasRecentMaterialChange(const TChessboard& b)
{
    const TChessboard* cur = &b;
    for (int i = 0; i < 9 && cur->Parent && cur->PliesLeft < cur->RootPliesLeft; ++i, cur = cur->Parent) {
        if (cur->LastMove.PromotionType() != 0) return true;
        const u8 taken = cur->Parent->Fields[cur->LastMove.To];
        if (taken != EMPTY && (taken & 31) != FT_PAWN && (taken & 31) != FT_KING) return true;
    }
    return false;
}

}  // namespace

namespace {

// White to move and in check: what the king takes next to it (with the king lifted, a black figure that
// Black does not cover), or the checker when that is worth more and White can take it.
u8 BestWhiteCaptureOutOfCheck(const TChessboard& b)
{
    TChessboard lifted = b;
    lifted.Fields[b.WhiteKingSquare()] = EMPTY;
    u8 kingTakes = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.WhiteKingFile + df, r = b.WhiteKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            const u8 code = lifted.Fields[MakeSquare(f, r)];
            if (IsBlackFigure(code) && !lifted.IsFieldAttackedByBlack(f, r)) kingTakes = std::max(kingTakes, Value(code));
        }
    if (b.WhiteKingChecker == DoubleCheck) return kingTakes;
    const int checker = b.WhiteKingChecker;
    const u8 checkerValue = Value(b.Fields[checker]);
    if (checkerValue > kingTakes && CanWhiteCaptureOnField(b, SquareFile(checker), SquareRank(checker))) return checkerValue;
    return kingTakes;
}

}  // namespace

u8 GetBestWhiteCaptureValue(const TChessboard& b)
{
    if (b.IsWhiteToMove() && b.WhiteKingChecker >= 0) return BestWhiteCaptureOutOfCheck(b);
    u8 best = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 c = b.Fields[sq];
        if (!IsBlackFigure(c) || c == BKING || c == BPAWN) continue;
        if (Value(c) > best && CanWhiteCaptureOnField(b, SquareFile(sq), SquareRank(sq))) best = Value(c);
    }
    return best;
}

u8 SearchBlackMaterialGain(TChessboard& b, u8 plies, i16 threshold, i16 balance, TMove* listed)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateMoves(b, moves);
    // The side to move decides the node. The plies' parity names the same node at every call (the filters
    // ask with 3 plies and Black to move, and each node hands on one ply less); a node picked by parity on
    // a board of the other side would make that side's moves out of turn.
    if (b.IsWhiteToMove()) {
        for (int i = 0; i < n; ++i) {
            TChessboard& child = CopyIntoChildSlot(b);
            TMove m = moves[i];
            if (!child.MakeWhiteMove(&m)) continue;
            int gain = TakenValue(b, moves[i]);
            if (moves[i].PromotionType() != 0) gain += FigureValueByType[moves[i].PromotionType()] - 1;
            // With no plies left the child's count would wrap to 255 in its byte and the search would run on
            // for that many plies: a White move with nothing left to search fails the node.
            if (plies == 0 || !SearchBlackMaterialGain(child, (u8)(plies - 1), threshold, (i16)(balance - gain), nullptr)) return 0;
        }
        return 1;
    }
    u8 listedCount = 0;
    bool made = false;
    // At the last ply (no child search follows) a quiet move of a knight, bishop, rook or queen cannot
    // reach the threshold when the balance is below it: its make only tells whether it is legal. Once a move
    // has been made, that no longer changes the answer, and what the make leaves behind is the child slot
    // (overwritten whole by the next move's copy; the list's last move is always made) and the cleared
    // repetition word of the child's ply, which every move made clears alike. Such a make returns no draw
    // (-1) when the draw tests are not due (no ending flag on the board, no white minor promotion just
    // before, nothing taken) and calls no hook when no watched square and no single-queen rule applies:
    // then it is passed over. A quiet king step (no castling) is passed over too where its hooks do nothing:
    // no key-figure rule, no edge exception marked on the move, and no draw test of a lone black king
    // against king and one pawn (with or without one bishop), the only one after a king step that can
    // answer a draw.
    const bool quietPass = balance < threshold && (plies < 2 || b.PliesLeft < 2) && !(b.Heur & SH_DONTLETFIGUREUNBLOCK) &&
                           (b.PositionFlags & (PF_LIGHT_MATERIAL_ENDING | PF_WRONG_BISHOP_ENDING)) == 0 &&
                           b.LastMove.PromotionType() != FT_BISHOP && b.LastMove.PromotionType() != FT_KNIGHT &&
                           !(b.PliesLeft - 1 >= 10 && b.Pass == 1 && b.WhiteQueens == 1 && b.WhiteRooks + b.WhitePawns == 0);
    const bool quietKingPass = quietPass && !(b.Heur & SH_KEYWHITEFIGURE) &&
                               (!(b.NodeFlags & NF_BLACK_KING_ALONE) || b.WhitePawns != 1 || b.WhiteKnights + b.WhiteRooks + b.WhiteQueens != 0);
    for (int i = 0; i < n; ++i) {
        if (quietPass && made && i + 1 < n && b.Fields[moves[i].To] == EMPTY && moves[i].PromotionType() == 0) {
            const u8 moving = b.Fields[moves[i].From];
            if (IsBlackFigure(moving) && FigureType(moving) != FT_PAWN && FigureType(moving) != FT_KING) continue;
            if (moving == BKING && quietKingPass && !(moves[i].Promotion & ExceptionMark) &&
                std::abs(SquareFile(moves[i].To) - SquareFile(moves[i].From)) <= 1)
                continue;
        }
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 r = child.MakeBlackMove(&m, false);
        if (r == 0) continue;
        made = true;
        if (r < 0) {
            if (listed) listed[0] = moves[i];
            return 1;
        }
        int gain = TakenValue(b, moves[i]);
        if (moves[i].PromotionType() != 0) gain += FigureValueByType[moves[i].PromotionType()] - 2;
        bool success = false;
        if (balance + gain >= threshold) {
            const int w = std::max<int>(BestWhitePromotionAnswer(child), GetBestWhiteCaptureValue(child));
            success = balance + gain - w >= threshold && !HasWhiteMateInOneWithMakeMove(child);
        }
        // A child without plies left would wrap its ply count below 0 with White's move, and the next copy
        // would land in a slot past the ply stack's end: the end of the board's line ends the search too.
        if (!success && plies >= 2 && child.PliesLeft >= 1)
            success = SearchBlackMaterialGain(child, (u8)(plies - 1), threshold, (i16)(balance + gain), nullptr) != 0;
        if (!success) continue;
        if (!listed) return 1;
        listed[listedCount++] = moves[i];
    }
    if (made) return listedCount;
    return b.BlackKingChecker < 0 ? 1 : 0;
}

u8 SearchWhiteNodeToDepth(TChessboard& b, u16 plies)
{
    // The copy's children go to the slot of its plies. Below the board's depth that is another slot than
    // the board's child slot where the copy stands; to the board's full depth it would be the copy's own
    // slot, so the copy stands aside.
    TChessboard aside;
    TChessboard& copy = plies < b.PliesLeft ? CopyIntoChildSlot(b) : (aside = b);
    copy.Parent = b.Parent;
    copy.PliesLeft = plies;
    auto& words = b.PlyStack->SearchState.Data.PerPlyWord;
    words[plies] = words[b.PliesLeft];
    const TSearchResult r = SearchRecursion::FindMate<SM_SOLVE, false>(copy, true);
    if (IsThreadCalledBack(copy)) return 3;
    return r == SR_MATE ? 1 : 0;
}

u8 FindMateByIterativeDeepening(TChessboard& b, u16 first, u16 last, bool skipOnMateInOne)
{
    TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (s.DeepeningNesting != 0) return MateProbeNothing;
    // White's mate in one is a mate under any heuristics: it is handed on as the proof it is.
    if (skipOnMateInOne && b.HasWhiteMateInOne()) return MateProbeMate;
    if (s.MateProbeNesting++ == 0) s.MateProbeStartPlies = b.PliesLeft;
    u8 result = MateProbeNothing;
    // A proof at depth d covers d + 1 plies, so no depth runs past the board's plies left: a mate proved
    // beyond them is no mate of this position, whatever the last depth asked for.
    for (u16 depth = first; depth <= last && depth + 1 <= b.PliesLeft; depth = (u16)(depth + 2)) {
        if (depth == 6) {
            bool mateInThree;
            if (b.PliesLeft <= 1) mateInThree = b.PliesLeft == 1 && b.HasWhiteMateInOne();
            else if (b.PliesLeft <= 3) mateInThree = HasWhiteMateInTwo(b);
            else {
                TChessboard& capped = CopyIntoChildSlot(b);
                capped.Parent = b.Parent;
                capped.PliesLeft = 3;
                mateInThree = HasWhiteMateInTwo(capped);
            }
            // That mate ends the deepening: it is the proof of this depth and the ones above it, a mate
            // within three plies holds at every depth from here on.
            if (mateInThree) {
                result = MateProbeMate;
                break;
            }
        }
        // The depth-limited search, not the full white node (SearchWhiteNodeToDepth): the deepening is the
        // driver of that small search, whose answers tell a proof, a doubtful or a clean failure and a stop
        // apart. The full node's answers follow the register paths it took (its 0 is a register entry, not
        // a proof), so handing them on would let a probe read a stored flag as a mate.
        // A stop, a skip or a repetition bound passed up proves nothing either way: its own code goes on.
        const u8 r = FindMateAtDepth(b, depth);
        if (r == DLS_STOPPED) {
            result = MateProbeStopped;
            break;
        }
        // A proved depth goes on to the next one; the deepening ends at its first depth without a proof.
        if (r == DLS_PROVED) {
            result = MateProbeMate;
            continue;
        }
        // A failure ends every deepening. Its kind goes on: a doubtful one (moves were set aside) is not a
        // clean refutation.
        result = r == DLS_DOUBTFUL ? MateProbeDoubtful : MateProbeRefuted;
        break;
    }
    --s.MateProbeNesting;
    return result;
}

namespace {

// The probe's budget in plies, or -1 when the probe does not run (too few plies, a nested probe, a position
// of a loaded global sub-register). The caller has asked for White's mate in one on this board and found
// none: the mate test reads the board and writes only its child slot and its capture slot, both written
// again before they are read, so asking it again here would give the same no and leave the same state.
int GetMateProbePlyBudget(TChessboard& b)
{
    const int R = b.RootPliesLeft, P = b.PliesLeft;
    if (R < 12 || P <= 9) return -1;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    if (s.DeepeningNesting != 0 || s.MateProbeNesting != 0) return -1;
    if ((b.Heur & SH_ONECOLORPLAYPOSSIBLE) && (b.OneColourMode() == 1 || b.OneColourMode() == 2)) return -1;
    if (GlobalRegisterInstance && GlobalRegisterInstance->FindLoadedSubregister(b)) return -1;
    int k = R < 15 ? 1 : 2;
    const int m = R < 21 ? 0 : std::min((R - 15) / 2, 51);
    const int w = std::max(k, m);
    const int officers = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights + b.BlackQueens + b.BlackRooks +
                         b.BlackBishops + b.BlackKnights;
    const bool recent = officers <= 1 && b.Parent && HasRecentMaterialChange(b);
    if (P < R - 2 * w && !(recent && P >= 7)) k = 1;
    int budget = std::min(P - 1, 2 * k);
    if (R >= 31) {
        if (P == R - 2) budget += 4;
        else if (P >= R - 6 || recent) budget += 2;
    }
    const int men = 2 + officers + b.WhitePawns + b.BlackPawns;
    if (budget > 6 && men < 8 && CountBlackPawnsOnSecondRank(b) + CountAdvancedWhitePawns(b) >= 2) budget = 6;
    if (b.Problem && b.Problem->DefenceAnalysisActive && budget > 4) budget = 4;
    return budget;
}

} // namespace

u8 FindMateWithinPlyBudget(TChessboard& b)
{
    // White's mate in one leaves the probe out; it is the proof the probe looks for.
    if (b.HasWhiteMateInOne()) return MateProbeMate;
    const int budget = GetMateProbePlyBudget(b);
    if (budget < 0) return 0;
    b.PlyStack->SearchState.Data.ProbeBudget = (u16)budget;
    // The deepening itself, not the memory of barren probes: a probe that an equal one found barren may
    // prove a mate now, from entries the register has gained since, so skipping it could change the answer.
    return FindMateByIterativeDeepening(b, 2, (u16)budget, false);
}
