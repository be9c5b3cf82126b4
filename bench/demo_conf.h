// The demo's gx.conf as the benchmarks run it: the engines' connection
// ports given (ports[0] and ports[1] for its two engines; each further port
// one more C++ engine, ENG\2 on, serving no HTTP, in place of the demo's
// Java engine, which is left out), HTTP on any free port,
// the engines' log in `dir`, the template and query directories by their
// absolute paths.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string DemoEnginesConf(const std::string& dir, const std::vector<uint16_t>& ports) {
  const std::string root = "SOFTWARE\\Brevanta\\Application Server\\4.0";
  std::ifstream in(std::string(GX_EXAMPLE_DIR) + "/gx.conf");
  std::ostringstream out;
  std::string line, section;
  auto ends = [&](const std::string& tail) {
    return section.size() >= tail.size() && section.compare(section.size() - tail.size(), tail.size(), tail) == 0;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') section = line;
    if (ends("\\ENG\\2]") || ends("\\ENG\\2\\HTTP]")) continue;
    if (ends("\\CCS0\\HTTP]") && line.rfind("Port ", 0) == 0) line = "Port = 0";
    if (ends("\\ENG\\0]") && line.rfind("Port ", 0) == 0) line = "Port = " + std::to_string(ports.at(0));
    if (ends("\\ENG\\1]") && line.rfind("Port ", 0) == 0) line = "Port = " + std::to_string(ports.at(1));
    if (ends("\\CCS0\\ENGINE]") && line.rfind("LogFile ", 0) == 0) line = "LogFile = \"" + dir + "/engines.log\"";
    if (ends("\\TEMPLATE]") && line.rfind("PATH ", 0) == 0) line = std::string("PATH = \"") + GX_EXAMPLE_DIR + "/templates\"";
    if (ends("\\QUERY]") && line.rfind("PATH ", 0) == 0) line = std::string("PATH = \"") + GX_EXAMPLE_DIR + "/queries\"";
    out << line << "\n";
  }
  for (size_t n = 2; n < ports.size(); ++n) {
    const std::string engine = root + "\\CCS0\\ENG\\" + std::to_string(n);
    out << "[" << engine << "]\nHost = \"127.0.0.1\"\nPort = " << ports[n] << "\nID = 3000\nDisable = 0\n"
        << "[" << engine << "\\HTTP]\nEnabled = 0\n";
  }
  return out.str();
}
