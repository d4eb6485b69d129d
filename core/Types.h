// Shared chess types: squares, figure codes and the move record, with their bit layouts.
#pragma once
#include <cstdint>

using u8 = uint8_t;
using i8 = int8_t;
using u16 = uint16_t;
using i16 = int16_t;
using u32 = uint32_t;
using i32 = int32_t;
using u64 = uint64_t;
using i64 = int64_t;

// A square is file + 8 * rank: a1 = 0, h1 = 7, a8 = 56, h8 = 63. Rank 0 is White's first rank.
// 255 (-1 as a signed byte) means "no square"; the checker fields use 64 for a double check.
constexpr u8 NoSquare = 255;
constexpr u8 DoubleCheck = 64;

constexpr int SquareFile(int square) { return square & 7; }
constexpr int SquareRank(int square) { return square >> 3; }
constexpr int MakeSquare(int file, int rank) { return file + 8 * rank; }
constexpr bool IsOnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
// 0 dark (a1), 1 light.
constexpr int SquareColour(int square) { return (SquareFile(square) + SquareRank(square)) & 1; }

// Figure codes: colour bit 0x40 white / 0x80 black, type in the low five bits.
// Bit tests the generators rely on: type & 0x0C slides, & 4 diagonal, & 8 straight.
using TFigureCode = u8;

enum : u8 {
    FT_KING = 1,
    FT_PAWN = 2,
    FT_BISHOP = 4,
    FT_ROOK = 8,
    FT_QUEEN = 12,
    FT_KNIGHT = 16,
    FT_TYPE_MASK = 31,
    FC_WHITE = 0x40,
    FC_BLACK = 0x80,
    FC_COLOUR_MASK = 0xC0,
};

enum : u8 {
    EMPTY = 0,
    WKING = 0x41, WPAWN = 0x42, WBISHOP = 0x44, WROOK = 0x48, WQUEEN = 0x4C, WKNIGHT = 0x50,
    BKING = 0x81, BPAWN = 0x82, BBISHOP = 0x84, BROOK = 0x88, BQUEEN = 0x8C, BKNIGHT = 0x90,
};

constexpr u8 FigureType(u8 code) { return code & FT_TYPE_MASK; }
constexpr bool IsWhiteFigure(u8 code) { return (code & FC_WHITE) != 0; }
constexpr bool IsBlackFigure(u8 code) { return (code & FC_BLACK) != 0; }
// A black pawn, plain or carrying the blocked mark (0xA2: it may capture but not advance).
constexpr bool IsBlackPawnCode(u8 code) { return IsBlackFigure(code) && FigureType(code) == FT_PAWN; }
constexpr bool IsWhiteLineSlider(u8 code) { return (code & 0x48) == 0x48; }      // white rook or queen
constexpr bool IsWhiteDiagonalSlider(u8 code) { return (code & 0x44) == 0x44; }  // white bishop or queen
constexpr bool IsBlackLineSlider(u8 code) { return (code & 0x88) == 0x88; }
constexpr bool IsBlackDiagonalSlider(u8 code) { return (code & 0x84) == 0x84; }

// The move record: four bytes, written by the generators into flat arrays.
//   From, To: squares.
//   Promotion: figure type in bits 0-4 (queen 12, rook 8, bishop 4, knight 16; 0 none), bit 5 the
//     exception mark of a Black reply let through by the special-heuristics test, bit 7 KeepMark.
//   SortKey: ordering key of the move-list preparation and the reply filters; 127 marks a pruned
//     move. Making a move overwrites it with the en-passant flag, which the board keeps in LastMove.
// Castling is the king's move of two files; a move with From == To is a pass.
struct TMove {
    u8 From;
    u8 To;
    u8 Promotion;
    u8 SortKey;

    constexpr u8 PromotionType() const { return Promotion & FT_TYPE_MASK; }
};
static_assert(sizeof(TMove) == 4);

constexpr u8 KeepMark = 0x80;
constexpr u8 ExceptionMark = 0x20;
constexpr u8 PrunedSortKey = 127;

// Longest move list of one position (pseudo-legal, promotions as four moves) with margin.
constexpr int MaxMovesPerPosition = 256;
// The most moves one figure adds to a list (a queen in the open; a pawn's promotions give 12 at most): a
// whole-side list may take the next figure's moves while its count leaves this room.
constexpr int MaxMovesOfOneFigure = 27;
constexpr int LastFigureListStart = MaxMovesPerPosition - MaxMovesOfOneFigure;
