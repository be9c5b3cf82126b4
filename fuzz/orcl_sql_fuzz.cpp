// Statement texts the Oracle driver rewrites before it parses them: the
// parameter markers numbered and call escapes made into PL/SQL blocks. The
// rewrite of a text without markers leaves it as it was, and a call escape
// turns into a block or is refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gx/value.h"
#include "orcl_sql_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string numbered = text;
  IGXValList* markers = nullptr;
  if (ResolveORCLParams(&numbered, &markers) != 0) std::abort();
  if (!markers && numbered != text) std::abort();
  if (markers) markers->Release();
  std::string block = text;
  const uint32_t hr = ODBCToORCLQuery(&block);
  if (hr != 0 && block != text) std::abort();
  if (hr == 0 && block != text && block.rfind("BEGIN ", 0) != 0) std::abort();
  return 0;
}
