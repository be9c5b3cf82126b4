// A parser for tests: its position is set by hand and its phases run what
// the test gives them.
#pragma once

#include <functional>
#include <string>

#include "parse/oml_parser.h"

namespace tidltest {

class ScriptedParser : public tidl::OMLParser {
 public:
  void At(const char* file, unsigned line, std::string sourceLine = "", std::string token = "") {
    m_fileName = file;
    m_hasFile = true;
    m_lineNo = line;
    m_sourceLine = std::move(sourceLine);
    m_token.text = std::move(token);
  }
  const std::string& SourceLine() const { return m_sourceLine; }
  // Makes `text` the input as if it had come out of the preprocessor.
  void Feed(std::string text) { StartInput(std::move(text)); }

  // Every file can be read; its name becomes the current file.
  bool SetFile(const char* name) override {
    At(name, 1);
    return true;
  }
  bool SyntaxPhase() override { return syntax ? syntax(*this) : true; }
  void SemanticPhase() override {
    if (semantic) semantic(*this);
  }
  bool GenerationPhase() override {
    if (generation) generation(*this);
    return true;
  }

  std::function<bool(ScriptedParser&)> syntax;
  std::function<void(ScriptedParser&)> semantic;
  std::function<void(ScriptedParser&)> generation;
};

}  // namespace tidltest
