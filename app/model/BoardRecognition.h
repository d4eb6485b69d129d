// Reading a diagram of a chessboard from a picture: the board's grid is found from runs of bright and dark
// pixels, and the silhouette in each square is measured (rows, widths, wide base, narrow top, symmetry,
// pixel colours) and sorted into empty or a figure of either colour by a fixed list of decisions. No stored
// templates: any diagram with light and dark squares and outlined figures, White at the bottom.
// Pictures are outside input: any size, any content; nothing is read outside the given buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct TBoardRecognition {
    int16_t Width = 0, Height = 0;
    std::vector<uint8_t> Grey;  // (red + green + blue) / 3, top row of the picture first
    uint8_t LightThreshold = 210;
    uint8_t DarkThreshold = 96;
    uint16_t Left = 0xFFFF, Top = 0xFFFF, Right = 0xFFFF, Bottom = 0xFFFF;
    int BoardWidth = 0, BoardHeight = 0;
    uint8_t Result[64] = {};  // rank * 8 + file, rank 0 the bottom row of the picture
};

struct TSquareRect {
    int Left, Top, Right, Bottom;  // inclusive
};

struct TSquareFeatures {
    uint16_t FigureRows = 0;
    uint16_t FigureHeight = 0;
    int16_t AverageRowWidth = 0;
    uint16_t InnerWidth = 0;
    bool WideTop = false;
    uint16_t TwoEdgeRows = 0;
    uint8_t NarrowTopRows = 0, ThinTopRows = 0, BaseRows = 0, MiddleSpan = 0, AsymmetricTopRows = 0;
    uint32_t SpanSum = 0, LightCount = 0, GreyCount = 0;
};

// `pixels`: width x height 32-bit pixels (blue, green, red, unused), bottom row first; `size` its bytes.
// True when a board was found; the 64 codes are then in the record.
bool RecognizeBoardBitmap(TBoardRecognition& recognition, int width, int height, const uint8_t* pixels, size_t size);
bool IsGridColumn(const TBoardRecognition& recognition, int column);
bool IsGridRow(const TBoardRecognition& recognition, int row);
TSquareFeatures MeasureSquareFigure(const TBoardRecognition& recognition, const TSquareRect& square);
uint8_t ClassifySquare(const TBoardRecognition& recognition, const TSquareRect& square, int file, int rank);
