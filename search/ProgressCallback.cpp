/*
 * Defines the process-wide atomic callback pointer, null until something stores one.
 */
#include "search/ProgressCallback.h"

std::atomic<TProgressCallback> ProgressCallback{nullptr};
