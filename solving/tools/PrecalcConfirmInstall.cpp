// Installs the engine's own search as the judge of fixes of precalculated data before the program entry.
#include "registers/global/PrecalcVerification.h"
#include "solving/tools/PrecalcConfirmation.h"

namespace {
const bool Installed = [] {
    ConfirmPrecalcValueHook = ConfirmPrecalcValueByOwnSearchHook;
    return true;
}();
} // namespace
