#include "parse/oml_parser.h"

namespace tidl {

OMLParser::OMLParser() = default;
OMLParser::~OMLParser() = default;

bool OMLParser::SyntaxPhase() {
  while (yylex() != 0) {
  }
  RemoveAllFromImportFileList();
  return true;
}
void OMLParser::SemanticPhase() {}
bool OMLParser::GenerationPhase() { return true; }

}  // namespace tidl
