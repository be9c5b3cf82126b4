// Running the generation phase through the API: a definition text parsed
// as the file dir/t.idl, the switches set, the outputs generated in a fresh
// directory and kept (or dropped after a failure, as the driver does).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/session.h"
#include "golden.h"
#include "parse/oml_parser.h"

namespace tidltest {

namespace fs = std::filesystem;

class FedParser : public tidl::OMLParser {
 public:
  void Feed(std::string text) { StartInput("# 1 \"dir/t.idl\"\n" + std::move(text)); }
};

struct Outcome {
  std::map<std::string, std::string> files;
  std::string printed;
  bool failed = false;
};

// A directory the definition language can name (letters and digits only).
struct NameableDir {
  NameableDir() {
    char pattern[] = "/tmp/tidlframeXXXXXX";
    path = mkdtemp(pattern);
  }
  ~NameableDir() { fs::remove_all(path); }
  fs::path path;
};

using Switches = std::vector<bool tidl::GlobalSwitches::*>;

// "@DIR@" in the text stands for the directory the run writes in. `within`
// runs in that directory after the outputs were kept (a compiler over
// them, say); `setUp` runs in the session before the text is read. With
// `semantics` the semantic phase runs before the generation phase;
// `after` runs in the session after it (a writer called on its own).
inline Outcome GenerateText(std::string text, const Switches& switches, const std::function<void()>& setUp = {},
                            const std::function<void(const fs::path&)>& within = {}, bool semantics = false,
                            const std::function<void(tidl::OMLParser&)>& after = {}) {
  NameableDir dir;
  for (size_t at; (at = text.find("@DIR@")) != std::string::npos;) text.replace(at, 5, dir.path.string());
  fs::path old = fs::current_path();
  fs::current_path(dir.path);
  Outcome run;
  {
    tidl::SessionScope scope;
    auto* parser = new FedParser;
    scope.session().parser.reset(parser);
    for (auto member : switches) scope.session().switches.get()->*member = true;
    if (setUp) setUp();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
      parser->Feed(text);
      parser->SyntaxPhase();
      if (parser->NumErrors()) throw std::runtime_error("syntax errors");
      if (semantics) parser->SemanticPhase();
      parser->GenerationPhase();
      if (after) after(*parser);
      scope.session().KeepOutputs();
    } catch (...) {
      run.failed = true;
      scope.session().DiscardOutputs();
    }
    run.printed = testing::internal::GetCapturedStdout();
    run.printed += testing::internal::GetCapturedStderr();
  }
  if (within) within(dir.path);
  fs::current_path(old);
  run.files = Files(dir.path);
  return run;
}

// A run that failed as a file fails: status 1, its last words `printed`,
// no file of the run kept.
inline void ExpectFailedLeavingNothing(const Outcome& run, const std::string& printed) {
  EXPECT_TRUE(run.failed);
  EXPECT_TRUE(run.printed.ends_with(printed)) << run.printed;
  EXPECT_TRUE(run.files.empty()) << run.files.begin()->first;
}

}  // namespace tidltest
