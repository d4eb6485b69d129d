/*
 * Turns generated endgame tables back into readable positions. The command makes the table of one
 * type, walks its White-to-move values in a scattered order, rebuilds a board from each matching
 * index and prints it as FEN. The generator has to hold the type before the search for positions
 * starts; otherwise the result is empty.
 */
#include "bench/PrecalcGenerator.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Chessboard.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"

namespace {

// Inverts PosTypeLetterFigure by trying each letter. Kings have no letter in the list, so callers
// handle them first.
char LetterOfFigure(u8 code)
{
    const char* letters = "QRBNPqrbnp";
    for (const char* l = letters; *l; ++l)
        if (PosTypeLetterFigure(*l) == code) return *l;
    return '?';
}

} // namespace

std::string PlacementOfFields(const u8* fields)
{
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const u8 code = fields[MakeSquare(file, rank)];
            if (code == EMPTY) {
                ++empty;
                continue;
            }
            if (empty) text += (char)('0' + empty);
            empty = 0;
            // The letter is looked up for the white figure of the same kind, and the colour then
            // only decides its case.
            const char letter = FigureType(code) == FT_KING ? 'K' : (char)std::toupper(LetterOfFigure((u8)((code & FT_TYPE_MASK) | FC_WHITE)));
            text += IsWhiteFigure(code) ? letter : (char)std::tolower(letter);
        }
        if (empty) text += (char)('0' + empty);
        if (rank) text += '/';
    }
    return text;
}

std::vector<std::string> FindPositionsWithMate(const TPrecalcGenerator& generator, const std::string& posType, int moves, size_t count,
                                               u64 stride)
{
    std::vector<std::string> fens;
    const TGeneratedTable* table = generator.Find(posType);
    if (!table) return fens;
    const TGlobalSubregister shape(PosTypeToMaterialKey(posType));
    TChessboard board;
    std::memset(static_cast<void*>(&board), 0, sizeof board);
    for (u64 k = 0; k < table->White.size() && fens.size() < count; ++k) {
        // Visits every index once if stride and size share no factor: size 10 and stride 3 give 0,
        // 3, 6, 9, 2 and so on. With a common factor, indexes repeat and others are missed.
        const u64 i = (k * stride) % table->White.size();
        // Index 0 stands for no position. Value 0 can also mean that, so IndexToBoard must confirm
        // the board.
        if (i == 0 || table->White[i] != moves || !IndexToBoard(shape, i, board)) continue;
        fens.push_back(PlacementOfFields(board.Fields) + " w - - 0 1");
    }
    return fens;
}

int RunPrecalcPositionsCommand(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvbench precalc-positions <type> <moves> <count>\n");
        return 2;
    }
    TPrecalcGenerator generator;
    std::string error;
    if (!generator.Generate(argv[0], error)) {
        std::fprintf(stderr, "kvbench precalc-positions: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& fen : FindPositionsWithMate(generator, argv[0], std::atoi(argv[1]), (size_t)std::atoi(argv[2]), 7919))
        std::printf("%s\n", fen.c_str());
    return 0;
}
