// A left click on a move of the position-details list plays that move on the shown board. GUI thread.
#pragma once

// True when the point lay on a details cell and the click was taken (a move played, or the note that the
// stipulation allows none); false leaves the click to the other tests.
bool PlayDetailsCellMove(int x, int y);
