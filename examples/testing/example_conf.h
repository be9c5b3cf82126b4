// The sample application's configuration as the end-to-end tests run it: the
// example's gx.conf with the settings a test must own replaced (any free HTTP
// port, the engines' connection ports, a log file per engine, the template
// and query directories by their absolute paths). The Java engine (ENG\2) is
// left out unless the test gives it a port.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "engine_process.h"

namespace gx::example::test {

struct ExampleSettings {
  std::string logOfEngine0, logOfEngine1;
  uint16_t portOfEngine0 = 0, portOfEngine1 = 0;  // engine connections
  std::string logOfEngine2 = "";
  uint16_t portOfEngine2 = 0;  // 0: no Java engine
};

inline std::string ExampleConf(const ExampleSettings& s) {
  std::istringstream in(gx::engine::test::ReadFile(std::string(GX_EXAMPLE_DIR) + "/gx.conf"));
  std::ostringstream out;
  std::string line, section, instance;
  auto endsWith = [](const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  auto value = [&](const char* tail, const char* name) {
    return endsWith(section, tail) && line.rfind(std::string(name) + " ", 0) == 0;
  };
  const bool java = s.portOfEngine2 != 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      section = line;
      if (instance.empty() && endsWith(section, "\\CCS0]")) instance = section.substr(1, section.size() - 2);
    }
    if (!java && (endsWith(section, "\\ENG\\2]") || endsWith(section, "\\ENG\\2\\HTTP]"))) continue;
    if (value("\\ENG\\2]", "Port")) line = "Port = " + std::to_string(s.portOfEngine2);
    if (value("\\CCS0\\HTTP]", "Port")) line = "Port = 0";
    if (value("\\ENG\\0]", "Port")) line = "Port = " + std::to_string(s.portOfEngine0);
    if (value("\\ENG\\1]", "Port")) line = "Port = " + std::to_string(s.portOfEngine1);
    if (value("\\CCS0\\ENGINE]", "LogFile")) line = "LogFile = \"" + s.logOfEngine0 + "\"";
    if (value("\\TEMPLATE]", "PATH")) line = std::string("PATH = \"") + GX_EXAMPLE_DIR + "/templates\"";
    if (value("\\QUERY]", "PATH")) line = std::string("PATH = \"") + GX_EXAMPLE_DIR + "/queries\"";
    out << line << "\n";
  }
  out << "[" << instance << "\\ENG\\1\\ENGINE]\nLogFile = \"" << s.logOfEngine1 << "\"\n";
  if (java) out << "[" << instance << "\\ENG\\2\\ENGINE]\nLogFile = \"" << s.logOfEngine2 << "\"\n";
  return out.str();
}

}  // namespace gx::example::test
