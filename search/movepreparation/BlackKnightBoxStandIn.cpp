#include "search/movepreparation/BlackKnightBox.h"

// Stand-in: never sees a knight boxed in, so every knight counts as free.
bool IsBlackKnightBoxedIn(const TChessboard&, int, int) { return false; }
