// The sender's side of the 100/110/140 layouts: building inbufs and reading
// the answers back.
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/results.h"

namespace {

// Sizes the buffer and gives its bytes; false when it cannot.
bool Prepare(IGXBuffer* buffer, size_t size, uint8_t** data) {
  // Allocation comes first, because the address is only asked of a buffer that already has the
  // wanted size.
  if (buffer->Alloc(size) != GX_OK) return false;
  *data = buffer->GetAddress();
  return *data != nullptr || size == 0;
}

// The bytes of a reply buffer.
gx::be::Reader ReaderOf(IGXBuffer* buffer) {
  // A buffer without an address becomes an empty reader, so the first length check in the reply
  // functions refuses it.
  const uint8_t* data = buffer->GetAddress();
  return gx::be::Reader(data, data ? buffer->GetSize() : 0);
}

}  // namespace

// Builds what GXAdminDecodeSet reads: count, flag, then id, mark and value for each entry. Two
// values make 3 + 2 * 7 = 17 bytes.
HRESULT GXAdminWriteSetRequest(IGXBuffer* buffer, uint8_t flag, std::span<const GXAdminValue> values) {
  if (!buffer) return GXE_POINTER;
  // The count field has 16 bits; a longer list would be announced with a truncated count.
  if (values.size() > 0xFFFF) return GXE_NOTAVAILABLE;
  uint8_t* data = nullptr;
  const size_t size = 3 + values.size() * 7;
  if (!Prepare(buffer, size, &data)) return GXE_OUTOFMEMORY;
  gx::be::Writer w(data, size);
  w.u16(static_cast<uint16_t>(values.size()));
  w.u8(flag);
  for (const GXAdminValue& v : values) {
    w.u16(v.id);
    w.u8(GXADMIN_VALUE_MARK);
    w.u32(static_cast<uint32_t>(v.value));
  }
  return GX_OK;
}

// Builds the input of GXAdminEncodeGet: count, flag and the bare ids. Four ids make 3 + 4 * 2 = 11
// bytes.
HRESULT GXAdminWriteGetRequest(IGXBuffer* buffer, uint8_t flag, std::span<const uint16_t> ids) {
  if (!buffer) return GXE_POINTER;
  if (ids.size() > 0xFFFF) return GXE_NOTAVAILABLE;
  uint8_t* data = nullptr;
  const size_t size = 3 + ids.size() * 2;
  if (!Prepare(buffer, size, &data)) return GXE_OUTOFMEMORY;
  gx::be::Writer w(data, size);
  w.u16(static_cast<uint16_t>(ids.size()));
  w.u8(flag);
  for (uint16_t id : ids) w.u16(id);
  return GX_OK;
}

// Same as the get request but without the flag byte, which GXAdminEncodeStats does not expect; the
// head is therefore 2 bytes, not 3.
HRESULT GXAdminWriteStatsRequest(IGXBuffer* buffer, std::span<const uint16_t> ids) {
  if (!buffer) return GXE_POINTER;
  if (ids.size() > 0xFFFF) return GXE_NOTAVAILABLE;
  uint8_t* data = nullptr;
  const size_t size = 2 + ids.size() * 2;
  if (!Prepare(buffer, size, &data)) return GXE_OUTOFMEMORY;
  gx::be::Writer w(data, size);
  w.u16(static_cast<uint16_t>(ids.size()));
  for (uint16_t id : ids) w.u16(id);
  return GX_OK;
}

// Reads the answer of GXAdminEncodeGet. The values come back without ids, so the caller pairs them
// with its request by position.
HRESULT GXAdminReadGetReply(IGXBuffer* buffer, std::vector<int32_t>* values) {
  if (!buffer || !values) return GXE_POINTER;
  values->clear();
  gx::be::Reader r = ReaderOf(buffer);
  uint16_t bytes = 0;
  // Each entry is a mark and a 32-bit value, 5 bytes together: a byte count of 15 gives three
  // values, 16 is refused. Bytes beyond the announced count are ignored.
  if (!r.u16(bytes) || bytes % 5 != 0 || r.remaining() < bytes) return GXE_NOTAVAILABLE;
  for (uint16_t i = 0; i < bytes / 5; ++i) {
    uint8_t mark = 0;
    uint32_t v = 0;
    r.u8(mark);
    r.u32(v);
    // On a wrong mark the values read so far stay in the vector, so the caller must go by the
    // result and not by the vector's size.
    if (mark != GXADMIN_VALUE_MARK) return GXE_NOTAVAILABLE;
    values->push_back(static_cast<int32_t>(v));
  }
  return GX_OK;
}

// The reply carries no count of its own, so `count` must be the number of ids in the request; a
// larger reply is accepted and its tail ignored.
HRESULT GXAdminReadStatsReply(IGXBuffer* buffer, size_t count, std::vector<int32_t>* values) {
  if (!buffer || !values) return GXE_POINTER;
  values->clear();
  gx::be::Reader r = ReaderOf(buffer);
  if (r.remaining() < count * 4) return GXE_NOTAVAILABLE;
  for (size_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    r.u32(v);
    values->push_back(static_cast<int32_t>(v));
  }
  return GX_OK;
}
