// The problem file in the window, as a user meets it: started with a file on the command line, the board
// with its figures, moving between problems, a file changed by another program, save, save as, append,
// remove, a save that cannot be written, and the question about unsaved changes at quit.
#pragma once
#include <string>

// `sample` is the sample problem file of the build; it is copied into `folder`, where the program runs.
// The screenshot of its first problem is kept in `screenshot`.
void RunProblemFileChecks(const std::wstring& program, const std::wstring& folder, const std::wstring& sample,
                          const std::wstring& screenshot);
