#include "app/window/VariantsStandIn.h"

void ShowVariantListItem(unsigned) {}
