/*
 * Turns FEN text into a root board that can be solved, and writes moves as coordinate text. SetUp
 * checks all text fields and the depth before it touches a board, so a malformed text leaves the
 * earlier position as it was. Then it fills the root, sets the plies and adds castling and en
 * passant last, since their helper boards are copies of the finished root. Each failure after
 * InitEmpty releases the ply stack before returning.
 */
#include "bench/BenchPosition.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "core/PlyStack.h"

namespace {

bool ParsePlacement(const std::string& placement, u8 (&fields)[64], std::string& error)
{
    std::memset(fields, 0, sizeof fields);
    // FEN starts with the eighth rank, so rank counts down from 7. A file of 8 means that the rank
    // is full.
    int file = 0, rank = 7;
    for (char c : placement) {
        if (c == '/') {
            // A slash is accepted only after a full rank and not after the last one, so rank
            // cannot fall below 0.
            if (file != 8 || rank == 0) {
                error = "FEN placement: a rank does not have eight squares";
                return false;
            }
            file = 0;
            --rank;
            continue;
        }
        if (c >= '1' && c <= '8') {
            // Skipped squares are already zero. The sum can pass 8, as in "73", which gives 10 and
            // is caught below.
            file += c - '0';
        } else {
            const u8 code = FigureCodeByLetter[(u8)c];
            // The test of file keeps a ninth man in a rank from being written to a square of the
            // next rank.
            if (code == 0 || file > 7) {
                error = std::string("FEN placement: unexpected character '") + c + "'";
                return false;
            }
            fields[MakeSquare(file, rank)] = code;
            ++file;
        }
        if (file > 8) {
            error = "FEN placement: a rank has more than eight squares";
            return false;
        }
    }
    // Catches texts that end early: "8/8" stops with rank 6.
    if (rank != 0 || file != 8) {
        error = "FEN placement: expected eight ranks of eight squares";
        return false;
    }
    return true;
}

// Returns -1 for anything but a square name; "e3" becomes file 4, rank 2.
int ParseSquare(const std::string& text)
{
    if (text.size() != 2 || text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return -1;
    return MakeSquare(text[0] - 'a', text[1] - '1');
}

} // namespace

TBenchPosition::TBenchPosition()
    : RootBoard(std::make_unique<TChessboard>()), CastlingReference(std::make_unique<TChessboard>()),
      EnPassantParent(std::make_unique<TChessboard>())
{
    // SetUp and the destructor call ReleasePlyStack even when no position was set up before, so
    // the board must start with known fields.
    std::memset(static_cast<void*>(RootBoard.get()), 0, sizeof(TChessboard));
}

TBenchPosition::~TBenchPosition() { RootBoard->ReleasePlyStack(); }

bool TBenchPosition::SetUp(const std::string& fen, int plies, std::string& error)
{
    std::istringstream in(fen);
    // A field missing at the end of the text keeps its default, so a bare placement means White to
    // move without castling or en passant.
    std::string placement, side = "w", castling = "-", enPassant = "-";
    in >> placement >> side >> castling >> enPassant;
    u8 fields[64];
    if (placement.empty()) {
        error = "empty FEN";
        return false;
    }
    if (!ParsePlacement(placement, fields, error)) return false;
    if (side != "w" && side != "b") {
        error = "FEN side to move must be w or b";
        return false;
    }
    if (castling != "-" && castling.find_first_not_of("KQkq") != std::string::npos) {
        error = "FEN castling field must be - or letters of KQkq";
        return false;
    }
    const int epSquare = enPassant == "-" ? -1 : ParseSquare(enPassant);
    if (enPassant != "-" && epSquare < 0) {
        error = "FEN en-passant field must be - or a square";
        return false;
    }
    if (plies < 0 || plies > 500) {
        error = "depth out of range";
        return false;
    }

    TChessboard& root = *RootBoard;
    // The old ply stack must go before the zeroing, which would wipe out the reference to it.
    root.ReleasePlyStack();
    std::memset(static_cast<void*>(&root), 0, sizeof root);
    root.InitEmpty(true);
    std::memcpy(root.Fields, fields, sizeof fields);
    if (!root.RecomputeFromSquares(true)) {
        root.ReleasePlyStack();
        error = "not a legal position (kings, pawns on the first or last rank, or both kings in check)";
        return false;
    }
    const bool white = side == "w";
    if ((white && root.BlackKingChecker >= 0) || (!white && root.WhiteKingChecker >= 0)) {
        root.ReleasePlyStack();
        error = "the side that is not to move is in check";
        return false;
    }
    int p = plies < 1 ? 1 : plies;
    // White moves at odd plies, Black at even ones. A request of 4 stays 4 for Black and becomes 5
    // for White; 0 becomes 1 for White and 2 for Black.
    if ((p % 2 == 1) != white) ++p;
    root.PliesLeft = root.RootPliesLeft = (u16)p;
    root.LastMove = TMove{0, 0, 0, 0};
    root.Parent = nullptr;

    // Castling: the reference board loses the corner rook of every right the FEN does not grant. Where the FEN
    // denies no right that the squares would give, the root itself is the ply stack's root board, as in a solve:
    // the rules that read the search root (its heuristics, its plies, its king) then read the played root, not a
    // copy taken before the caller set the root's heuristics.
    *CastlingReference = root;
    CastlingReference->Parent = nullptr;
    const struct { char Letter; int King; int Corner; } kRights[] = {{'K', 4, 7}, {'Q', 4, 0}, {'k', 60, 63}, {'q', 60, 56}};
    bool denied = false;
    for (const auto& r : kRights)
        if (castling.find(r.Letter) == std::string::npos) {
            const bool white = r.King == 4;
            // A missing right counts as denied only if king and rook both stand at home; otherwise
            // the squares already rule out castling.
            denied = denied || (root.Fields[r.King] == (white ? WKING : BKING) && root.Fields[r.Corner] == (white ? WROOK : BROOK));
            CastlingReference->Fields[r.Corner] = EMPTY;
        }
    root.PlyStack->SearchState.Data.RootBoard = denied ? CastlingReference.get() : &root;

    // En passant: the double step becomes the root's last move, with a parent board behind it.
    if (epSquare >= 0) {
        // The target lies on the sixth rank when White moves, on the third when Black does. For e6
        // (44) the pawn stands on 36 and came from 52.
        const bool validRank = white ? SquareRank(epSquare) == 5 : SquareRank(epSquare) == 2;
        const int to = white ? epSquare - 8 : epSquare + 8;
        const int from = white ? epSquare + 8 : epSquare - 8;
        const u8 pawn = white ? BPAWN : WPAWN;
        // The rank is tested first, because on another rank the computed squares could lie outside
        // the board.
        if (!validRank || root.Fields[to] != pawn || root.Fields[epSquare] != EMPTY || root.Fields[from] != EMPTY) {
            root.ReleasePlyStack();
            error = "FEN en-passant square does not follow a double pawn step";
            return false;
        }
        *EnPassantParent = root;
        // The parent shows the position before the double step: the pawn is back on its first
        // square and one more ply is left.
        EnPassantParent->Fields[from] = pawn;
        EnPassantParent->Fields[to] = EMPTY;
        EnPassantParent->Parent = nullptr;
        EnPassantParent->PliesLeft = (u16)(root.PliesLeft + 1);
        root.Parent = EnPassantParent.get();
        root.LastMove = TMove{(u8)from, (u8)to, 0, 0};
    }
    return true;
}

std::string LongAlgebraic(const TMove& move)
{
    std::string text{(char)('a' + SquareFile(move.From)), (char)('1' + SquareRank(move.From)),
                     (char)('a' + SquareFile(move.To)), (char)('1' + SquareRank(move.To))};
    switch (move.PromotionType()) {
    case FT_QUEEN: text += 'q'; break;
    case FT_ROOK: text += 'r'; break;
    case FT_BISHOP: text += 'b'; break;
    case FT_KNIGHT: text += 'n'; break;
    // A move without one of these promotions keeps its four characters.
    default: break;
    }
    return text;
}
