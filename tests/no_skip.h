// Compiled into every GoogleTest test of a build where every test must run
// (BIASCALC_NO_SKIP): a test that would be skipped for a missing tool fails
// instead, saying why.
#ifndef BIASCALC_TEST_NO_SKIP_H
#define BIASCALC_TEST_NO_SKIP_H

#include <gtest/gtest.h>

#undef GTEST_SKIP
#define GTEST_SKIP() GTEST_FAIL() << "this build runs every test (BIASCALC_NO_SKIP), so no skip: "

#endif
