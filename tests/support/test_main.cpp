// Test main for the suites that run the programs as processes.
#include "support/skipstatus.h"

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    return StatusWithSkips(RUN_ALL_TESTS());
}
