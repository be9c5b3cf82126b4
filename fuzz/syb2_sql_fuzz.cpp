// The Sybase JDBC-style driver's SQL text helpers on any text: the date and
// time escapes become literals (a text without '{' stays as it was), and the
// one table of a simple query is a token of the text without a ','.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "syb2_sql_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string out;
  syb2::EscapeSql(text, &out);
  if (text.find('{') == std::string::npos && out != text) std::abort();
  const std::string table = syb2::GetSybTableName(text);
  if (!table.empty() && (table.find(',') != std::string::npos || text.find(table) == std::string::npos)) std::abort();
  return 0;
}
