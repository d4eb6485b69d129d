// The quick mate tests of the position test in one place: the mate in one to three with few candidate
// moves that the sections of the special-heuristics test and several short searches ask.
//
// Some of these tests were built earlier, for other callers, under other names; they are asked under
// those names (one implementation each):
//   does a checking move mate (full make on a copy)        TChessboard::DoesWhiteFileRankMoveMate
//   does a quiet rook / bishop / knight check mate          TChessboard::DoesWhiteRookMoveMate,
//     (in place, double checks through uncovered lines)       DoesWhiteBishopMoveMate, DoesWhiteKnightMoveMate
//     the move a mate in one found: TChessboard::FindWhiteMateInOne (HasWhiteMateInOneWithRefusedSquares
//     records it)
//   mate along a line of only defences, every check         SearchOnlyDefenceMateStep (ForcingLineMates.h)
//   the same over safe checks, with the sacrifice rule      SearchChecksOnlyMateWithSacrificesStep
//   White's safe candidate moves (no repetition, the moved  ListSafeWhiteChecks(board, 255, out)
//     figure not simply taken, king steps only uncovering)    (search/probes/SafeWhiteCheckList.h)
//   every Black reply to a check is mated within two moves  DoAllBlackRepliesAllowMate (BlackEscapeProbes.h)
//   the checking mate in three of the trap analysis         HasWhiteCheckingMateInThree (RegisterBackedMates.h)
//
// The sections of the position test know several of these tests by other names; they call the ones here:
//   HasWhiteMateInTwoGuardedRegistered           HasWhiteMateInTwoAgainstUnblock(board, entry)
//   HasWhiteCheckingMateInTwoGuardedRegistered   HasWhiteMateInTwoByForcingCheckAgainstUnblock(board, entry)
//   HasWhiteMateInThreeGuardedRegistered         HasWhiteMateInThreeAgainstUnblock(board, entry)
//     (entry: the index of the watched figure whose move is being judged, which the section records)
//   HasWhiteCheckingMateInTwoRegistered          HasWhiteMateInTwoByForcingCheck
//   HasWhiteMateInThreeRegistered                HasWhiteMateInThreeRestricted
//   HasWhiteMateInThreeWithCandidates            the same name
//   IsPromotedBlackFigure                        IsFigureFromBlackPawnBounded
//   CountBlackOfficerGuardsNextToBlackKing       CountBlackDefendersAroundKing
#pragma once
#include "search/quickmates/CheckForcingReturn.h"
#include "search/probes/ForcingLineMates.h"
#include "search/quickmates/ForcingMateInTwo.h"
#include "search/boardmeasures/KingGuardTests.h"
#include "search/quickmates/MateInThreeCandidates.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/shortsearches/RestrictedMateProbes.h"
#include "search/shortsearches/UnblockMateProbes.h"
