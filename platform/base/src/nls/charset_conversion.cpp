// Conversion loop over iconv: the output grows until everything fits, and an
// input error ends the conversion instead of being skipped or replaced.
#include "charset_conversion.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

#include "gx/nls.h"

namespace gx::nls {
namespace {

// Owns one iconv descriptor.
class IconvHandle {
 public:
  IconvHandle(const char* from, const char* to) : m_cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }

 private:
  iconv_t m_cd;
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
  IconvHandle cd(fromCharset, toCharset);
  if (!cd.valid()) return GXE_NLS_BADCHARSET;

  std::string out(input.size() * 2 + 16, '\0');
  size_t used = 0;
  char* in = const_cast<char*>(input.data());  // iconv's signature; it only reads
  size_t inLeft = input.size();
  HRESULT hr = Step(cd.get(), &in, &inLeft, out, used);
  if (GXSucceeded(hr)) hr = Step(cd.get(), nullptr, nullptr, out, used);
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
