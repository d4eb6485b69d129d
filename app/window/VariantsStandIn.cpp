#include "app/window/Variants.h"

// Shows nothing yet: the variant list of the menu is not filled until the window edits variants.
void ShowVariantListItem(unsigned) {}
