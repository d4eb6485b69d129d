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
    cd.ContextNumber = (u16)contextNumber;
    // The clone carries the caller's search state as it stands (its abandon count, its own stop, its count of
    // skip cuts met among it), but for the stop level: the launchers' stop design gives every worker a stop
    // level of its own, which its launcher alone sets (a mate of a sibling, a stop or a hold of the launching
    // thread), so a worker starts running whatever the launching thread's level is; a stop or hold of that
    // thread reaches the worker through its launcher within a millisecond.
    cd.StopLevel.store(0, std::memory_order_relaxed);
    cd.HandOverMode = 0;
    cd.HandOverLevel = node.PliesLeft;
    cd.HandOverParent = &node.PlyStack->SearchState;
    cd.HandOverParentKey = PlyStackThreadKey(node.PlyStack);
    return &clone->Snapshots[node.PliesLeft + 1];
}
