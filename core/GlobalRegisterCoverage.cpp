// Whether a node is worth looking up in the global register of precalculated data, decided after
// every change of material (NodeFlags NF_GLOBAL_REGISTER_COVERED).
#include "app/shell/Options.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "registers/global/GlobalRegisterLookups.h"
#include "registers/global/PositionType.h"
#include "search/SpecialHeuristicNames.h"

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

void TChessboard::UpdateGlobalRegisterCoverage()
{
    const TSearchStateData* d = PlyStack ? &PlyStack->SearchState.Data : nullptr;
    const bool unfiltered = d && d->InDeepeningSearch && d->DeepeningDepth != 0;
    if (MaxMemRatioForPrecalculatedData == 0 || (!unfiltered && PliesLeft < 11)) return PeekLoaded(*this);

    int men = 0;
    for (int i = 0; i < 10; ++i) men += FigureCounts()[i];
    if (men == 0) return SetCovered(*this, false);
    if (men > 5) {
        // Only custom position types cover big material: a blockade with the white queen lifted.
        const bool captured = Parent && Parent->Fields[LastMove.To] != EMPTY;
        const bool promoted = LastMove.PromotionType() != 0;
        if (!(Heur & SH_SINGLEQUEENMATE)) {
            const bool materialChanged = PliesLeft == RootPliesLeft || captured || promoted;
            if (!materialChanged || !(IsBlockadeWithoutWhiteQueen(0) || IsBlockadeWithoutWhiteQueen(1))) return PeekLoaded(*this);
        }
        if (PliesLeft != RootPliesLeft) {
            if (WhiteQueens == 0) return SetCovered(*this, false);
            if (captured && d && d->BlockingUnitFields.Contains(LastMove.To) && !d->UndefendedBlockingPawnFields.Contains(LastMove.To))
                return SetCovered(*this, false);
        }
    }
    TGlobalSubregister* sub = unfiltered ? GetOrLoadSubregisterUnfiltered(*this) : GetOrLoadSubregister(*this);
    if (!sub) return PeekLoaded(*this);
    const bool covered = unfiltered || IsGlobalSubregisterInMemory(sub) || PliesLeft >= 13;
    ReleaseGlobalSubregister(sub);
    SetCovered(*this, covered);
}
