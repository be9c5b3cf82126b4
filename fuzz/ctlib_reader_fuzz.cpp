// libgxct's readers of outside text: statement batches (tokens, batch
// split, the statements beyond SQLite's SQL), the server configuration
// file, and the texts that convert to dates and numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server_config.h"
#include "tsql.h"
#include "values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<gxct::Token> tokens;
  std::string error;
  if (gxct::Tokenize(text, tokens, error)) {
    for (std::string_view part : gxct::SplitBatch(text, tokens)) {
      std::vector<gxct::Token> t;
      gxct::Statement s;
      if (gxct::Tokenize(part, t, error)) gxct::Classify(part, t, s, error);
    }
  }
  gxct::ServerConfig config;
  gxct::ParseServerConfig(text, config, error);
  int32_t days, ms;
  if (gxct::ParseDateTime(text, days, ms)) gxct::FormatDateTime(days, ms);
  gxct::Datum in;
  in.kind = gxct::Datum::kText;
  in.bytes = text;
  for (CS_INT type : {CS_NUMERIC_TYPE, CS_MONEY_TYPE, CS_INT_TYPE, CS_DATETIME_TYPE, CS_BINARY_TYPE}) {
    CS_DATAFMT f{};
    f.datatype = type;
    f.maxlength = 64;
    f.precision = 38;
    f.scale = 10;
    unsigned char out[64];
    CS_INT len = 0;
    gxct::Encode(in, f, true, out, &len, nullptr, error);
  }
  return 0;
}
