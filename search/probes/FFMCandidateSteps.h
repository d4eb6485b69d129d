// The steps of the forced-mate candidate lists, shared by the node-level generators and the root
// builders of the passes (which add two steps of their own). Include only from the files that
// instantiate them.
#pragma once
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "search/boardtests/StalemateTests.h"
#include "search/searchstate/CandidateListAppend.h"
#include "search/probes/FFMCandidateAppenders.h"
#include "search/probes/CandidateThreatTests.h"
#include "search/probes/ThreatCandidateAppenders.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/FFMPawnCandidates.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"

namespace ffm_candidates {

// White's legal checking moves in the order of the checking-move generator (GenerateWhiteMovesWithCastling:
// per white figure from a1 to h8 its direct checks, then its discovered checks, castling that gives check
// with the king), in check as well: the generator's moves that do not parry the check are left out by
// the legality filter, and the order stays the generator's.
inline u8 LegalWhiteChecks(TChessboard& b, TMove* list)
{
    TMove moves[MaxMovesPerPosition]{};
    u8 n = b.GenerateWhiteMovesWithCastling(moves);
    if (n == 0) return 0;
    n = KeepLegalWhiteMoves(b, moves, n);
    u8 count = 0;
    for (int i = 0; i < n && !IsCandidateListFull(count); ++i) count = AppendCandidate(list, count, moves[i]);
    return count;
}

// Runs an appender unless the list is full (every appender stops at a full list itself).
template <typename Appender>
u8 Append(Appender appender, TChessboard& b, u8 count, TMove* list)
{
    if (IsCandidateListFull(count)) return count;
    return appender(b, count, list);
}

// The black king, lifted off the board, has 2 free fields or fewer: the 6th-rank pawn moves.
inline u8 FreeFieldStep(TChessboard& b, u8 count, TMove* list)
{
    if (b.BlackKingFile < 0) return count;
    TChessboard lifted = b;
    lifted.Fields[b.BlackKingSquare()] = EMPTY;
    if (CountBlackKingFreeFields(lifted) > 2) return count;
    return Append(AppendWhiteSixthRankPawnCandidates, b, count, list);
}

// White in check: the evasions that check or prepare a checking promotion.
inline u8 CheckStep(TChessboard& b, u8 count, TMove* list)
{
    return b.WhiteKingChecker >= 0 ? Append(AppendCheckEvasionsWithCounterThreat, b, count, list) : count;
}

// With two white queens or more: the appender's captures, of which only those of a black queen or of
// the figure checking the white king stay (closed up in their order).
template <typename Appender>
u8 QueenCaptureStep(TChessboard& b, u8 count, TMove* list, Appender appender)
{
    if (b.WhiteQueens < 2) return count;
    const u8 before = count;
    const u8 after = Append(appender, b, count, list);
    u8 kept = before;
    for (int i = before; i < after; ++i)
        if (b.Fields[list[i].To] == BQUEEN || list[i].To == b.WhiteKingChecker) list[kept++] = list[i];
    return kept;
}

// White without a queen, or with one queen and fewer than three other officers: the 7th-rank pawns.
inline u8 SeventhRankStep(TChessboard& b, u8 count, TMove* list)
{
    const bool short_ = b.WhiteQueens == 0 || (b.WhiteQueens == 1 && b.WhiteRooks + b.WhiteBishops + b.WhiteKnights < 3);
    return short_ ? Append(AppendWhiteSeventhRankPawnCandidates, b, count, list) : count;
}

// White, in check, takes the exception moves: unless White was in check two plies earlier too, and then
// only when the checker has just moved, is not a pawn, can be won and can be taken without stalemate.
inline bool RunsExceptionStep(TChessboard& b)
{
    if (b.WhiteKingChecker < 0) return false;
    const TChessboard* grand = b.Parent ? b.Parent->Parent : nullptr;
    if (!grand || grand->WhiteKingChecker < 0) return true;
    const int checker = b.WhiteKingChecker;
    return checker == b.LastMove.To && b.Fields[checker] != BPAWN && StaticExchangeOfLastBlackMove(b) &&
           !DoAllWhiteMovesToFieldStalemate(b, (u8)checker);
}

// White's previous move took a queen.
inline bool PreviousMoveTookQueen(const TChessboard& b)
{
    if (!b.Parent || !b.Parent->Parent) return false;
    return FigureType(b.Parent->Parent->Fields[b.Parent->LastMove.To]) == FT_QUEEN;
}

// Level 5 near the root of a long problem uses the threat appender of level 6.
inline bool IsNearRootOfLongProblem(const TChessboard& b)
{
    return b.RootPliesLeft >= 23 && b.PliesLeft + 5 >= b.RootPliesLeft;
}

inline bool AddsCapturesNearBlackKing(const TChessboard& b)
{
    return b.PlyStack && b.PlyStack->SearchState.Data.FFMAddCaptures != 0;
}

// The threat appender of levels 3 to 9.
template <int Level, bool V>
u8 LevelThreatStep(TChessboard& b, u8 count, TMove* list)
{
    if constexpr (Level == 3) {
        if constexpr (V) return Append(CollectWhiteMovesRestrictingBlack, b, count, list);
        else return Append(AppendFFMExceptionCandidates, b, count, list);
    }
    else if constexpr (Level == 6) return Append(AppendFFMThreatCandidates<V>, b, count, list);
    else if constexpr (Level == 5) {
        return IsNearRootOfLongProblem(b) ? Append(AppendFFMThreatCandidates<V>, b, count, list)
                                          : Append(AppendFFMThreatCandidatesForLevel<5, V>, b, count, list);
    } else return Append(AppendFFMThreatCandidatesForLevel<Level, V>, b, count, list);
}

// The kept move of a pass root is listed when it is not yet, is a legal move and threatens mate: a white king step
// from three fields or more to two fields from the black king by the mate threat within the remaining
// plies, every other move by the mate-in-one threat.
inline u8 KeptMoveStep(TChessboard& b, u8 count, TMove* list, const TMove* kept)
{
    if (!kept || IsCandidateListFull(count) || IsCandidateListed(list, count, *kept) || !b.PlyStack) return count;
    // The move maker trusts its move; a kept move that is no move of the position is not listed.
    TMove moves[MaxMovesPerPosition]{};
    if (!IsCandidateListed(moves, GenerateWhiteReplies(b, moves), *kept)) return count;
    TChessboard& child = CopyIntoChildSlot(b);
    TMove made = *kept;
    if (!child.MakeWhiteMove(&made)) return count;
    const int bf = b.BlackKingFile, br = b.BlackKingRank;
    const bool kingApproach = b.Fields[kept->From] == WKING &&
                              KingDistance(SquareFile(kept->From), SquareRank(kept->From), bf, br) >= 3 &&
                              KingDistance(SquareFile(kept->To), SquareRank(kept->To), bf, br) == 2;
    const bool threat = kingApproach ? HasMateThreatWithinRemainingPlies(child) : IsMateThreatAfterBlackPass(child);
    if (threat) list[count++] = *kept;
    return count;
}

// The candidate list of a level and group; with `Root` the two steps of a pass root (its threat moves
// and the kept move) come right before the queen captures.
template <int Level, bool V, bool Root>
u8 BuildCandidates(TChessboard& b, TMove* list, bool threatFlag, const TMove* kept)
{
    u8 count = 0;
    if constexpr (Level <= 2) count = LegalWhiteChecks(b, list);
    if constexpr (Level >= 1) {
        count = FreeFieldStep(b, count, list);
        count = CheckStep(b, count, list);
    }
    if constexpr (Level == 1 || Level == 2) {
        count = Append(AppendSafeCaptureCandidates, b, count, list);
        if constexpr (Level == 2) count = Append(AppendPawnPushThreatCandidates, b, count, list);
        count = Append(AppendSafeBishopCandidates, b, count, list);
        if (RunsExceptionStep(b)) count = Append(AppendFFMExceptionCandidates, b, count, list);
        if (threatFlag) count = Append(AppendFFMThreatCandidates<V>, b, count, list);
    }
    if constexpr (Level >= 3) {
        count = LevelThreatStep<Level, V>(b, count, list);
        count = Append(AppendWhiteBatterySliderMoves, b, count, list);
        count = Append(AppendCapturesOfLoneBlackQueen, b, count, list);
        if (PreviousMoveTookQueen(b)) count = Append(AppendPawnAdvancesAfterQueenCapture<Level>, b, count, list);
    }
    if constexpr (Root) {
        count = Append(AppendFFMRootThreatCandidates, b, count, list);
        count = KeptMoveStep(b, count, list, kept);
    }
    count = QueenCaptureStep(b, count, list, AppendBlackQueenCaptureCandidates);
    if constexpr (Level >= 5) {
        if (AddsCapturesNearBlackKing(b)) count = Append(AppendCapturesNearBlackKing, b, count, list);
    }
    if constexpr (Level >= 1) count = SeventhRankStep(b, count, list);
    return count;
}

} // namespace ffm_candidates
