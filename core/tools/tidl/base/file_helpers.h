// File-name and directory helpers the generators share.
#pragma once

#include <string>

#include "base/gx_string.h"

namespace tidl {

// The value of TMPDIR, else TMP, else TEMP (answered unchanged, no slash
// added), else "/var/tmp/".
std::string getTempDir();

// A copy of `name` for a generated-file slot (see Session::setGStr).
std::string getTempFile(const char* name);

// dir + "/" + name.
GXString appendFileName(const GXString& dir, const GXString& name);

// Creates `path` with every missing parent; 0 on success (also when it
// already exists as a directory), -1 otherwise.
int mkDir(const GXString& path);

// The one text every element read from the file `name` refers to, kept for
// the process (never destroyed, so an element that outlives main still has
// its name); null for no name or an empty one.
const GXString* SharedFileName(const char* name);

// Replaces every `from` in `text` by `to`, in place; answers `to`.
char Replace(char from, char to, GXString& text);

}  // namespace tidl
