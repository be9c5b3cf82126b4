// Command-line options of any bytes: each line is one option applied to one
// switches object, with the console output thrown away.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "driver/switches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::ostringstream sink;
  std::cout.rdbuf(sink.rdbuf());
  sink.str("");
  tidl::SessionScope scope;
  tidl::GlobalSwitches switches;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line);) tidl::ParseSwitch(switches, ("-" + line).c_str());
  return 0;
}
