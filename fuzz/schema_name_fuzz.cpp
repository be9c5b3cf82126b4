// Qualified names that the drivers split at their first dot, into buffers of
// every size the input asks for: both parts stay within their buffers and
// together with the dot give back the name (as far as they fit).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gx/results.h"
#include "jdbc/common/db_helpers.h"
#include "jdbc/common/escape_functions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned long firstSize = data[0] % 40, secondSize = data[1] % 40;
  const std::string name(reinterpret_cast<const char*>(data + 2), size - 2);
  // Exactly the sizes asked for, so that the sanitizer sees a write past them.
  std::vector<char> first(firstSize ? firstSize : 1), second(secondSize ? secondSize : 1);
  HRESULT hr = GXParseSchemaName(name.c_str(), first.data(), firstSize, second.data(), secondSize);
  if (hr == GX_OK) {
    const std::string text = name.c_str();  // as far as the first zero byte
    const size_t dot = text.find('.');
    const std::string a = text.substr(0, dot), b = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (std::string(first.data()) != a.substr(0, firstSize - 1)) std::abort();
    if (std::string(second.data()) != b.substr(0, secondSize - 1)) std::abort();
  }
  unsigned long index = 99;
  GetNumericNativeFuncIndex(name.c_str(), &index);
  GetStringNativeFuncIndex(name.c_str(), &index);
  GetDateTimeNativeFuncIndex(name.c_str(), &index);
  GetConversionNativeFuncIndex(name.c_str(), &index);
  if (index != 99 && index >= GX_NUMERIC_FUNCTION_COUNT) std::abort();
  return 0;
}
