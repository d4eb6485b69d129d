/*
 * Holds the one shared progress callback, atomically replaceable, null at start.
 */
#include "search/nodes/ProgressCallback.h"

std::atomic<TProgressCallback> ProgressCallback{nullptr};
