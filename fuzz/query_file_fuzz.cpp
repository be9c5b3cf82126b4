// Query files of any bytes: stripped, cut into sections, and every section's
// SQL through the parameter replacement with one value of each kind. Nothing
// may fault, the strip never grows the text, no section is longer than the
// file, and a replaced statement has no line end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gx/ptr.h"
#include "gx/value.h"
#include "query_file_reader.h"
#include "query_params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IGXValList* values = [] {
    IGXValList* list = GXCreateValList();
    GXSetValListString(list, "name", "O'Brien \"x\"");
    GXSetValListString(list, ":q", "'lit''eral'");
    GXSetValListInt(list, "id", -7);
    return list;
  }();
  std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::string text = GXStripQueryText(file);
  if (text.size() > file.size()) std::abort();
  std::vector<GXQueryInfo> sections;
  GXReadQuerySections(text, sections);
  for (const GXQueryInfo& s : sections) {
    if (s.sql.size() > text.size() || s.where.size() > text.size()) std::abort();
    std::string statement;
    if (GXReplaceQueryParams(s.sql, values, statement) == GX_OK &&
        statement.find_first_of("\r\n") != std::string::npos)
      std::abort();
  }
  return 0;
}
