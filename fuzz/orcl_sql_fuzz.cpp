// Statement texts the Oracle drivers rewrite before they parse them: the
// parameter markers numbered (both drivers' forms) and call escapes made
// into PL/SQL blocks. The rewrite of a text without markers leaves it as it
// was, the JDBC-style form lists as many markers as it wrote, and a call
// escape turns into a block or is refused.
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
  std::string jdbc = text;
  IGXValList* params = nullptr;
  if (orcl2::ResolveORCLParams(&jdbc, &params) != 0 || !params) std::abort();
  const unsigned long count = params->GetCount();
  params->Release();
  if (count == 0 && jdbc != text) std::abort();
  if (jdbc.size() < text.size() + count) std::abort();  // each '?' became ':' and its number
  std::string block = text;
  const uint32_t hr = ODBCToORCLQuery(&block);
  if (hr != 0 && block != text) std::abort();
  if (hr == 0 && block != text && block.rfind("BEGIN ", 0) != 0) std::abort();
  return 0;
}
