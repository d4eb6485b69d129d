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

void ComputeGlobalRegisterCoverage(TChessboard& board)
{
    if (GlobalRegisterCoverageSuppressed) return SetCovered(board, false);
    const TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
    const bool unfiltered = d && d->InDeepeningSearch && d->DeepeningDepth != 0;
    if (EngineSettings.MaxMemRatioForPrecalculatedData == 0 || (!unfiltered && board.PliesLeft < 11)) return PeekLoaded(board);

    int men = 0;
    for (int i = 0; i < 10; ++i) men += board.FigureCounts()[i];
    if (men == 0) return SetCovered(board, false);
    if (men > 5) {
        // Only custom position types cover big material: a blockade with the white queen lifted.
        const TBigMaterialCoverage big = ClassifyBigMaterialCoverage(board);
        if (big == TBigMaterialCoverage::NoBlockade) return PeekLoaded(board);
        if (big == TBigMaterialCoverage::TypeLeft) return SetCovered(board, false);
    }
    TGlobalSubregister* sub = unfiltered ? GetOrLoadSubregisterUnfiltered(board) : GetOrLoadSubregister(board);
    if (!sub) return PeekLoaded(board);
    const bool covered = unfiltered || IsGlobalSubregisterInMemory(sub) || board.PliesLeft >= 13;
    ReleaseGlobalSubregister(sub);
    SetCovered(board, covered);
}
