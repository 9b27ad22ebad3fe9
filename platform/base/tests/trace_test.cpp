/*
 * Checks the trace path end to end: a capture collects raw and formatted text alike, nested
 * captures hand the sink back, and with no capture the environment decides whether text reaches
 * standard error.
 */
#include "platform/base/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

TEST(TraceTest, CaptureReceivesDebuggerOutput) {
  plat::ScopedTraceCapture capture;
  EXPECT_TRUE(plat::TraceEnabled());
  OutputDebugString("Got MSTL at start of file.  This is a good thing.\n");
  plat::Trace("file %d/%d %.1f\n", 1, 3, 2.5);
  // A null text adds nothing, so the expected string holds just the two messages above.
  OutputDebugString(nullptr);
  EXPECT_EQ(capture.text(), "Got MSTL at start of file.  This is a good thing.\nfile 1/3 2.5\n");
}

TEST(TraceTest, NestedCapturesRestore) {
  plat::ScopedTraceCapture outer;
  {
    plat::ScopedTraceCapture inner;
    // One sink is installed at a time, so this text must not show up in the outer capture checked
    // below.
    OutputDebugString("inner");
    EXPECT_EQ(inner.text(), "inner");
  }
  OutputDebugString("outer");
  EXPECT_EQ(outer.text(), "outer");
}

TEST(TraceTest, StandardErrorWhenEnabledByTheEnvironment) {
  // KRV_TRACE is read once per process: check it in a fresh child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("KRV_TRACE");
        OutputDebugString("hidden\n");
        std::exit(0);
      },
      testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("hidden")));
  EXPECT_EXIT(
      {
        setenv("KRV_TRACE", "1", 1);
        OutputDebugString("to stderr\n");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "to stderr");
}
