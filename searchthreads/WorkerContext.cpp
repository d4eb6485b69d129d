#include "searchthreads/WorkerContext.h"

#include "core/PlyStack.h"

TChessboard* CloneWorkerContext(std::unique_ptr<TChessboard>& rootCopy, const TChessboard& root, const TChessboard& node,
                                u16 contextNumber)
{
    rootCopy = std::make_unique<TChessboard>(root);
    rootCopy->PlyStack = nullptr;
    TPlyStack* clone = ClonePlyStack(*node.PlyStack, rootCopy.get());
    rootCopy->PlyStack = clone;
    TSearchStateData& cd = clone->SearchState.Data;
    cd.ContextNumber = (i16)contextNumber;
    cd.StopLevel.store(0, std::memory_order_relaxed);
    cd.CancelCount.store(0, std::memory_order_relaxed);
    cd.OwnStop = 0;
    // The worker counts the skip cuts of its own search; a launcher that joins it adds them to its node's.
    cd.SkipCutsMet = 0;
    cd.HandOverMode = 0;
    cd.HandOverLevel = node.PliesLeft;
    cd.HandOverParent = &node.PlyStack->SearchState;
    cd.HandOverParentKey = PlyStackThreadKey(node.PlyStack);
    return &clone->Snapshots[node.PliesLeft + 1];
}
