// Values the client library reads from callers and from SQL: bound buffers
// of every external type stored back into every external type, TO_DATE
// texts and formats, declared column types.
#include <cstdint>
#include <cstring>
#include <string>

#include "column_type.h"
#include "date_format.h"
#include "value_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const int kTypes[] = {1, 2, 3, 4, 5, 8, 9, 12, 15, 23, 24, 94, 95, 96};
  const int in_type = kTypes[data[0] % 14], out_type = kTypes[data[1] % 14];
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  gxoci::Cell cell;
  std::string scratch;
  if (gxoci::read_value(in_type, rest.data(), static_cast<int32_t>(rest.size()), cell, scratch) == 0) {
    uint8_t out[64];
    gxoci::store_value(cell, out_type, out, static_cast<int32_t>(data[1] % 65));
  }
  const size_t split = rest.find('\n');
  gxoci::DateFields d;
  if (split != std::string::npos) gxoci::to_date(rest.substr(0, split), rest.substr(split + 1), d);
  gxoci::parse_column_type(rest.c_str());
  return 0;
}
