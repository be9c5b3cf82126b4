// The synchronisers' message subtypes (the low half of the kind-8 type
// word) and the sizes of the fixed payloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gx/bigendian.h"
#include "gx/dsync.h"
#include "gx/ptr.h"
#include "gx/value.h"

enum : uint32_t {
  GXDSYNC_MSG_CONNECT = 1,
  GXDSYNC_MSG_CONN_BROKEN = 3,
  GXDSYNC_MSG_SENDSTATUS = 4,
  GXDSYNC_MSG_GETDATA = 5,
  GXDSYNC_MSG_CREATE_CHILDNODE = 7,
  GXDSYNC_MSG_GET_WRTOKEN = 8,
  GXDSYNC_MSG_RECLAIM_WRTOKEN = 9,
  GXDSYNC_MSG_WRTOKEN_RLNQSHD = 10,
  GXDSYNC_MSG_RECLAIM_RDTOKEN = 11,
  GXDSYNC_MSG_RDTOKEN_RLNQSHD = 12,
  GXDSYNC_MSG_REMOVE_NODE = 13,
  GXDSYNC_MSG_NODE_REMOVED = 14,
  GXDSYNC_MSG_PROMOTION_POLL = 16,
  GXDSYNC_MSG_PROMOTION_VOTE = 17,
  GXDSYNC_MSG_NOMINATE_BACKUP = 18,
  GXDSYNC_MSG_NEW_PRIMARY = 19,
  GXDSYNC_MSG_GOT_NEW_PRIMARY = 20,
  GXDSYNC_MSG_NEW_BACKUP_LIST = 21,
  GXDSYNC_MSG_NEW_SEC_LIST = 22,
  GXDSYNC_MSG_NEW_CLIENT_LIST = 23,
  GXDSYNC_MSG_MEM_BUNDLE = 24,
  GXDSYNC_MSG_PERS_BUNDLE = 25,
  GXDSYNC_MSG_NODE_BUNDLE = 26,
  GXDSYNC_MSG_NODE_FLUSH = 27,
  GXDSYNC_MSG_NEW_PERS_GEN_NUM = 28,
  GXDSYNC_MSG_UPDATE_ACCSTIME = 29,
  GXDSYNC_MSG_ADD_CHILD = 30,
  GXDSYNC_MSG_DEL_CHILD = 31,
  GXDSYNC_MSG_LAST = 31,
};

// The full type word of a synchroniser message of this subtype (kind 8).
inline constexpr unsigned long GXDSyncMessageType(uint32_t subtype) { return 0x08010000UL | (subtype & 0xFFFF); }

// The SENDSTATUS reply: u32 mode word, u16 server rank.
inline constexpr uint32_t GXDSYNC_STATUS_REPLY_SIZE = 6;

// ---------------------------------------------------------------------------
// Payloads. Numbers are big-endian and unaligned, texts NUL-terminated. Every
// decoder reads the whole payload into its record before the caller applies
// anything, never reads past the payload's end and names the field it could
// not read.
// ---------------------------------------------------------------------------

// Longest path and child name a payload may carry (this engine's nodes).
inline constexpr size_t GXDSYNC_WIRE_PATH_MAX = GXDSYNC_PATH_MAX;
inline constexpr size_t GXDSYNC_WIRE_NAME_MAX = GXDSYNC_NAME_ROOM - 1;

// The bounded cursor of every decoder: a read that does not fit, a text
// without its NUL or over its limit, a count the bytes left cannot hold,
// all fail and leave the field's name in Failed().
class GXDSCursor {
 public:
  GXDSCursor(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
  bool U16(const char* field, uint16_t* out);
  bool U32(const char* field, uint32_t* out);
  bool Text(const char* field, std::string* out, size_t max);
  bool Path(const char* field, std::string* out) { return Text(field, out, GXDSYNC_WIRE_PATH_MAX); }
  bool Bytes(const char* field, size_t n, const uint8_t** out);
  // A count of records of at least `each` bytes that the bytes left can hold.
  bool Count(const char* field, uint32_t* out, size_t each);
  // Nothing may follow.
  bool End(const char* field = "trailing bytes");
  bool Fail(const char* field) {
    if (!m_failed) m_failed = field;
    return false;
  }
  size_t Left() const { return m_failed ? 0 : m_size - m_at; }
  size_t At() const { return m_at; }
  const char* Failed() const { return m_failed; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
  const char* m_failed = nullptr;
};

// An appending writer of a message.
class GXDSWriter {
 public:
  void U16(uint16_t v) {
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 2);
    gx::be::put16(m_bytes.data() + at, v);
  }
  void U32(uint32_t v) {
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    gx::be::put32(m_bytes.data() + at, v);
  }
  void Text(const std::string& text) { m_bytes.insert(m_bytes.end(), text.c_str(), text.c_str() + text.size() + 1); }
  void Bytes(const uint8_t* data, size_t n) {
    if (n) m_bytes.insert(m_bytes.end(), data, data + n);
  }
  std::vector<uint8_t>& Data() { return m_bytes; }
  // The bytes in a new buffer (empty when memory runs out).
  GXPtr<IGXBuffer> ToBuffer() const;

 private:
  std::vector<uint8_t> m_bytes;
};

// The attribute list of a payload: L, then L bytes of the list's marshalled
// form. A list is rebuilt through IGXMarshal::Unmarshal with exactly L bytes.
bool GXDSReadAttrs(GXDSCursor& in, const char* field, GXPtr<IGXValList>* out);
// Appends L and the marshalled list (L = 0 without a list).
HRESULT GXDSWriteAttrs(GXDSWriter& out, IGXValList* list);
// The marshalled size of a list (0 without one); false when it cannot be had.
bool GXDSAttrsSize(IGXValList* list, unsigned long* size);

// One engine and its rank in a list message.
struct GXDSMemberEntry {
  uint32_t host = 0, port = 0;
  uint16_t rank = 0;
  bool operator==(const GXDSMemberEntry&) const = default;
};

// host, port (NOMINATE_BACKUP, NEW_PRIMARY, GOT_NEW_PRIMARY, PROMOTION_POLL).
struct GXDSAddrMsg {
  uint32_t host = 0, port = 0;
};
// CONNECT: host, port, mode word, the rank only with SECONDARY.
struct GXDSConnectMsg {
  uint32_t host = 0, port = 0, mode = 0;
  uint16_t rank = 0;
};
// host, port, path (GETDATA, GET_WRTOKEN, RECLAIM_*, REMOVE_NODE).
struct GXDSPathRequest {
  uint32_t host = 0, port = 0;
  std::string path;
};
// u32 status, path (WRTOKEN_RLNQSHD, RDTOKEN_RLNQSHD).
struct GXDSRelinquish {
  uint32_t status = 0;
  std::string path;
};
// PROMOTION_VOTE: agree; with 0 the voter and its own choice.
struct GXDSVote {
  uint32_t agree = 0;
  uint32_t voterHost = 0, voterPort = 0, choiceHost = 0, choicePort = 0;
};
// UPDATE_ACCSTIME: path, and the access offset when the Primary sends it.
struct GXDSAccessTime {
  std::string path;
  bool hasOffset = false;
  uint32_t offset = 0;
};
// CREATE_CHILDNODE.
struct GXDSCreateChild {
  uint32_t host = 0, port = 0;
  std::string path;
  uint16_t options = 0;
  uint32_t timeout = 0;
  std::string cbService;
  uint32_t cbFlags = 0;
  GXPtr<IGXValList> attrs;
};
// SENDSTATUS's reply.
struct GXDSStatusReply {
  uint32_t mode = 0;
  uint16_t rank = 0;
};
// NEW_BACKUP_LIST: count, entries {host, port, rank}, MaxBackups, curBackups.
struct GXDSBackupList {
  std::vector<GXDSMemberEntry> entries;
  uint32_t maxBackups = 0, curBackups = 0;
};

// The reply to GETDATA: a bare status of 0 (failure) or 3 (the requester is
// current), or status 1 or 2 and the node's contents, ending with the
// node's change count (absent from an engine of an earlier build).
struct GXDSNodeData {
  uint32_t status = 0;
  bool hasContents = false;
  std::string path;
  std::vector<std::string> children;
  GXPtr<IGXValList> attrs;
  uint16_t options = 0;
  uint32_t accessOffset = 0;
  uint32_t timeout = 0;
  std::string cbService;
  uint32_t cbFlags = 0;
  bool hasVersion = false;
  uint32_t version = 0;
};

// The content part of a packed node (from its status field on).
struct GXDSNodeContent {
  uint16_t status = 0;
  std::vector<std::pair<uint32_t, uint32_t>> members;  // in packed order
  bool hasWriter = false;
  uint32_t writerHost = 0, writerPort = 0;
  int32_t persSlot = -1;
  std::vector<std::string> children;
  GXPtr<IGXValList> attrs;
  // The change count after the list (absent from an earlier build).
  bool hasVersion = false;
  uint32_t version = 0;
};
// A packed node: its head, then its content.
struct GXDSPackedNode {
  std::string path;
  uint32_t baseTime = 0, accessOffset = 0;
  int32_t timeout = 0;
  std::string cbService;
  uint32_t cbWhen = 0;
  uint16_t options = 0;
  GXDSNodeContent content;
};

// Decoders: true with the record filled, false with the failed field in the
// cursor (the record is then unspecified and must not be used).
bool GXDSDecode(GXDSCursor& in, GXDSAddrMsg* out);
bool GXDSDecode(GXDSCursor& in, GXDSConnectMsg* out);
bool GXDSDecode(GXDSCursor& in, GXDSPathRequest* out);
bool GXDSDecode(GXDSCursor& in, GXDSRelinquish* out);
bool GXDSDecode(GXDSCursor& in, GXDSVote* out);
bool GXDSDecode(GXDSCursor& in, GXDSAccessTime* out);
bool GXDSDecode(GXDSCursor& in, GXDSCreateChild* out);
bool GXDSDecode(GXDSCursor& in, GXDSStatusReply* out);
bool GXDSDecode(GXDSCursor& in, GXDSBackupList* out);
bool GXDSDecode(GXDSCursor& in, GXDSNodeData* out);
bool GXDSDecode(GXDSCursor& in, GXDSPackedNode* out);
// The secondary list (with ranks) and the client list (without).
bool GXDSDecodeSecList(GXDSCursor& in, std::vector<GXDSMemberEntry>* out);
bool GXDSDecodeClientList(GXDSCursor& in, std::vector<GXDSMemberEntry>* out);
// A path alone (NODE_REMOVED).
bool GXDSDecodePath(GXDSCursor& in, std::string* out);
// A tree bundle: records of {u32 offset of the next record from the
// bundle's start, 0 in the last; a packed node filling the record}. An
// offset must move forward and stay inside the bundle.
bool GXDSDecodeBundle(GXDSCursor& in, std::vector<GXDSPackedNode>* out);

// Encoders.
void GXDSEncode(GXDSWriter& out, const GXDSAddrMsg& m);
void GXDSEncode(GXDSWriter& out, const GXDSConnectMsg& m);
void GXDSEncode(GXDSWriter& out, const GXDSPathRequest& m);
void GXDSEncode(GXDSWriter& out, const GXDSRelinquish& m);
void GXDSEncode(GXDSWriter& out, const GXDSVote& m);
void GXDSEncode(GXDSWriter& out, const GXDSAccessTime& m);
HRESULT GXDSEncode(GXDSWriter& out, const GXDSCreateChild& m);
void GXDSEncode(GXDSWriter& out, const GXDSStatusReply& m);
void GXDSEncode(GXDSWriter& out, const GXDSBackupList& m);
HRESULT GXDSEncode(GXDSWriter& out, const GXDSNodeData& m);
void GXDSEncodeSecList(GXDSWriter& out, const std::vector<GXDSMemberEntry>& entries);
void GXDSEncodeClientList(GXDSWriter& out, const std::vector<GXDSMemberEntry>& entries);
void GXDSEncodePath(GXDSWriter& out, const std::string& path);

// The child-name message (ADD_CHILD, DEL_CHILD): parent path, child name.
class GXDSChildMsg {
 public:
  GXDSChildMsg() = default;
  GXDSChildMsg(const char* path, const char* child);
  void setNodePath(const char* path);
  void setChildName(const char* name);
  void reset();
  // A new buffer with the message; GXE_NOTAVAILABLE without a path or a name.
  HRESULT Pack(IGXBuffer** out) const;
  bool Unpack(GXDSCursor& in);
  const std::string& NodePath() const { return m_path; }
  const std::string& ChildName() const { return m_child; }
  bool HasPath() const { return m_hasPath; }
  bool HasChild() const { return m_hasChild; }

 private:
  std::string m_path, m_child;
  bool m_hasPath = false, m_hasChild = false;
};

// The attribute-list message (NODE_FLUSH): path, L, the marshalled list.
class GXDSAttriListMsg {
 public:
  GXDSAttriListMsg() = default;
  // Without `version` the list goes as an earlier build sent it; with it,
  // the change count of the copy the list was made on follows the list.
  GXDSAttriListMsg(const char* path, IGXValList* list);
  GXDSAttriListMsg(const char* path, IGXValList* list, uint32_t version);
  void setNodePath(const char* path);
  void setAttriList(IGXValList* list);
  HRESULT Pack(IGXBuffer** out) const;
  bool Unpack(GXDSCursor& in);
  const std::string& NodePath() const { return m_path; }
  IGXValList* AttriList() const { return m_list.get(); }
  bool HasVersion() const { return m_hasVersion; }
  uint32_t Version() const { return m_version; }

 private:
  std::string m_path;
  bool m_hasPath = false;
  GXPtr<IGXValList> m_list;
  bool m_hasVersion = false;
  uint32_t m_version = 0;
};
