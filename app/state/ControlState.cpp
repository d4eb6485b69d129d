/*
 * Holds the shared control state, which starts with no number box open and no variants being
 * shown.
 */
#include "app/state/ControlState.h"

int8_t DragSquare = -1;
int8_t MoveFromSquare = -1;
int8_t DragTargetSquare = -1;
bool DragMoveIllegal = false;
bool PromotionChooserShown = false;
uint8_t SelectedPaletteFigure = 0;
bool StartFromButtonCorner = false;
TVariantSelection CurrentVariantSelection;
TVariantSet BranchIconVariants;
const TChessboard* BranchIconPosition = nullptr;
TBranchClickMemory BranchClickMemory;

HWND ProblemComboBox = nullptr;

bool IsProblemNumberBoxOpen() { return ProblemComboBox != nullptr; }

// Holds until the title-bar painting sets it: 60 - 31 = 29 wide, 29 high.
RECT ProblemNumberRect{31, 0, 60, 29};

std::atomic<int32_t> VariantsBeingShown{0};
