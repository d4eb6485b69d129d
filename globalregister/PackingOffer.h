// The offer to pack a table while it loads: after a plain data file was loaded, the user may be asked
// whether packed versions of it should be made, up to the level of the AskForGlobalRegisterRecompression
// setting. The questions go through a hook that the window installs; without one every question counts as
// answered No and nothing is packed.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#include "core/Types.h"

class TGlobalSubregister;

// Asks a Yes/No question (caption and text); true for Yes. Runs on the loading thread and returns when answered.
using TPrecalcQuestionHook = bool (*)(const std::wstring& text, const std::wstring& caption);
extern std::atomic<TPrecalcQuestionHook> PrecalcQuestionHook;

bool AskPrecalcQuestion(const std::wstring& text);

// maxKind: 0 none, 1 the simple packing, 2 also the LZW container, 3 also the LZ4e bucket container.
void OfferPackedDataVersion(TGlobalSubregister& subregister, const std::filesystem::path& path, u8 maxKind);
