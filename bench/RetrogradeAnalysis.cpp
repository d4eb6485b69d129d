// The table maker behind TPrecalcGenerator: a retrograde analysis with a move generator and a position index
// of its own. It includes nothing of the engine but the shared integer types, so that the build can compile it
// on its own into the native tool that makes the shipped tables (also for the Windows tree, where no native
// kvbench is built), and so that the tables do not rest on the engine they are meant to check.
//
// The index is the global register's one for types without pawns: one base-64 digit per letter of the type
// name (the first letter the highest), then the black king (64 fields) and the white king (10 codes), the
// board folded so that the white king stands in the triangle a1-d1-d4. Several indices stand for one position
// (the two reflections when the white king stands on the long diagonal, and the two orders of two equal
// men): the analysis runs over one canonical index of each position and copies its values to the others.
//
// The analysis goes by levels. Level L gives White's mates in L: every White-to-move position from which a
// move reaches a Black-to-move position lost in L-1 more White moves (found by taking back White moves from
// those positions), or a capture into a smaller type with that value. Then each Black-to-move position that
// can reach one of the new positions is checked: when all its moves now lead to decided positions it is lost
// in 1 + the longest of them.
#include "bench/PrecalcGenerator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr const char* TypeAlphabet = "QRBNPqrbnpXx";
constexpr size_t MaxGeneratedLetters = 3;
constexpr int MaxMen = MaxGeneratedLetters + 2;
constexpr int WhiteKingCodes = 10;
constexpr u8 WhiteKingFieldOfCode[WhiteKingCodes] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
constexpr int MaxLevel = 254;

// Move kinds as bits: sliders combine the straight and the diagonal bit.
enum : u8 { MK_KING = 1, MK_KNIGHT = 2, MK_STRAIGHT = 4, MK_DIAGONAL = 8 };

constexpr int Directions[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int KnightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

struct TGeometry {
    u64 King[64] = {}, Knight[64] = {};
    u64 Between[64][64] = {};
    u8 Line[64][64] = {};  // 0 not aligned, else the move-kind bit of the line
    u8 Ray[64][8][7] = {};
    u8 RayLength[64][8] = {};
    // The symmetry (bit 0 files mirrored, bit 1 ranks mirrored, bit 2 files and ranks swapped, in this order)
    // that brings a white king on the field into the triangle, and whether it lands on the long diagonal.
    u8 Fold[64] = {};
    bool OnDiagonal[64] = {};
    u8 Symmetric[8][64] = {};
    u8 KingCode[64] = {};  // the code of a field of the triangle

    TGeometry()
    {
        for (int s = 0; s < 64; ++s) {
            const int f = s & 7, r = s >> 3;
            for (int d = 0; d < 8; ++d) {
                const int kf = f + Directions[d][0], kr = r + Directions[d][1];
                if (OnBoard(kf, kr)) King[s] |= 1ull << (kf + 8 * kr);
                const int nf = f + KnightJumps[d][0], nr = r + KnightJumps[d][1];
                if (OnBoard(nf, nr)) Knight[s] |= 1ull << (nf + 8 * nr);
                const u8 kind = (d & 1) ? MK_DIAGONAL : MK_STRAIGHT;
                u64 passed = 0;
                for (int tf = kf, tr = kr; OnBoard(tf, tr); tf += Directions[d][0], tr += Directions[d][1]) {
                    const int t = tf + 8 * tr;
                    Ray[s][d][RayLength[s][d]++] = (u8)t;
                    Line[s][t] = kind;
                    Between[s][t] = passed;
                    passed |= 1ull << t;
                }
            }
            for (int sym = 0; sym < 8; ++sym) {
                int tf = f, tr = r;
                if (sym & 1) tf = 7 - tf;
                if (sym & 2) tr = 7 - tr;
                if (sym & 4) std::swap(tf, tr);
                Symmetric[sym][s] = (u8)(tf + 8 * tr);
            }
            int ff = f, fr = r, sym = 0;
            if (ff >= 4) ff = 7 - ff, sym |= 1;
            if (fr >= 4) fr = 7 - fr, sym |= 2;
            if (fr > ff) sym |= 4;
            Fold[s] = (u8)sym;
            OnDiagonal[s] = ff == fr;
        }
        for (u8 code = 0; code < WhiteKingCodes; ++code) KingCode[WhiteKingFieldOfCode[code]] = code;
    }
    static bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
};

const TGeometry& Geometry()
{
    static const TGeometry geometry;
    return geometry;
}

bool Attacks(const TGeometry& g, u8 kind, int from, int to, u64 occupied)
{
    if (kind & MK_KING) return (g.King[from] >> to) & 1;
    if (kind & MK_KNIGHT) return (g.Knight[from] >> to) & 1;
    return (g.Line[from][to] & kind) && !(g.Between[from][to] & occupied);
}

// Calls `visit(to)` for every field the man reaches, an occupied one included (a slider stops there).
template <class F>
void ForEachTarget(const TGeometry& g, u8 kind, int from, u64 occupied, F&& visit)
{
    if (kind & (MK_KING | MK_KNIGHT)) {
        for (u64 b = (kind & MK_KING) ? g.King[from] : g.Knight[from]; b; b &= b - 1) visit(__builtin_ctzll(b));
        return;
    }
    for (int d = 0; d < 8; ++d) {
        if (!(kind & ((d & 1) ? MK_DIAGONAL : MK_STRAIGHT))) continue;
        for (int k = 0; k < g.RayLength[from][d]; ++k) {
            const int t = g.Ray[from][d][k];
            visit(t);
            if ((occupied >> t) & 1) break;
        }
    }
}

u8 KindOfLetter(char letter)
{
    switch (letter | 0x20) {
    case 'q': return MK_STRAIGHT | MK_DIAGONAL;
    case 'r': return MK_STRAIGHT;
    case 'b': return MK_DIAGONAL;
    default: return MK_KNIGHT;
    }
}

bool IsWhiteLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool HasWhiteLetter(const std::string& type) { return std::any_of(type.begin(), type.end(), IsWhiteLetter); }

// The men of a type: 0 the white king, 1 the black king, then the letters in name order.
struct TShape {
    int Men = 2;
    u8 Kind[MaxMen] = {MK_KING, MK_KING};
    bool White[MaxMen] = {true, false};
    bool SameAsPrevious[MaxMen] = {};  // an equal man stands before it in the name
    u64 Count = WhiteKingCodes * 64;

    explicit TShape(const std::string& type)
    {
        for (size_t i = 0; i < type.size() && Men < MaxMen; ++i, ++Men) {
            Kind[Men] = KindOfLetter(type[i]);
            White[Men] = IsWhiteLetter(type[i]);
            SameAsPrevious[Men] = i > 0 && type[i - 1] == type[i];
            Count *= 64;
        }
    }

    // The index of men whose white king stands in the triangle.
    u64 IndexOfFolded(const u8* sq) const
    {
        u64 index = 0;
        for (int i = 2; i < Men; ++i) index = index * 64 + sq[i];
        return (index * 64 + sq[1]) * WhiteKingCodes + Geometry().KingCode[sq[0]];
    }
    // Any index of the position (the tables of finished types hold every one).
    u64 IndexOf(const u8* sq) const
    {
        const TGeometry& g = Geometry();
        const u8* map = g.Symmetric[g.Fold[sq[0]]];
        u8 folded[MaxMen];
        for (int i = 0; i < Men; ++i) folded[i] = map[sq[i]];
        return IndexOfFolded(folded);
    }
    // The one index the analysis keeps for the position.
    u64 CanonicalIndexOf(const u8* sq) const
    {
        const TGeometry& g = Geometry();
        const u8 fold = g.Fold[sq[0]];
        u64 best = SortedIndex(sq, fold, false);
        if (g.OnDiagonal[sq[0]]) best = std::min(best, SortedIndex(sq, fold, true));
        return best;
    }
    // The men of an index; false for an index of no position (kings on one or neighbouring fields, two men on
    // one field).
    bool Decode(u64 index, u8* sq) const
    {
        sq[0] = WhiteKingFieldOfCode[index % WhiteKingCodes];
        index /= WhiteKingCodes;
        sq[1] = (u8)(index % 64);
        index /= 64;
        for (int i = Men - 1; i >= 2; --i) {
            sq[i] = (u8)(index % 64);
            index /= 64;
        }
        if ((Geometry().King[sq[0]] >> sq[1]) & 1 || sq[0] == sq[1]) return false;
        u64 seen = 0;
        for (int i = 0; i < Men; ++i) {
            if ((seen >> sq[i]) & 1) return false;
            seen |= 1ull << sq[i];
        }
        return true;
    }

private:
    u64 SortedIndex(const u8* sq, u8 fold, bool reflect) const
    {
        const TGeometry& g = Geometry();
        u8 t[MaxMen];
        for (int i = 0; i < Men; ++i) {
            t[i] = g.Symmetric[fold][sq[i]];
            if (reflect) t[i] = g.Symmetric[4][t[i]];
        }
        for (int i = 3; i < Men; ++i)
            for (int k = i; k > 2 && SameAsPrevious[k] && t[k - 1] > t[k]; --k) std::swap(t[k - 1], t[k]);
        return IndexOfFolded(t);
    }
};

// A position in the analysis: the fields of the shape's men and the occupied fields.
struct TMen {
    u8 Sq[MaxMen];
    u64 Occupied;
};

class TRetrogradeSolver {
public:
    TRetrogradeSolver(const std::string& type, const std::map<std::string, TGeneratedTable>& done) : m_Type(type), m_Shape(type)
    {
        m_Table.PosType = type;
        for (int i = 2; i < m_Shape.Men; ++i) {
            std::string smaller = type;
            smaller.erase((size_t)(i - 2), 1);
            const auto it = done.find(smaller);
            m_Smaller[i] = it == done.end() ? nullptr : &it->second;  // none: no White man left, no mate
            m_SmallerShape[i] = std::make_unique<TShape>(smaller);
        }
    }

    TGeneratedTable Solve()
    {
        const u64 n = m_Shape.Count;
        m_Table.White.assign(n, 0);
        m_Table.Black.assign(n, 0);
        m_Flags.assign(n, 0);
        m_CaptureValue.assign(n, 0);
        ScanPositions();
        std::vector<u64> lostForBlack = std::move(m_Mated), newWhite, nextLost;
        for (int level = 1; level <= MaxLevel; ++level) {
            newWhite.clear();
            for (u64 y : lostForBlack) TakeBackWhite(y, (u8)level, newWhite);
            for (u64 x : m_WhiteByCapture[level])
                if (!m_Table.White[x]) {
                    m_Table.White[x] = (u8)level;
                    newWhite.push_back(x);
                }
            nextLost.clear();
            for (u64 x : newWhite) TakeBackBlack(x, (u8)level, nextLost);
            for (u64 y : m_BlackLater[level])
                if (!m_Table.Black[y]) {
                    m_Table.Black[y] = (u8)(level + 1);
                    nextLost.push_back(y);
                }
            lostForBlack.swap(nextLost);
            if (newWhite.empty() && lostForBlack.empty() && level >= m_LastPendingLevel) break;
        }
        CopyToEquivalentIndices();
        for (u8 v : m_Table.White) m_Table.LongestMate = std::max(m_Table.LongestMate, v);
        return std::move(m_Table);
    }

private:
    enum : u8 { WTM_VALID = 1, BTM_VALID = 2, BLACK_SETTLED = 4 };

    bool DecodeMen(u64 index, TMen& men) const
    {
        if (!m_Shape.Decode(index, men.Sq)) return false;
        men.Occupied = 0;
        for (int i = 0; i < m_Shape.Men; ++i) men.Occupied |= 1ull << men.Sq[i];
        return true;
    }

    bool IsAttacked(const TMen& men, int field, bool byWhite, int skip) const
    {
        const TGeometry& g = Geometry();
        for (int i = 0; i < m_Shape.Men; ++i)
            if (i != skip && m_Shape.White[i] == byWhite && Attacks(g, m_Shape.Kind[i], men.Sq[i], field, men.Occupied)) return true;
        return false;
    }

    // The man on the field, -1 for none.
    int ManOn(const TMen& men, int field) const
    {
        for (int i = 0; i < m_Shape.Men; ++i)
            if (men.Sq[i] == field) return i;
        return -1;
    }

    // Calls `visit(after, captured)` for every legal move of the side (captured: the man taken, -1 for none).
    template <class F>
    void ForEachLegalMove(const TMen& men, bool white, F&& visit) const
    {
        const TGeometry& g = Geometry();
        const int king = white ? 0 : 1;
        for (int i = 0; i < m_Shape.Men; ++i) {
            if (m_Shape.White[i] != white) continue;
            ForEachTarget(g, m_Shape.Kind[i], men.Sq[i], men.Occupied, [&](int to) {
                int captured = -1;
                if ((men.Occupied >> to) & 1) {
                    captured = ManOn(men, to);
                    if (m_Shape.White[captured] == white || captured < 2) return;
                }
                TMen after = men;
                after.Sq[i] = (u8)to;
                after.Occupied = (men.Occupied & ~(1ull << men.Sq[i])) | (1ull << to);
                if (!IsAttacked(after, after.Sq[king], !white, captured)) visit(after, captured);
            });
        }
    }

    // Calls `visit(before)` for every position from which a move of the side without capture reaches `men`.
    template <class F>
    void ForEachTakeBack(const TMen& men, bool white, F&& visit) const
    {
        const TGeometry& g = Geometry();
        for (int i = 0; i < m_Shape.Men; ++i) {
            if (m_Shape.White[i] != white) continue;
            ForEachTarget(g, m_Shape.Kind[i], men.Sq[i], men.Occupied, [&](int from) {
                if ((men.Occupied >> from) & 1) return;
                TMen before = men;
                before.Sq[i] = (u8)from;
                before.Occupied = (men.Occupied & ~(1ull << men.Sq[i])) | (1ull << from);
                visit(before);
            });
        }
    }

    // The table value after a capture: the smaller type's, for the side to move there.
    u8 ValueAfterCapture(const TMen& after, int captured, bool whiteToMove) const
    {
        const TGeneratedTable* table = m_Smaller[captured];
        if (!table) return 0;
        u8 sq[MaxMen];
        int k = 0;
        for (int i = 0; i < m_Shape.Men; ++i)
            if (i != captured) sq[k++] = after.Sq[i];
        const u64 index = m_SmallerShape[captured]->IndexOf(sq);
        return whiteToMove ? table->White[index] : table->Black[index];
    }

    void Pend(std::vector<u64>* lists, int level, u64 index)
    {
        if (level > MaxLevel) return;  // beyond the longest mate a table byte holds
        lists[level].push_back(index);
        m_LastPendingLevel = std::max(m_LastPendingLevel, level);
    }

    // One pass over the canonical positions: which side may be to move, the mates, the stalemates and the
    // values of the captures.
    void ScanPositions()
    {
        TMen men;
        for (u64 index = 0; index < m_Shape.Count; ++index) {
            if (!DecodeMen(index, men) || m_Shape.CanonicalIndexOf(men.Sq) != index) continue;
            if (!IsAttacked(men, men.Sq[0], false, -1)) ScanBlackToMove(index, men);
            if (!IsAttacked(men, men.Sq[1], true, -1)) ScanWhiteToMove(index, men);
        }
    }

    void ScanBlackToMove(u64 index, const TMen& men)
    {
        m_Flags[index] |= BTM_VALID;
        int moves = 0, quiet = 0;
        bool escapes = false;
        u8 longest = 0;
        ForEachLegalMove(men, false, [&](const TMen& after, int captured) {
            ++moves;
            if (captured < 0) {
                ++quiet;
                return;
            }
            const u8 v = ValueAfterCapture(after, captured, true);
            if (!v) escapes = true;
            longest = std::max(longest, v);
        });
        if (moves == 0) {
            m_Flags[index] |= BLACK_SETTLED;
            if (IsAttacked(men, men.Sq[1], true, -1)) {
                m_Table.Black[index] = 1;
                m_Mated.push_back(index);
            }
            return;
        }
        if (escapes) {
            m_Flags[index] |= BLACK_SETTLED;
            return;
        }
        m_CaptureValue[index] = longest;
        if (quiet == 0) {
            m_Flags[index] |= BLACK_SETTLED;
            Pend(m_BlackLater, longest, index);
        }
    }

    void ScanWhiteToMove(u64 index, const TMen& men)
    {
        m_Flags[index] |= WTM_VALID;
        u8 best = 0;
        ForEachLegalMove(men, true, [&](const TMen& after, int captured) {
            if (captured < 0) return;
            const u8 v = ValueAfterCapture(after, captured, false);
            if (v && (!best || v < best)) best = v;
        });
        if (best) Pend(m_WhiteByCapture, best, index);
    }

    // White's mates in `level`: the positions from which a White move reaches the Black-to-move position y.
    void TakeBackWhite(u64 y, u8 level, std::vector<u64>& found)
    {
        TMen men;
        DecodeMen(y, men);
        ForEachTakeBack(men, true, [&](const TMen& before) {
            const u64 x = m_Shape.CanonicalIndexOf(before.Sq);
            if ((m_Flags[x] & WTM_VALID) && !m_Table.White[x]) {
                m_Table.White[x] = level;
                found.push_back(x);
            }
        });
    }

    // The Black-to-move positions that reach the White-to-move position x (decided at `level`) and now have
    // every move decided.
    void TakeBackBlack(u64 x, u8 level, std::vector<u64>& found)
    {
        TMen men;
        DecodeMen(x, men);
        ForEachTakeBack(men, false, [&](const TMen& before) {
            const u64 y = m_Shape.CanonicalIndexOf(before.Sq);
            if ((m_Flags[y] & (BTM_VALID | BLACK_SETTLED)) != BTM_VALID || m_Table.Black[y] || !EveryQuietMoveDecided(y)) return;
            m_Flags[y] |= BLACK_SETTLED;
            if (m_CaptureValue[y] > level) {
                Pend(m_BlackLater, m_CaptureValue[y], y);
                return;
            }
            m_Table.Black[y] = (u8)(level + 1);
            found.push_back(y);
        });
    }

    bool EveryQuietMoveDecided(u64 y) const
    {
        TMen men;
        DecodeMen(y, men);
        bool all = true;
        ForEachLegalMove(men, false, [&](const TMen& after, int captured) {
            if (all && captured < 0 && !m_Table.White[m_Shape.CanonicalIndexOf(after.Sq)]) all = false;
        });
        return all;
    }

    void CopyToEquivalentIndices()
    {
        u8 sq[MaxMen];
        for (u64 index = 0; index < m_Shape.Count; ++index) {
            if (!m_Shape.Decode(index, sq)) continue;
            const u64 canonical = m_Shape.CanonicalIndexOf(sq);
            if (canonical == index) continue;
            m_Table.White[index] = m_Table.White[canonical];
            m_Table.Black[index] = m_Table.Black[canonical];
        }
    }

    std::string m_Type;
    TShape m_Shape;
    const TGeneratedTable* m_Smaller[MaxMen] = {};
    std::unique_ptr<TShape> m_SmallerShape[MaxMen];
    TGeneratedTable m_Table;
    std::vector<u8> m_Flags;
    std::vector<u8> m_CaptureValue;  // Black to move: the longest White mate after a capture (0 none)
    std::vector<u64> m_Mated;
    std::vector<u64> m_WhiteByCapture[MaxLevel + 1];  // by level: White mates whose shortest start with a capture
    std::vector<u64> m_BlackLater[MaxLevel + 1];      // by level: Black positions lost once White's level is done
    int m_LastPendingLevel = 0;
};

bool IsWrittenOrder(const std::string& type)
{
    for (size_t i = 1; i < type.size(); ++i)
        if (std::strchr(TypeAlphabet, type[i]) < std::strchr(TypeAlphabet, type[i - 1])) return false;
    return true;
}

// The stem of the type's data file: "_" after each black letter.
std::string GeneratedFileStem(const std::string& posType)
{
    std::string stem;
    for (char c : posType) {
        stem += c;
        if (c >= 'a' && c <= 'z') stem += '_';
    }
    return stem;
}

} // namespace

bool TPrecalcGenerator::CheckType(const std::string& posType, std::string& error)
{
    const bool letters = std::all_of(posType.begin(), posType.end(), [](char c) { return c && std::strchr(TypeAlphabet, c); });
    if (posType.empty() || posType.size() > MaxGeneratedLetters || !letters || !IsWrittenOrder(posType)) {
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
    return true;
}

bool TPrecalcGenerator::GenerateSmallerTypes(const std::string& posType, std::string& error)
{
    for (size_t i = 0; i < posType.size(); ++i) {
        std::string smaller = posType;
        smaller.erase(i, 1);
        if (!smaller.empty() && HasWhiteLetter(smaller) && !Generate(smaller, error)) return false;
    }
    return true;
}

bool TPrecalcGenerator::Generate(const std::string& posType, std::string& error)
{
    if (m_Tables.count(posType)) return true;
    if (!CheckType(posType, error) || !GenerateSmallerTypes(posType, error)) return false;
    const auto start = std::chrono::steady_clock::now();
    TGeneratedTable table = TRetrogradeSolver(posType, m_Tables).Solve();
    m_Seconds[posType] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m_Tables[posType] = std::move(table);
    return true;
}

bool TPrecalcGenerator::GenerateAll(const std::vector<std::string>& types, unsigned threads, std::string& error)
{
    // The smaller types first, one after the other (they are small); then the types asked for side by side,
    // each thread reading only the finished tables.
    std::vector<std::string> pending;
    for (const std::string& type : types) {
        if (m_Tables.count(type) || std::find(pending.begin(), pending.end(), type) != pending.end()) continue;
        if (!CheckType(type, error) || !GenerateSmallerTypes(type, error)) return false;
        pending.push_back(type);
    }
    pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const std::string& t) { return m_Tables.count(t) != 0; }),
                  pending.end());
    std::vector<TGeneratedTable> made(pending.size());
    std::vector<double> seconds(pending.size(), 0);
    std::vector<std::string> failures(pending.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < pending.size();) {
            const auto start = std::chrono::steady_clock::now();
            try {
                made[i] = TRetrogradeSolver(pending[i], m_Tables).Solve();
            } catch (const std::exception& e) {
                failures[i] = "cannot generate " + pending[i] + ": " + e.what();
            }
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    };
    std::vector<std::thread> helpers;
    const size_t helperCount = std::min<size_t>(threads > 1 ? threads - 1 : 0, pending.size() > 1 ? pending.size() - 1 : 0);
    for (size_t i = 0; i < helperCount; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads: the calling thread does the rest
        }
    }
    work();
    for (std::thread& t : helpers) t.join();
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!failures[i].empty()) {
            error = failures[i];
            return false;
        }
        m_Seconds[pending[i]] = seconds[i];
        m_Tables[pending[i]] = std::move(made[i]);
    }
    return true;
}

double TPrecalcGenerator::SecondsOf(const std::string& posType) const
{
    const auto it = m_Seconds.find(posType);
    return it == m_Seconds.end() ? 0 : it->second;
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
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Written beside the target and renamed over it: a reader never meets a half-written table.
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
        out.close();
        if (!out) {
            std::filesystem::remove(partial, ec);
            error = "cannot write " + path.string();
            return false;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

int RunGeneratePrecalcCommand(int argc, char** argv)
{
    std::vector<std::string> types;
    unsigned threads = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            threads = n < 1 ? 1u : (unsigned)std::min(n, 64L);
        } else {
            types.push_back(argv[i]);
        }
    }
    if (argc < 1 || types.empty()) {
        std::fprintf(stderr, "usage: kvbench gen-precalc <folder> <type>... [--threads N]   (types without pawns, e.g. Q R QR Rr)\n");
        return 2;
    }
    const std::filesystem::path folder = argv[0];
    TPrecalcGenerator generator;
    std::string error;
    if (!generator.GenerateAll(types, threads, error)) {
        std::fprintf(stderr, "kvbench gen-precalc: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& type : types) {
        const std::filesystem::path path = folder / "Precalc" / (GeneratedFileStem(type) + ".precalc");
        if (!generator.WritePlainFile(type, path, error)) {
            std::fprintf(stderr, "kvbench gen-precalc: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %zu entries, longest mate %d, %.2f s -> %s\n", type.c_str(), generator.Find(type)->White.size(),
                    generator.Find(type)->LongestMate, generator.SecondsOf(type), path.string().c_str());
    }
    return 0;
}
