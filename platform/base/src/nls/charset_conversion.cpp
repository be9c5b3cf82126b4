// Conversion loop over iconv: the output grows until everything fits, and an
// input error ends the conversion instead of being skipped or replaced.
#include "charset_conversion.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <string>

#include "gx/nls.h"

namespace gx::nls {
namespace {

// The calling thread's iconv descriptors, a few pairs of character sets
// kept open (opening one costs more than most conversions); each is put
// back into its initial state before it is used again.
class IconvCache {
 public:
  ~IconvCache() {
    for (Entry& e : m_entries)
      if (e.cd != kInvalid) iconv_close(e.cd);
  }
  // The descriptor from `from` to `to`, or kInvalid.
  iconv_t Get(const char* from, const char* to) {
    for (Entry& e : m_entries) {
      if (e.cd != kInvalid && e.from == from && e.to == to) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == kInvalid) return kInvalid;
    Entry& slot = m_entries[m_next++ % kEntries];
    if (slot.cd != kInvalid) iconv_close(slot.cd);
    slot = {from, to, cd};
    return cd;
  }

  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

 private:
  static constexpr size_t kEntries = 4;
  struct Entry {
    std::string from, to;
    iconv_t cd = kInvalid;
  };
  Entry m_entries[kEntries];
  size_t m_next = 0;
};

// One iconv call into the free tail of `out`; grows `out` on E2BIG. With a
// null input it writes the shift sequence that ends a stateful encoding.
HRESULT Step(iconv_t cd, char** in, size_t* inLeft, std::string& out, size_t& used) {
  for (;;) {
    if (out.size() - used < 16) out.resize(out.size() * 2 + 16);
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t rc = iconv(cd, in, inLeft, &dst, &dstLeft);
    used = static_cast<size_t>(dst - out.data());
    if (rc != static_cast<size_t>(-1)) return GX_OK;
    if (errno != E2BIG) return GXE_NLS_ILLEGALSEQ;  // EILSEQ or EINVAL (cut short)
  }
}

}  // namespace

const char* HostUtf16Charset() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

bool IsAllowedCharsetName(const char* name) {
  if (!name || !*name) return false;
  size_t n = 0;
  for (const char* p = name; *p; ++p, ++n) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c >= 0x7F || c == '/' || n >= GX_CHARSET_NAME_MAX) return false;
  }
  return true;
}

HRESULT ConvertCharset(const char* fromCharset, const char* toCharset, std::string_view input,
                       std::string& output) {
  output.clear();
  if (!IsAllowedCharsetName(fromCharset) || !IsAllowedCharsetName(toCharset))
    return GXE_NLS_BADCHARSET;
  thread_local IconvCache cache;
  iconv_t cd = cache.Get(fromCharset, toCharset);
  if (cd == IconvCache::kInvalid) return GXE_NLS_BADCHARSET;

  std::string out(input.size() * 2 + 16, '\0');
  size_t used = 0;
  char* in = const_cast<char*>(input.data());  // iconv's signature; it only reads
  size_t inLeft = input.size();
  HRESULT hr = Step(cd, &in, &inLeft, out, used);
  if (GXSucceeded(hr)) hr = Step(cd, nullptr, nullptr, out, used);
  if (GXFailed(hr)) return hr;
  out.resize(used);
  output = std::move(out);
  return GX_OK;
}

HRESULT ToUtf16(const char* fromCharset, std::string_view input, std::u16string& output) {
  output.clear();
  std::string bytes;
  HRESULT hr = ConvertCharset(fromCharset, HostUtf16Charset(), input, bytes);
  if (GXFailed(hr)) return hr;
  output.resize(bytes.size() / 2);
  bytes.copy(reinterpret_cast<char*>(output.data()), output.size() * 2);
  return GX_OK;
}

HRESULT FromUtf16(const char* toCharset, std::u16string_view input, std::string& output) {
  std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size() * 2);
  return ConvertCharset(HostUtf16Charset(), toCharset, bytes, output);
}

}  // namespace gx::nls
