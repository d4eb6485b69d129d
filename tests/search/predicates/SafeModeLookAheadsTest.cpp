// The short look-ahead of the safe-mode decision on positions with and without its mate.
#include "search/shortsearches/SafeModeLookAheads.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(SafeModeLookAheads, MateInTwoIgnoringChecks)
{
    // In the second row Qb7 takes g7 and h7 from the king, so Kg8 is forced and Qg7 mates, guarded
    // by the king on f6.
    const struct { const char* Fen; int Plies; bool Expected; const char* What; } kCases[] = {
        {"7k/8/6K1/8/8/8/Q7/8 w - -", 5, true, "a mate in one counts"},
        {"7k/8/5K2/8/8/8/8/1Q6 w - -", 5, true, "Qb7 (or Kf7): the king's only steps lead into a mate"},
        {"8/8/8/3k4/8/8/8/K5Q1 w - -", 5, false, "the king in the middle runs"},
        {"7k/8/6K1/8/8/8/Q7/8 w - -", 1, false, "no plies for two moves"},
    };
    for (const auto& c : kCases) {
        // The first and last rows share one position, so only the plies given here, 5 against 1,
        // turn the answer.
        TFenBoard b(c.Fen, c.Plies);
        EXPECT_EQ(HasWhiteMateInTwoIgnoringChecks(*b), c.Expected) << c.What;
    }
}

} // namespace
