// Administration commands that both front ends answer the same way.
#include "front_kit/front_admin.h"

#include <cstring>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/gds.h"

namespace {

constexpr uint16_t kQueryPathId = 10;
constexpr const char* kQueryKey = "QUERY";
constexpr const char* kPathValue = "PATH";
constexpr size_t kPathReadSize = 256;
constexpr size_t kFrameSize = 6;  // u16 length, u32 count

}  // namespace

// The flag byte is not read: the path always goes to the configuration. A
// path longer than its readers hold is refused rather than stored cut short.
HRESULT GXFrontSetQueryPath(IGXValList* in, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminDecodeSetText(in, &flag, [context](uint16_t id, const std::string& text) -> HRESULT {
    // 255 characters pass, since with their terminator they fill the 256 bytes GXFrontGetQueryPath
    // reads into; 256 are refused.
    if (id != kQueryPathId || text.size() >= kPathReadSize) return GXE_NOTAVAILABLE;
    return GXGDSCurrentSetString(context, kQueryKey, kPathValue, text.c_str());
  });
}

HRESULT GXFrontGetQueryPath(IGXValList* in, IGXContext* context) {
  uint8_t flag = 0;
  return GXAdminEncodeGetText(in, &flag, [context](uint16_t id, std::string* text) -> HRESULT {
    if (id != kQueryPathId) return GXE_NOTAVAILABLE;
    char path[kPathReadSize] = {};
    HRESULT hr = GXGDSCurrentGetString(context, kQueryKey, kPathValue, path, sizeof path, "");
    if (hr != GX_OK && hr != GXE_GDS_NOTFOUND) return hr;  // absent: the empty path
    *text = path;
    return GX_OK;
  });
}

HRESULT GXFrontLoadDrivers(IGXValList* in, const std::function<HRESULT(uint16_t id, bool* loaded)>& load) {
  GXPtr<IGXBuffer> inbuf;
  if (HRESULT hr = GXAdminGetBuffer(in, GXADMIN_INBUF, inbuf.put()); hr != GX_OK) return hr;
  gx::be::Reader reader(inbuf->GetAddress(), inbuf->GetAddress() ? inbuf->GetSize() : 0);
  uint32_t count = 0;
  // The whole id list is checked before the first load, so a short buffer loads nothing and the
  // u16 reads below need no check. A count of 3 needs 6 more bytes.
  if (!reader.u32(count) || reader.remaining() < size_t{count} * 2) return GXE_NOTAVAILABLE;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    reader.u16(id);
    bool loaded = false;
    HRESULT hr = load(id, &loaded);
    // Drivers loaded for earlier ids stay loaded; nothing here undoes them.
    if (hr != GX_OK) return hr;
    if (!loaded) return GX_OK;
  }
  return GX_OK;
}

HRESULT GXFrontListing::Open(IGXValList* in) {
  HRESULT hr = GXAdminGetBuffer(in, GXADMIN_OUTBUF, m_buffer.put());
  if (hr != GX_OK) return hr;
  m_data = m_buffer->GetAddress();
  const size_t size = m_data ? m_buffer->GetSize() : 0;
  if (size < kFrameSize) return GXE_NOTAVAILABLE;
  // Entries go in behind the frame, which Close fills in last because the length is known only
  // then.
  m_body = gx::be::Writer(m_data + kFrameSize, size - kFrameSize);
  return GX_OK;
}

HRESULT GXFrontListing::Close(uint32_t count) {
  if (!m_data || !m_body.ok()) return GXE_NOTAVAILABLE;
  // The length leaves out its own two bytes: one entry with the name "ab" takes 4 + 3 bytes, which
  // with the count makes 11.
  const size_t length = m_body.written(m_data + 2);  // the count and the entries
  // The length field has 16 bits, so a longer listing is refused rather than given a wrapped
  // length.
  if (length > 0xFFFF) return GXE_NOTAVAILABLE;
  gx::be::put16(m_data, static_cast<uint16_t>(length));
  gx::be::put32(m_data + 2, count);
  return GX_OK;
}

HRESULT GXFrontListLoaded(IGXValList* in, const std::vector<GXLoadedDriver>& loaded) {
  GXFrontListing listing;
  if (HRESULT hr = listing.Open(in); hr != GX_OK) return hr;
  for (const GXLoadedDriver& driver : loaded) {
    listing.Body().u32(static_cast<uint32_t>(driver.id));
    listing.Text(driver.name);
  }
  return listing.Close(static_cast<uint32_t>(loaded.size()));
}

bool GXFrontReadText(gx::be::Reader* reader, std::string* text) {
  const uint8_t* start = nullptr;
  const size_t left = reader->remaining();
  // Reading zero bytes yields the current position without consuming anything, so the terminator
  // can be looked for first.
  if (!left || !reader->bytes(start, 0)) return false;
  const void* end = std::memchr(start, 0, left);
  if (!end) return false;
  const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - start);
  text->assign(reinterpret_cast<const char*>(start), n);
  // Consumes the terminator too, three bytes for "ab", so that the next read starts at the
  // following field. When no terminator was found the reader has not moved.
  return reader->bytes(start, n + 1);
}
