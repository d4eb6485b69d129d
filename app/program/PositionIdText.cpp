/*
 * Turns the 64 squares into a TChessboardId and its text, which is used twice: as the id itself
 * and, with the mark from MakeLetterCaseMark, as a file name.
 */
#include "app/program/PositionIdText.h"

#include "core/ChessboardId.h"
#include "platform/TextUtils.h"

std::string BuildPositionIdReport(const u8 fields[64], int languageId, const std::string* fen)
{
    TChessboardId id;
    id.FromChessboard(fields);
    const std::string text = ToAlphanum6(id);
    std::string report = " Id: " + text;
    report += languageId == 0 ? "\n Id (jako unikalna nazwa pliku): " : "\n Id (as a unique file name): ";
    report += text + "." + MakeLetterCaseMark(text);
    if (fen) report += "\n FEN code: " + *fen;
    return report;
}
