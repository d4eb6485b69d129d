/*
 * Packs the 64 squares of a position into a bit string, unpacks it again, and turns the bits into
 * text for file names. FromChessboard clears the id and fills it through AppendBit; ToChessboard
 * reads the bits back through GetBit, so both must agree on square order and index width. The
 * length varies with the figures: an empty board takes 64 bits, 32 figures take 64 + 32 * 4 = 192,
 * and 64 figures would fill the 320 exactly.
 */
#include "core/ChessboardId.h"

#include <array>
#include <cstring>

#include "platform/TextUtils.h"

namespace {

constexpr u8 NoIndex = 255;

constexpr u8 kCodeByIndex[12] = {
    WKING, BKING, WPAWN, BPAWN, WQUEEN, BQUEEN, WROOK, BROOK, WBISHOP, BBISHOP, WKNIGHT, BKNIGHT,
};

constexpr std::array<u8, 256> kIndexByCode = [] {
    std::array<u8, 256> table{};
    // Bytes outside the twelve codes must map to NoIndex; left at zero they would pass for index
    // 0, a white king.
    table.fill(NoIndex);
    for (u8 i = 0; i < 12; ++i) table[kCodeByIndex[i]] = i;
    return table;
}();

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ()";
// 64 characters plus the terminating zero, one character for each value of a 6-bit group.
static_assert(sizeof kAlphabet == 65);

constexpr std::array<u8, 256> kValueByChar = [] {
    std::array<u8, 256> table{};
    table.fill(NoIndex);
    for (u8 v = 0; v < 64; ++v) table[(u8)kAlphabet[v]] = v;
    return table;
}();

#ifdef _WIN32
#define KV_PATH_SEPARATOR "\\"
#else
#define KV_PATH_SEPARATOR "/"
#endif

std::string MakeIdFileName(const TChessboardId& id, const char* folder, const char* extension)
{
    const std::string text = ToAlphanum6(id);
    return std::string("." KV_PATH_SEPARATOR) + folder + KV_PATH_SEPARATOR + text + "." + MakeLetterCaseMark(text) + extension;
}

} // namespace

void TChessboardId::Clear()
{
    BitCount = 0;
    std::memset(Bits, 0, sizeof Bits);
}

void TChessboardId::AppendBit(bool bit)
{
    if (BitCount < 0 || BitCount >= MaxBits) throw std::string("Exception in TChessboardId");
    const u8 mask = (u8)(1u << (BitCount % 8));
    if (bit) Bits[BitCount / 8] |= mask;
    else Bits[BitCount / 8] &= (u8)~mask;
    ++BitCount;
}

bool TChessboardId::GetBit(int position) const
{
    if (position < 0 || position >= MaxBits) return false;
    return (Bits[position / 8] >> (position % 8)) & 1;
}

void TChessboardId::FromChessboard(const u8* fields)
{
    Clear();
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = fields[sq];
        if (code == EMPTY) {
            AppendBit(false);
            continue;
        }
        const u8 index = kIndexByCode[code];
        if (index == NoIndex) throw std::string("Unknown figure code");
        // A white rook has index 6, so it is stored as the bits 1, 0, 1, 1, 0.
        AppendBit(true);
        for (int k = 0; k < 4; ++k) AppendBit((index >> k) & 1);
    }
}

void TChessboardId::ToChessboard(u8* fields) const
{
    // Decoded aside first: a bad id must not leave a half-overwritten board behind.
    u8 decoded[64];
    int position = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (position >= BitCount) throw std::string("Wrong chessboard id");
        if (!GetBit(position++)) {
            decoded[sq] = EMPTY;
            continue;
        }
        u8 index = 0;
        for (int k = 0; k < 4; ++k) index |= (u8)(GetBit(position++) << k);
        if (index > 11) throw std::string("Unknown figure short code");
        decoded[sq] = kCodeByIndex[index];
    }
    // Bits left after the last square are ignored. Text carries whole groups of six, so the 64
    // bits of an empty board become 11 characters and read back as 66 bits.
    std::memcpy(fields, decoded, sizeof decoded);
}

std::string TChessboardId::GetSolvedProblemFileName() const
{
    return MakeIdFileName(*this, "SolvedProblemsDB", ".cspdb");
}

std::string TChessboardId::GetSolvedProblemAuxFileName() const
{
    return MakeIdFileName(*this, "SolvedProblemsDB", ".cpdb");
}

std::string TChessboardId::GetLiChessCacheFileName() const
{
    return MakeIdFileName(*this, "SavedTmpSyzygyData", ".lichess");
}

std::string ToAlphanum6(const TChessboardId& id)
{
    std::string text;
    for (int p = 0; p < id.BitCount; p += 6) {
        unsigned value = 0;
        // The bits 1, 0, 1, 1, 0, 1 give 1 + 4 + 8 + 32 = 45, the letter J.
        for (int k = 0; k < 6; ++k) value |= (unsigned)id.GetBit(p + k) << k;
        if (value > 63) throw std::string("Error in ToAlphanum6");
        text.push_back(kAlphabet[value]);
    }
    return text;
}

bool FromAlphanum6(TChessboardId& id, const char* text)
{
    id.Clear();
    if (!text) return false;
    // AppendBit throws when the storage is full; the catch turns that into the false result.
    try {
        for (const char* c = text; *c; ++c) {
            const u8 value = kValueByChar[(u8)*c];
            if (value == NoIndex) return false;
            for (int k = 0; k < 6; ++k) id.AppendBit((value >> k) & 1);
        }
    } catch (const std::string&) {
        return false;
    }
    return true;
}
