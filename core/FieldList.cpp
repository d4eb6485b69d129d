/*
 * Takes a figure off a board, or moves one, for the lifetime of an object, and puts the squares
 * back in its destructor. The constructors save the old square contents and pass lifted figures to
 * UncountFigure, so that counters and slots follow the squares; the destructors hand the saved
 * figures to PutFigure. The board must outlive the object, and changes nested on one board must
 * end in reverse order.
 */
#include "core/FieldList.h"

namespace {

// Index into FigureCounts() of a counted figure code, or -1 (kings, empty squares, other bytes).
int CounterIndex(u8 code)
{
    switch (code) {
    case WQUEEN: return FCNT_WHITE_QUEENS;
    case BQUEEN: return FCNT_BLACK_QUEENS;
    case WROOK: return FCNT_WHITE_ROOKS;
    case BROOK: return FCNT_BLACK_ROOKS;
    case WBISHOP: return FCNT_WHITE_BISHOPS;
    case BBISHOP: return FCNT_BLACK_BISHOPS;
    case WKNIGHT: return FCNT_WHITE_KNIGHTS;
    case BKNIGHT: return FCNT_BLACK_KNIGHTS;
    case WPAWN: return FCNT_WHITE_PAWNS;
    case BPAWN: return FCNT_BLACK_PAWNS;
    default: return -1;
    }
}

i8* TrackedSlots(TChessboard& board, u8 code)
{
    switch (code) {
    case WROOK: return board.WhiteRookFields;
    case WBISHOP: return board.WhiteBishopFields;
    case WKNIGHT: return board.WhiteKnightFields;
    default: return nullptr;
    }
}

} // namespace

void UncountFigure(TChessboard& board, u8 code, u8 square)
{
    const int index = CounterIndex(code);
    if (index < 0) return;
    u8& counter = board.FigureCounts()[index];
    i8* slots = TrackedSlots(board, code);
    // With rooks on 0 and 7, removing the one on 0 copies 7 into slot 0; removing the one on 7
    // needs no copy, as the lowered counter drops slot 1.
    if (slots && counter > 1 && board.FigureFieldsValid && slots[0] == (i8)square) slots[0] = slots[1];
    --counter;
}

TRemovedFigure::TRemovedFigure(TChessboard* board, u8 square) : Board(board), Figure(board->Fields[square]), Square(square)
{
    Board->Fields[square] = EMPTY;
    UncountFigure(*Board, Figure, square);
}

TRemovedFigure::~TRemovedFigure()
{
    Board->PutFigure(Square, Figure);
}

TMovedFigure::TMovedFigure(TChessboard* board, u8 from, u8 to, u8 promotionType)
    : Board(board), Moved(board->Fields[from]), Placed(board->Fields[from]), Captured(board->Fields[to]), From(from), To(to),
      TrackingValid(board->FigureFieldsValid)
{
    TChessboard& b = *Board;
    b.Fields[from] = EMPTY;
    UncountFigure(b, Captured, to);
    // Kings have no counter or slot, so only the squares and the stored coordinates change.
    if (Moved & FT_KING) {
        b.Fields[to] = Moved;
        ((Moved & FC_WHITE) ? b.WhiteKingFile : b.BlackKingFile) = (i8)SquareFile(to);
        ((Moved & FC_WHITE) ? b.WhiteKingRank : b.BlackKingRank) = (i8)SquareRank(to);
        return;
    }
    UncountFigure(b, Moved, from);
    // Without a promotion type a pawn reaching the last rank becomes a queen, as in 52 to 60 for
    // White.
    const u8 type = (promotionType & FT_TYPE_MASK) ? (u8)(promotionType & FT_TYPE_MASK) : (u8)FT_QUEEN;
    if (Moved == WPAWN && SquareRank(to) == 7) Placed = (u8)(FC_WHITE | type);
    else if (Moved == BPAWN && SquareRank(to) == 0) Placed = (u8)(FC_BLACK | type);
    b.PutFigure(to, Placed);
}

TMovedFigure::~TMovedFigure()
{
    TChessboard& b = *Board;
    b.Fields[To] = EMPTY;
    if (Moved & FT_KING) {
        b.PutFigure(To, Captured);
        b.PutFigure(From, Moved);
        return;
    }
    // Placed, not Moved, was counted here: after a promotion the new figure leaves the counters
    // before the pawn returns.
    UncountFigure(b, Placed, To);
    b.PutFigure(To, Captured);
    b.PutFigure(From, Moved);
    // A promotion to a figure beyond the tracked slots ended the tracking; the slots were left as they were,
    // so with the pawn back they hold the board's officers again and the tracking comes back with them.
    b.FigureFieldsValid = TrackingValid;
}
