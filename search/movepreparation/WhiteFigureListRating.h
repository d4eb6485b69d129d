// How much White's figures on a list of squares are worth to Black after a reply.
#pragma once
#include "core/Chessboard.h"

// (board after Black's reply, count, black figures White attacked before the reply with their gain
// flags, running-pawn flag): a signed rating of what the reply changed for those figures.
int RateWhiteFiguresOnFieldList(TChessboard& board, u8 count, const u8* fields, const u8* flags, bool runningPawn);
