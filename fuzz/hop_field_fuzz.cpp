// A redirected request's hop field as the front door reads it: any path and
// query, with and without the installation's key. Nothing crashes, a count
// is never negative, and a field that one key vouches for is not taken under
// another.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "http/sticky_redirect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('?');
  const std::string_view path = split == std::string_view::npos ? std::string_view("/x") : input.substr(0, split);
  const std::string_view query = split == std::string_view::npos ? input : input.substr(split + 1);
  static const std::vector<uint8_t> key(32, 0x42), other(32, 0x43), none;
  for (const std::vector<uint8_t>* k : {&key, &none}) {
    auto hops = gx::engine::HopsOfQuery(path, query, *k);
    if (hops && *hops < 0) std::abort();
  }
  if (gx::engine::HopsOfQuery(path, query, key) && gx::engine::HopsOfQuery(path, query, other)) std::abort();
  return 0;
}
