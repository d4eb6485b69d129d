// The state of controls that the folders above own and that the shown problem, the menu refresh and the
// painting read: the board mouse's drag and its variants-icon selection, the problem-number box, and the
// variants being shown or animated. GUI thread unless said otherwise.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "app/model/VariantIcons.h"
#include "solving/control/SolvingWindow.h"

// The board mouse (app/shell/BoardMouse.cpp) sets these.
extern int8_t DragSquare;
extern int8_t MoveFromSquare;
extern int8_t DragTargetSquare;
// While a figure is dragged outside position-setting mode: the move to the square under the pointer is illegal
// (its frame is red), or it is a legal promotion (the square shows the four figures to promote to).
extern bool DragMoveIllegal;
extern bool PromotionChooserShown;
extern uint8_t SelectedPaletteFigure;
extern bool StartFromButtonCorner;

// What the last variants icon hit found: the variant-list menu lists the selection, a left click walks the
// variants through the icon.
extern TVariantSelection CurrentVariantSelection;
extern TVariantSet BranchIconVariants;
extern const TChessboard* BranchIconPosition;
// The left clicks on variants icons; emptied when another problem is shown.
extern TBranchClickMemory BranchClickMemory;

// The problem-number box (app/files/ProblemNumberBox.cpp): its combo box while open, else null.
extern HWND ProblemComboBox;
bool IsProblemNumberBoxOpen();
// Set by the title-bar painting: where the problem number is drawn.
extern RECT ProblemNumberRect;

// The variants shown on the board (app/variants/VariantWindow.cpp). Their animation's state,
// VariantAnimationState, is the solving control's (solving/control/SolvingWindow.h), whose commands pause,
// resume and stop it.
// Displays in progress: while not 0 the shown positions start no tablebase look-up.
extern std::atomic<int32_t> VariantsBeingShown;
