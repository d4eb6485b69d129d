// TWhiteMoveEvaluation: what one White candidate move does, as the candidate evaluator reports it
// to the move-list preparation (and, later, to the per-position solve).
#pragma once
#include <array>
#include <vector>

#include "core/Chessboard.h"
#include "core/FieldList.h"

struct TWhiteMoveEvaluation {
    TMove move;
    u8 bNodeFlag;
    u8 promotablePawnField;           // a white pawn on the seventh rank that the caller watches; 255 none
                                      // (0 in the per-position solve's zeroed records)
    TChessboard* child;               // the ply-stack slot after the move: read it before the next evaluation
    u8 bGivesCheck;
    u8 bMates;
    u8 bDiscoveredOrDoubleCheck;
    u8 bMaterialAtRisk;
    u8 bMaterialRiskOffset;
    u8 bRepetition;
    u8 bPromotionPersists;
    u8 bKingMovesForcing;
    TMove lastEscapingReply;
    u8 nLegalReplies;
    u8 nEscapingPromotions;
    u8 nSafeEscapingPromotions;
    u8 nEscapingPawnMoves;
    u8 nEscapingKingMoves;
    u8 nKingStepsToEdge;
    u8 nCapturesOfMovedFigure;
    u8 nNonKingCapturesOfMovedFigure;
    u8 nUnblockingPawnMoves;
    u8 nUnblockingReplies;
    u8 nRookSweepMates;
    u8 nRookSweepTargets;
    u8 bReplyGivesCheck;
    u8 bCheckingReplySafe;
    u8 verdict;
    u8 bPawnFieldsRecorded;
    u8 bReleasesBlackPawn;
    TFieldList<23> pawnFields;
    u8 nCapturesOfWhiteFigures;
    u8 nPinnedWhiteFigures;
    u8 bPromotablePawnCaptured;
    u8 bPromotablePawnStopped;
    u8 bCheckingQueenHarassed;
    i16 minKingZoneScoreAfterCapture;
    u8 bRegisterMate;
    // Read by the per-position solve only. No evaluator sets these two, so a record keeps them clear: a move
    // not to be marked as one without answers, and a move whose root key is its count divided by five.
    u8 bNoSearchMark;
    u8 bDivideKeyByFive;
    // The positions (64 squares) that the move reaches, for the root analysis's search for transpositions.
    // It stays empty: no evaluation writes it (an empty vector costs no allocation).
    std::vector<std::array<u8, 64>> ReachedPositions;
};

// Every field zero, then the move, the node flag, the watched pawn and the capture minimum 32767.
// The record is the candidate evaluator's, and the evaluator fixes what its constructor takes and sets:
// four arguments, one signed minimum, no score word. The material-risk annotation, which also builds on
// this record, would have a u16 node score after the watched pawn and a second minimum at 32767, but it
// reads only the move, the node flag, the child and the two risk flags, and nothing anywhere reads or
// writes such a score or second minimum. The record's owner decides its layout, so the constructor sets
// no more than the above.
TWhiteMoveEvaluation& MakeWhiteMoveEvaluation(TWhiteMoveEvaluation& record, const TMove& move, u8 bNodeFlag,
                                              u8 promotablePawnField);
