// Diagrams of random legal positions drawn from piece pictures that other chess programs ship (raw RGBA files
// prepared by bench/diagram_bench.sh), at a few square sizes and square colours, read back by the picture
// recogniser; prints how many positions come back exactly. With --write, the first diagrams are also written
// as 32-bit BMP files with their placements beside them (the recognition tests' fixtures).
#include "bench/DiagramBench.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/model/BoardRecognition.h"
#include "bench/BenchPosition.h"
#include "core/Fen.h"

namespace {

struct TPalette {
    const char* Name;
    uint8_t Light[3], Dark[3];  // red, green, blue
};
// The command picks a palette by a remainder of 4, so the number of entries here and that divisor
// must agree.
constexpr TPalette kPalettes[] = {
    {"wood", {240, 217, 181}, {181, 136, 99}},
    {"grey", {255, 255, 255}, {170, 170, 170}},
    {"green", {238, 238, 210}, {118, 150, 86}},
    {"blue", {222, 227, 230}, {140, 162, 173}},
};
// The order fixes the picture numbers: LoadPieceSet fills slot i with the piece of letter i, and
// PieceIndex finds the slot again.
constexpr const char* kPieceNames = "KQRBNPkqrbnp";

// The pictures of one square size, each Size * Size pixels of four bytes with the opacity last.
struct TPieceSet {
    int Size = 0;
    std::vector<uint8_t> Rgba[12];
};

bool LoadPieceSet(const std::string& folder, int size, TPieceSet& set)
{
    set.Size = size;
    for (int i = 0; i < 12; ++i) {
        const char c = kPieceNames[i];
        // The colour becomes a prefix and the letter a capital: 'n' at size 45 is read from
        // "45/bN.rgba" in the folder.
        const std::string path = folder + "/" + std::to_string(size) + "/" + (c >= 'a' ? "b" : "w") +
                                 (char)(c >= 'a' ? c - 32 : c) + ".rgba";
        std::ifstream in(path, std::ios::binary);
        set.Rgba[i].assign(std::istreambuf_iterator<char>(in), {});
        // A file that cannot be opened reads as zero bytes, so this one test covers missing and
        // wrongly sized pictures. Size 45 needs 8100 bytes.
        if (set.Rgba[i].size() != (size_t)size * size * 4) {
            std::fprintf(stderr, "diagram-recognition: %s is missing or not %dx%d RGBA\n", path.c_str(), size, size);
            return false;
        }
    }
    return true;
}

int PieceIndex(char letter)
{
    const char* at = std::strchr(kPieceNames, letter);
    // strchr also finds the closing zero of the string, so an empty square (0) needs its own test
    // to give -1.
    return at && letter ? (int)(at - kPieceNames) : -1;
}

// A random placement that the position check accepts (kings, up to 20 more men, no pawn on rank 1 or 8).
std::string RandomLegalPlacement(std::mt19937& random)
{
    // Each round draws a whole new placement until SetUp accepts one. It is tested with White to
    // move, so a position with the black king in check is drawn again.
    for (;;) {
        char squares[64];
        std::memset(squares, 0, sizeof squares);
        // Draws squares until one fits. This ends because at most 22 men are placed on 64 squares;
        // pawns are kept to squares 8 to 55.
        auto place = [&](char letter, bool pawn) {
            for (;;) {
                const int s = (int)(random() % 64);
                if (squares[s] || (pawn && (s < 8 || s >= 56))) continue;
                squares[s] = letter;
                return;
            }
        };
        place('K', false), place('k', false);
        // Gives 2 to 20 men besides the kings.
        const int more = 2 + (int)(random() % 19);
        for (int i = 0; i < more; ++i) {
            // Three of the seven letters of each colour are pawns, so pawns come up more often
            // than any other man. The divisor is the length of the string.
            const char letter = "QRBNPPPqrbnppp"[random() % 14];
            place(letter, letter == 'P' || letter == 'p');
        }
        std::string placement;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = squares[rank * 8 + file];
                if (!c) {
                    ++empty;
                    continue;
                }
                // A run of empty squares is written before the next man and, if still open, at the
                // end of the rank: a lone rook on the c-file gives "2R5".
                if (empty) placement += (char)('0' + empty), empty = 0;
                placement += c;
            }
            if (empty) placement += (char)('0' + empty);
            if (rank) placement += '/';
        }
        TBenchPosition position;
        std::string error;
        if (position.SetUp(placement + " w - - 0 1", 1, error)) return placement;
    }
}

// The diagram as 32-bit pixels (blue, green, red, 0), bottom row first, with a white margin and a dark frame.
std::vector<uint8_t> DrawDiagram(const std::string& placement, const TPieceSet& set, const TPalette& palette,
                                 int margin, int& width, int& height)
{
    // The frame exists only with a margin. Size 32 gives 256 pixels a side without a margin, and
    // 256 + 2 * (12 + 2) = 284 with a margin of 12.
    const int s = set.Size, frame = margin > 0 ? 2 : 0;
    width = height = 8 * s + 2 * (margin + frame);
    std::vector<uint8_t> top(static_cast<size_t>(width) * height * 3, 255);  // red, green, blue, top row first
    auto put = [&](int x, int y, const uint8_t* rgb) { std::memcpy(&top[((size_t)y * width + x) * 3], rgb, 3); };
    const uint8_t black[3] = {30, 30, 30};
    // The whole area inside the margin is filled dark; the squares painted over it later leave
    // just the frame visible.
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x) put(x, y, black);
    // Expands the placement again, from the eighth rank down; squares that a digit skips stay 0.
    int rank = 7, file = 0;
    char board[64] = {};
    for (char c : placement) {
        if (c == '/') --rank, file = 0;
        else if (c >= '1' && c <= '8') file += c - '0';
        else board[rank * 8 + file++] = c;
    }
    const int origin = margin + frame;
    for (int r = 0; r < 8; ++r)
        for (int f = 0; f < 8; ++f) {
            // An even sum is a dark square, as a1 (0 + 0) must be.
            const uint8_t* square = (f + r) % 2 == 0 ? palette.Dark : palette.Light;
            const int piece = PieceIndex(board[r * 8 + f]);
            for (int y = 0; y < s; ++y)
                for (int x = 0; x < s; ++x) {
                    uint8_t rgb[3] = {square[0], square[1], square[2]};
                    if (piece >= 0) {
                        const uint8_t* p = &set.Rgba[piece][((size_t)y * s + x) * 4];
                        // Mixes picture and square by opacity: 255 shows only the piece, 0 only
                        // the square. Black at opacity 128 over 240 gives 240 * 127 / 255 = 119.
                        for (int k = 0; k < 3; ++k) rgb[k] = (uint8_t)((p[k] * p[3] + rgb[k] * (255 - p[3])) / 255);
                    }
                    // The first rank is drawn at the bottom, so the rank is turned round while the
                    // rows inside a picture keep their order.
                    put(origin + f * s + x, origin + (7 - r) * s + y, rgb);
                }
        }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Output row 0 takes the last row of the drawing. The recogniser and the BMP file then
            // get the same pixels.
            const uint8_t* rgb = &top[((size_t)(height - 1 - y) * width + x) * 3];
            uint8_t* out = &pixels[((size_t)y * width + x) * 4];
            out[0] = rgb[2], out[1] = rgb[1], out[2] = rgb[0];
        }
    return pixels;
}

// Writes the result in the same form as RandomLegalPlacement, since the two texts are compared
// character by character.
std::string RecognisedPlacement(const TBoardRecognition& recognition)
{
    std::string placement;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = recognition.Result[rank * 8 + file];
            if (!code) {
                ++empty;
                continue;
            }
            if (empty) placement += (char)('0' + empty), empty = 0;
            const char* letters = "?KP?B???R???Q???N";
            // The low five bits choose the letter and 0x80 marks Black: 0x8C gives index 12, 'Q',
            // and then 'q'.
            const char letter = letters[code & 31];
            placement += (code & 0x80) ? (char)(letter + 32) : letter;
        }
        if (empty) placement += (char)('0' + empty);
        if (rank) placement += '/';
    }
    return placement;
}

void WriteBmp(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height)
{
    // The pixels start after 14 bytes of file header and 40 bytes of picture header. A picture of
    // 256 by 256 has 262144 bytes, so its file has 262198.
    const uint32_t imageBytes = (uint32_t)pixels.size(), offset = 54, fileBytes = offset + imageBytes;
    uint8_t header[54] = {'B', 'M'};
    // Copied bytewise because offsets such as 2 and 10 are not aligned for 32-bit values.
    auto put32 = [&](int at, uint32_t v) { std::memcpy(header + at, &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(header + at, &v, 2); };
    // A positive height means bottom row first, the order DrawDiagram delivers. Rows of 32-bit
    // pixels need no padding.
    put32(2, fileBytes), put32(10, offset), put32(14, 40), put32(18, (uint32_t)width), put32(22, (uint32_t)height);
    put16(26, 1), put16(28, 32), put32(34, imageBytes);
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)header, sizeof header);
    out.write((const char*)pixels.data(), (std::streamsize)pixels.size());
}

}  // namespace

int RunDiagramRecognitionCommand(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: kvbench diagram-recognition <pieces folder> [--count N] [--write DIR]\n");
        return 2;
    }
    const std::string folder = argv[0];
    int count = 100;
    std::string writeFolder;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0) count = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--write") == 0) writeFolder = argv[++i];
    }
    const int sizes[] = {32, 45, 60};
    TPieceSet sets[3];
    for (int i = 0; i < 3; ++i)
        if (!LoadPieceSet(folder, sizes[i], sets[i])) return 1;
    // With a fixed seed each run draws the same placements, so results can be compared between
    // runs, and a larger count only adds diagrams at the end.
    std::mt19937 random(20261217);
    int exact = 0, squaresRight = 0;
    for (int n = 0; n < count; ++n) {
        const std::string placement = RandomLegalPlacement(random);
        // The size changes with each diagram, the palette after 3 and the margin after 12, so 24
        // diagrams cover every combination. Number 17 gets size 60, grey and a margin of 12.
        const TPieceSet& set = sets[n % 3];
        const TPalette& palette = kPalettes[(n / 3) % 4];
        const int margin = (n / 12) % 2 == 0 ? 0 : 12;
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = DrawDiagram(placement, set, palette, margin, width, height);
        TBoardRecognition recognition;
        const bool found = RecognizeBoardBitmap(recognition, width, height, pixels.data(), pixels.size());
        // This text cannot equal a placement, so a diagram without a found board counts as not
        // exact.
        const std::string read = found ? RecognisedPlacement(recognition) : "<no board>";
        if (read == placement) ++exact;
        if (found) {
            // Square by square: the expected placement expanded.
            std::string a, b;
            for (const std::string* p : {&placement, &read})
                for (char c : *p) {
                    std::string& t = p == &placement ? a : b;
                    // Digits become dots, so that both texts have one character for each square
                    // and equal positions mean equal squares: "2R5" becomes "..R.....".
                    if (c >= '1' && c <= '8') t.append((size_t)(c - '0'), '.');
                    else if (c != '/') t += c;
                }
            // Each equal square adds 1. A diagram without a found board adds nothing here, though
            // its 64 squares stay in the printed total.
            for (size_t i = 0; i < 64 && i < a.size() && i < b.size(); ++i) squaresRight += a[i] == b[i];
        }
        std::printf("%3d %2dpx %-5s margin %2d  %s  %s%s\n", n, set.Size, palette.Name, margin, placement.c_str(),
                    read == placement ? "exact" : "read ", read == placement ? "" : read.c_str());
        // The first twelve diagrams hold each pair of size and palette once, all without a margin.
        if (!writeFolder.empty() && n < 12) {
            const std::string base = writeFolder + "/xboard_" + std::to_string(set.Size) + "_" + palette.Name + "_" +
                                     std::to_string(n) + ".bmp";
            WriteBmp(base, pixels, width, height);
            std::ofstream(base + ".fen") << placement << "\n";
        }
    }
    std::printf("recognised exactly: %d of %d diagrams; squares right: %d of %d\n", exact, count, squaresRight, 64 * count);
    return 0;
}
