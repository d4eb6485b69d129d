// The two one-line editors laid over the window: the current problem's description and the comment of one
// move of a stored variant. The text goes into the problem as it is typed; closing records a real change in
// the edit history, Escape restores the text. GUI thread.
#pragma once
#include <windows.h>

#include <string>

#include "problems/Variants.h"

extern HWND DescriptionEdit;
extern bool DescriptionEditOpen;
extern HWND CommentEdit;
extern bool CommentEditOpen;
// The variant move whose comment the comment edit changes (set by the moves panel's menu).
extern TVariantMove* CommentTargetMove;

// Command 325.
void OpenDescriptionEdit();
// EN_CHANGE of the description edit.
void OnDescriptionEditChange();
// Lost focus, Enter, or another problem: closes the edit, recording a change.
void CommitDescriptionEdit();
// Escape: closes the edit and puts the old description back.
void CancelDescriptionEdit();

// Command 176: the comment of the last move made, when a stored variant holds it.
void EditLastMoveComment();
// Command 290.
void OpenCommentEdit();
// EN_CHANGE of the comment edit.
void OnCommentEditChange();
// Lost focus, Enter and another problem commit; Escape cancels.
void CloseCommentEdit(bool bCancel);

// After a save: both edits are closed and marked closed, with no edit-history record; what was typed stays
// (each change goes into the problem as it is typed).
void CloseInPlaceEditorsWithoutRecord();

// "You can add comments only to moves that belong to a variant" (a comment asked for a move no stored
// variant holds).
void ShowNotAVariantMoveMessage();

// The notifications of both edits.
void OnDescriptionEditNotification(WORD notification);
void OnCommentEditNotification(WORD notification);
