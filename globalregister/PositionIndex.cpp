/*
 * Turns a position into its place in a type's table, turns such a place back into a board, and
 * finds the key of the type a position belongs to. Encoding collects the men's fields in name
 * order, mirrors the board so that the white king lands in a reduced region, and packs the fields
 * into a mixed-radix number with the white king as its lowest digit. Decoding takes the same
 * digits off from the low end, so both directions must agree on radixes and letter order. Types
 * with pawns use a second scheme with 32 king fields instead of ten, and custom types are handed
 * to their own functions.
 */
#include "globalregister/PositionIndex.h"

#include <utility>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/CustomTypeBoardHooks.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"

namespace {

// Size of the field arrays on the stack. Letters beyond it are left out of the index, and a mapped
// group has to end within it, because its length is not checked against this limit.
constexpr int MaxLetters = 8;

// Inverse of KingFieldOfCode by linear search. A field outside the table gets code 0, the same as
// the table's first field, so the king must be folded before the call.
u8 KingCodeOfField(int field)
{
    for (u8 code = 0; code < 10; ++code)
        if (KingFieldOfCode[code] == field) return code;
    return 0;
}

// True where a combination group starts. Later letters of a group have no mapping of their own,
// which is why Decode walks back to find the group's head.
bool HasMapping(const TGlobalSubregister& s, size_t i)
{
    return s.m_bCombinationIndex && i < s.m_vCombinationMapping.size() && s.m_vCombinationMapping[i];
}

bool IsPawnLetter(char c) { return c == 'P' || c == 'p'; }

// The fields of the letters, unfolded, in name order (255 for a man not found).
void CollectFields(const TGlobalSubregister& s, const TChessboard& board, u8* fields)
{
    const std::string& name = s.m_sPosType;
    for (size_t i = 0; i < name.size() && i < MaxLetters;) {
        const char c = name[i];
        if (c == 'K' || c == 'k') {
            fields[i] = (u8)(c == 'K' ? board.WhiteKingSquare() : board.BlackKingSquare());
            ++i;
            continue;
        }
        // A mapped group is filled in one scan, so its fields come out ascending.
        const u8 figure = PosTypeLetterFigure(c);
        const size_t run = HasMapping(s, i) ? s.m_vCombinationLength[i] : 1;
        int from = 0;
        // A repeated letter without a mapping resumes behind the man found before it; otherwise
        // two equal men would both report the first one's field.
        if (run == 1 && i > 0 && name[i - 1] == c && fields[i - 1] != 255) from = fields[i - 1] + 1;
        size_t found = 0;
        for (int f = from; f < 64 && found < run; ++f)
            if (board.Fields[f] == figure) fields[i + found++] = (u8)f;
        for (; found < run; ++found) fields[i + found] = 255;
        i += run;
    }
}

// Restores the ascending order that mirroring breaks: a pair on fields 1 and 2 becomes 6 and 5
// when the files are mirrored, and is put back as 5 and 6 before its combination is looked up.
void SortMappedGroups(const TGlobalSubregister& s, u8* fields)
{
    for (size_t i = 0; i < s.m_sPosType.size() && i < MaxLetters; ++i) {
        if (!HasMapping(s, i)) continue;
        const int k = s.m_vCombinationLength[i];
        for (int a = 0; a < k; ++a)
            for (int b = 0; b + 1 < k - a; ++b)
                if (fields[i + b] > fields[i + b + 1]) std::swap(fields[i + b], fields[i + b + 1]);
    }
}

// The mirrors come before the swap, matching the order in which the caller derives the flags.
// Field 55 (file 7, rank 6) with all three set becomes file 0, rank 1, then file 1, rank 0: field
// 1. Values above 63 pass through, so the 255 marker survives.
u8 Transform(u8 field, bool mirrorFiles, bool mirrorRanks, bool swap)
{
    if (field > 63) return field;
    int f = field & 7, r = field >> 3;
    if (mirrorFiles) f = 7 - f;
    if (mirrorRanks) r = 7 - r;
    if (swap) std::swap(f, r);
    return (u8)(f + 8 * r);
}

// The first letter ends up as the most significant digit. Two unmapped letters on fields 5 and 9
// give 5 * 64 + 9 = 329; Decode gets 9 back from 329 % 64 and 5 from 329 / 64.
u64 LetterDigits(const TGlobalSubregister& s, const u8* fields, bool pawnScheme)
{
    const std::string& name = s.m_sPosType;
    u64 d = 0;
    bool first = true;
    for (size_t i = 0; i < name.size() && i < MaxLetters;) {
        u64 radix, digit;
        size_t run = 1;
        if (HasMapping(s, i)) {
            run = s.m_vCombinationLength[i];
            radix = s.m_vCombinationCount[i];
            digit = s.m_vCombinationMapping[i]->GetIndexOfCombination(&fields[i]);
        } else if (pawnScheme && IsPawnLetter(name[i]) && s.m_bPawnFields48) {
            // Pawns stand on fields 8 to 55 only, so 48 values suffice.
            radix = 48;
            digit = (u64)(fields[i] - 8);
        } else {
            radix = 64;
            digit = fields[i];
        }
        d = first ? digit : d * radix + digit;
        first = false;
        i += run;
    }
    return d;
}

// Only the fields, the king coordinates and, with trackFigures, the white piece fields are
// written; the material counts stay as they were. On false the board is left partly filled and
// must not be used.
bool Decode(const TGlobalSubregister& s, u64 index, TChessboard& board, bool pawnScheme, bool trackFigures)
{
    for (u8& f : board.Fields) f = EMPTY;
    // No range check: every digit, the first one too, is the rest modulo its radix, so an index at or beyond
    // the type's count decodes like its remainder modulo the product of the radixes. Every field and every
    // combination row stays within its table that way.
    int wk, bk;
    u64 rest;
    if (pawnScheme) {
        // Rank times 4 plus file: code 13 is rank 3, file 1, field 25.
        const u64 c = index % 32;
        wk = (int)(8 * (c / 4) + c % 4);
        bk = (int)((index / 32) % 64);
        rest = index / 2048;
    } else {
        wk = KingFieldOfCode[index % 10];
        bk = (int)((index / 10) % 64);
        rest = index / 640;
    }
    board.Fields[wk] = WKING;
    const int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
    // Adjacent kings are no position, and a shared field is caught here too, since both
    // differences are then 0.
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) return false;
    board.Fields[bk] = BKING;
    board.WhiteKingFile = (i8)(wk & 7);
    board.WhiteKingRank = (i8)(wk >> 3);
    board.BlackKingFile = (i8)(bk & 7);
    board.BlackKingRank = (i8)(bk >> 3);
    if (trackFigures) {
        board.WhiteQueenField = -1;
        board.WhiteRookFields[0] = board.WhiteRookFields[1] = -1;
        board.WhiteBishopFields[0] = board.WhiteBishopFields[1] = -1;
        board.WhiteKnightFields[0] = board.WhiteKnightFields[1] = -1;
    }
    bool occupied[64] = {};
    occupied[wk] = occupied[bk] = true;
    auto place = [&](int field, char letter) {
        if (occupied[field]) return false;
        occupied[field] = true;
        const u8 figure = PosTypeLetterFigure(letter);
        board.Fields[field] = figure;
        if (trackFigures) {
            i8* slots = nullptr;
            if (figure == WQUEEN) slots = &board.WhiteQueenField;
            else if (figure == WROOK) slots = board.WhiteRookFields;
            else if (figure == WBISHOP) slots = board.WhiteBishopFields;
            else if (figure == WKNIGHT) slots = board.WhiteKnightFields;
            // The queen has a single slot, so a second queen must not reach slots[1]; the first
            // one placed is kept. Black men and pawns have no slots.
            if (slots) {
                if (figure != WQUEEN && slots[0] >= 0) slots[1] = (i8)field;
                else if (slots[0] < 0) slots[0] = (i8)field;
            }
        }
        return true;
    };
    const std::string& name = s.m_sPosType;
    // Runs from the last letter to the first because the last letter is the lowest digit of the
    // rest.
    for (int i = (int)std::min<size_t>(name.size(), MaxLetters) - 1; i >= 0; --i) {
        const char letter = name[i];
        if (s.m_bCombinationIndex && i > 0 && name[i - 1] == letter) {
            int g = i - 1;
            while (g > 0 && !HasMapping(s, g)) --g;
            if (HasMapping(s, g)) {
                const u64 radix = s.m_vCombinationCount[g];
                const u8* row = s.m_vCombinationMapping[g]->GetCombinationByIndex(rest % radix);
                rest /= radix;
                const int add = pawnScheme && IsPawnLetter(letter) && s.m_bPawnFields48 ? 8 : 0;
                for (int k = 0; k < s.m_vCombinationLength[g]; ++k)
                    if (!place(row[k] + add, letter)) return false;
                // Continues before the group's head, as the one combination digit has placed all
                // of its letters.
                i = g;
                continue;
            }
        }
        int field;
        if (pawnScheme && IsPawnLetter(letter) && s.m_bPawnFields48) {
            field = (int)(rest % 48) + 8;
            rest /= 48;
        } else {
            field = (int)(rest % 64);
            rest /= 64;
        }
        if (!place(field, letter)) return false;
    }
    return true;
}

// Larger material is covered only in the blockades with a single white queen that custom types describe.
// Positions with more men than a material type holds: the single-queen-mate pattern (recognised in the
// search, or at a later position of the play under SH_SINGLEQUEENMATE), or a blockade at the search root.
bool QualifiesForCustomType(const TChessboard& board)
{
    // A missing problem, ply stack or blockade hook makes its own test fail without ending the
    // others.
    if (board.Problem && board.Problem->ContinuationAnalysisActive && (board.Heur & SH_SINGLEQUEENMATE)) return true;
    if (board.PlyStack && board.PlyStack->SearchState.Data.LevelTargetMode <= 1) return true;
    if (board.PliesLeft != board.RootPliesLeft) return false;
    const auto isBlockade = CustomTypeBoardHooks.IsBlockadeWithoutWhiteQueen;
    return isBlockade && (isBlockade(board, 0) || isBlockade(board, 1));
}

} // namespace

TCustomTypeBoardHooks CustomTypeBoardHooks;

// Folds the white king to files 0 to 3 with its rank not above its file, which leaves ten fields.
// With the white king on 55, the black king on 0 and one man on 9, all flags are set; the men move
// to 1, 63 and 54, and the index is (54 * 64 + 63) * 10 = 35190 plus the code of field 1.
u64 GetPositionIndex(const TGlobalSubregister& s, const TChessboard& board)
{
    if (s.IsCustom()) return GetCustomPositionIndex(s, board);
    u8 fields[MaxLetters];
    CollectFields(s, board, fields);
    int f = board.WhiteKingFile, r = board.WhiteKingRank;
    const bool mirrorFiles = f >= 4;
    if (mirrorFiles) f = 7 - f;
    const bool mirrorRanks = r >= 4;
    if (mirrorRanks) r = 7 - r;
    // A king on the diagonal is not swapped, so two positions that mirror each other across it
    // keep separate indexes.
    const bool swap = r > f;
    const size_t letters = std::min<size_t>(s.m_sPosType.size(), MaxLetters);
    for (size_t i = 0; i < letters; ++i) fields[i] = Transform(fields[i], mirrorFiles, mirrorRanks, swap);
    if (mirrorFiles || mirrorRanks || swap) SortMappedGroups(s, fields);
    const u8 wk = Transform(board.WhiteKingSquare(), mirrorFiles, mirrorRanks, swap);
    const u8 bk = Transform(board.BlackKingSquare(), mirrorFiles, mirrorRanks, swap);
    return (LetterDigits(s, fields, false) * 64 + bk) * 10 + KingCodeOfField(wk);
}

// Mirrors only the files, because pawns give the ranks a direction. A white king on file 6, rank 2
// goes to file 1 and gets code 4 * 2 + 1 = 9.
u64 GetPositionIndexMapped(const TGlobalSubregister& s, const TChessboard& board)
{
    if (s.IsCustom()) return GetCustomPositionIndex(s, board);
    u8 fields[MaxLetters];
    CollectFields(s, board, fields);
    const bool mirror = board.WhiteKingFile >= 4;
    const size_t letters = std::min<size_t>(s.m_sPosType.size(), MaxLetters);
    if (mirror) {
        for (size_t i = 0; i < letters; ++i) fields[i] = Transform(fields[i], true, false, false);
        SortMappedGroups(s, fields);
    }
    const u8 wk = Transform(board.WhiteKingSquare(), mirror, false, false);
    const u8 bk = Transform(board.BlackKingSquare(), mirror, false, false);
    return (LetterDigits(s, fields, true) * 64 + bk) * 32 + (u64)(4 * (wk >> 3) + (wk & 7));
}

// An index must be decoded in the scheme chosen here: IndexToBoardMapped for types with pawns,
// IndexToBoard for the others.
u64 GetPositionIndexOfType(const TGlobalSubregister& s, const TChessboard& board)
{
    return s.m_bHasPawns ? GetPositionIndexMapped(s, board) : GetPositionIndex(s, board);
}

bool IndexToBoard(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    return s.IsCustom() ? CustomIndexToBoard(s, index, board) : Decode(s, index, board, false, false);
}
bool IndexToBoardMapped(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    return s.IsCustom() ? CustomIndexToBoard(s, index, board) : Decode(s, index, board, true, false);
}
// Goes to Decode without asking IsCustom, so it suits material types only; it also fills the white
// piece fields.
bool IndexToBoardKingOn10Fields(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    return Decode(s, index, board, false, true);
}
bool IndexToBoardKingOn32Fields(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    return Decode(s, index, board, true, true);
}

u64 GetPositionTypeKey(const TChessboard& board)
{
    TFieldList<64> fixed, undefended;
    return GetPositionTypeKey(board, fixed, undefended);
}

// Returns 0 when the position has no type. The lists stay empty for material types, whose key
// comes from the counts alone; kings are not counted.
u64 GetPositionTypeKey(const TChessboard& board, TFieldList<64>& fixed, TFieldList<64>& undefended)
{
    fixed.Clear();
    undefended.Clear();
    const u8 counts[10] = {board.WhiteQueens, board.WhiteRooks, board.WhiteBishops, board.WhiteKnights, board.WhitePawns,
                           board.BlackQueens, board.BlackRooks, board.BlackBishops, board.BlackKnights, board.BlackPawns};
    u8 sum = 0;
    for (u8 c : counts) sum = (u8)(sum + c);
    if (sum <= MaxMaterialTypeLetters) return GetMaterialKey(board);
    if (!QualifiesForCustomType(board)) return 0;
    if (CustomTypeBoardHooks.CollectBlockingUnitSquares) CustomTypeBoardHooks.CollectBlockingUnitSquares(board, fixed, undefended);
    const u64 key = BuildCustomTypeKey(board, fixed, undefended);
    // Without a key the collected fields belong to no type, so callers get empty lists.
    if (key == 0) {
        fixed.Clear();
        undefended.Clear();
    }
    return key;
}
