/*
 * Drains the scanner through yylex until it answers 0, recording each token with its position.
 */
#include "scan/token_dump.h"

#include "parse/tparser.h"

namespace tidl {

std::vector<ScannedToken> tokens(TParser& parser) {
  std::vector<ScannedToken> all;
  for (int code; (code = parser.yylex()) != 0;) {
    // This refers to the parser's own token, hence the copies before the next yylex.
    const TokenValue& v = parser.CurrentToken();
    const GXString* import = parser.GetImportFileName();
    const char* file = parser.GetCurrentFileName();
    all.push_back({code, v.text, v.number, v.scalarIndex, parser.GetLineNumber(), file ? file : "",
                   import ? import->str() : ""});
  }
  return all;
}

}  // namespace tidl
