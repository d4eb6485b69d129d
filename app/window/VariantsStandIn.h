// Stand-in for the variants of the current problem, which come with the variant commands.
#pragma once

// Shows nothing yet: the variant list of the menu is not filled.
void ShowVariantListItem(unsigned index);
