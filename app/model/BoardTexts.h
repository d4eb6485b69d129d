// Messages of board editing, move entry and the clipboard in the three languages (0 Polish, 1 English,
// 2 Ukrainian), chosen by LanguageId.
#pragma once
#include <string>

enum class TBoardText {
    ToolUnavailableWhileAnalysing,
    StipulationToolUnavailable,
    AnalysisPending,
    ShiftQuestion,
    RotationQuestion,
    SwapQuestion,
    IllegalMove,
    Stalemate,
    EngineRefusesMove,
    InvalidPosition,
    BlackKingInCheckAtStart,
    NoMoreMoves,
    OperationFailed,
    OperationFailedColon,
    FenUnavailable,
    NotStartPosition,
    CastlingEnPassantQuestion,
    FenNote,
    MirrorCastlingNote,
    MirrorVariantsNote,
    UnableFormat,
    ImageNotRecognized,
    NoTextInClipboard,
    IncludeComments,
    ErrorPasting,
    RegisterNoMate,
    RegisterMateIn,
    TemporaryRegisterMateIn,
    VariantBranchTip,
    MoveCellTip,
    GameEditQuestion,
};

std::wstring BoardText(TBoardText id);
