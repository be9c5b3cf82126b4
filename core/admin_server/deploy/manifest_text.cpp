/*
 * Wraps the text in a stream and runs the block parser over it with a fresh lexer.
 */
#include "manifest_text.h"

#include <sstream>

namespace gx::tas::deploy {

HRESULT ParseManifestText(const std::string& text, JarManifestMap* manifest, UserData* ud) {
  std::istringstream in(text);
  GXDMLFlexLexer lexer(&in);
  return GXDMLParseBlocks(&lexer, manifest, ud);
}

}  // namespace gx::tas::deploy
