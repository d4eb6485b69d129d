#include "core/Chessboard.h"
#include "core/GlobalRegisterCoverageHook.h"

std::atomic<TGlobalRegisterCoverageHook> GlobalRegisterCoverageHook{nullptr};

void TChessboard::UpdateGlobalRegisterCoverage()
{
    if (const TGlobalRegisterCoverageHook hook = GlobalRegisterCoverageHook.load(std::memory_order_relaxed)) {
        hook(*this);
        return;
    }
    NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
}
