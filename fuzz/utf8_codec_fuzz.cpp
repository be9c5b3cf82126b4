// The Java kit's UTF-8 codec against the C library's converter: a text is
// taken exactly when iconv takes it, and then into the same units; units
// are written exactly when iconv writes them, into the same bytes; what is
// taken comes back as it was.
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jx_utf8.h"

namespace {

// iconv's conversion of the whole input, or false when it refuses any of it.
bool Iconv(const char* to, const char* from, const char* data, size_t size, std::string* out) {
  static iconv_t toUnits = iconv_open("UTF-16LE", "UTF-8"), toBytes = iconv_open("UTF-8", "UTF-16LE");
  iconv_t cd = std::strcmp(to, "UTF-16LE") == 0 ? toUnits : toBytes;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out->assign(size * 4 + 16, '\0');
  char* in = const_cast<char*>(data);
  char* dst = out->data();
  size_t inLeft = size, dstLeft = out->size();
  if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  out->resize(out->size() - dstLeft);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* text = reinterpret_cast<const char*>(data);
  // The bytes as UTF-8.
  std::vector<uint16_t> units(size + 1);
  const long count = gx::jb::DecodeUtf8(text, size, units.data());
  std::string expected;
  const bool taken = Iconv("UTF-16LE", "UTF-8", text, size, &expected);
  if ((count >= 0) != taken) std::abort();
  if (taken) {
    if (expected.size() != static_cast<size_t>(count) * 2 || std::memcmp(expected.data(), units.data(), expected.size()))
      std::abort();
    std::string back(static_cast<size_t>(count) * 3 + 1, '\0');
    const long written = gx::jb::EncodeUtf8(units.data(), static_cast<size_t>(count), back.data());
    if (written != static_cast<long>(size) || std::memcmp(back.data(), text, size)) std::abort();
  }
  // The bytes as UTF-16 units (little-endian pairs).
  const size_t n = size / 2;
  std::vector<uint16_t> given(n);
  for (size_t i = 0; i < n; ++i) given[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  std::string bytes(n * 3 + 1, '\0');
  const long written = gx::jb::EncodeUtf8(given.data(), n, bytes.data());
  const bool written_ = Iconv("UTF-8", "UTF-16LE", text, n * 2, &expected);
  if ((written >= 0) != written_) std::abort();
  if (written_ && (expected.size() != static_cast<size_t>(written) || std::memcmp(expected.data(), bytes.data(), expected.size())))
    std::abort();
  return 0;
}
