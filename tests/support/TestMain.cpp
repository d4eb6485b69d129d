// The test programs' main. Under Wine on a loaded machine a test program that had passed every test was seen to
// hang in the process teardown after main returned, until CTest's timeout failed it. On Windows the program
// therefore ends straight after the run, its report flushed. Natively it exits normally, so that the
// sanitizers' exit checks (leaks among them) still run.
#include <gtest/gtest.h>

#include "platform/System.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef _WIN32
    EndProcessNow(result);
#else
    return result;
#endif
}
