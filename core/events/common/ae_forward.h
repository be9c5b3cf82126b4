// Event calls between engines. Only the main engine of an instance keeps
// events; the others send each call to it over the engine connections and
// wait for the answer. Both event modules speak the same form, each under its
// own message kind, codes and payloads:
//
//   request  type kind << 24 | 1 << 16 | subtype
//            the event name and its zero (the empty text for an enumeration),
//            then the payload (a marshalled object, or nothing)
//   reply    under the request's key, first word 0xBEEF for the last reply
//            and 0xF00D when more follow (only enumerations send more):
//            the result, 4 bytes big-endian, then a marshalled object or nothing
//
// The sending side (Forwarder) bounds every wait: the connection and each
// reply come within the forward time-out or the call fails. The receiving
// side serves only connections whose proven engine is an engine of this
// instance (PeerCheck).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gx/conn.h"
#include "gx/connmgr.h"
#include "gx/eventlog.h"
#include "gx/context.h"
#include "gx/msgdb.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gx/appevents.h"
#include "gx/setting_rows.h"

namespace gx::ae {

// What one message kind calls its own.
struct ForwardKind {
  unsigned long kind;          // the top byte of the type word
  HRESULT noConnection;        // logged and returned: the main engine cannot be reached
  HRESULT failed;              // logged: a reply with a failure, or a failed receive
  unsigned long refusedPeer;   // logged once per peer that is no engine of this instance
};

constexpr unsigned long ForwardType(unsigned long kind, unsigned long subtype) {
  return (kind << 24) | (1u << 16) | (subtype & 0xFFFFu);
}

// Default and bounds of the forward time-out in seconds.
constexpr unsigned long kForwardTimeoutDefault = 300;
constexpr unsigned long kForwardTimeoutMin = 1;
constexpr unsigned long kForwardTimeoutMax = 3600;

// The one setting of both event modules, read at their start; a value out
// of its bounds is taken to the nearer bound.
inline constexpr GXSettingRow kForwardTimeoutRow{
    .path = GX_APPEVENT2_KEY, .name = "ForwardTimeoutSeconds", .defaultValue = kForwardTimeoutDefault,
    .min = kForwardTimeoutMin, .max = kForwardTimeoutMax,
    .description = "seconds an event call forwarded to the main engine waits for its answer (out of range: the "
                   "nearer bound)"};
inline constexpr GXSettingTable kEventSettings{&kForwardTimeoutRow, 1};

// Reads the bytes after a reply's result (the marshalled object); its
// failure becomes the call's result.
using ReplyBody = std::function<HRESULT(const uint8_t* bytes, size_t size)>;

class Forwarder {
 public:
  Forwarder(const ForwardKind& kind, IGXEventLog* log, IGXMsgDB* msgDB) : m_kind(kind), m_log(log), m_msgDB(msgDB) {}

  // Where the main engine listens, and how long a connection or a reply may take.
  void SetTarget(uint32_t host, uint16_t port) {
    m_host = host;
    m_port = port;
  }
  void SetTimeoutMs(unsigned long ms) { m_timeoutMs = ms < 2 ? 2 : ms; }
  uint32_t Host() const { return m_host; }
  uint16_t Port() const { return m_port; }

  // One request and its one reply: the reply's result. `payload` (may be
  // null) is marshalled behind the name; `body` reads the bytes of a reply
  // that carries more than its result.
  HRESULT Call(IGXConnMgr* connections, const char* name, unsigned long subtype, IGXObject* payload,
               const ReplyBody& body = nullptr);
  // A request answered by several replies, each read by `body` when it
  // carries an object, until the last: 0, or the first failure.
  HRESULT Enumerate(IGXConnMgr* connections, unsigned long subtype, const ReplyBody& body);

 private:
  HRESULT Exchange(IGXConnMgr* connections, const char* name, unsigned long subtype, IGXObject* payload,
                   const ReplyBody& body, bool many);
  void LogFailed(HRESULT result, const char* name);

  ForwardKind m_kind;
  IGXEventLog* m_log;  // the owner's, which outlive this
  IGXMsgDB* m_msgDB;
  uint32_t m_host = 0;
  uint16_t m_port = 0;
  unsigned long m_timeoutMs = kForwardTimeoutDefault * 1000;
};

// A received request taken apart: the name (its zero inside the buffer) and
// the payload after it. GXE_NOTAVAILABLE when the name has no zero.
struct ForwardedRequest {
  std::string name;
  const uint8_t* payload = nullptr;
  size_t payloadSize = 0;
  unsigned long subtype = 0;
};
HRESULT ParseRequest(unsigned long type, IGXBuffer* buffer, ForwardedRequest* out);

// One reply: the result and, when `object` is given, its marshalled form
// (IGXMarshal). The send's result; GXE_OUTOFMEMORY or GXE_NOTAVAILABLE when
// nothing could be sent.
HRESULT SendReply(IGXConn* connection, unsigned long requestKey, unsigned long type, HRESULT result,
                  IGXObject* object, bool more);

// Whether a connection's proven engine is an engine (ENG\<n>) of this
// instance. A refused peer is logged the first time it is refused.
class PeerCheck {
 public:
  explicit PeerCheck(unsigned long refusedId) : m_refusedId(refusedId) {}
  bool Allowed(IGXConn* connection, IGXEventLog* log, IGXMsgDB* msgDB);

 private:
  bool Listed(uint32_t host, uint16_t port);

  unsigned long m_refusedId;
  std::mutex m_mutex;
  uint64_t m_generation = ~uint64_t{0};
  std::vector<std::pair<uint32_t, uint16_t>> m_engines;  // sorted
  std::set<std::pair<uint32_t, uint16_t>> m_logged;      // bounded
};

// The protocol face of an owner (the event manager or service) for one
// kind: its counts are the owner's, each message goes to the owner's
// OnRecvBuffer(connection, type, request key, buffer).
template <class Owner>
class ProtFace final : public IGXProt {
 public:
  explicit ProtFace(Owner* owner) : m_owner(owner) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_CF_POINTER;
    *out = nullptr;
    return m_owner->QueryInterface(iid, out);
  }
  unsigned long AddRef() override { return m_owner->AddRef(); }
  unsigned long Release() override { return m_owner->Release(); }
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long, unsigned long type, unsigned long requestKey,
                       IGXBuffer* buffer, unsigned long) override {
    return m_owner->OnRecvBuffer(connection, type, requestKey, buffer);
  }

 private:
  Owner* m_owner;
};

// The owner's place in the protocol manager: Add takes the connection
// manager into the owner's holder (IGXConnMgrClient) and adds the face for
// the kind; Remove takes the face out again. HandOff asks the manager to
// have another thread receive on the connection whose message the calling
// thread is dispatching (IGXProtHandOff): GX_OK, and the caller may run
// long work before it returns; otherwise it must not block.
class ProtRegistration {
 public:
  void Add(IGXObject* owner, IGXContext* context, IGXProt* face, unsigned long kind);
  void Remove();
  HRESULT HandOff(IGXConn* connection);

 private:
  std::mutex m_mutex;
  GXPtr<IGXProtMgr> m_protocols;
  GXPtr<IGXProtHandOff> m_handOff;
  unsigned long m_cookie = 0;
};

// The dotted text of an address in host order.
std::string AddressText(uint32_t host);

}  // namespace gx::ae
