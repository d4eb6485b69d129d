// The variants of the current problem in the window.
#pragma once

// Shows the variant of the menu list with this index.
void ShowVariantListItem(unsigned index);
