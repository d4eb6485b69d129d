#include "app/program/TempRegisterFiles.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "core/ChessboardId.h"
#include "platform/EngineSettings.h"
#include "platform/Files.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "registers/temporary/Lz4PackedImage.h"
#include "registers/temporary/RegisterFileUtils.h"
#include "registers/temporary/TemporaryRegister.h"

std::filesystem::path GetDefaultTempRegisterPath(const TProblemContext& problem)
{
    TChessboardId id;
    if (problem.StartBoard) id.FromChessboard(problem.StartBoard->Fields);
    const std::string text = ToAlphanum6(id);
    std::filesystem::path folder = EngineSettings.ProgramFolder.empty() ? std::filesystem::path(".") : std::filesystem::path(EngineSettings.ProgramFolder);
    return folder / "SavedTmpRegisterData" / (text + "." + MakeLetterCaseMark(text) + ".tmpReg");
}

TTempRegisterSaveResult SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                                  i32 sizeMB, bool bPacked, i16 topLevel)
{
    TTempRegisterSaveResult result;
    // An empty register makes no file: an earlier save of the problem is worth more than nothing.
    if (reg.GetElementsCount() == 0 && reg.GetDoubtfulElementsCount() == 0) {
        result.Status = TTempRegisterSaveStatus::Empty;
        return result;
    }
    const u64 limit = (u64)std::max(1, sizeMB) << 20;
    const u64 bufferSize = bPacked ? std::min<u64>(5 * limit, 1ull << 30) : limit;
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[bufferSize]);
    if (!buffer) {
        result.Status = TTempRegisterSaveStatus::NoMemory;
        return result;
    }
    u64 written = 0;
    u16 level = 0;
    result.bAllLevels = reg.SaveAllLevelsToMemory(buffer.get(), bufferSize, &written, topLevel, &level);
    result.LevelReached = level;
    if (written == 0) {
        result.Status = TTempRegisterSaveStatus::Empty;
        return result;
    }
    std::vector<u8> image;
    std::string_view bytes((const char*)buffer.get(), (size_t)written);
    if (bPacked && EncodeLz4PackedImage(buffer.get(), written, image)) bytes = std::string_view((const char*)image.data(), image.size());
    result.Bytes = bytes.size();
    result.Status = WriteFileReplacing(path, bytes) ? TTempRegisterSaveStatus::Written : TTempRegisterSaveStatus::WriteFailed;
    return result;
}

TTempRegisterLoadStatus LoadTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                                  u32 bucketCount, bool bWithLog, std::string& errorText)
{
    errorText.clear();
    std::error_code error;
    const u64 size = (u64)std::filesystem::file_size(path, error);
    FILE* file = error ? nullptr : OpenRegisterFile(path, "rb");
    if (!file) return TTempRegisterLoadStatus::OpenFailed;
    bool bOk = false;
    try {
        bOk = bWithLog ? reg.Load(file, bucketCount, size) : reg.LoadWithoutLog(file, bucketCount, size);
    } catch (const std::string& text) {
        errorText = text;
    } catch (const char* text) {
        errorText = text ? text : "";
    } catch (const std::bad_alloc&) {
        errorText = "Error allocating memory";
    }
    std::fclose(file);
    if (!errorText.empty()) return TTempRegisterLoadStatus::ReadFailed;
    return bOk ? TTempRegisterLoadStatus::Loaded : TTempRegisterLoadStatus::LoadedWithErrors;
}

std::wstring FormatSavedLevelsNote(u16 stipulationPlies, u16 levelReached)
{
    return L"\n\nPositions that fitted in the required size start from #" + std::to_wstring((stipulationPlies + 1) / 2) + L" to #" +
           std::to_wstring(levelReached / 2 + 1) + L".";
}
