// The second look at a root for which the choice of heuristics took SH_FINDFORCEDMATE: whether its
// FindForcedMate passes run with the custom relaxation settings.
#pragma once
#include "core/Chessboard.h"

// Sets the ply stack's custom flag (CustomThreatLevel) and FFMCustomRelaxationSteps when the black
// king sits in a mating net on the edge against little White material near it, or when Black is about
// to promote several pawns while its king is all but stalemated and White cannot promote first.
// Writes nothing else; the board is put back after every figure lifted, trial moves go to the ply
// stack's slot for the board's ply. Reads the choice's ChoiceBlackMaterial.
void SetFFMCustomRelaxation(TChessboard& board);
