// One generated file of an extension coclass (the user class header and
// source, the base class source) with what its writers hand on to the
// per-entry and per-method writers they walk: the coclass whose file it is
// (set before the walk over its entries, when it has any) and the
// introspection dispatch text collected for a later method of the same
// file (none until a writer first appends to it).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "gen/output_file.h"

namespace tidl {

class C_Class;

struct ExtensionFile {
  explicit ExtensionFile(std::unique_ptr<OutputFile> opened) : file(std::move(opened)) {}
  std::ostream& stream() { return file->stream(); }

  std::unique_ptr<OutputFile> file;
  C_Class* owner = nullptr;
  std::optional<std::string> dispatch;
};

}  // namespace tidl
