// A manifest held in memory, scanned and parsed (no step runs): what the
// tests and the fuzz target drive.
#pragma once

#include <string>

#include "manifest_parser.h"

namespace gx::tas::deploy {

HRESULT ParseManifestText(const std::string& text, JarManifestMap* manifest, UserData* ud);

}  // namespace gx::tas::deploy
