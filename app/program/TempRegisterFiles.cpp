#include "app/program/TempRegisterFiles.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "core/ChessboardId.h"
#include "platform/EngineSettings.h"
#include "platform/Files.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/TemporaryRegister.h"

std::filesystem::path GetDefaultTempRegisterPath(const TProblemContext& problem)
{
    TChessboardId id;
    if (problem.StartBoard) id.FromChessboard(problem.StartBoard->Fields);
    const std::string text = ToAlphanum6(id);
    std::filesystem::path folder = EngineSettings.ProgramFolder.empty() ? std::filesystem::path(".") : std::filesystem::path(EngineSettings.ProgramFolder);
    return folder / "SavedTmpRegisterData" / (text + "." + MakeLetterCaseMark(text) + ".tmpReg");
}

namespace {

// The packed save: the plain image built in memory (up to five times the limit, at most 1 GiB), packed and
// written to the open file. False when the buffer cannot be had or packing yields nothing: the caller then
// saves plain (nothing has been written to the file yet). A write error throws.
bool SavePackedInto(TAggregatedTemporaryChessboardRegister& reg, FILE* file, u64 limit, i16 topLevel, TTempRegisterSaveResult& result)
{
    const u64 bufferSize = std::min<u64>(5 * limit, 1ull << 30);
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[bufferSize]);
    if (!buffer) return false;
    u64 written = 0;
    u16 level = 0;
    result.bAllLevels = reg.SaveAllLevelsToMemory(buffer.get(), bufferSize, &written, topLevel, &level);
    result.LevelReached = level;
    // No level to save: the file stays empty.
    if (written == 0) {
        result.Bytes = 0;
        return true;
    }
    std::vector<u8> image;
    if (!EncodeLz4PackedImage(buffer.get(), written, image) || image.empty()) return false;
    buffer.reset();
    if (std::fwrite(image.data(), 1, image.size(), file) != image.size()) throw std::string("Error writing to file");
    result.Bytes = image.size();
    return true;
}

}  // namespace

TTempRegisterSaveResult SaveTemporaryRegisterFile(TAggregatedTemporaryChessboardRegister& reg, const std::filesystem::path& path,
                                                  i32 sizeMB, bool bPacked, i16 topLevel)
{
    TTempRegisterSaveResult result;
    // The register is written to a new file that replaces the old one only once it is complete and closed: a
    // save that fails half-way must never leave a half-written register file where a good one was.
    std::filesystem::path fresh = path;
    fresh += ".new";
    FILE* file = OpenRegisterFile(fresh, "wb");
    if (!file) {
        result.Status = TTempRegisterSaveStatus::OpenFailed;
        return result;
    }
    const u64 limit = (u64)std::max(1, sizeMB) << 20;
    try {
        if (!bPacked || !SavePackedInto(reg, file, limit, topLevel, result)) {
            u64 written = 0;
            u16 level = 0;
            result.bAllLevels = reg.SaveAllLevels(file, (i64)limit, &written, topLevel, &level);
            result.LevelReached = level;
            result.Bytes = written;
        }
    } catch (...) {
        std::fclose(file);
        RemoveFile(fresh);
        result.Status = TTempRegisterSaveStatus::WriteFailed;
        return result;
    }
    // A close that fails ends the save without a message; the old file stays as it was.
    if (std::fclose(file) != 0) {
        RemoveFile(fresh);
        result.Status = TTempRegisterSaveStatus::CloseFailed;
        return result;
    }
    if (!MoveFileReplacing(fresh, path)) {
        RemoveFile(fresh);
        result.Status = TTempRegisterSaveStatus::WriteFailed;
        return result;
    }
    result.Status = TTempRegisterSaveStatus::Written;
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
    bool bThrown = false;
    // Every exception ends the load as a read error; a narrow text it carries is shown with it.
    try {
        bOk = bWithLog ? reg.Load(file, bucketCount, size) : reg.LoadWithoutLog(file, bucketCount, size);
    } catch (const std::string& text) {
        bThrown = true;
        errorText = text;
    } catch (const char* text) {
        bThrown = true;
        errorText = text ? text : "";
    } catch (const std::bad_alloc&) {
        bThrown = true;
        errorText = "Error allocating memory";
    } catch (const std::exception& exception) {
        bThrown = true;
        errorText = exception.what();
    } catch (...) {
        bThrown = true;
    }
    std::fclose(file);
    if (bThrown) return TTempRegisterLoadStatus::ReadFailed;
    return bOk ? TTempRegisterLoadStatus::Loaded : TTempRegisterLoadStatus::LoadedWithErrors;
}

std::wstring FormatSavedLevelsNote(u16 stipulationPlies, u16 levelReached)
{
    return L"\n\nPositions that fitted in the required size start from #" + std::to_wstring((stipulationPlies + 1) / 2) + L" to #" +
           std::to_wstring(levelReached / 2 + 1) + L".";
}
