#include "parse/oml_parser.h"

namespace tidl {

OMLParser::OMLParser() = default;
OMLParser::~OMLParser() = default;

bool OMLParser::SyntaxPhase() {
  SetInGrammar(true);
  int result = RunGrammar(this);
  SetInGrammar(false);
  RemoveAllFromImportFileList();
  if (result != 0 || Abandoned()) throw &ErrorToken();
  return true;
}
void OMLParser::SemanticPhase() {}
bool OMLParser::GenerationPhase() { return true; }

}  // namespace tidl
