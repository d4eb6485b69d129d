// Installs the search layer's routines in the chess core's hook table before main.
//
// This file is an INTERFACE source of the engine library (search/CMakeLists.txt): every program
// that links the engine compiles it as one of its own sources, so the installer always runs and
// no program has to call anything. Everything here has internal linkage, so a program that gets
// it twice (once through a library of its own) only installs the same pointers twice.
#include "core/ChessCoreHooks.h"
#include "search/boardtests/EndgameDrawPredicates.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/MateInTwo.h"
#include "search/boardtests/LineOfPlayTracing.h"

namespace {

const bool Installed = [] {
    // The register-backed mate in two: Black's make-move asks the same search as every other caller, so that
    // its probes read and feed the temporary register.
    ChessCoreHooks.HasWhiteMateInTwo = &HasWhiteMateInTwo;
    ChessCoreHooks.ComputeHeurParams = &ComputeHeurParams;
    ChessCoreHooks.DetectSingleQueenMate = &DetectSingleQueenMate;
    ChessCoreHooks.CollectBlockingUnitSquares = &CollectBlockingUnitSquares;
    ChessCoreHooks.CheckKeyWhiteFigureAfterBlackMove = &CheckKeyWhiteFigureAfterBlackMove;
    ChessCoreHooks.IsFigureFromBlackPawn = &IsFigureFromBlackPawn;
    ChessCoreHooks.IsLightWhiteMaterialUnableToMate = &IsLightWhiteMaterialUnableToMate;
    ChessCoreHooks.AreWhitePawnsTooSlowToPromote = &AreWhitePawnsTooSlowToPromote;
    ChessCoreHooks.IsKingAndPawnVersusKingDraw = &IsKingAndPawnVersusKingDraw;
    ChessCoreHooks.IsWrongBishopRookPawnDraw = &IsWrongBishopRookPawnDraw;
    return true;
}();

} // namespace
