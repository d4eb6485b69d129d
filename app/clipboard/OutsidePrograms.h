// Other processes the window starts: the help picture in the system's image viewer, the read-me in the
// system's text editor, a new instance of the program on one position, and a database page in the browser.
// Every program is started by its full path (never looked up on the search path) with the program folder
// as its current directory. GUI thread.
#pragma once
#include <cstdint>
#include <string>

// Command 198: ".\help.png" in the system's image viewer. True when the process started.
bool OpenHelpPicture();
// Command 187: ".\readme.txt" in the system's text editor. True when the process started.
bool OpenReadme();
// Starts this program's own file on a problem file (a relative name resolves in the program folder).
bool StartInstanceWithFile(const std::string& fileName);
// Command 252: the progress-panel line under the mouse as problem 1 of a file in "tmp", in a new instance.
void ShowPositionInNewInstance();
// Opens a link address of the description in the browser: a database's address as built, a web address
// in its safe form (MakeSafeWebAddress); anything else is not opened.
bool OpenDatabaseLink(const std::string& url);

// The description link whose menu was opened (0 to 4; -1 none).
extern int SelectedLinkIndex;
// Commands 320 (open) and 321 (copy the address) of the link menu.
void OpenSelectedDescriptionLink();
void CopySelectedDescriptionLinkAddress();
// The index of the description link at the point, or -1.
int FindDescriptionLinkAt(int x, int y);
