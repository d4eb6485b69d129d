// TChessboard: the board record every position of the system lives in.
//
// A plain 144-byte record: the 64 squares plus derived fields (kings, checkers, counters, the
// squares of some white figures) that the generators and tests read instead of scanning the
// squares, and the search bookkeeping of the node. A child position is a whole copy of its parent
// with one move made on it, built in the ply stack's slot for its ply; nothing is ever unmade.
//
// Side to move, castling rights and en passant are not stored: odd PliesLeft = White to move;
// castling follows from the ply stack's RootBoard and the moves of the Parent chain; en passant
// from LastMove.
#pragma once
#include <cstddef>

#include "core/Types.h"

class TProblemContext;
class TPlyStack;
struct TChessboard;

// Bits of TChessboard::NodeFlags used by the chess core (the others belong to the search).
enum : u16 {
    NF_LIGHT_MATERIAL_CANNOT_MATE = 0x8,
    // Set on the roots of big problems. One flag, two readers: the mate-in-one test skips its
    // thin-material pre-test, and the core search splits a node's moves over threads from 11 plies
    // instead of 13 (the driver may then also ask for more threads).
    NF_EARLY_SPLIT = 0x20,
    NF_BLACK_KING_ALONE = 0x400,
    NF_GLOBAL_REGISTER_COVERED = 0x800,
};

// Bits of TChessboard::PositionFlags.
enum : u16 {
    PF_BLACK_PROMOTIONS_MASK = 0x3,
    PF_FRESH_BOARD = 0x4,
    PF_BLACK_KING_EDGE_MASK = 0x18,
    PF_BLACK_KING_EDGE_SHIFT = 3,
    PF_WHITE_QUEEN_TAKEN_BY_EXCEPTION = 0x20,
    PF_WHITE_ROOK_TAKEN_BY_EXCEPTION = 0x40,
    PF_WHITE_PROMOTED_TO_QUEEN = 0x80,
    PF_KING_EDGE_EXCEPTION_USED = 0x100,
    PF_LIGHT_MATERIAL_ENDING = 0x400,
    PF_WRONG_BISHOP_ENDING = 0x800,
    PF_QUEEN_MATE_WITH_MINOR_LIFTED = 0x1000,
    PF_KEYFIELD_CLEARED = 0x4000,
};

// Bits of TChessboard::ModeFlags.
enum : u8 {
    MF_ONE_COLOUR_MODE_MASK = 0x03,
    MF_BLACK_CAPTURES_MASK = 0x0C,
    MF_BLACK_CAPTURES_SHIFT = 2,
    MF_WHITE_CAPTURES_MASK = 0x30,
    MF_WHITE_CAPTURES_SHIFT = 4,
};

// Figure counter indices (FigureCounts()[i]); kings are not counted.
enum : u8 {
    FCNT_WHITE_QUEENS, FCNT_BLACK_QUEENS, FCNT_WHITE_ROOKS, FCNT_BLACK_ROOKS, FCNT_WHITE_BISHOPS,
    FCNT_BLACK_BISHOPS, FCNT_WHITE_KNIGHTS, FCNT_BLACK_KNIGHTS, FCNT_WHITE_PAWNS, FCNT_BLACK_PAWNS,
};

// Letter tables, built before the program entry and only read afterwards.
extern u8 FigureCodeByLetter[256];
extern u8 LetterByFigureCode[256];
// Indexed by code & 31: king 10, pawn 1, bishop 3, rook 5, queen 9, knight 3.
inline constexpr u8 FigureValueByType[17] = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 3};
// Distance of a file or rank from the nearest edge.
inline constexpr u8 EdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};

// Figure-square / king-square relations for the mate-in-one tests, indexed [king][figure]:
// 0xFFFF when equal or adjacent, else an offset into SquareRelationLists plus 0x8000 when aligned.
extern const u16 (&SquareRelationTable)[64][64];
extern const u8* SquareRelationLists;
constexpr size_t SquareRelationListsSize = 25924;

bool IsValidFigureCode(u8 code);

struct TChessboard {
    u8 Fields[64];
    TProblemContext* Problem;
    u8 DontLetFigureUnblock[8];
    TChessboard* Parent;
    TPlyStack* PlyStack;
    TMove LastMove;          // SortKey byte holds the en-passant flag
    u16 PliesLeft;           // odd = White to move
    u16 RootPliesLeft;
    u32 Heur;
    u32 HeurParams;
    u16 NodeFlags;
    u16 PositionFlags;
    u8 ModeFlags;
    u8 Pass;
    i8 WhiteKingFile, WhiteKingRank;
    i8 BlackKingFile, BlackKingRank;
    i8 WhiteKingChecker;     // square of the black checker; negative none, 64 double check
    i8 BlackKingChecker;     // square of the white checker; negative none, 64 double check
    u8 WhiteQueens, BlackQueens, WhiteRooks, BlackRooks, WhiteBishops, BlackBishops;
    u8 WhiteKnights, BlackKnights, WhitePawns, BlackPawns;
    i8 WhiteRookFields[2];
    i8 WhiteBishopFields[2];
    i8 WhiteKnightFields[2];
    i8 WhiteQueenField;
    u8 FigureFieldsValid;

    // --- set-up and derived fields ---
    TChessboard& InitEmpty(bool withPlyStack);
    bool RecomputeFromSquares(bool bResetHeuristics);
    void PutFigure(int square, TFigureCode code);
    void RebuildWhiteFigureFields();
    u8 RemoveWhiteQueen();
    u8 RemoveLoneWhiteMinorFigure(u8& square);
    void MirrorAndSwapColours();
    bool MakeBlackPassMoveInPlace();
    static void CountFiguresAndPawns(const u8* fields, u8& figures, u8& pawns, u8& whiteFigures, u8& whitePawns);
    u8 GetWhiteMaterialPoints() const;
    u8 GetBlackMaterialPoints() const;
    const TChessboard* GetChainRootBoard() const;

    // Attackers of a square, pins ignored: the attacker's square when exactly one, 64 for
    // several, 255 for none (the king counts there but is never listed). With a list, each attacker's
    // (file, rank) byte pair is appended behind the `*count` pairs already in it and `*count` raised by one:
    // the caller sets the count (normally to 0) first. Without a list the count is left alone.
    u8 LocateWhiteAttackersOfField(int file, int rank, u8* list, u8* count) const;
    u8 LocateBlackAttackersOfField(int file, int rank, u8* list, u8* count) const;

    // --- ply stack ---
    void CopyWithPlyStack(const TChessboard& source);
    void ReleasePlyStack();

    bool IsWhiteToMove() const { return (PliesLeft & 1) != 0; }
    u8* FigureCounts() { return &WhiteQueens; }
    const u8* FigureCounts() const { return &WhiteQueens; }
    u8 WhiteKingSquare() const { return (u8)MakeSquare(WhiteKingFile, WhiteKingRank); }
    u8 BlackKingSquare() const { return (u8)MakeSquare(BlackKingFile, BlackKingRank); }
    // The one-colour simplification in force: 0 none, 1 or 2 the colour of the squares kept, 3 marked
    // for the root (ModeFlags MF_ONE_COLOUR_MODE_MASK).
    u8 OneColourMode() const { return ModeFlags & MF_ONE_COLOUR_MODE_MASK; }
    u8 BlackKingEdgeDistance() const { return (u8)((PositionFlags & PF_BLACK_KING_EDGE_MASK) >> PF_BLACK_KING_EDGE_SHIFT); }

    // Member declarations of the other chess-core topics, one fragment per topic. Routines of the
    // other subsystems are free functions in their own folders (docs/ARCHITECTURE.md).
#include "core/ChessboardNotation.inc"
#include "core/ChessboardAttacks.inc"
#include "core/ChessboardRules.inc"
};

static_assert(sizeof(TChessboard) == 144, "the board record is copied whole into ply slots");
static_assert(offsetof(TChessboard, WhiteQueens) + 10 == offsetof(TChessboard, WhiteRookFields));
