// TChessboardId: a compact, exact code of the 64 squares of a position (figures only: no side to
// move, castling or en passant).
//
// It names the solved-problem files and the tablebase-answer cache files, so the bit layout, the
// index table and the text alphabet below must never change: files written earlier are found
// again only through them.
//
// Bits: squares a1..h8 in order; an empty square is the bit 0, an occupied one the bit 1 followed
// by a 4-bit figure index, least significant bit first (white king 0, black king 1, white pawn 2,
// black pawn 3, queens 4/5, rooks 6/7, bishops 8/9, knights 10/11). Bit i is bit i % 8 of byte i / 8.
//
// Every failure is thrown as a plain narrow string.
#pragma once
#include <string>

#include "core/Types.h"

class TChessboardId {
public:
    static constexpr int MaxBits = 320;

    i16 BitCount = 0;
    u8 Bits[MaxBits / 8] = {};

    void Clear();
    // Throws "Exception in TChessboardId" when the id already holds MaxBits bits.
    void AppendBit(bool bit);
    // Bits past the storage read as 0: the last text group of a full 320-bit id runs past its end.
    bool GetBit(int position) const;

    // Throws "Unknown figure code" for a non-zero byte that is not one of the twelve figure codes.
    void FromChessboard(const u8* fields);
    // Writes all 64 squares, or nothing at all when the id is bad: "Wrong chessboard id" when a square
    // would start at or past the bit count, "Unknown figure short code" for an index above 11.
    void ToChessboard(u8* fields) const;

    // File names relative to the program folder, made distinct by the case mark of the id text on
    // file systems that ignore letter case.
    std::string GetSolvedProblemFileName() const;
    std::string GetSolvedProblemAuxFileName() const;
    std::string GetLiChessCacheFileName() const;
};

// The text form: 6-bit groups from bit 0 (first bit least significant) over the alphabet
// 0-9 a-z A-Z ( ). The last group is padded with the zero bits that follow.
std::string ToAlphanum6(const TChessboardId& id);
// Clears the id and appends six bits per character. False at the first character outside the
// alphabet (the id then holds the bits decoded so far) and when the bits would pass 320.
bool FromAlphanum6(TChessboardId& id, const char* text);
