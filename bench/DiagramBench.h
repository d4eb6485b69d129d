// Recognition of chessboard pictures drawn from piece images of other programs.
#pragma once

int RunDiagramRecognitionCommand(int argc, char** argv);
