// Bytes from a client, arriving in pieces of a size the input chooses, read
// request after request until the parser refuses them.
#include <cstdint>
#include <string>
#include <string_view>
#include "http/http_request_parser.h"
using namespace gx::engine;
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t split = data[0] % (size);
  std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
  HttpLimits limits{512, 2048};
  HttpRequestParser p(limits);
  std::string buf;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t n = std::min(all.size() - pos, split + 1);
    buf.append(all, pos, n);
    pos += n;
    for (;;) {
      auto st = p.Parse(buf);
      if (st == HttpRequestParser::Status::kComplete) { buf.erase(0, p.Consumed()); p.Reset(); continue; }
      if (st == HttpRequestParser::Status::kFailed) return 0;
      break;
    }
  }
  return 0;
}
