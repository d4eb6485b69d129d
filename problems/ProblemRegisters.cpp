#include "problems/ProblemRegisters.h"

#include <cstring>
#include <string>

#include "problems/ProblemContext.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/TemporaryRegister.h"

void CreateProblemRegisters(TProblemContext& problem)
{
    auto solved = std::make_unique<TChessboardRegister<bool>>();
    auto temporary = std::make_unique<TAggregatedTemporaryChessboardRegister>();
    temporary->OwningProblem = &problem;
    problem.SolvedProblemRegister = solved.release();
    problem.TemporaryRegister = temporary.release();
}

void DestroyProblemRegisters(TProblemContext& problem)
{
    delete problem.TemporaryRegister;
    problem.TemporaryRegister = nullptr;
    delete problem.SolvedProblemRegister;
    problem.SolvedProblemRegister = nullptr;
}

void SetTemporaryRegisterBucketCount(TProblemContext& problem, u32 buckets)
{
    if (problem.TemporaryRegister) problem.TemporaryRegister->SetBucketCount(buckets, true);
}

bool IsMarkedSolved(const TProblemContext& problem)
{
    const TChessboardRegister<bool>* solved = problem.SolvedProblemRegister;
    if (!solved) return false;
    // The window asks while a solve of the problem may be recording its result.
    TSharedSpinLockGuard guard(solved->Lock);
    return solved->Summary.HasPartialResult != 0 || solved->Summary.HasCompleteResult != 0;
}

void TieSolvedProblemRegister(TProblemContext& problem, const u8* fields)
{
    if (!problem.SolvedProblemRegister) return;
    // A contradiction between the records of the position's solved-problem files goes on to the caller: the
    // readers fail with its text (the file reader with the problem's number and the file's name), so that the
    // user sees it rather than a register that silently holds only the records before it.
    problem.SolvedProblemRegister->SetPositionAndLoad(fields);
}

std::string TieSolvedProblemRegisterOrMessage(TProblemContext& problem, const u8* fields)
{
    try {
        TieSolvedProblemRegister(problem, fields);
    } catch (const std::string& message) {
        return message;
    }
    return std::string();
}

std::array<u8, 64> SolvedProblemRegisterRoot(const TProblemContext& problem)
{
    std::array<u8, 64> root{};
    if (problem.SolvedProblemRegister) std::memcpy(root.data(), problem.SolvedProblemRegister->RootPosition.Fields, 64);
    return root;
}
