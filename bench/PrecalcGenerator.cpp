#include "bench/PrecalcGenerator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/Chessboard.h"
#include "registers/global/GlobalSubregister.h"
#include "registers/global/PositionIndex.h"
#include "registers/global/PositionType.h"

namespace {

// A move generator of its own for kings, queens, rooks, bishops and knights, so that the tables do not
// rest on the engine they are meant to check.
constexpr int KingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int KnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

bool Reaches(const u8* f, int from, int to)
{
    const u8 type = FigureType(f[from]);
    const int df = (to & 7) - (from & 7), dr = (to >> 3) - (from >> 3);
    if (type == FT_KING) return df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && (df || dr);
    if (type == FT_KNIGHT) return (df * df + dr * dr) == 5;
    const bool straight = (df == 0) != (dr == 0);
    const bool diagonal = df != 0 && (df == dr || df == -dr);
    if (!((straight && (type & FT_ROOK)) || (diagonal && (type & FT_BISHOP)))) return false;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int s = from + sf + 8 * sr; s != to; s += sf + 8 * sr)
        if (f[s] != EMPTY) return false;
    return true;
}

// The squares of the men (kings included): at most seven.
struct TMen {
    u8 Squares[8];
    int Count = 0;
};

TMen ListMen(const u8* f)
{
    TMen men;
    for (int s = 0; s < 64 && men.Count < 8; ++s)
        if (f[s] != EMPTY) men.Squares[men.Count++] = (u8)s;
    return men;
}

bool IsAttacked(const u8* f, const TMen& men, int square, u8 byColour)
{
    for (int i = 0; i < men.Count; ++i) {
        const int s = men.Squares[i];
        if ((f[s] & byColour) && Reaches(f, s, square)) return true;
    }
    return false;
}

int FindKing(const u8* f, u8 colour)
{
    for (int s = 0; s < 64; ++s)
        if (f[s] == (colour | FT_KING)) return s;
    return -1;
}

bool IsAttacked(const u8* f, int square, u8 byColour) { return IsAttacked(f, ListMen(f), square, byColour); }

struct TMoveTo {
    u8 From, To;
};

// Legal moves of the side.
int GenerateMoves(const u8* f, u8 colour, TMoveTo* out)
{
    const u8 enemy = colour == FC_WHITE ? FC_BLACK : FC_WHITE;
    const TMen men = ListMen(f);
    const int king = FindKing(f, colour);
    int count = 0;
    auto add = [&](int from, int to) {
        if (f[to] & colour) return;
        u8 copy[64];
        std::memcpy(copy, f, 64);
        copy[to] = copy[from];
        copy[from] = EMPTY;
        TMen after = men;
        for (int i = 0; i < after.Count; ++i)
            if (after.Squares[i] == from) after.Squares[i] = (u8)to;
        if (!IsAttacked(copy, after, from == king ? to : king, enemy)) out[count++] = {(u8)from, (u8)to};
    };
    for (int i = 0; i < men.Count; ++i) {
        const int s = men.Squares[i];
        if (!(f[s] & colour)) continue;
        const u8 type = FigureType(f[s]);
        const int file = s & 7, rank = s >> 3;
        if (type == FT_KING || type == FT_KNIGHT) {
            const auto& steps = type == FT_KING ? KingSteps : KnightSteps;
            for (const auto& d : steps)
                if (IsOnBoard(file + d[0], rank + d[1])) add(s, MakeSquare(file + d[0], rank + d[1]));
            continue;
        }
        for (const auto& d : KingSteps) {
            const bool diagonal = d[0] && d[1];
            if (diagonal ? !(type & FT_BISHOP) : !(type & FT_ROOK)) continue;
            for (int f2 = file + d[0], r2 = rank + d[1]; IsOnBoard(f2, r2); f2 += d[0], r2 += d[1]) {
                add(s, MakeSquare(f2, r2));
                if (f[MakeSquare(f2, r2)] != EMPTY) break;
            }
        }
    }
    return count;
}

char LetterOfFigure(u8 code)
{
    const char* letters = "QRBNPqrbnp";
    for (const char* l = letters; *l; ++l)
        if (PosTypeLetterFigure(*l) == code) return *l;
    return '?';
}

bool HasWhiteLetter(const std::string& type)
{
    for (char c : type)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// The board record the index functions read: squares and king fields.
void LoadBoard(TChessboard& board, const u8* f)
{
    std::memcpy(board.Fields, f, 64);
    const int wk = FindKing(f, FC_WHITE), bk = FindKing(f, FC_BLACK);
    board.WhiteKingFile = (i8)(wk & 7);
    board.WhiteKingRank = (i8)(wk >> 3);
    board.BlackKingFile = (i8)(bk & 7);
    board.BlackKingRank = (i8)(bk >> 3);
}

class TTypeSolver {
public:
    TTypeSolver(const std::string& type, const std::map<std::string, TGeneratedTable>& done)
        : m_Sub(PosTypeToMaterialKey(type)), m_Done(done)
    {
        m_Table.PosType = type;
    }

    TGeneratedTable Solve()
    {
        const u64 n = m_Sub.GetIndexCount();
        m_Table.White.assign(n, 0);
        m_Table.Black.assign(n, 0);
        m_Valid.assign(n, 0);
        u8 deepestBelow = 0;
        for (size_t i = 0; i < m_Table.PosType.size(); ++i) {
            std::string smaller = m_Table.PosType;
            smaller.erase(i, 1);
            const auto it = m_Done.find(smaller);
            if (it != m_Done.end()) deepestBelow = std::max<u8>(deepestBelow, it->second.LongestMate);
        }
        std::memset(static_cast<void*>(&m_Board), 0, sizeof m_Board);
        MarkValidAndMated(n);
        for (int level = 1; level < 255; ++level) {
            const bool changed = WhitePhase(n, (u8)level) | BlackPhase(n, (u8)level);
            if (!changed && level > deepestBelow + 1) break;
        }
        return std::move(m_Table);
    }

private:
    enum : u8 { WTM_VALID = 1, BTM_VALID = 2 };

    bool Decode(u64 index, u8* f)
    {
        if (!IndexToBoard(m_Sub, index, m_Board)) return false;
        std::memcpy(f, m_Board.Fields, 64);
        return true;
    }

    // The value of the position after a move: the table of this type, or of the smaller type after a capture.
    u8 ValueAfter(const u8* f, const TMoveTo& m, bool whiteMoved)
    {
        u8 child[64];
        std::memcpy(child, f, 64);
        const u8 captured = child[m.To];
        child[m.To] = child[m.From];
        child[m.From] = EMPTY;
        LoadBoard(m_Board, child);
        if (captured == EMPTY) {
            const u64 i = GetPositionIndex(m_Sub, m_Board);
            return whiteMoved ? m_Table.Black[i] : m_Table.White[i];
        }
        const std::string smaller = RemoveFromPosType(m_Table.PosType, LetterOfFigure(captured));
        const auto it = m_Done.find(smaller);
        if (it == m_Done.end()) return 0;  // no white man left: no mate
        TGlobalSubregister sub(PosTypeToMaterialKey(smaller));
        const u64 i = GetPositionIndex(sub, m_Board);
        return whiteMoved ? it->second.Black[i] : it->second.White[i];
    }

    void MarkValidAndMated(u64 n)
    {
        u8 f[64];
        TMoveTo moves[256];
        for (u64 i = 0; i < n; ++i) {
            if (!Decode(i, f)) continue;
            const int wk = FindKing(f, FC_WHITE), bk = FindKing(f, FC_BLACK);
            if (!IsAttacked(f, bk, FC_WHITE)) m_Valid[i] |= WTM_VALID;
            if (!IsAttacked(f, wk, FC_BLACK)) {
                m_Valid[i] |= BTM_VALID;
                if (GenerateMoves(f, FC_BLACK, moves) == 0 && IsAttacked(f, bk, FC_WHITE)) m_Table.Black[i] = 1;
            }
        }
    }

    bool WhitePhase(u64 n, u8 level)
    {
        bool changed = false;
        u8 f[64];
        TMoveTo moves[256];
        for (u64 i = 0; i < n; ++i) {
            if (!(m_Valid[i] & WTM_VALID) || m_Table.White[i] != 0 || !Decode(i, f)) continue;
            const int count = GenerateMoves(f, FC_WHITE, moves);
            for (int k = 0; k < count; ++k)
                if (ValueAfter(f, moves[k], true) == level) {
                    m_Table.White[i] = level;
                    m_Table.LongestMate = std::max(m_Table.LongestMate, level);
                    changed = true;
                    break;
                }
        }
        return changed;
    }

    bool BlackPhase(u64 n, u8 level)
    {
        bool changed = false;
        u8 f[64];
        TMoveTo moves[256];
        for (u64 i = 0; i < n; ++i) {
            if (!(m_Valid[i] & BTM_VALID) || m_Table.Black[i] != 0 || !Decode(i, f)) continue;
            const int count = GenerateMoves(f, FC_BLACK, moves);
            if (count == 0) continue;  // stalemate
            u8 longest = 0;
            bool lost = true;
            for (int k = 0; k < count && lost; ++k) {
                const u8 v = ValueAfter(f, moves[k], false);
                if (v == 0 || v > level) lost = false;
                longest = std::max(longest, v);
            }
            if (lost && longest == level) {
                m_Table.Black[i] = (u8)(level + 1);
                changed = true;
            }
        }
        return changed;
    }

    TGlobalSubregister m_Sub;
    const std::map<std::string, TGeneratedTable>& m_Done;
    TGeneratedTable m_Table;
    std::vector<u8> m_Valid;
    TChessboard m_Board;
};

} // namespace

bool TPrecalcGenerator::Generate(const std::string& posType, std::string& error)
{
    if (m_Tables.count(posType)) return true;
    if (posType.empty() || posType.size() > 3 || PosTypeToMaterialKey(posType) == 0 ||
        MaterialKeyToPosType(PosTypeToMaterialKey(posType)) != posType) {
        error = "not a position type in its written order: " + posType;
        return false;
    }
    for (size_t i = 1; i < posType.size(); ++i)
        if (std::strchr(PosTypeAlphabet, posType[i]) < std::strchr(PosTypeAlphabet, posType[i - 1])) {
            error = "not a position type in its written order: " + posType;
            return false;
        }
    for (char c : posType)
        if (!std::strchr("QRBNqrbn", c)) {
            error = "only types without pawns are generated: " + posType;
            return false;
        }
    if (!HasWhiteLetter(posType)) {
        error = "White has no man to mate with: " + posType;
        return false;
    }
    for (size_t i = 0; i < posType.size(); ++i) {
        std::string smaller = posType;
        smaller.erase(i, 1);
        if (!smaller.empty() && HasWhiteLetter(smaller) && !Generate(smaller, error)) return false;
    }
    m_Tables[posType] = TTypeSolver(posType, m_Tables).Solve();
    return true;
}

const TGeneratedTable* TPrecalcGenerator::Find(const std::string& posType) const
{
    const auto it = m_Tables.find(posType);
    return it == m_Tables.end() ? nullptr : &it->second;
}

bool TPrecalcGenerator::WritePlainFile(const std::string& posType, const std::filesystem::path& path, std::string& error) const
{
    const TGeneratedTable* table = Find(posType);
    if (!table) {
        error = "not generated: " + posType;
        return false;
    }
    std::vector<u8> bytes = table->White;
    bytes[0] = 1;  // header: pawns over 48 fields (the index of both kings on a1 is no position)
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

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
        const u64 i = (k * stride) % table->White.size();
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

int RunGeneratePrecalcCommand(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvbench gen-precalc <folder> <type>...   (types without pawns, e.g. Q R QR Rr)\n");
        return 2;
    }
    const std::filesystem::path folder = argv[0];
    TPrecalcGenerator generator;
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        const std::string type = argv[i];
        if (!generator.Generate(type, error)) {
            std::fprintf(stderr, "kvbench gen-precalc: %s\n", error.c_str());
            return 1;
        }
        const std::filesystem::path path = folder / "Precalc" / (PosTypeToFileStem(type) + ".precalc");
        if (!generator.WritePlainFile(type, path, error)) {
            std::fprintf(stderr, "kvbench gen-precalc: %s\n", error.c_str());
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu entries, longest mate %d, %.2f s -> %s\n", type.c_str(), generator.Find(type)->White.size(),
                    generator.Find(type)->LongestMate, seconds, path.string().c_str());
    }
    return 0;
}
