// Reading chessboard diagrams: pictures drawn from another program's piece pictures come back as their
// positions; pictures of any size and content, and buffers shorter than the size they claim, are read
// safely and give no board rather than a wrong one where there is no grid.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/model/BoardRecognition.h"
#include "core/Types.h"

namespace {

struct TPicture {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;  // blue, green, red, unused; bottom row first
};

bool ReadBmp(const std::string& path, TPicture& picture)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    uint32_t offset;
    int32_t width, height;
    uint16_t bits;
    std::memcpy(&offset, &bytes[10], 4);
    std::memcpy(&width, &bytes[18], 4);
    std::memcpy(&height, &bytes[22], 4);
    std::memcpy(&bits, &bytes[28], 2);
    if (bits != 32 || width <= 0 || height <= 0 || offset + (size_t)width * height * 4 > bytes.size()) return false;
    picture.Width = width, picture.Height = height;
    picture.Pixels.assign(bytes.begin() + offset, bytes.begin() + offset + (size_t)width * height * 4);
    return true;
}

std::string ReadFen(const std::string& path)
{
    std::ifstream in(path);
    std::string fen;
    std::getline(in, fen);
    return fen;
}

std::string Placement(const TBoardRecognition& r)
{
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = r.Result[rank * 8 + file];
            if (!code) {
                ++empty;
                continue;
            }
            if (empty) placement += (char)('0' + empty), empty = 0;
            const char letter = "?KP?B???R???Q???N"[code & 31];
            placement += (code & FC_BLACK) ? (char)(letter + 32) : letter;
        }
        if (empty) placement += (char)('0' + empty);
        if (rank) placement += '/';
    }
    return placement;
}

// A board of 8 x 8 squares of `size` pixels in two greys, with a margin of white around it.
TPicture EmptyBoard(int size, int margin, uint8_t light = 235)
{
    TPicture p;
    p.Width = p.Height = 8 * size + 2 * margin;
    p.Pixels.assign((size_t)p.Width * p.Height * 4, 255);
    for (int y = 0; y < 8 * size; ++y)
        for (int x = 0; x < 8 * size; ++x) {
            const uint8_t v = ((x / size + y / size) % 2) ? light : 120;
            uint8_t* px = &p.Pixels[((size_t)(y + margin) * p.Width + x + margin) * 4];
            px[0] = px[1] = px[2] = v;
        }
    return p;
}

TEST(BoardRecognition, DiagramsOfAnotherProgramComeBackAsTheirPositions)
{
    for (const char* name : {"xboard_32_green_6.bmp", "xboard_60_wood_2.bmp"}) {
        TPicture picture;
        ASSERT_TRUE(ReadBmp(std::string("diagrams/") + name, picture)) << name;
        TBoardRecognition recognition;
        ASSERT_TRUE(RecognizeBoardBitmap(recognition, picture.Width, picture.Height, picture.Pixels.data(),
                                         picture.Pixels.size()))
            << name;
        EXPECT_EQ(Placement(recognition), ReadFen(std::string("diagrams/") + name + ".fen")) << name;
        EXPECT_LE(recognition.Left, 1) << "the board fills the picture";
        EXPECT_LE(recognition.Top, 1);
    }
}

TEST(BoardRecognition, AnEmptyBoardInAMarginIsFoundWithEverySquareEmpty)
{
    const TPicture picture = EmptyBoard(40, 15);
    TBoardRecognition recognition;
    ASSERT_TRUE(RecognizeBoardBitmap(recognition, picture.Width, picture.Height, picture.Pixels.data(), picture.Pixels.size()));
    EXPECT_EQ(Placement(recognition), "8/8/8/8/8/8/8/8");
    EXPECT_EQ(recognition.Left, 15);
    EXPECT_EQ(recognition.Right, 15 + 319);
    EXPECT_EQ(recognition.LightThreshold, 144) << "above the dark squares' bin (7), raised since that bin is large";
    const TPicture wide = EmptyBoard(30, 100, 250);  // squares above the run limit of a 440-pixel line
    TBoardRecognition inWideMargin;
    ASSERT_TRUE(RecognizeBoardBitmap(inWideMargin, wide.Width, wide.Height, wide.Pixels.data(), wide.Pixels.size()));
    EXPECT_EQ(inWideMargin.LightThreshold, 240) << "more than a quarter of the samples are white";
    EXPECT_EQ(Placement(inWideMargin), "8/8/8/8/8/8/8/8");
}

TEST(BoardRecognition, PicturesWithoutABoardGiveNoBoard)
{
    std::mt19937 random(15);
    struct Case {
        int width, height;
        const char* what;
    };
    const Case cases[] = {{1, 1, "one pixel"}, {300, 200, "noise"}, {7, 900, "a narrow strip"}, {900, 3, "a flat strip"}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels((size_t)c.width * c.height * 4);
        for (uint8_t& b : pixels) b = (uint8_t)random();
        TBoardRecognition recognition;
        EXPECT_FALSE(RecognizeBoardBitmap(recognition, c.width, c.height, pixels.data(), pixels.size())) << c.what;
    }
    std::vector<uint8_t> white(400 * 400 * 4, 255);
    TBoardRecognition recognition;
    EXPECT_FALSE(RecognizeBoardBitmap(recognition, 400, 400, white.data(), white.size())) << "all white";
}

TEST(BoardRecognition, TinyBoardsAreFoundWithTheirSquaresEmpty)
{
    // Squares of one to three pixels hold no inner area to measure: the board is found, every square empty,
    // and nothing is read outside the picture.
    for (int size = 1; size <= 3; ++size) {
        const TPicture picture = EmptyBoard(size, 0);
        TBoardRecognition recognition;
        ASSERT_TRUE(RecognizeBoardBitmap(recognition, picture.Width, picture.Height, picture.Pixels.data(),
                                         picture.Pixels.size()))
            << size;
        EXPECT_EQ(recognition.Right - recognition.Left + 1, 8 * size) << size;
        EXPECT_EQ(Placement(recognition), "8/8/8/8/8/8/8/8") << size;
    }
}

TEST(BoardRecognition, SizesThatTheBufferDoesNotHoldAreRefused)
{
    const TPicture picture = EmptyBoard(20, 0);
    struct Case {
        int width, height;
        size_t size;
    };
    const Case cases[] = {
        {picture.Width, picture.Height, picture.Pixels.size() - 1},
        {picture.Width * 2, picture.Height, picture.Pixels.size()},
        {0, picture.Height, picture.Pixels.size()},
        {picture.Width, -5, picture.Pixels.size()},
        {40000, 2, picture.Pixels.size()},
    };
    for (const Case& c : cases) {
        TBoardRecognition recognition;
        EXPECT_FALSE(RecognizeBoardBitmap(recognition, c.width, c.height, picture.Pixels.data(), c.size))
            << c.width << "x" << c.height;
    }
    TBoardRecognition recognition;
    EXPECT_FALSE(RecognizeBoardBitmap(recognition, 10, 10, nullptr, 400));
}

// A square of 20 x 20 inner pixels, all light, with the given inner rows marked: a grey pixel at one position
// or a dark stretch from one position to another.
struct TRowMark {
    int FirstRow, LastRow;
    int From, To;  // inner positions, inclusive
    uint8_t Value;
};
TSquareFeatures MeasureMarkedSquare(const std::vector<TRowMark>& marks)
{
    constexpr int kInner = 20, kSide = kInner + 2;
    TBoardRecognition recognition;
    recognition.Width = recognition.Height = kSide;
    recognition.BoardWidth = recognition.BoardHeight = 8 * kSide;
    recognition.Grey.assign((size_t)kSide * kSide, 250);
    for (const TRowMark& mark : marks)
        for (int row = mark.FirstRow; row <= mark.LastRow; ++row)
            for (int position = mark.From; position <= mark.To; ++position)
                recognition.Grey[(size_t)(row + 1) * kSide + position + 1] = mark.Value;
    return MeasureSquareFigure(recognition, TSquareRect{0, 0, kSide - 1, kSide - 1});
}

TEST(BoardRecognition, TheMiddleSpanIsTheLargestRowSpanInItsLow8Bits)
{
    // A row of light pixels with one grey pixel at 5 stops its left scan at 6 and its right scan at 4: the
    // base scan of the bottom row leaves R = 4, and every middle row measured against it spans 4 - 6 + 1 = -1.
    const TRowMark greyDots{2, 17, 5, 5, 150};
    struct Case {
        std::vector<TRowMark> marks;
        int span;
        const char* what;
    };
    const Case cases[] = {
        {{greyDots}, 255, "every middle row spans -1: kept as its low 8 bits"},
        {{greyDots, TRowMark{8, 10, 3, 15, 20}}, 2, "middle rows stopping at a dark pixel at 3 span 4 - 3 + 1"},
        {{TRowMark{2, 2, 5, 5, 150}, TRowMark{17, 17, 5, 5, 150}}, 0, "no middle row stops: 0"},
    };
    for (const Case& c : cases) {
        const TSquareFeatures features = MeasureMarkedSquare(c.marks);
        ASSERT_GT(features.FigureRows, 0) << c.what;
        EXPECT_EQ((int)features.MiddleSpan, c.span) << c.what;
    }
}

TEST(BoardRecognition, RandomPicturesOfAnySizeAreReadSafely)
{
    // Boards with random blots: whatever the recogniser decides, it reads only the buffer it was given.
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        TPicture picture = EmptyBoard(16 + (int)(random() % 40), (int)(random() % 20));
        for (int blot = 0; blot < 200; ++blot) {
            const size_t at = (random() % (picture.Pixels.size() / 4)) * 4;
            picture.Pixels[at] = picture.Pixels[at + 1] = picture.Pixels[at + 2] = (uint8_t)random();
        }
        TBoardRecognition recognition;
        RecognizeBoardBitmap(recognition, picture.Width, picture.Height, picture.Pixels.data(), picture.Pixels.size());
        for (uint8_t code : recognition.Result) EXPECT_TRUE(code == 0 || (code & (FC_WHITE | FC_BLACK))) << i;
    }
}

}  // namespace
