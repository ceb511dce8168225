#include "log/ErrorHandler.h"

#include <gtest/gtest.h>

// The suites run under the application class of the programs, so errors escaping an
// event handler reach the program-wide handler as they do in the programs. Forms open on
// one offscreen screen of 1366x768, the smallest screen they must be readable on.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VELMOR_OFFSCREEN_SCREEN);
    velmor::VelmorApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
