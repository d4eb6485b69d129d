#include "core/Chessboard.h"
#include "core/FigureTracking.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/PlyStack.h"

u8 FigureCodeByLetter[256];
u8 LetterByFigureCode[256];

namespace {

struct TLetterTablesInit {
    TLetterTablesInit()
    {
        static constexpr struct { char Letter; u8 Type; } kLetters[] = {
            {'K', FT_KING}, {'Q', FT_QUEEN}, {'R', FT_ROOK}, {'B', FT_BISHOP}, {'N', FT_KNIGHT}, {'P', FT_PAWN},
        };
        for (const auto& l : kLetters) {
            FigureCodeByLetter[(u8)l.Letter] = (u8)(FC_WHITE | l.Type);
            FigureCodeByLetter[(u8)(l.Letter - 'A' + 'a')] = (u8)(FC_BLACK | l.Type);
        }
        for (int code = 0; code < 256; ++code) {
            char letter;
            switch (code & 63) {
            case FT_KING: letter = 'K'; break;
            case FT_PAWN: letter = 'P'; break;
            case FT_BISHOP: letter = 'B'; break;
            case FT_ROOK: letter = 'R'; break;
            case FT_QUEEN: letter = 'Q'; break;
            case FT_KNIGHT: letter = 'N'; break;
            default: letter = 'E'; break;
            }
            LetterByFigureCode[code] = (u8)((code & 0x80) ? letter - 'A' + 'a' : letter);
        }
    }
};
const TLetterTablesInit LetterTablesInit;

// The figure-square / king-square relations of the mate-in-one tests (see Chessboard.h): for a figure
// not next to the king, the squares of its rays that lie on the king's lines. InitSquareRelationTable
// builds them once at start-up, the lists in a 64 KB scratch buffer first and then copied into an
// allocation of exactly the size they use; they are read-only afterwards.
u16 SquareRelationTableData[64][64];

void InitSquareRelationTable()
{
    std::vector<u8> scratch(65536);
    size_t offset = 0;
    for (int k = 0; k < 64; ++k) {
        const int kf = SquareFile(k), kr = SquareRank(k);
        for (int f = 0; f < 64; ++f) {
            const int ff = SquareFile(f), fr = SquareRank(f);
            const int df = kf - ff, dr = kr - fr;
            if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) {
                SquareRelationTableData[k][f] = 0xFFFF;
                continue;
            }
            const bool aligned = df == 0 || dr == 0 || df == dr || df == -dr;
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            const size_t listStart = offset;
            u8 count = 0;
            ++offset;
            for (int stepF = -1; stepF <= 1; ++stepF) {
                for (int stepR = -1; stepR <= 1; ++stepR) {
                    if (stepF == 0 && stepR == 0) continue;
                    if (aligned && ((stepF == sf && stepR == sr) || (stepF == -sf && stepR == -sr))) continue;
                    bool firstOnRay = true;
                    for (int x = ff + stepF, y = fr + stepR; IsOnBoard(x, y); x += stepF, y += stepR) {
                        const int ax = x - kf, ay = y - kr;
                        if (ax == 0 || ay == 0 || ax == ay || ax == -ay) {
                            scratch[offset++] = (u8)(MakeSquare(x, y) | (firstOnRay ? 0x40 : 0));
                            firstOnRay = false;
                            ++count;
                        }
                    }
                }
            }
            scratch[listStart] = count;
            SquareRelationTableData[k][f] = (u16)(listStart | (aligned ? 0x8000 : 0));
        }
    }
    // The lists' size is fixed by the board's geometry; another one means the loop above is broken, and the
    // mate-in-one tests would read past the lists.
    if (offset != SquareRelationListsSize) std::abort();
    u8* lists = new u8[offset];
    std::memcpy(lists, scratch.data(), offset);
    SquareRelationLists = lists;
}

struct TSquareRelationsInit {
    TSquareRelationsInit() { InitSquareRelationTable(); }
};

} // namespace

const u8* SquareRelationLists = nullptr;
const u16 (&SquareRelationTable)[64][64] = SquareRelationTableData;

namespace {
const TSquareRelationsInit SquareRelationsInit;
} // namespace

bool IsValidFigureCode(u8 code)
{
    switch (code) {
    case EMPTY: case 0xA2:
    case WKING: case WPAWN: case WBISHOP: case WROOK: case WQUEEN: case WKNIGHT:
    case BKING: case BPAWN: case BBISHOP: case BROOK: case BQUEEN: case BKNIGHT:
        return true;
    default:
        return false;
    }
}

TChessboard& TChessboard::InitEmpty(bool withPlyStack)
{
    WhiteKingFile = WhiteKingRank = BlackKingFile = BlackKingRank = -1;
    std::memset(Fields, 0, sizeof Fields);
    Parent = nullptr;
    PlyStack = withPlyStack ? new TPlyStack(this) : nullptr;
    NodeFlags = 0;
    PositionFlags = PF_FRESH_BOARD;
    RootPliesLeft = 0;
    Pass = 1;
    Heur = 0;
    HeurParams = 0;
    ModeFlags &= (u8)~MF_ONE_COLOUR_MODE_MASK;
    Problem = nullptr;
    std::memset(DontLetFigureUnblock, 255, sizeof DontLetFigureUnblock);
    return *this;
}

bool TChessboard::RecomputeFromSquares(bool bResetHeuristics)
{
    std::memset(FigureCounts(), 0, 10);
    FigureFieldsValid = 1;
    int whiteKings = 0, blackKings = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = Fields[sq];
        const int file = SquareFile(sq), rank = SquareRank(sq);
        switch (code) {
        case WKING: WhiteKingFile = (i8)file; WhiteKingRank = (i8)rank; ++whiteKings; break;
        case BKING: BlackKingFile = (i8)file; BlackKingRank = (i8)rank; ++blackKings; break;
        case WPAWN: case BPAWN:
            if (rank == 0 || rank == 7) return false;
            ++(code == WPAWN ? WhitePawns : BlackPawns);
            break;
        case BQUEEN: ++BlackQueens; break;
        case BROOK: ++BlackRooks; break;
        case BBISHOP: ++BlackBishops; break;
        case BKNIGHT: ++BlackKnights; break;
        case WROOK: case WKNIGHT: case WBISHOP: case WQUEEN: TrackNewWhiteFigure(*this, FigureType(code), sq); break;
        default:
            break;
        }
    }
    if (whiteKings != 1 || blackKings != whiteKings) return false;
    WhiteKingChecker = (i8)LocateBlackAttackersOfField(WhiteKingFile, WhiteKingRank, nullptr, nullptr);
    BlackKingChecker = (i8)LocateWhiteAttackersOfField(BlackKingFile, BlackKingRank, nullptr, nullptr);
    const u8 edge = std::min(EdgeDistance[BlackKingRank], EdgeDistance[BlackKingFile]);
    PositionFlags = (u16)((PositionFlags & ~PF_BLACK_KING_EDGE_MASK) | (edge << PF_BLACK_KING_EDGE_SHIFT));
    ModeFlags &= (u8)~(MF_BLACK_CAPTURES_MASK | MF_WHITE_CAPTURES_MASK);
    if (WhiteKingChecker >= 0 && BlackKingChecker >= 0) return false;
    if (bResetHeuristics) {
        NodeFlags = 0;
        Heur = 0;
    }
    return true;
}

void TChessboard::PutFigure(int square, TFigureCode code)
{
    Fields[square] = code;
    switch (code) {
    case WKING: WhiteKingFile = (i8)SquareFile(square); WhiteKingRank = (i8)SquareRank(square); break;
    case BKING: BlackKingFile = (i8)SquareFile(square); BlackKingRank = (i8)SquareRank(square); break;
    case WPAWN: ++WhitePawns; break;
    case BPAWN: ++BlackPawns; break;
    // A white officer is tracked as a move with promotion tracks it: a third rook, bishop or knight, a second
    // queen or a second bishop on the same colour gives tracking up. Kept on with more figures than slots,
    // the tracked squares would leave one out, and the tests that read them (attackers of a square, control of
    // a line) would miss that figure: a wrong answer about the position.
    case WBISHOP: case WROOK: case WKNIGHT: case WQUEEN: TrackNewWhiteFigure(*this, FigureType(code), square); break;
    case BBISHOP: ++BlackBishops; break;
    case BROOK: ++BlackRooks; break;
    case BQUEEN: ++BlackQueens; break;
    case BKNIGHT: ++BlackKnights; break;
    default: break;
    }
}

namespace {
// Squares holding `code` from a1 upward into up to `slots` entries of `out` (255 when missing).
void FillTracked(const u8* fields, u8 code, u8 count, i8* out, int slots)
{
    if (count == 0) return;
    int found = 0;
    const int wanted = std::min<int>(count, slots);
    int sq = 0;
    for (; found < wanted; ++found) {
        while (sq < 64 && fields[sq] != code) ++sq;
        out[found] = sq < 64 ? (i8)sq : (i8)-1;
        if (sq < 64) ++sq;
    }
}
} // namespace

void TChessboard::RebuildWhiteFigureFields()
{
    FillTracked(Fields, WQUEEN, WhiteQueens, &WhiteQueenField, 1);
    FillTracked(Fields, WROOK, WhiteRooks, WhiteRookFields, 2);
    FillTracked(Fields, WBISHOP, WhiteBishops, WhiteBishopFields, 2);
    FillTracked(Fields, WKNIGHT, WhiteKnights, WhiteKnightFields, 2);
    // Switched on only when the officers fit the slots (the rule of TrackNewWhiteFigure): a tracking set on
    // over a third rook would hide the figure left without a square from the attack tests, which then read
    // the slots instead of the board, and one set on over two bishops of one colour would be read as bishops
    // on both colours (see TrackNewWhiteFigure).
    FigureFieldsValid = AreWhiteFiguresTrackable(*this) ? 1 : 0;
}

u8 TChessboard::RemoveWhiteQueen()
{
    int sq = -1;
    // The tracked square is taken only while the tracking is on and the square still holds the queen: with the
    // tracking off (or a square left stale by a lift) it can name a square the queen has left, and emptying
    // that would take a wrong figure off the board, or nothing, with the queen counter lowered all the same.
    if (WhiteQueens == 1 && FigureFieldsValid && WhiteQueenField >= 0 && WhiteQueenField < 64 && Fields[WhiteQueenField] == WQUEEN) {
        sq = WhiteQueenField;
    } else {
        for (int s = 0; s < 64; ++s)
            if (Fields[s] == WQUEEN) { sq = s; break; }
    }
    if (sq < 0 || sq > 63) return NoSquare;
    --WhiteQueens;
    Fields[sq] = EMPTY;
    return (u8)sq;
}

u8 TChessboard::RemoveLoneWhiteMinorFigure(u8& square)
{
    if (WhiteBishops + WhiteKnights != 1) return 0;
    int sq = 0;
    while (sq < 64 && Fields[sq] != WBISHOP && Fields[sq] != WKNIGHT) ++sq;
    if (sq == 64) return 0;
    const bool bishop = Fields[sq] == WBISHOP;
    const int f = SquareFile(sq), r = SquareRank(sq);
    const int df = BlackKingFile - f, dr = BlackKingRank - r;
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = df == dr || df == -dr;
    // A bishop on a diagonal with the black king cannot uncover anything it does not already see.
    const bool onLine = bishop ? straight : (straight || diagonal);
    if (onLine && BlackKingFile >= 0) {
        const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
        bool between = false;
        for (int x = f + sf, y = r + sr; x != BlackKingFile || y != BlackKingRank; x += sf, y += sr)
            if (Fields[MakeSquare(x, y)] != EMPTY) { between = true; break; }
        if (!between) {
            for (int x = f - sf, y = r - sr; IsOnBoard(x, y); x -= sf, y -= sr) {
                const u8 code = Fields[MakeSquare(x, y)];
                if (code == EMPTY) continue;
                const bool exposes = straight ? IsWhiteLineSlider(code) : IsWhiteDiagonalSlider(code);
                if (exposes) return 0;
                break;
            }
        }
    }
    Fields[sq] = EMPTY;
    --(bishop ? WhiteBishops : WhiteKnights);
    square = (u8)sq;
    return bishop ? WBISHOP : WKNIGHT;
}

void TChessboard::MirrorAndSwapColours()
{
    u8 mirrored[64];
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = Fields[MakeSquare(SquareFile(sq), 7 - SquareRank(sq))];
        if (code == EMPTY) mirrored[sq] = EMPTY;
        else mirrored[sq] = (u8)(((code & FC_WHITE) ? FC_BLACK : FC_WHITE) | (code & 0x3F));
    }
    std::memcpy(Fields, mirrored, sizeof Fields);
}

bool TChessboard::MakeBlackPassMoveInPlace()
{
    if (Parent && Parent->BlackKingChecker != -1) return false;
    LastMove.From = LastMove.To = BlackKingSquare();
    --PliesLeft;
    LastMove.Promotion = 0;
    if (PlyStack && PliesLeft < PlyStackSlots) PlyStack->SearchState.Data.PerPlyWord[PliesLeft] = 0;
    WhiteKingChecker = -1;
    return true;
}

void TChessboard::CountFiguresAndPawns(const u8* fields, u8& figures, u8& pawns, u8& whiteFigures, u8& whitePawns)
{
    figures = pawns = whiteFigures = whitePawns = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = fields[sq];
        if (code == EMPTY) continue;
        const bool pawn = (code & FT_PAWN) != 0;
        ++(pawn ? pawns : figures);
        if (code & FC_WHITE) ++(pawn ? whitePawns : whiteFigures);
    }
}

u8 TChessboard::GetWhiteMaterialPoints() const
{
    return (u8)(9 * WhiteQueens + 5 * WhiteRooks + 3 * (WhiteBishops + WhiteKnights));
}

u8 TChessboard::GetBlackMaterialPoints() const
{
    return (u8)(9 * BlackQueens + 5 * BlackRooks + 3 * (BlackBishops + BlackKnights));
}

const TChessboard* TChessboard::GetChainRootBoard() const
{
    const TChessboard* board = this;
    while (board->Parent) board = board->Parent;
    return board;
}
