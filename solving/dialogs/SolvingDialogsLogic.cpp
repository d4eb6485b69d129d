/*
 * Turns dialog text into checked values and reports refusal by returning false, so the window code
 * needs no exception handling for bad input.
 */
#include "solving/dialogs/SolvingDialogsLogic.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "core/ChessException.h"
#include "platform/TextUtils.h"
#include "solving/dialogs/OptionsDialogLogic.h"

bool ParseRegisterSaveSize(const std::string& text, uint32_t& sizeMB)
{
    const long long value = ReadLeadingNumber(text).value;
    if (value < 1) return false;
    // Clamped before the narrowing cast: 5000000000 becomes 2147483647 instead of wrapping to
    // 705032704.
    sizeMB = (uint32_t)std::min<long long>(value, std::numeric_limits<int32_t>::max());
    return true;
}

bool ApplySortIndicationsText(TSortIndicationMap& map, const std::string& text, std::string& error)
{
    try {
        ParseSortIndications(map, TrimBlanks(text));
        return true;
    } catch (const std::string& message) {
        // Strings thrown as such don't derive from std::exception, so they need handlers of their
        // own.
        error = message;
    } catch (const std::wstring& message) {
        error = WideToAnsi(message);
    } catch (const ChessException& e) {
        error = e.Message;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}
