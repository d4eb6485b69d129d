#include "globalregister/CustomPositionType.h"

#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"

namespace {

struct TKind {
    u8 Figure;
    char Letter;
    u8 KeyCode;  // digit of a free man in the key
};

// Kind order of names and keys.
constexpr TKind Kinds[] = {{WKING, 'K', 2},  {WQUEEN, 'Q', 3},  {WROOK, 'R', 4},  {WBISHOP, 'B', 5},
                           {WKNIGHT, 'N', 6}, {WPAWN, 'P', 7},   {BKING, 'k', 0},  {BQUEEN, 'q', 9},
                           {BROOK, 'r', 10},  {BBISHOP, 'b', 11}, {BKNIGHT, 'n', 12}, {BPAWN, 'p', 13}};

u8 CounterOf(const TChessboard& b, u8 figure)
{
    switch (figure) {
    case WQUEEN: return b.WhiteQueens;
    case WROOK: return b.WhiteRooks;
    case WBISHOP: return b.WhiteBishops;
    case WKNIGHT: return b.WhiteKnights;
    case WPAWN: return b.WhitePawns;
    case BQUEEN: return b.BlackQueens;
    case BROOK: return b.BlackRooks;
    case BBISHOP: return b.BlackBishops;
    case BKNIGHT: return b.BlackKnights;
    case BPAWN: return b.BlackPawns;
    default: return 1;  // the kings are always looked at
    }
}

u64 AppendFixedDigits(u64 key, int field) { return ((key * 16 + 1) * 8 + (u64)SquareFile(field)) * 9 + (u64)SquareRank(field); }

// The range group after the letter at `position`: its top field and range size; false for a plain letter
// or a malformed group.
bool ReadRangeGroup(const TGlobalSubregister& s, size_t position, int& top, u64& size)
{
    const std::string& name = s.m_sPosType;
    if (position + 4 >= name.size() || name[position + 1] != '(' || name[position + 4] != ')') return false;
    const char file = name[position + 2], rank = name[position + 3];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    top = (file - 'a') + 8 * (rank - '1');
    size = 0;
    for (int f = top; f > 0 && !s.m_setCustomFields.count((i8)f); f -= 8) ++size;
    return true;
}

size_t FirstPlus(const std::string& name)
{
    const size_t plus = name.find('+');
    return plus == std::string::npos ? name.size() : plus;
}

// Positions of the letters before the first '+', skipping the range groups.
template <class TVisit>
void ForEachFreeLetter(const TGlobalSubregister& s, TVisit visit)
{
    const std::string& name = s.m_sPosType;
    const size_t end = FirstPlus(name);
    for (size_t i = 0; i < end; ++i) {
        if (name[i] == '(') {
            while (i < end && name[i] != ')') ++i;
            continue;
        }
        visit(i);
    }
}

u64 PlainRadix(const TGlobalSubregister& s) { return 64 - (u64)s.m_setCustomFields.size(); }

bool IsFixed(const TGlobalSubregister& s, int field) { return s.m_setCustomFields.count((i8)field) != 0; }

// Black pawns outside the fixed set in the order files a-h, 7th rank down to the 2nd, from `after` on
// (exclusive; -1 from the start).
int NextFreeBlackPawn(const TGlobalSubregister& s, const TChessboard& board, int after)
{
    bool started = after < 0;
    for (int file = 0; file < 8; ++file)
        for (int rank = 6; rank >= 1; --rank) {
            const int field = MakeSquare(file, rank);
            if (!started) {
                started = field == after;
                continue;
            }
            if (board.Fields[field] == BPAWN && !IsFixed(s, field)) return field;
        }
    return 255;
}

// A free man never stands on a field of the fixed men, which may hold men of its kind too, so those fields are
// skipped for every letter, not only for the black pawns. A definition may leave one man of a kind free beside
// fixed ones, as the white pawn of QkP+Kh1+Rc2+Pa2b3+pa3: taken from a1 upwards over the fixed fields as well, the
// free P would be given a2, the field of the fixed pawn, and the index would name the position with the free
// pawn on a2 on top of the fixed one (two men on one field, and a digit that field has none of) instead of the
// board's own.
int NextFreeFieldOf(const TGlobalSubregister& s, const TChessboard& board, u8 figure, int after)
{
    for (int field = after + 1; field < 64; ++field)
        if (board.Fields[field] == figure && !IsFixed(s, field)) return field;
    return 255;
}

// The digit of the free letter at `position` and its radix; false when the board's man of that letter
// stands where the digit cannot say (outside its pawn range, on a fixed field, missing), so that no index
// is made of it: the digits of a board that fits stay below their radixes, its index below the count.
bool FreeManDigit(const TGlobalSubregister& s, const TChessboard& board, size_t position, u64& digit, u64& radix)
{
    const u8 field = GetCustomLetterField(s, board, position);
    if (field > 63 || board.Fields[field] != PosTypeLetterFigure(s.m_sPosType[position])) return false;
    int top;
    if (ReadRangeGroup(s, position, top, radix)) {
        if (SquareFile(field) != SquareFile(top) || field > top) return false;
        digit = (u64)(top - field) / 8;
        return digit < radix;
    }
    radix = PlainRadix(s);
    if (!s.m_pFieldMap || s.m_pFieldMap[field] == 255) return false;
    digit = s.m_pFieldMap[field];
    return digit < radix;
}

// The fixed men stand where the name puts them, and the board holds as many men as the type.
bool HasFixedMenOfType(const TGlobalSubregister& s, const TChessboard& board)
{
    TChessboard fixedMen;
    for (u8& f : fixedMen.Fields) f = EMPTY;
    TFieldList<64> occupied;
    if (!PlaceFixedMenOfCustomType(s, fixedMen, occupied)) return false;
    for (int k = 0; k < occupied.Count; ++k)
        if (board.Fields[occupied.Fields[k]] != fixedMen.Fields[occupied.Fields[k]]) return false;
    int men = 0;
    for (u8 f : board.Fields) men += f != EMPTY;
    return men == GetCustomPieceCount(s);
}

// Why the free letters cannot be indexed, empty when they can: the index finds the men of one letter in a
// row of that letter (a letter met again after another one would stand for the same man), the free black
// pawns in the order of their files and, on one file, from the top down, and each king once.
std::string CheckFreeLetterOrder(const TGlobalSubregister& s)
{
    const std::string& name = s.m_sPosType;
    bool seen[256] = {};
    char previous = 0;
    int previousTop = -1;
    std::string reason;
    ForEachFreeLetter(s, [&](size_t i) {
        const char c = name[i];
        if (!reason.empty()) return;
        if (seen[(u8)c] && c != previous) reason = std::string("the free men '") + c + "' do not stand together";
        seen[(u8)c] = true;
        previous = c;
        int top;
        u64 range;
        if (!ReadRangeGroup(s, i, top, range)) return;
        if (SquareRank(top) < 1 || SquareRank(top) > 6) reason = "a pawn range does not start on ranks 2 to 7";
        else if (previousTop >= 0 && (SquareFile(top) < SquareFile(previousTop) ||
                                      (SquareFile(top) == SquareFile(previousTop) && top >= previousTop)))
            reason = "the pawn ranges do not go by file and from the top down";
        previousTop = top;
    });
    if (!reason.empty()) return reason;
    TChessboard board{};
    TFieldList<64> placed;
    PlaceFixedMenOfCustomType(s, board, placed);
    int whiteKings = seen[(u8)'K'] ? 1 : 0, blackKings = seen[(u8)'k'] ? 1 : 0;
    for (int k = 0; k < placed.Count; ++k) {
        whiteKings += board.Fields[placed.Fields[k]] == WKING;
        blackKings += board.Fields[placed.Fields[k]] == BKING;
    }
    if (whiteKings != 1 || blackKings != 1) return "a type holds one white and one black king";
    return {};
}

} // namespace

void AppendMenToCustomTypeKey(const TChessboard& board, u8 figure, u64& key, const TFieldList<64>& fixed,
                              const TFieldList<64>& undefended)
{
    u8 code = 0;
    for (const TKind& kind : Kinds)
        if (kind.Figure == figure) code = kind.KeyCode;
    for (int field = 0; field < 64; ++field) {
        if (board.Fields[field] != figure) continue;
        if (!fixed.Contains((u8)field)) key = key * 16 + code;
        else if (undefended.Contains((u8)field)) key = AppendFixedDigits(key, field);
    }
}

int FindBlackPawnRangeTop(int field, const TChessboard& board, const TFieldList<64>& fixed, TFieldList<64>& rangeTops)
{
    int rank = SquareRank(field);
    int c = field;
    while (rank < 6) {
        const int up = c + 8;
        if (fixed.Contains((u8)up)) break;
        if (SquareFile(c) != 0 && fixed.Contains((u8)(c - 1)) && board.Fields[c - 1] < 0x80) break;
        if (SquareFile(c) != 7 && fixed.Contains((u8)(c + 1)) && board.Fields[c + 1] < 0x80) break;
        if (rangeTops.Contains((u8)up)) break;
        ++rank;
        c = up;
    }
    rangeTops.AddUnique((u8)MakeSquare(SquareFile(field), rank));
    return rank;
}

u64 BuildCustomTypeKey(const TChessboard& board, const TFieldList<64>& fixed, const TFieldList<64>& undefended)
{
    u8 sum = 0;
    for (const TKind& kind : Kinds)
        if (kind.Figure != WKING && kind.Figure != BKING) sum = (u8)(sum + CounterOf(board, kind.Figure));
    if ((int)sum + 2 - (int)fixed.Count > MaxCustomFreeMen) return 0;
    u64 key = fixed.Count;
    const int king = board.WhiteKingSquare();
    key = fixed.Contains((u8)king) ? key * 64 + (u64)king : key * 16 + 2;
    for (const TKind& kind : Kinds) {
        if (kind.Figure == WKING || kind.Figure == BKING || kind.Figure == BPAWN) continue;
        if (CounterOf(board, kind.Figure) != 0) AppendMenToCustomTypeKey(board, kind.Figure, key, fixed, undefended);
    }
    if (board.BlackPawns != 0) {
        TFieldList<64> tops;
        for (int file = 0; file < 8; ++file)
            for (int rank = 7; rank >= 0; --rank) {
                const int field = MakeSquare(file, rank);
                if (board.Fields[field] != BPAWN) continue;
                if (fixed.Contains((u8)field)) {
                    if (undefended.Contains((u8)field)) key = AppendFixedDigits(key, field);
                    continue;
                }
                const int top = FindBlackPawnRangeTop(field, board, fixed, tops);
                key = ((key * 16 + 13) * 8 + (u64)file) * 9 + (u64)top;
            }
    }
    return key * 2 + 1;
}

void AppendFixedMenToCustomTypeName(std::string& name, const TChessboard& board, u8 figure, char letter, const TFieldList<64>& fixed)
{
    bool first = true;
    for (int field = 0; field < 64; ++field) {
        if (board.Fields[field] != figure || !fixed.Contains((u8)field)) continue;
        if (first) {
            name += '+';
            name += letter;
            first = false;
        }
        name += (char)('a' + SquareFile(field));
        name += (char)('1' + SquareRank(field));
    }
}

void BuildCustomTypeName(std::string& name, const TChessboard& board, const TFieldList<64>& fixed)
{
    name.clear();
    for (const TKind& kind : Kinds) {
        if (kind.Figure == BPAWN || CounterOf(board, kind.Figure) == 0) continue;
        for (int field = 0; field < 64; ++field)
            if (board.Fields[field] == kind.Figure && !fixed.Contains((u8)field)) name += kind.Letter;
    }
    TFieldList<64> tops;
    for (int file = 0; file < 8; ++file)
        for (int rank = 7; rank >= 0; --rank) {
            const int field = MakeSquare(file, rank);
            if (board.Fields[field] != BPAWN || fixed.Contains((u8)field)) continue;
            const int top = FindBlackPawnRangeTop(field, board, fixed, tops);
            name += "p(";
            name += (char)('a' + file);
            name += (char)('1' + top);
            name += ')';
        }
    for (const TKind& kind : Kinds)
        if (CounterOf(board, kind.Figure) != 0) AppendFixedMenToCustomTypeName(name, board, kind.Figure, kind.Letter, fixed);
}

u8 GetCustomLetterField(const TGlobalSubregister& s, const TChessboard& board, size_t position)
{
    const std::string& name = s.m_sPosType;
    if (position >= name.size()) return 255;
    const char letter = name[position];
    const u8 figure = PosTypeLetterFigure(letter);
    int field;
    if (letter == 'K') field = board.WhiteKingSquare();
    else if (letter == 'k') field = board.BlackKingSquare();
    else if (figure == BPAWN) field = NextFreeBlackPawn(s, board, -1);
    else field = NextFreeFieldOf(s, board, figure, -1);
    for (size_t i = position; i-- > 0 && field != 255;) {
        const char c = name[i];
        if (c == ')' && i >= 4 && name[i - 3] == '(' && name[i - 4] == 'p') {
            i -= 3;  // the group; the 'p' before it is looked at next
            continue;
        }
        if (c != letter) break;
        field = figure == BPAWN ? NextFreeBlackPawn(s, board, field) : NextFreeFieldOf(s, board, figure, field);
    }
    return field > 63 ? 255 : (u8)field;
}

bool FindCustomPositionIndex(const TGlobalSubregister& s, const TChessboard& board, u64& index)
{
    if (!HasFixedMenOfType(s, board)) return false;
    u64 d = 0;
    bool first = true, indexed = true;
    ForEachFreeLetter(s, [&](size_t i) {
        u64 digit = 0, radix = 0;
        if (!indexed || !FreeManDigit(s, board, i, digit, radix)) {
            indexed = false;
            return;
        }
        d = first ? digit : d * radix + digit;
        first = false;
    });
    if (indexed) index = d;
    return indexed;
}

u64 GetCustomPositionIndex(const TGlobalSubregister& s, const TChessboard& board)
{
    u64 index;
    return FindCustomPositionIndex(s, board, index) ? index : GetCustomIndexCount(s);
}

bool PlaceFixedMenOfCustomType(const TGlobalSubregister& s, TChessboard& board, TFieldList<64>& occupied)
{
    const std::string& name = s.m_sPosType;
    size_t i = name.find('+');
    if (i == std::string::npos) return false;
    while (i < name.size()) {
        if (name[i] != '+' || i + 1 >= name.size()) return false;
        const u8 figure = PosTypeLetterFigure(name[i + 1]);
        if (figure == EMPTY) return false;
        i += 2;
        while (i < name.size() && name[i] != '+') {
            if (i + 1 >= name.size()) return false;
            const char file = name[i], rank = name[i + 1];
            if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
            const u8 field = (u8)MakeSquare(file - 'a', rank - '1');
            if (occupied.Contains(field) || !occupied.AddUnique(field)) return false;
            board.Fields[field] = figure;
            i += 2;
        }
    }
    return true;
}

bool CustomIndexToBoard(const TGlobalSubregister& s, u64 index, TChessboard& board)
{
    for (u8& f : board.Fields) f = EMPTY;
    // Beyond the type's last index the digits would wrap round to a position of a smaller index.
    if (index >= GetCustomIndexCount(s)) return false;
    u8 inverse[64] = {};
    if (s.m_pFieldMap)
        for (int f = 0; f < 64; ++f)
            if (s.m_pFieldMap[f] < 64) inverse[s.m_pFieldMap[f]] = (u8)f;
    size_t letters[64];
    size_t count = 0;
    ForEachFreeLetter(s, [&](size_t i) {
        if (count < 64) letters[count++] = i;
    });
    const u64 plain = PlainRadix(s);
    if (plain == 0) return false;
    TFieldList<64> occupied;
    u64 rest = index;
    for (size_t k = count; k-- > 0;) {
        const size_t i = letters[k];
        int top;
        u64 range;
        int field;
        if (ReadRangeGroup(s, i, top, range)) {
            if (range == 0) return false;
            field = top - 8 * (int)(rest % range);
            rest /= range;
        } else {
            field = inverse[rest % plain];
            rest /= plain;
        }
        board.Fields[field] = PosTypeLetterFigure(s.m_sPosType[i]);
        occupied.AddUnique((u8)field);
    }
    return PlaceFixedMenOfCustomType(s, board, occupied);
}

u64 GetCustomIndexCount(const TGlobalSubregister& s)
{
    u64 count = 1;
    ForEachFreeLetter(s, [&](size_t i) {
        int top;
        u64 range;
        count *= ReadRangeGroup(s, i, top, range) ? range : PlainRadix(s);
    });
    return count;
}

u8 GetCustomPieceCount(const TGlobalSubregister& s)
{
    const std::string& name = s.m_sPosType;
    const size_t end = FirstPlus(name);
    size_t groups = 0;
    for (size_t i = 0; i < end; ++i)
        if (name[i] == '(') ++groups;
    return (u8)(s.m_setCustomFields.size() + end - 4 * groups);
}

bool CheckCustomTypeDefinition(const TGlobalSubregister& s, std::string& error)
{
    const std::string& name = s.m_sPosType;
    const std::string what = "custom position type \"" + name + "\": ";
    if (!s.m_pFieldMap) {
        error = what + "no field map";
        return false;
    }
    const size_t plus = name.find('+');
    if (plus == std::string::npos) {
        error = what + "no fixed men";
        return false;
    }
    size_t letters = 0;
    bool bad = false;
    u64 count = 1;
    const u64 plain = PlainRadix(s);
    ForEachFreeLetter(s, [&](size_t i) {
        ++letters;
        const char c = name[i];
        if (PosTypeLetterFigure(c) == EMPTY) bad = true;
        int top;
        u64 range;
        const bool ranged = ReadRangeGroup(s, i, top, range);
        if (i + 1 < plus && name[i + 1] == '(' && (!ranged || c != 'p' || range == 0)) bad = true;
        const u64 radix = ranged ? range : plain;
        if (radix != 0 && count > ~0ull / radix) bad = true;
        else count *= radix;
    });
    if (bad) {
        error = what + "a free man or a pawn range cannot be read";
        return false;
    }
    if (letters == 0 || letters > MaxCustomFreeMen) {
        error = what + std::to_string(letters) + " free men (1 to " + std::to_string(MaxCustomFreeMen) + " allowed)";
        return false;
    }
    TChessboard board{};
    TFieldList<64> occupied;
    for (i8 f : s.m_setCustomFields) occupied.AddUnique((u8)f);
    TFieldList<64> placed;
    if (!PlaceFixedMenOfCustomType(s, board, placed)) {
        error = what + "the fixed men cannot be read or share a field";
        return false;
    }
    if (placed.Count != s.m_setCustomFields.size()) {
        error = what + "the fixed men do not match the fixed fields";
        return false;
    }
    for (int k = 0; k < placed.Count; ++k)
        if (!occupied.Contains(placed.Fields[k])) {
            error = what + "the fixed men do not match the fixed fields";
            return false;
        }
    const std::string order = CheckFreeLetterOrder(s);
    if (!order.empty()) {
        error = what + order + ": its table cannot hold its positions";
        return false;
    }
    return true;
}

bool BoardFitsCustomType(const TGlobalSubregister& s, const TChessboard& board)
{
    u64 index;
    return FindCustomPositionIndex(s, board, index);
}
