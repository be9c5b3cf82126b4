// The build's module registry: which library file serves a class id. The
// build writes it (share/gx/modules.txt) from every declared module, one
// "<class id> <library file>" line each; '#' starts a comment line.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gx/types.h"

namespace gx::engine {

class ModuleRegistry {
 public:
  // Reads the text; every line that cannot be read is left out and described
  // in *problems ("line 3: ..."). The first line of a class id wins.
  static ModuleRegistry Parse(std::string_view text, std::vector<std::string>* problems);
  // Reads a file. False, with the reason in *problems, when it cannot be read.
  static bool Load(const std::string& path, ModuleRegistry* out, std::vector<std::string>* problems);

  // The library file of a class id, or null.
  const std::string* Find(const GUID& classId) const;
  size_t Size() const { return m_rows.size(); }
  // Every (class id, library file) row, in the order read.
  const std::vector<std::pair<GUID, std::string>>& Rows() const { return m_rows; }

 private:
  std::vector<std::pair<GUID, std::string>> m_rows;
};

}  // namespace gx::engine
