// The main of the Windows test programs whose tests need another program
// holding a table (support/HeldElsewhere.h): started with that program's
// word as its one argument it is the other program; otherwise it runs its
// tests, as GoogleTest's own main does.
#include "support/HeldElsewhere.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], puente::test::kOtherProgramWord) == 0)
        return puente::test::ServeAsOtherProgram();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
