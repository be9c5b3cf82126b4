// OMLParser: the parser object with its three phases over the current input
// file. Syntax, semantics and generation are empty for now: a file that can
// be read passes all three.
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
