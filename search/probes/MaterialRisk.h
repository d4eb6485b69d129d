// How much material Black wins after White's last move, and whether the move only looks like a loss.
// The candidate evaluator asks these on the child of every scored move.
#pragma once
#include "core/Chessboard.h"

struct TWhiteMoveEvaluation;

// Two attacker lists of one field for a static exchange. An entry below 64 can take now; +64 marks a
// figure pinned to its king, +128 an x-ray figure that takes once the figure in front of it has.
struct TExchangeLists {
    const TChessboard* Board = nullptr;
    u8 WhiteAttackers[35];
    u8 nWhiteAttackers = 0;
    u8 BlackAttackers[35];
    u8 nBlackAttackers = 0;

    // Value of Black's cheapest capturer, taken off its list; 0 when Black cannot (or only its king
    // could while White still guards the field).
    u8 PopCheapestBlackCapturer();
    // White's net gain from retaking after a black figure of value `taken` captured; at least 0.
    u8 GetWhiteRecaptureGain(u8 taken);
};

// Value Black wins after White's last move (Black to move), 0..9. Writes the ply stack's LostWhiteFigureField:
// the field of a lost single heavy figure (queen, or rook without a queen) that decided the value, 255
// otherwise.
u8 GetMaterialRiskOfLastWhiteMove(const TChessboard& board, bool countEvenExchange);
// 9 or 5 when White's single queen (or, without one, its single rook) hangs; its field then goes to the ply
// stack's LostWhiteFigureField (left alone when 0 is answered).
i8 GetLoneWhiteHeavyFigureLossValue(const TChessboard& board);
// What White wins back when the black king itself steps onto the edge field (0 when not applicable).
u8 EvaluateBlackKingStepToField(const TChessboard& board, int file, int rank);
u8 GetValueLeftHangingByBlackKingStep(const TChessboard& board);

// Material-risk flags of a candidate move: node before the move, child after it.
void AnnotateWhiteMoveMaterialRisk(const TChessboard& node, TWhiteMoveEvaluation& record, const TMove& move,
                                   TChessboard& child);
// 0 no, 1 a sacrifice with compensation, 2 the capture is refuted (illegal or mated at once).
u8 ClassifyBlackCaptureOfOfferedFigure(const TChessboard& board, u8 target, u8 capturerField);
bool DoesEveryBlackCaptureMeetBindingRecapture(const TChessboard& board, u8 field);
bool DoesWhiteWinAfterEveryBlackCapture(const TChessboard& board, u8 field);
