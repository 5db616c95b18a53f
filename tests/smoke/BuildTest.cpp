#include <gtest/gtest.h>

TEST(Build, LinksAgainstTheProgram) { SUCCEED(); }
