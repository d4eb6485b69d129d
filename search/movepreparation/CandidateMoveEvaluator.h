// The White candidate evaluator: plays one White move on a ply-stack copy of the node, answers every
// Black reply with a quick mate test and reports in a TWhiteMoveEvaluation how many replies escape
// and of what kind. Its result is the first part of the move's sort key:
//   -1 refused move; 127 a safe-mode repetition; 96 + n a reply after which White cannot mate in time;
//   48 + n a reply that breaks the heuristics or repeats; otherwise n, the escaping replies.
// Nothing it finds is stored as a fact: only the exact searches it runs record their own results.
#pragma once
#include "core/Chessboard.h"
#include "search/shortsearches/WhiteMoveEvaluation.h"

i16 EvaluateWhiteCandidateMove(TChessboard& board, TWhiteMoveEvaluation& record, u8 bQuickReplies, bool bCountPins,
                               u8 bTestCheckingReply);
i16 EvaluateWhiteCandidateMoveSweepingRook(TChessboard& board, TWhiteMoveEvaluation& record, u8 bQuickReplies,
                                           bool bCountPins, u8 bTestCheckingReply);
i16 ReEvaluateWhiteCandidateMove(TChessboard& board, TWhiteMoveEvaluation& record, u8 bQuickReplies, bool bCountPins,
                                 u8 bTestCheckingReply);
i16 ReEvaluateWhiteCandidateMoveSweepingRook(TChessboard& board, TWhiteMoveEvaluation& record, u8 bQuickReplies,
                                             bool bCountPins, u8 bTestCheckingReply);
i16 EvaluateWhiteCandidateMoveForSolve(TChessboard& board, TWhiteMoveEvaluation& record, u8 bQuickReplies,
                                       bool bCountPins, u8 bTestCheckingReply);

// The figure on `field` is in the SH_DONTLETFIGUREUNBLOCK list (the board's part) and its entry is one of the
// candidates the heuristic choice offered to the list.
bool IsDontLetFigureUnblockCandidate(const TChessboard& board, int field);
// The depth to which the evaluator answers every Black reply to the move `m` (child: the position after it).
u16 ChooseReplyDepth(const TChessboard& node, const TChessboard& child, const TMove& m, u8 quick, bool promotionReady,
                     bool captureBefore, int replies);
// A white pawn on the seventh rank (field p) can promote in the board: by its push or a capture
// that Black cannot simply answer, or, in check, by taking the checker on the eighth rank. Without
// `withPush` only the captures count (the field in front is judged by its caller). Without
// `backedCaptures` a capture onto a field that Black holds never counts, whatever second white pawn backs it:
// the promotion must then stand free of a pin and of every taking back (the root analysis's rule for a pawn
// that promotes at once without loss).
bool CanWhitePawnPromoteFrom(const TChessboard& board, int p, bool withPush = true, bool backedCaptures = true);
// The move is legal and checks (made in the ply stack's slot of the board's ply).
bool DoesWhiteMoveGiveCheck(TChessboard& board, const TMove& move);
