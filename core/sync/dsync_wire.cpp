/*
 * Turns the engine's messages into byte payloads and back, refusing input that is too short, over
 * a limit or followed by bytes nobody reads. A decoder moves one GXDSCursor through the fields in
 * the order in which the encoder beside it appends them to a GXDSWriter, so the two halves of a
 * pair must change together. Optional parts are announced by an earlier field, such as a mode bit
 * or a status, or by bytes still left at the end. Attribute lists travel as a length word followed
 * by their marshalled form. Decoders fill the output as they go, so its contents count only after
 * a true return.
 */
#include "dsync_wire.h"

#include <cstring>

#include "gx/iids.h"

// ---- cursor and writer -----------------------------------------------------

bool GXDSCursor::U16(const char* field, uint16_t* out) {
  // The length is checked before the read and the position moves after it, so a refused field
  // consumes nothing. Numbers are big-endian: bytes 01 02 give 258.
  if (Left() < 2) return Fail(field);
  *out = gx::be::get16(m_data + m_at);
  m_at += 2;
  return true;
}

bool GXDSCursor::U32(const char* field, uint32_t* out) {
  if (Left() < 4) return Fail(field);
  *out = gx::be::get32(m_data + m_at);
  m_at += 4;
  return true;
}

// Reads a zero-terminated text of at most max characters, not counting the terminator. With max 5,
// a five-character name passes because the sixth byte examined is its zero, while a six-character
// name is refused.
bool GXDSCursor::Text(const char* field, std::string* out, size_t max) {
  const size_t left = Left();
  if (left == 0) return Fail(field);
  // Only max + 1 bytes are looked at: a text longer than its limit is
  // refused without a scan of the rest.
  const size_t look = left < max + 1 ? left : max + 1;
  const void* zero = std::memchr(m_data + m_at, 0, look);
  // No zero in the window means either that the text is too long or that the payload ends before
  // its terminator; both are refused alike.
  if (!zero) return Fail(field);
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (m_data + m_at));
  out->assign(reinterpret_cast<const char*>(m_data + m_at), length);
  // The terminator is consumed too, so an empty text still takes one byte.
  m_at += length + 1;
  return true;
}

// Hands out a pointer into the payload, not a copy, so it is good only while the cursor's
// underlying bytes live.
bool GXDSCursor::Bytes(const char* field, size_t n, const uint8_t** out) {
  if (Left() < n) return Fail(field);
  *out = m_data + m_at;
  m_at += n;
  return true;
}

// Reads an element count and checks it against the bytes that remain, where each is the smallest
// size one element can have on the wire. Callers size their vectors from the result, so an absurd
// count must fail here, before the allocation.
bool GXDSCursor::Count(const char* field, uint32_t* out, size_t each) {
  uint32_t n = 0;
  if (!U32(field, &n)) return false;
  // Dividing instead of multiplying n by each avoids overflow. With 25 bytes left and 10 per
  // entry, 2 is accepted and 3 is refused.
  if (each && n > Left() / each) return Fail(field);
  *out = n;
  return true;
}

// Succeeds only when the payload is used up exactly and no earlier read failed; trailing bytes
// make the whole message invalid.
bool GXDSCursor::End(const char* field) { return Left() == 0 && !m_failed ? true : Fail(field); }

// Copies the collected bytes into a new buffer; an empty pointer means that creation or allocation
// failed, so callers must test it.
GXPtr<IGXBuffer> GXDSWriter::ToBuffer() const {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(m_bytes.size())) != GX_OK) return {};
  if (!m_bytes.empty()) std::memcpy(buffer->GetAddress(), m_bytes.data(), m_bytes.size());
  return buffer;
}

// ---- attribute lists ---------------------------------------------------------

bool GXDSReadAttrs(GXDSCursor& in, const char* field, GXPtr<IGXValList>* out) {
  // Cleared first, so a failed read or a zero length leaves the caller with no list rather than a
  // previous one.
  out->reset();
  uint32_t length = 0;
  const uint8_t* bytes = nullptr;
  // Bytes checks the length against what is left, so Unmarshal is handed a range that lies inside
  // the payload.
  if (!in.U32(field, &length) || !in.Bytes(field, length, &bytes)) return false;
  // Length 0 is how a null list is written; it decodes to a null pointer and is a success.
  if (length == 0) return true;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXMarshal> marshal;
  if (!list || list->QueryInterface(IID_IGXMarshal, marshal.put_void()) != GX_OK || !marshal ||
      marshal->Unmarshal(bytes, length) != GX_OK)
    return in.Fail(field);
  *out = std::move(list);
  return true;
}

// Gives the marshalled size of a list. A null list is a success with size 0, while a list that
// offers no marshalling interface is a failure.
bool GXDSAttrsSize(IGXValList* list, unsigned long* size) {
  *size = 0;
  if (!list) return true;
  GXPtr<IGXMarshal> marshal;
  if (list->QueryInterface(IID_IGXMarshal, marshal.put_void()) != GX_OK || !marshal) return false;
  return marshal->MarshalSize(size) == GX_OK;
}

// Appends a length word and then the marshalled list, the layout GXDSReadAttrs expects. A failure
// appends nothing lasting, but fields the caller wrote earlier stay in the writer.
HRESULT GXDSWriteAttrs(GXDSWriter& out, IGXValList* list) {
  unsigned long size = 0;
  if (!GXDSAttrsSize(list, &size)) return GXE_NOINTERFACE;
  // The length has to fit the 32-bit word, and unsigned long is wider than that on some platforms.
  if (size > UINT32_MAX) return GXE_OUTOFMEMORY;
  out.U32(static_cast<uint32_t>(size));
  if (size == 0) return GX_OK;
  std::vector<uint8_t>& bytes = out.Data();
  // Taken after the length word was appended, so the list starts at this offset and its length
  // word sits in the four bytes before it.
  const size_t at = bytes.size();
  bytes.resize(at + size);
  unsigned long written = 0;
  HRESULT hr = GXMarshalValList(list, bytes.data() + at, size, &written);
  // A list that marshals to another size than it announced would contradict the length word
  // already written, and the reader would then take the following fields from the wrong place.
  if (hr == GX_OK && written != size) hr = GXE_NOTAVAILABLE;
  // Drops the partial list together with its length word.
  if (hr != GX_OK) bytes.resize(at - 4);
  return hr;
}

// ---- small payloads ----------------------------------------------------------

bool GXDSDecode(GXDSCursor& in, GXDSAddrMsg* out) {
  return in.U32("host", &out->host) && in.U32("port", &out->port) && in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSAddrMsg& m) {
  out.U32(m.host);
  out.U32(m.port);
}

bool GXDSDecode(GXDSCursor& in, GXDSConnectMsg* out) {
  // The rank is on the wire only for a secondary, so it gets a defined value for the other modes.
  out->rank = 0;
  if (!in.U32("host", &out->host) || !in.U32("port", &out->port) || !in.U32("mode word", &out->mode)) return false;
  // The mode must be read before this test, since its bit decides whether two more bytes follow:
  // 12 bytes without a rank, 14 with one.
  if ((out->mode & GXDSYNC_MODE_SECONDARY) && !in.U16("server rank", &out->rank)) return false;
  return in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSConnectMsg& m) {
  out.U32(m.host);
  out.U32(m.port);
  out.U32(m.mode);
  if (m.mode & GXDSYNC_MODE_SECONDARY) out.U16(m.rank);
}

bool GXDSDecode(GXDSCursor& in, GXDSPathRequest* out) {
  return in.U32("host", &out->host) && in.U32("port", &out->port) && in.Path("path", &out->path) && in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSPathRequest& m) {
  out.U32(m.host);
  out.U32(m.port);
  out.Text(m.path);
}

bool GXDSDecode(GXDSCursor& in, GXDSRelinquish* out) {
  return in.U32("status", &out->status) && in.Path("path", &out->path) && in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSRelinquish& m) {
  out.U32(m.status);
  out.Text(m.path);
}

bool GXDSDecode(GXDSCursor& in, GXDSVote* out) {
  *out = {};
  if (!in.U32("agree", &out->agree)) return false;
  // A disagreeing vote carries the voter's and its choice's addresses, 20 bytes in all. An
  // agreeing one ends after the first word, and extra bytes are then refused by End.
  if (out->agree == 0 &&
      !(in.U32("voter host", &out->voterHost) && in.U32("voter port", &out->voterPort) &&
        in.U32("choice host", &out->choiceHost) && in.U32("choice port", &out->choicePort)))
    return false;
  return in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSVote& m) {
  out.U32(m.agree);
  if (m.agree != 0) return;
  out.U32(m.voterHost);
  out.U32(m.voterPort);
  out.U32(m.choiceHost);
  out.U32(m.choicePort);
}

bool GXDSDecode(GXDSCursor& in, GXDSAccessTime* out) {
  out->hasOffset = false;
  if (!in.Path("path", &out->path)) return false;
  // The offset is optional and has no flag of its own: a payload that ends after the path simply
  // has none. One to three stray bytes count as a broken offset and fail.
  if (in.Left() == 0) return true;
  out->hasOffset = true;
  return in.U32("access offset", &out->offset) && in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSAccessTime& m) {
  out.Text(m.path);
  if (m.hasOffset) out.U32(m.offset);
}

bool GXDSDecode(GXDSCursor& in, GXDSCreateChild* out) {
  return in.U32("host", &out->host) && in.U32("port", &out->port) && in.Path("path", &out->path) &&
         in.U16("options", &out->options) && in.U32("timeout", &out->timeout) &&
         in.Text("callback service", &out->cbService, GXDSYNC_WIRE_NAME_MAX) &&
         in.U32("callback flags", &out->cbFlags) && GXDSReadAttrs(in, "attribute list", &out->attrs) && in.End();
}
HRESULT GXDSEncode(GXDSWriter& out, const GXDSCreateChild& m) {
  out.U32(m.host);
  out.U32(m.port);
  out.Text(m.path);
  out.U16(m.options);
  out.U32(m.timeout);
  out.Text(m.cbService);
  out.U32(m.cbFlags);
  return GXDSWriteAttrs(out, m.attrs.get());
}

bool GXDSDecode(GXDSCursor& in, GXDSStatusReply* out) {
  return in.U32("mode word", &out->mode) && in.U16("server rank", &out->rank) && in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSStatusReply& m) {
  out.U32(m.mode);
  out.U16(m.rank);
}

bool GXDSDecodePath(GXDSCursor& in, std::string* out) { return in.Path("path", out) && in.End(); }
void GXDSEncodePath(GXDSWriter& out, const std::string& path) { out.Text(path); }

// ---- lists -----------------------------------------------------------------

namespace {

bool ReadEntries(GXDSCursor& in, std::vector<GXDSMemberEntry>* out, bool ranked) {
  out->clear();
  uint32_t count = 0;
  // An entry takes 4 + 4 bytes, plus 2 with a rank. These sizes must follow any change to the
  // fields read below, or the count check no longer bounds the reserve.
  if (!in.Count("member count", &count, ranked ? 10 : 8)) return false;
  out->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    GXDSMemberEntry e;
    if (!in.U32("member host", &e.host) || !in.U32("member port", &e.port)) return false;
    if (ranked && !in.U16("member rank", &e.rank)) return false;
    out->push_back(e);
  }
  return true;
}

// The ranked flag is not written, so reader and writer must agree on it through the kind of
// message.
void WriteEntries(GXDSWriter& out, const std::vector<GXDSMemberEntry>& entries, bool ranked) {
  out.U32(static_cast<uint32_t>(entries.size()));
  for (const GXDSMemberEntry& e : entries) {
    out.U32(e.host);
    out.U32(e.port);
    if (ranked) out.U16(e.rank);
  }
}

}  // namespace

bool GXDSDecode(GXDSCursor& in, GXDSBackupList* out) {
  return ReadEntries(in, &out->entries, true) && in.U32("MaxBackups", &out->maxBackups) &&
         in.U32("curBackups", &out->curBackups) && in.End();
}
void GXDSEncode(GXDSWriter& out, const GXDSBackupList& m) {
  WriteEntries(out, m.entries, true);
  out.U32(m.maxBackups);
  out.U32(m.curBackups);
}

bool GXDSDecodeSecList(GXDSCursor& in, std::vector<GXDSMemberEntry>* out) {
  return ReadEntries(in, out, true) && in.End();
}
void GXDSEncodeSecList(GXDSWriter& out, const std::vector<GXDSMemberEntry>& entries) {
  WriteEntries(out, entries, true);
}
bool GXDSDecodeClientList(GXDSCursor& in, std::vector<GXDSMemberEntry>* out) {
  return ReadEntries(in, out, false) && in.End();
}
void GXDSEncodeClientList(GXDSWriter& out, const std::vector<GXDSMemberEntry>& entries) {
  WriteEntries(out, entries, false);
}

// ---- node data record ----------------------------------------------------------

namespace {

bool ReadChildren(GXDSCursor& in, std::vector<std::string>* out) {
  out->clear();
  uint32_t count = 0;
  // The smallest child name is an empty one, which is just its terminator, hence one byte each.
  if (!in.Count("child count", &count, 1)) return false;
  out->resize(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!in.Text("child name", &(*out)[i], GXDSYNC_WIRE_NAME_MAX)) return false;
  return true;
}

void WriteChildren(GXDSWriter& out, const std::vector<std::string>& children) {
  out.U32(static_cast<uint32_t>(children.size()));
  for (const std::string& c : children) out.Text(c);
}

// A change count that ends a message, when one is there.
bool OptionalVersion(GXDSCursor& in, bool* has, uint32_t* version) {
  *has = in.Left() != 0;
  *version = 0;
  // Presence is judged by leftover bytes alone, so this must be the last read of a message.
  // Nothing left gives version 0 with has false; exactly four bytes give a count; any other length
  // fails.
  return (!*has || in.U32("change count", version)) && in.End();
}

}  // namespace

bool GXDSDecode(GXDSCursor& in, GXDSNodeData* out) {
  out->hasContents = false;
  if (!in.U32("status", &out->status)) return false;
  // Status 1 and 2 are followed by a node's contents; with any other value the message must end
  // right here.
  if (out->status != 1 && out->status != 2) return in.End();
  out->hasContents = true;
  return in.Path("path", &out->path) && ReadChildren(in, &out->children) &&
         GXDSReadAttrs(in, "attribute list", &out->attrs) && in.U16("options", &out->options) &&
         in.U32("access offset", &out->accessOffset) && in.U32("timeout", &out->timeout) &&
         in.Text("callback service", &out->cbService, GXDSYNC_WIRE_NAME_MAX) &&
         in.U32("callback flags", &out->cbFlags) && OptionalVersion(in, &out->hasVersion, &out->version);
}

// The decoder decides by status whether contents follow, while this side goes by hasContents. The
// caller must set the flag exactly when status is 1 or 2, or the payload will not decode.
HRESULT GXDSEncode(GXDSWriter& out, const GXDSNodeData& m) {
  out.U32(m.status);
  if (!m.hasContents) return GX_OK;
  out.Text(m.path);
  WriteChildren(out, m.children);
  // On failure the path and children are already in the writer, so the caller must discard what it
  // holds.
  if (HRESULT hr = GXDSWriteAttrs(out, m.attrs.get()); hr != GX_OK) return hr;
  out.U16(m.options);
  out.U32(m.accessOffset);
  out.U32(m.timeout);
  out.Text(m.cbService);
  out.U32(m.cbFlags);
  if (m.hasVersion) out.U32(m.version);
  return GX_OK;
}

// ---- packed nodes and bundles ---------------------------------------------------

bool GXDSDecode(GXDSCursor& in, GXDSPackedNode* out) {
  uint32_t timeout = 0, members = 0, slot = 0;
  uint16_t writer = 0;
  GXDSNodeContent& c = out->content;
  // A member takes eight bytes, two words, and Count holds the member count to what the record can
  // contain before the resize below.
  if (!in.Path("path", &out->path) || !in.U32("base time", &out->baseTime) ||
      !in.U32("access offset", &out->accessOffset) || !in.U32("timeout", &timeout) ||
      !in.Text("callback service", &out->cbService, GXDSYNC_WIRE_NAME_MAX) || !in.U32("callback condition", &out->cbWhen) ||
      !in.U16("options", &out->options) || !in.U16("status", &c.status) || !in.Count("member count", &members, 8))
    return false;
  // The wire word is unsigned and is reinterpreted as signed: 0xFFFFFFFF becomes -1. The
  // persistence slot is treated the same way.
  out->timeout = static_cast<int32_t>(timeout);
  c.members.resize(members);
  for (auto& [host, port] : c.members)
    if (!in.U32("member host", &host) || !in.U32("member port", &port)) return false;
  if (!in.U16("writer present", &writer)) return false;
  c.hasWriter = writer != 0;
  // The writer's address is present only when the flag is nonzero; reading it regardless would
  // shift the fields after it.
  if (c.hasWriter && !(in.U32("writer host", &c.writerHost) && in.U32("writer port", &c.writerPort))) return false;
  if (!in.U32("persistence slot", &slot)) return false;
  c.persSlot = static_cast<int32_t>(slot);
  return ReadChildren(in, &c.children) && GXDSReadAttrs(in, "attribute list", &c.attrs) &&
         OptionalVersion(in, &c.hasVersion, &c.version);
}

// Splits a bundle into node records. Each starts with a word holding the offset of the next,
// counted from the start of the bundle and not from the record. An empty bundle is valid and gives
// no nodes. On failure, records decoded so far remain in the output.
bool GXDSDecodeBundle(GXDSCursor& in, std::vector<GXDSPackedNode>* out) {
  out->clear();
  const size_t size = in.Left();
  const uint8_t* bytes = nullptr;
  if (!in.Bytes("bundle", size, &bytes)) return false;
  size_t at = 0;
  while (at < size) {
    if (size - at < 4) return in.Fail("bundle offset");
    const uint32_t next = gx::be::get32(bytes + at);
    // The next record starts after this one's offset word and inside the
    // bundle; 0 ends it with this record.
    if (next != 0 && (next <= at + 4 || next >= size)) return in.Fail("bundle offset");
    // In a 100-byte bundle whose first word is 60, the first record's fields are bytes 4 to 59; a
    // 0 at offset 60 makes the second record's fields bytes 64 to 99.
    const size_t end = next ? next : size;
    // Each record gets a cursor of its own that stops at the record's end. The optional change
    // count depends on this: on the shared cursor, the next record's bytes would be taken for it.
    GXDSCursor record(bytes + at + 4, end - at - 4);
    GXDSPackedNode node;
    // Passes the record's failure on to the outer cursor, which is the one the caller can ask.
    if (!GXDSDecode(record, &node)) return in.Fail(record.Failed());
    out->push_back(std::move(node));
    if (next == 0) return true;
    // The check above makes next larger than at, so the loop advances each time and ends.
    at = next;
  }
  return true;
}

// ---- the two node messages -------------------------------------------------------

GXDSChildMsg::GXDSChildMsg(const char* path, const char* child) {
  setNodePath(path);
  setChildName(child);
}
// Remembers null apart from an empty string, because Pack refuses a path that was not set but
// accepts an empty one.
void GXDSChildMsg::setNodePath(const char* path) {
  m_hasPath = path != nullptr;
  m_path = path ? path : "";
}
void GXDSChildMsg::setChildName(const char* name) {
  m_hasChild = name != nullptr;
  m_child = name ? name : "";
}
void GXDSChildMsg::reset() {
  setNodePath(nullptr);
  setChildName(nullptr);
}

HRESULT GXDSChildMsg::Pack(IGXBuffer** out) const {
  // Cleared before any check can fail, so the caller sees null on each error return.
  if (out) *out = nullptr;
  if (!m_hasPath || !m_hasChild || !out) return GXE_NOTAVAILABLE;
  GXDSWriter w;
  w.Text(m_path);
  w.Text(m_child);
  GXPtr<IGXBuffer> buffer = w.ToBuffer();
  if (!buffer) return GXE_NOTAVAILABLE;
  *out = buffer.detach();
  return GX_OK;
}

// Reads into locals first, so a payload that fails to parse leaves the path and child name as they
// were.
bool GXDSChildMsg::Unpack(GXDSCursor& in) {
  std::string path, child;
  if (!in.Path("node path", &path) || !in.Text("child name", &child, GXDSYNC_WIRE_NAME_MAX) || !in.End())
    return false;
  setNodePath(path.c_str());
  setChildName(child.c_str());
  return true;
}

GXDSAttriListMsg::GXDSAttriListMsg(const char* path, IGXValList* list) {
  setNodePath(path);
  setAttriList(list);
}
GXDSAttriListMsg::GXDSAttriListMsg(const char* path, IGXValList* list, uint32_t version)
    : m_hasVersion(true), m_version(version) {
  setNodePath(path);
  setAttriList(list);
}
void GXDSAttriListMsg::setNodePath(const char* path) {
  m_hasPath = path != nullptr;
  m_path = path ? path : "";
}
// Share, not Adopt: the message takes a reference of its own and the caller keeps the one it has.
void GXDSAttriListMsg::setAttriList(IGXValList* list) { m_list = GXPtr<IGXValList>::Share(list); }

HRESULT GXDSAttriListMsg::Pack(IGXBuffer** out) const {
  if (out) *out = nullptr;
  // Only the path is required; a null list is packed as length 0.
  if (!m_hasPath || !out) return GXE_NOTAVAILABLE;
  GXDSWriter w;
  w.Text(m_path);
  if (HRESULT hr = GXDSWriteAttrs(w, m_list.get()); hr != GX_OK) return hr;
  // The change count must stay last, since Unpack recognises it by the bytes that remain after the
  // list.
  if (m_hasVersion) w.U32(m_version);
  GXPtr<IGXBuffer> buffer = w.ToBuffer();
  if (!buffer) return GXE_NOTAVAILABLE;
  *out = buffer.detach();
  return GX_OK;
}

bool GXDSAttriListMsg::Unpack(GXDSCursor& in) {
  std::string path;
  GXPtr<IGXValList> list;
  if (!in.Path("node path", &path) || !GXDSReadAttrs(in, "attribute list", &list) ||
      !OptionalVersion(in, &m_hasVersion, &m_version))
    return false;
  setNodePath(path.c_str());
  // May be null here, when the sender packed no list.
  m_list = std::move(list);
  return true;
}
