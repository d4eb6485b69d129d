// Whether a node is worth looking up in the global register of precalculated data, decided after
// every change of material (NodeFlags NF_GLOBAL_REGISTER_COVERED). Making moves in the core reaches it
// through the core's coverage hook, which GlobalRegisterHookInstall.cpp sets.
#include "search/boardtests/GlobalRegisterCoverage.h"

#include "platform/EngineSettings.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/PositionType.h"
#include "search/boardtests/BlockadeTests.h"
#include "core/SpecialHeuristicNames.h"

namespace {

void SetCovered(TChessboard& b, bool covered)
{
    if (covered) b.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
    else b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
}

// The cheap answer without loading: a plain sub-register for the material is already in memory.
void PeekLoaded(TChessboard& b)
{
    if (b.PliesLeft < 3 || (b.PliesLeft < 5 && b.WhiteQueens == 0)) {
        SetCovered(b, false);
        return;
    }
    SetCovered(b, IsLoadedPlainSubregister(GetMaterialKey(b)));
}

} // namespace

thread_local bool GlobalRegisterCoverageSuppressed = false;

namespace {

// `deepeningRule`: below an active deepening search the look-up has no ply minimum and is unfiltered;
// without it the 11-ply minimum and the filtered look-up hold throughout. `rootDiskRule`: a search root
// found in a sub-register that reads its data from disk is covered only with more than 12 plies to go, also
// when the look-up was unfiltered; a node made by a move is covered by any sub-register an unfiltered
// look-up finds.
bool ComputeCoverage(TChessboard& board, bool deepeningRule, bool rootDiskRule)
{
    if (GlobalRegisterCoverageSuppressed) {
        SetCovered(board, false);
        return false;
    }
    const TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
    const bool unfiltered = deepeningRule && d && d->InDeepeningSearch && d->DeepeningDepth != 0;
    if (EngineSettings.MaxMemRatioForPrecalculatedData == 0 || (!unfiltered && board.PliesLeft < 11)) {
        PeekLoaded(board);
        return false;
    }

    int men = 0;
    for (int i = 0; i < 10; ++i) men += board.FigureCounts()[i];
    if (men == 0) {
        SetCovered(board, false);
        return false;
    }
    if (men > 5) {
        // Only custom position types cover big material: a blockade with the white queen lifted.
        const TBigMaterialCoverage big = ClassifyBigMaterialCoverage(board);
        if (big == TBigMaterialCoverage::NoBlockade) {
            PeekLoaded(board);
            return false;
        }
        if (big == TBigMaterialCoverage::TypeLeft) {
            SetCovered(board, false);
            return false;
        }
    }
    TGlobalSubregister* sub = unfiltered ? GetOrLoadSubregisterUnfiltered(board) : GetOrLoadSubregister(board);
    if (!sub) {
        PeekLoaded(board);
        return false;
    }
    // A sub-register that reads its data from disk is worth its look-ups only with more than 12 plies to go,
    // except for a node below a deepening search, which the unfiltered look-up covers whatever its plies.
    const bool covered = (unfiltered && !rootDiskRule) || IsGlobalSubregisterInMemory(sub) || board.PliesLeft > 12;
    ReleaseGlobalSubregister(sub);
    SetCovered(board, covered);
    return true;
}

} // namespace

bool ComputeGlobalRegisterCoverageFindingSubregister(TChessboard& board) { return ComputeCoverage(board, true, true); }

void ComputeGlobalRegisterCoverage(TChessboard& board) { ComputeCoverage(board, true, false); }

void ComputeRootGlobalRegisterCoverage(TChessboard& board) { ComputeCoverage(board, false, true); }
