// OMLParser: the parser object with its three phases over the current input
// file. Until the grammar arrives the syntax phase only scans the file (so
// the scanner's errors count); semantics and generation are empty.
#pragma once

#include "parse/tparser.h"

namespace tidl {

class OMLParser : public TParser {
 public:
  OMLParser();
  ~OMLParser() override;

  // Runs the grammar over the current file; true when the parse succeeded.
  // A syntax error throws the error token.
  virtual bool SyntaxPhase();
  virtual void SemanticPhase();
  virtual bool GenerationPhase();
};

}  // namespace tidl
