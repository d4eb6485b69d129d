#include "problems/ProblemRegisters.h"

#include <cstdio>
#include <exception>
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
    // The solved-problem files are a cache of earlier analyses: a damaged one must not keep the
    // problem from being read. Thrown on, its error would make a valid problem text or file fail to load
    // (a valid input refused) until the user found and removed the cache file; the register is left
    // empty instead, and the cache's error is written out.
    try {
        problem.SolvedProblemRegister->SetPositionAndLoad(fields);
    } catch (const std::string& message) {
        std::fprintf(stderr, "Solved-problem files of problem %d not loaded: %s\n", (int)problem.Id, message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Solved-problem files of problem %d not loaded: %s\n", (int)problem.Id, e.what());
    }
}
