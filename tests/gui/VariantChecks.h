// Variants, tags, comments, the description and its database link in the window, as a user works with
// them: animate a variant, save the moves made as the main variant and under a new name, comment a move,
// delete a variant, change the tags and the description, save, reload, and follow the link; a variant chosen
// from the list of the variants icon whose move cannot be played.
#pragma once
#include <string>

void RunVariantChecks(const std::wstring& program, const std::wstring& folder);
