// The administration object's side of the 100/110/140 layouts.
#include <algorithm>
#include <cstring>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/bigendian.h"
#include "gx/ptr.h"
#include "gx/results.h"

namespace {

// One set entry takes 7 bytes, so a request with 3 entries needs 21 bytes after its count and
// flag.
constexpr size_t kSetEntrySize = 2 + 1 + 4;  // id, '(', value
constexpr size_t kGetEntrySize = 1 + 4;      // '(', value

// A buffer of the request, held for the command's length.
struct BufferBytes {
  // The reference held here keeps the buffer object alive while data points at its bytes, so a
  // BufferBytes must outlive each reader or writer built on it.
  GXPtr<IGXBuffer> buffer;
  uint8_t* data = nullptr;
  size_t size = 0;
};

// Looks the buffer up by name and notes where its bytes are. A buffer without an address counts as
// empty, so the size checks that follow refuse it instead of reading through null.
HRESULT Fetch(IGXValList* in, const char* name, BufferBytes* out) {
  HRESULT hr = GXAdminGetBuffer(in, name, out->buffer.put());
  if (hr != GX_OK) return hr;
  out->data = out->buffer->GetAddress();
  out->size = out->data ? out->buffer->GetSize() : 0;
  return GX_OK;
}

// The output buffer is looked up only once the input buffer was found; the first failure is the
// one returned.
HRESULT FetchBoth(IGXValList* in, BufferBytes* inbuf, BufferBytes* outbuf) {
  HRESULT hr = Fetch(in, GXADMIN_INBUF, inbuf);
  return hr == GX_OK ? Fetch(in, GXADMIN_OUTBUF, outbuf) : hr;
}

// Reads the count (and the flag, when the layout has one) and checks that
// the ids or entries it announces are all there.
HRESULT ReadHead(gx::be::Reader* reader, bool hasFlag, size_t entrySize, uint16_t* count,
                 uint8_t* flag) {
  // Stays 0 for a layout without a flag, so a caller that passes `flag` anyway gets a defined
  // value.
  uint8_t f = 0;
  if (!reader->u16(*count) || (hasFlag && !reader->u8(f))) return GXE_NOTAVAILABLE;
  // This check lets the loops that follow read fixed-size entries without testing each read. The
  // product is computed as size_t: a count of 65535 with 7-byte entries asks for 458745 bytes and
  // does not wrap at 16 bits.
  if (reader->remaining() < *count * entrySize) return GXE_NOTAVAILABLE;
  if (flag) *flag = f;
  return GX_OK;
}

// Asks for every id and writes each answer with `put`; stops at the first failure.
template <class Put>
HRESULT AnswerIds(gx::be::Reader& ids, uint16_t count, const GXAdminGetFn& get, Put put) {
  // Answers keep the order of the ids, and an id that appears twice is asked for and answered
  // twice. The caller must have run ReadHead with an entry size of 2 on the same reader.
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    // The result can be ignored because ReadHead has already found two bytes for each announced
    // id.
    ids.u16(id);
    int32_t value = 0;
    HRESULT hr = get(id, &value);
    if (hr != GX_OK) return hr;
    put(value);
  }
  return GX_OK;
}

// A NUL-terminated text at the reader's position; the reader moves past the NUL.
bool ReadText(gx::be::Reader* reader, std::string* text) {
  const size_t left = reader->remaining();
  // The search is bounded by the bytes left, so a text whose NUL is missing is refused instead of
  // being read past the buffer's end.
  const void* end = left ? std::memchr(reader->position(), 0, left) : nullptr;
  if (!end) return false;
  const size_t n = static_cast<const uint8_t*>(end) - reader->position();
  const uint8_t* bytes = nullptr;
  // Takes n + 1 bytes so that the reader stands on the next entry; the text itself is assigned
  // without the NUL. An empty text is a lone NUL, with n = 0.
  reader->bytes(bytes, n + 1);
  text->assign(reinterpret_cast<const char*>(bytes), n);
  return true;
}

}  // namespace

// Walks entries of id, type byte and NUL-terminated text, handing each to `set` as soon as it is
// read. Nothing is checked ahead, so when a later entry is malformed, the earlier ones have
// already been set.
HRESULT GXAdminDecodeSetText(IGXValList* in, uint8_t* flag, const GXAdminSetTextFn& set, bool anyType) {
  if (!in || !set) return GXE_NOTAVAILABLE;
  BufferBytes inbuf;
  HRESULT hr = Fetch(in, GXADMIN_INBUF, &inbuf);
  if (hr != GX_OK) return hr;
  gx::be::Reader reader(inbuf.data, inbuf.size);
  uint16_t count = 0;
  hr = ReadHead(&reader, true, 0, &count, flag);  // texts: their lengths are checked one by one
  if (hr != GX_OK) return hr;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    uint8_t type = 0;
    std::string text;
    // The tests run in wire order, since each read moves the reader: id, type, then text. With
    // anyType the type byte is still consumed, only not compared.
    if (!reader.u16(id) || !reader.u8(type) || (!anyType && type != GXADMIN_TEXT_TYPE) || !ReadText(&reader, &text))
      return GXE_NOTAVAILABLE;
    hr = set(id, text);
    if (hr != GX_OK) return hr;
  }
  return GX_OK;
}

// Reads a list of ids and writes a 16-bit byte count followed by one typed text for each id, in
// request order.
HRESULT GXAdminEncodeGetText(IGXValList* in, uint8_t* flag, const GXAdminGetTextFn& get) {
  if (!in || !get) return GXE_NOTAVAILABLE;
  BufferBytes inbuf, outbuf;
  HRESULT hr = FetchBoth(in, &inbuf, &outbuf);
  if (hr != GX_OK) return hr;
  gx::be::Reader ids(inbuf.data, inbuf.size);
  uint16_t count = 0;
  hr = ReadHead(&ids, true, 2, &count, flag);
  // Any failure of the head becomes GXE_NOTAVAILABLE here, and the answer needs at least the two
  // bytes of its own count.
  if (hr != GX_OK || outbuf.size < 2) return GXE_NOTAVAILABLE;
  // The writer starts behind the count and is capped at 65535 bytes, so the length written at the
  // end fits its 16 bits however large the buffer is.
  gx::be::Writer out(outbuf.data + 2, std::min<size_t>(outbuf.size - 2, 0xFFFF));
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    ids.u16(id);
    std::string text;
    hr = get(id, &text);
    if (hr != GX_OK) return hr;
    // The NUL goes out with the text: "abc" takes 5 bytes, one for the type, three letters and the
    // NUL.
    if (!out.u8(GXADMIN_TEXT_TYPE) || !out.bytes(text.c_str(), text.size() + 1)) return GXE_NOTAVAILABLE;
  }
  // The count goes in last, when the total is known; after a failure the first two bytes still
  // hold what they held before.
  gx::be::put16(outbuf.data, static_cast<uint16_t>(out.written(outbuf.data + 2)));
  return GX_OK;
}

HRESULT GXAdminDecodeSet(IGXValList* in, uint8_t* flag, const GXAdminSetFn& set) {
  if (!in || !set) return GXE_NOTAVAILABLE;
  BufferBytes inbuf;
  HRESULT hr = Fetch(in, GXADMIN_INBUF, &inbuf);
  if (hr != GX_OK) return hr;
  gx::be::Reader reader(inbuf.data, inbuf.size);
  uint16_t count = 0;
  uint8_t f = 0;
  hr = ReadHead(&reader, true, kSetEntrySize, &count, &f);
  if (hr != GX_OK) return hr;
  // Must be handed out before the loop, because a callback may read it: the one in
  // GXAdminSettings::Set decides by it whether to persist.
  if (flag) *flag = f;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    uint8_t mark = 0;
    uint32_t value = 0;
    reader.u16(id);
    reader.u8(mark);
    reader.u32(value);
    // A wrong mark ends the command at that entry; values already passed to `set` are not taken
    // back.
    if (mark != GXADMIN_VALUE_MARK) return GXE_NOTAVAILABLE;
    hr = set(id, static_cast<int32_t>(value));
    if (hr != GX_OK) return hr;
  }
  return GX_OK;
}

// Unlike the text answer, the size of this one follows from the count alone, so it is checked in
// full before the first `get` call.
HRESULT GXAdminEncodeGet(IGXValList* in, uint8_t* flag, const GXAdminGetFn& get) {
  if (!in || !get) return GXE_NOTAVAILABLE;
  BufferBytes inbuf, outbuf;
  HRESULT hr = FetchBoth(in, &inbuf, &outbuf);
  if (hr != GX_OK) return hr;
  gx::be::Reader ids(inbuf.data, inbuf.size);
  uint16_t count = 0;
  uint8_t f = 0;
  hr = ReadHead(&ids, true, 2, &count, &f);
  if (hr != GX_OK) return hr;
  // Five bytes for each id: 13107 ids give 65535 bytes and are accepted, 13108 give 65540 and are
  // refused below.
  const size_t answerSize = size_t{count} * kGetEntrySize;
  // The byte count is 16 bits: an answer it cannot describe is refused too.
  if (answerSize > 0xFFFF || outbuf.size < 2 + answerSize) return GXE_NOTAVAILABLE;
  if (flag) *flag = f;
  gx::be::Writer out(outbuf.data + 2, outbuf.size - 2);
  hr = AnswerIds(ids, count, get, [&out](int32_t v) {
    out.u8(GXADMIN_VALUE_MARK);
    out.u32(static_cast<uint32_t>(v));
  });
  if (hr != GX_OK) return hr;
  gx::be::put16(outbuf.data, static_cast<uint16_t>(answerSize));
  return GX_OK;
}

// The plainest layout: no flag in the request, and an answer of bare 32-bit values without byte
// count or marks. Ten ids need an output buffer of 40 bytes, and the reader must know how many it
// asked for.
HRESULT GXAdminEncodeStats(IGXValList* in, const GXAdminGetFn& get) {
  if (!in || !get) return GXE_NOTAVAILABLE;
  BufferBytes inbuf, outbuf;
  HRESULT hr = FetchBoth(in, &inbuf, &outbuf);
  if (hr != GX_OK) return hr;
  gx::be::Reader ids(inbuf.data, inbuf.size);
  uint16_t count = 0;
  hr = ReadHead(&ids, false, 2, &count, nullptr);
  if (hr != GX_OK) return hr;
  if (outbuf.size < size_t{count} * 4) return GXE_NOTAVAILABLE;
  gx::be::Writer out(outbuf.data, outbuf.size);
  return AnswerIds(ids, count, get, [&out](int32_t v) { out.u32(static_cast<uint32_t>(v)); });
}
