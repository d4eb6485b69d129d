// The tablebase service's answer about one position, as the cache, its files, the engine and the position
// details read it.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Types.h"

constexpr i8 kLiChessWin = 1;
constexpr i8 kLiChessDraw = 0;
constexpr i8 kLiChessLoss = -1;
constexpr i8 kLiChessNoValue = -2;
constexpr u16 kLiChessNoDtm = 32768;
constexpr u8 kLiChessNoDtz = 255;
// More moves than this make an answer unusable (a position of at most seven men has far fewer).
constexpr int kMaxLiChessMoves = 255;

// One move of an answer; 8 bytes, stored byte for byte in the cache files.
struct TLiChessMove {
    u8 From = 0;
    u8 To = 0;
    u8 Promotion = 0;  // figure type: 0 none, 12 queen, 8 rook, 4 bishop, 16 knight
    u8 Unused = 0;     // completes the first four bytes to a TMove
    i8 Category = kLiChessNoValue;  // for the side to move after the move
    u8 DtmLow = 0, DtmHigh = 0x80;  // 16-bit dtm, little-endian, unaligned as in the files
    u8 Dtz = kLiChessNoDtz;

    u16 GetDtm() const { return (u16)(DtmLow | (DtmHigh << 8)); }
    void SetDtm(u16 dtm)
    {
        DtmLow = (u8)dtm;
        DtmHigh = (u8)(dtm >> 8);
    }
    TMove AsMove() const { return TMove{From, To, Promotion, 0}; }
};
static_assert(sizeof(TLiChessMove) == 8);

struct TLiChessResult {
    i8 Result = kLiChessNoValue;  // 1 win, 0 draw, -1 loss, -2 no usable value
    u16 Dtm = kLiChessNoDtm;      // low 16 bits of the distance to mate, two's complement
    u8 Dtz = kLiChessNoDtz;
    i16 MoveCount = -1;           // -1: a failed, incomplete or pending answer
    std::vector<TLiChessMove> Moves;

    bool IsFailed() const { return MoveCount < 0; }
    static TLiChessResult Failed() { return TLiChessResult{}; }
};

// The answer rules of the cache: a failed answer, a value out of range or a move that is no move is refused.
bool IsAcceptableLiChessAnswer(const TLiChessResult& answer);
