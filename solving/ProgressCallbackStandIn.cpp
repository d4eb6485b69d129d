#include "solving/ProgressCallback.h"

// Stand-in: the solving control installs no progress hook yet.
TProgressCallback ProgressCallback = nullptr;
