// Installs the engine's own search as the judge of fixes of precalculated data, and the short mate searches as
// the decision of a successor whose type has no data, before the program entry.
#include "globalregister/PrecalcVerification.h"
#include "solving/tools/PrecalcConfirmation.h"

namespace {
const bool Installed = [] {
    ConfirmPrecalcValueHook = ConfirmPrecalcValueByOwnSearchHook;
    DecideMateWithoutRegisterHook = DecideMateByShortSearches;
    return true;
}();
} // namespace
