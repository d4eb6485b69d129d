/*
 * Defines the shared hook pointer, constant-initialised to null before any dynamic initialiser
 * runs.
 */
#include "search/searchstate/ProgressCallback.h"

std::atomic<TProgressCallback> ProgressCallback{nullptr};
