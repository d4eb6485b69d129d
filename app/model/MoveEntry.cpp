#include "app/model/MoveEntry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "app/model/MoveRedoLists.h"
#include "core/BoardQueries.h"
#include "core/FigureLetters.h"
#include "core/PlyStack.h"

namespace {

constexpr int kRookSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
constexpr int kBishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kKnightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

void AddCandidate(std::vector<int>& list, int square)
{
    if (std::find(list.begin(), list.end(), square) == list.end()) list.push_back(square);
}

void AddPawnCaptureCandidates(const TChessboard& b, u8 code, int target, int behindRank, std::vector<int>& list)
{
    const int file = SquareFile(target);
    if (behindRank < 0 || behindRank > 7) return;
    for (int df : {-1, 1})
        if (IsOnBoard(file + df, behindRank) && b.Fields[MakeSquare(file + df, behindRank)] == code)
            AddCandidate(list, MakeSquare(file + df, behindRank));
}

// `forward` +1 for White, -1 for Black.
void AddPawnCandidates(const TChessboard& b, u8 code, int target, int forward, std::vector<int>& list)
{
    const int file = SquareFile(target), rank = SquareRank(target);
    const int behind = rank - forward;
    if (b.Fields[target] != 0) {
        AddPawnCaptureCandidates(b, code, target, behind, list);
        return;
    }
    if (behind >= 0 && behind <= 7 && b.Fields[MakeSquare(file, behind)] == code) {
        list.push_back(MakeSquare(file, behind));
        return;
    }
    const int doubleStepTarget = forward > 0 ? 3 : 4;
    if (rank == doubleStepTarget) {
        const int start = rank - 2 * forward;
        if (b.Fields[MakeSquare(file, behind)] == 0 && b.Fields[MakeSquare(file, start)] == code) {
            list.push_back(MakeSquare(file, start));
            return;
        }
        throw std::string("Error in FindPosFrom()");
    }
    const int enPassantTarget = forward > 0 ? 5 : 2;
    const u8 enemyPawn = (u8)((forward > 0 ? FC_BLACK : FC_WHITE) | FT_PAWN);
    if (rank == enPassantTarget && b.Fields[MakeSquare(file, behind)] == enemyPawn && b.Parent &&
        b.LastMove.From == MakeSquare(file, rank + forward) && b.LastMove.To == MakeSquare(file, behind))
        AddPawnCaptureCandidates(b, code, target, behind, list);
}

void AddRayCandidates(const TChessboard& b, u8 code, int target, const int (*steps)[2], std::vector<int>& list)
{
    for (int d = 0; d < 4; ++d) {
        int f = SquareFile(target) + steps[d][0], r = SquareRank(target) + steps[d][1];
        for (; IsOnBoard(f, r); f += steps[d][0], r += steps[d][1]) {
            const u8 there = b.Fields[MakeSquare(f, r)];
            if (!there) continue;
            if (there == code) AddCandidate(list, MakeSquare(f, r));
            break;
        }
    }
}

// Squares strictly between two squares on a line are empty (true when not on a line).
bool IsPathClear(const TChessboard& b, int from, int to)
{
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return true;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = SquareFile(from) + sf, r = SquareRank(from) + sr; MakeSquare(f, r) != to; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)]) return false;
    return true;
}

int ParseSquare(const std::string& s, size_t at)
{
    if (at + 1 >= s.size()) return -1;
    if (!IsFileLetter(s[at]) || !IsRankDigit(s[at + 1])) return -1;
    return MakeSquare(s[at] - 'a', s[at + 1] - '1');
}

bool IsMoveMark(char c) { return c == '+' || c == '#' || c == 'x'; }

}  // namespace

int FindPosFrom(const TChessboard& b, u8 code, int target, char disambiguation)
{
    if (target < 0 || target > 63) throw std::string("Error in FindPosFrom()");
    if (code < FC_WHITE) code = (u8)(code | (b.IsWhiteToMove() ? FC_WHITE : FC_BLACK));
    const u8 type = FigureType(code);
    if (type == 0 || type > FT_KNIGHT) throw std::string("Error in FindPosFrom()");
    std::vector<int> list;
    switch (type) {
    case FT_KING:
        return IsWhiteFigure(code) ? b.WhiteKingSquare() : b.BlackKingSquare();
    case FT_PAWN: AddPawnCandidates(b, code, target, IsWhiteFigure(code) ? 1 : -1, list); break;
    case FT_BISHOP: AddRayCandidates(b, code, target, kBishopSteps, list); break;
    case FT_ROOK: AddRayCandidates(b, code, target, kRookSteps, list); break;
    case FT_QUEEN:
        AddRayCandidates(b, code, target, kBishopSteps, list);
        AddRayCandidates(b, code, target, kRookSteps, list);
        break;
    case FT_KNIGHT:
        for (const auto& j : kKnightJumps) {
            const int f = SquareFile(target) + j[0], r = SquareRank(target) + j[1];
            if (IsOnBoard(f, r) && b.Fields[MakeSquare(f, r)] == code) AddCandidate(list, MakeSquare(f, r));
        }
        break;
    default: break;
    }
    if (list.size() == 1) return list.front();
    if (list.size() > 1 && disambiguation != ' ') {
        std::vector<int> kept;
        for (int square : list) {
            const bool byFile = IsFileLetter(disambiguation);
            if (byFile ? SquareFile(square) == disambiguation - 'a' : SquareRank(square) == disambiguation - '1')
                kept.push_back(square);
        }
        if (kept.size() == 1) return kept.front();
    }
    throw std::string("Error in FindPosFrom()");
}

std::optional<std::string> ExpandShortMoveText(const TChessboard& b, const std::string& text)
{
    if (text.empty() || text.find('-') != std::string::npos) return std::nullopt;
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon != 1) return std::nullopt;
    const bool pawn = text.size() == 2 || IsFileLetter(text[0]);
    const bool twoLetterCapture = text.size() == 2 && IsFileLetter(text[1]);
    u8 type = FT_PAWN;
    if (!pawn) {
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return std::nullopt;
        type = FigureLetterToCode(text[first]);
    }
    int destination = -1;
    char promotion = 0;
    size_t rankAt = 0;
    if (twoLetterCapture) {
        const int fromFile = text[0] - 'a', toFile = text[1] - 'a';
        if (std::abs(fromFile - toFile) != 1) return std::nullopt;
        for (int rank = 1; rank <= 5 && destination < 0; ++rank) {
            if (b.Fields[MakeSquare(fromFile, rank)] != (FC_WHITE | FT_PAWN)) continue;
            if (b.Fields[MakeSquare(toFile, rank + 1)] == (FC_BLACK | FT_PAWN))
                destination = MakeSquare(toFile, rank + 1);
            // En passant needs the move before this board: a board without a parent is the start of the game,
            // whose last-move field holds no move of it (a FEN's en-passant field is not kept), so there is no
            // previous move to read; the move makers refuse en passant there for the same reason.
            else if (rank == 4 && b.Fields[MakeSquare(toFile, 4)] == (FC_BLACK | FT_PAWN) && b.Parent &&
                     b.LastMove.From == MakeSquare(toFile, 6) && b.LastMove.To == MakeSquare(toFile, 4))
                destination = MakeSquare(toFile, 5);
        }
        if (destination < 0) return std::nullopt;
    } else {
        long at = (long)text.size() - 1;
        while (at >= 0 && text[at] == ' ') --at;
        while (at >= 0 && IsMoveMark(text[at])) --at;
        while (at >= 0 && (text[at] == 'Q' || text[at] == 'R' || text[at] == 'N' || text[at] == 'B')) {
            promotion = text[at];
            --at;
        }
        if (at < 1 || !IsRankDigit(text[at]) || !IsFileLetter(text[at - 1])) return std::nullopt;
        rankAt = (size_t)at;
        destination = MakeSquare(text[at - 1] - 'a', text[at] - '1');
    }
    char disambiguation = ' ';
    if (rankAt >= 3) {
        const char c = text[rankAt - 2];
        if (c == ' ' || IsFileLetter(c) || IsRankDigit(c)) disambiguation = c;
    }
    const int from = FindPosFrom(b, type, destination, disambiguation);
    std::string result;
    if (!pawn) result += text[0];
    result += (char)('a' + SquareFile(from));
    result += (char)('1' + SquareRank(from));
    result += '-';
    result += (char)('a' + SquareFile(destination));
    result += (char)('1' + SquareRank(destination));
    if (promotion) result += promotion;
    return result;
}

TChessboard* MakeMove(TChessboard& board, const std::string& text, TMoveMadeCallback onMoveMade)
{
    std::string s = text;
    if (auto expanded = ExpandShortMoveText(board, text)) s = *expanded;
    if (board.PliesLeft == 0 || !board.PlyStack) return nullptr;
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    const bool white = board.IsWhiteToMove();
    TMove move{};
    if (!s.empty() && s[0] == '0') {
        const int kingSquare = white ? 4 : 60;
        if (s == "0-0-0") move = TMove{(u8)kingSquare, (u8)(kingSquare - 2), 0, 0};
        else if (s == "0-0") move = TMove{(u8)kingSquare, (u8)(kingSquare + 2), 0, 0};
        else return nullptr;
        // Without the king on its square the legality test below refuses the castling with its message.
    } else {
        if (s.size() < 5) return nullptr;
        const bool lettered = std::isalpha((unsigned char)s[1]) != 0;
        if (lettered && s.size() < 6) return nullptr;
        const u8 type = lettered ? FigureLetterToCode(s[0]) : (u8)FT_PAWN;
        const size_t base = lettered ? 1 : 0;
        const int from = ParseSquare(s, base), to = ParseSquare(s, base + 3);
        if (from < 0 || to < 0) return nullptr;
        const u8 colour = white ? FC_WHITE : FC_BLACK;
        if (board.Fields[from] != (colour | type)) return nullptr;
        if (board.Fields[to] & colour) return nullptr;
        if (!IsPathClear(board, from, to)) return nullptr;
        // A letter after the to square is the promotion letter, read as a figure letter before the tests below:
        // one that names no figure ("e2-e4Z") throws its error, one where no promotion is allowed gives nothing.
        // Any other character there is no letter and is not read, so a check or mate mark after a long move
        // ("Ng1-f3+", as the program's own solution texts write it) leaves the move as it is.
        const size_t promotionAt = base + 5;
        const bool hasLetter = promotionAt < s.size() && std::isalpha((unsigned char)s[promotionAt]) != 0;
        const u8 promotion = hasLetter ? FigureLetterToCode(s[promotionAt]) : (u8)0;
        const bool promotionRequired = type == FT_PAWN && SquareRank(to) == (white ? 7 : 0);
        if (promotionRequired != hasLetter) return nullptr;
        // A promotion to a king or a pawn is no move of the figure's list: the legality test refuses it.
        move = TMove{(u8)from, (u8)to, promotion, 0};
    }
    if (!IsMoveLegal(board, move)) throw std::string("Invalid move in MakeMove() : " + s);
    TChessboard* child = board.PlyStack->ChildSlot(board.PliesLeft);
    *child = board;
    child->Parent = &board;
    TMove played = move;
    const int made = white ? (child->MakeWhiteMove(&played) ? 1 : 0) : child->MakeBlackMove(&played, false);
    if (made < 1) return nullptr;
    if (onMoveMade) onMoveMade(MoveToU32(move), -1);
    return child;
}

u8 FindBlackFigurePinnedBy(const TChessboard& board, int square)
{
    if (square < 0 || square > 63) return 0;
    const int f = SquareFile(square), r = SquareRank(square), kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (kf < 0 || kf > 7 || kr < 0 || kr > 7) return 0;
    const int df = kf - f, dr = kr - r;
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))) return 0;
    const bool diagonal = df != 0 && dr != 0;
    const u8 pinner = board.Fields[square];
    if (!IsWhiteFigure(pinner)) return 0;
    const u8 pinnerType = FigureType(pinner);
    if (pinnerType != FT_QUEEN && pinnerType != (diagonal ? FT_BISHOP : FT_ROOK)) return 0;
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    int between = -1;
    for (int x = f + sf, y = r + sr; x != kf || y != kr; x += sf, y += sr) {
        if (!board.Fields[MakeSquare(x, y)]) continue;
        if (between >= 0) return 0;  // two figures between: no pin
        between = MakeSquare(x, y);
    }
    if (between < 0 || !IsBlackFigure(board.Fields[between])) return 0;
    const u8 type = FigureType(board.Fields[between]);
    const int bf = SquareFile(between), br = SquareRank(between);
    bool bMovesAlong = false;
    if (type == FT_QUEEN || type == (diagonal ? FT_BISHOP : FT_ROOK)) {
        bMovesAlong = true;  // a slider of the line's kind moves along it (up to the pinning figure)
    } else if (type == FT_PAWN && br > 0) {
        if (sf == 0) {
            // On a file the pawn steps down the line when the square below it is empty (the pinning figure or
            // the king there would stop it; every other square of the line is empty).
            bMovesAlong = board.Fields[MakeSquare(bf, br - 1)] == 0;
        } else if (diagonal) {
            // On a diagonal it can only take the pinning figure, standing next to it one rank below.
            bMovesAlong = r == br - 1 && std::abs(f - bf) == 1;
        }
    }
    return bMovesAlong ? 0 : (u8)between;
}

namespace {

bool IsFieldNextTo(int a, int b)
{
    return std::abs(SquareFile(a) - SquareFile(b)) <= 1 && std::abs(SquareRank(a) - SquareRank(b)) <= 1;
}

TChessboard WithoutFigure(const TChessboard& b, int square)
{
    TChessboard copy = b;
    copy.Fields[square] = 0;
    copy.RecomputeFromSquares(false);
    return copy;
}

}  // namespace

int ClassifyBlackKingMate(const TChessboard& board)
{
    const int king = board.BlackKingSquare();
    TChessboard lifted = board;
    lifted.Fields[king] = 0;
    std::set<int> taking;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = SquareFile(king) + df, r = SquareRank(king) + dr;
            if (!IsOnBoard(f, r)) continue;
            const bool own = df == 0 && dr == 0;
            if (!own && IsBlackFigure(board.Fields[MakeSquare(f, r)])) continue;
            u8 list[64];
            const int count = lifted.ListWhiteFiguresAttackingFieldWithoutBatteries(f, r, list);
            if (!own && count >= 2) return 0;
            // The set holds squares: a White figure pinned to its own king is listed with the pin's mark
            // (+64), yet it still guards the square against the king and takes part like any other. Taken with
            // the mark, it would never be matched with its square below, and a figure listed once with the mark
            // and once without would count as two, so that a mate could be named ideal or not by mistake.
            for (int i = 0; i < count; ++i) taking.insert(list[i] & 63);
        }
    const u8* c = board.FigureCounts();
    const int whiteFigures = c[FCNT_WHITE_QUEENS] + c[FCNT_WHITE_ROOKS] + c[FCNT_WHITE_BISHOPS] +
                             c[FCNT_WHITE_KNIGHTS] + c[FCNT_WHITE_PAWNS] + 1;
    if ((int)taking.size() == whiteFigures) return 2;
    if (board.BlackKingChecker == DoubleCheck) return 1;
    const int checker = board.BlackKingChecker;
    for (int square = 0; square < 64; ++square) {
        const u8 code = board.Fields[square];
        if (!IsWhiteFigure(code) || taking.count(square)) continue;
        const u8 type = FigureType(code);
        if (type == FT_KING || type == FT_PAWN || type == FT_KNIGHT) return 1;
        // A figure that pins nothing, or a Black figure that could still move along the pin's line, takes no
        // part in the mate.
        if (FindBlackFigurePinnedBy(board, square) == 0) return 1;
        if (checker < 0 || checker > 63) return 1;
        const TChessboard without = WithoutFigure(board, square);
        if (IsFieldNextTo(checker, king) || FigureType(board.Fields[checker]) == FT_KNIGHT) {
            u8 out = 0;
            if (!without.FindBlackAttackerOfFieldExceptKing(SquareFile(checker), SquareRank(checker), &out)) return 1;
            continue;
        }
        bool needed = without.IsFieldAttackedByBlackExceptKing(SquareFile(checker), SquareRank(checker));
        const int sf = (SquareFile(king) > SquareFile(checker)) - (SquareFile(king) < SquareFile(checker));
        const int sr = (SquareRank(king) > SquareRank(checker)) - (SquareRank(king) < SquareRank(checker));
        for (int f = SquareFile(checker) + sf, r = SquareRank(checker) + sr; !needed && MakeSquare(f, r) != king;
             f += sf, r += sr) {
            u8 out = 0;
            needed = without.FindBlackFigureMovingToField(f, r, &out);
        }
        if (!needed) return 1;
    }
    return 2;
}

int GetCheckKind(const TChessboard& board)
{
    const i8 checker = board.IsWhiteToMove() ? board.WhiteKingChecker : board.BlackKingChecker;
    return checker < 0 ? 0 : checker == (i8)DoubleCheck ? 2 : 1;
}

int GetMateKind(const TChessboard& board, bool classify)
{
    if (!board.IsWhiteToMove()) {
        if (board.BlackKingChecker < 0) return 0;
        TChessboard copy = board;
        if (copy.CanBlackParryCheck()) return 0;
        return classify ? 1 + ClassifyBlackKingMate(board) : 1;
    }
    if (board.WhiteKingChecker < 0) return 0;
    TMove evasions[MaxMovesPerPosition];
    const int count = board.GenerateWhiteCheckEvasions(evasions);
    for (int i = 0; i < count; ++i) {
        // A copy of our own rather than the child slot, as in IsMoveLegal: the moves list asks this of the shown
        // board while an analysis may be playing its moves in that board's child slot.
        TChessboard copy = board;
        copy.Parent = const_cast<TChessboard*>(&board);
        TMove move = evasions[i];
        if (copy.MakeWhiteMove(&move)) return 0;
    }
    return 1;
}

TChessboard* MakeMovesFromText(TChessboard& board, const std::string& text)
{
    const auto savedRedoLists = RedoMoveLists;
    // Each slot written, with the copy of its board that was written into it.
    std::vector<std::pair<TChessboard*, TChessboard>> savedSlots;
    auto restore = [&] {
        RedoMoveLists = savedRedoLists;
        for (auto it = savedSlots.rbegin(); it != savedSlots.rend(); ++it) *it->first = it->second;
    };
    if (text.empty()) return nullptr;
    int moveNumber = 1;
    TChessboard* current = &board;
    size_t at = 0;
    // A thrown error (an unknown figure letter, a move that is not legal) passes on as it is: the caller puts
    // the redo list back, and the slots written hold boards that nothing shows.
    for (;;) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at >= text.size()) return current;
        const std::string number = std::to_string(moveNumber) + ".";
        if (text.compare(at, number.size(), number) == 0) {
            at += number.size();
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        }
        // A move number at the end leaves an empty token, which is no move.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string token = text.substr(at, end - at);
        at = end;
        if (token.size() > 14 || !current->PlyStack) {
            restore();
            return nullptr;
        }
        TChessboard* slot = current->PlyStack->ChildSlot(current->PliesLeft);
        *slot = *current;
        slot->Parent = current;
        savedSlots.emplace_back(slot, *slot);
        TChessboard* next = MakeMove(*current, token, UpdateRedoMovesAfterMove);
        if (!next) {
            restore();
            return nullptr;
        }
        current = next;
        if (current->IsWhiteToMove()) ++moveNumber;
    }
}

bool IsVariantMovePlausible(const TChessboard& b, const TVariantMove& vm)
{
    const TMove& m = vm.Move;
    if (m.From > 63 || m.To > 63) return false;
    u8 type = FT_PAWN;
    const std::string& t = vm.Text;
    if (t.size() >= 2 && (std::isalpha((unsigned char)t[1]) || t[1] == '-'))
        type = t[0] == '0' ? (u8)FT_KING : FigureLetterToCode(t[0]);
    const bool white = b.IsWhiteToMove();
    const u8 colour = white ? FC_WHITE : FC_BLACK;
    const u8 figure = b.Fields[m.From];
    if (!(figure & colour) || (b.Fields[m.To] & colour)) return false;
    if (FigureType(figure) != FT_KING) {
        const int king = white ? b.WhiteKingSquare() : b.BlackKingSquare();
        const int df = SquareFile(m.From) - SquareFile(king), dr = SquareRank(m.From) - SquareRank(king);
        const bool onLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
        if (onLine) {
            const int tf = SquareFile(m.To) - SquareFile(king), tr = SquareRank(m.To) - SquareRank(king);
            // The to square stays on the line when it lies on the same ray from the king.
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            const int k = std::max(std::abs(tf), std::abs(tr));
            const bool staysOnLine = k > 0 && tf == sf * k && tr == sr * k;
            const bool pinned = white ? b.IsPinnedToWhiteKing(SquareFile(m.From), SquareRank(m.From))
                                      : b.IsPinnedToBlackKing(SquareFile(m.From), SquareRank(m.From));
            if (!staysOnLine && pinned) return false;
        }
    }
    if ((FigureType(figure) & type) != type) return false;
    if (FigureType(figure) == FT_KNIGHT) return true;
    int f = SquareFile(m.From), r = SquareRank(m.From);
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    for (;;) {
        f += (tf > f) - (tf < f);
        r += (tr > r) - (tr < r);
        if (MakeSquare(f, r) == m.To) return true;
        if (b.Fields[MakeSquare(f, r)]) return false;
    }
}
