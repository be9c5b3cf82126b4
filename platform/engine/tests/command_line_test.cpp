/*
 * Runs the engine's argument parser over tables of good and bad argument lists. Good lists must
 * yield the instance and engine number, with CCS0 and 0 standing in for absent options; bad ones
 * must yield an error text and leave the caller's result alone.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace gx::engine {
namespace {

TEST(EngineCommandLineTest, ReadsTheAdministrationServersArguments) {
  // The options may come in either order, and leading zeros are accepted: "007" reads as 7.
  struct Case {
    std::vector<std::string> args;
    std::string instance;
    unsigned long engine;
  } cases[] = {
      {{"-cset", "CCS1", "-eng", "3"}, "CCS1", 3},
      {{"-eng", "65535", "-cset", "X"}, "X", 65535},
      {{}, "CCS0", 0},  // started by hand
      {{"-eng", "007"}, "CCS0", 7},
  };
  for (const Case& c : cases) {
    EngineCommandLine line;
    std::string error;
    ASSERT_TRUE(ParseEngineCommandLine(c.args, &line, &error)) << error;
    EXPECT_EQ(line.instance, c.instance);
    EXPECT_EQ(line.engineNumber, c.engine);
  }
}

TEST(EngineCommandLineTest, RefusesWhatItCannotRead) {
  const std::vector<std::string> bad[] = {
      {"-cset"},                          // no value
      {"-eng", "-cset", "X"},             // value missing, next option taken as value
      {"-eng", "65536"},                  // beyond 16 bits
      {"-eng", "-1"},
      {"-eng", "3x"},
      {"-eng", ""},
      {"-cset", ""},
      {"-cset", "A", "-cset", "B"},       // twice
      {"-port", "8080"},                  // unknown
      {"CCS0"},
  };
  for (const auto& args : bad) {
    EngineCommandLine line;
    // A marker that shows partial writes: for -cset given twice, a parser that stored values as it
    // went would leave "A" here.
    line.instance = "untouched";
    std::string error;
    EXPECT_FALSE(ParseEngineCommandLine(args, &line, &error)) << ::testing::PrintToString(args);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(line.instance, "untouched");
  }
}

}  // namespace
}  // namespace gx::engine
