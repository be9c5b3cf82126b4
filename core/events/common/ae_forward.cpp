/*
 * Carries an event call to another engine and its answer back. Call and Enumerate both run through
 * Exchange, which connects, sends one buffer and reads replies until a result ends the call. On
 * the receiving side PeerCheck decides on the connection, ParseRequest splits the request buffer
 * and SendReply builds the form that Exchange reads, so a change to the layout has to be made on
 * both sides. A Forwarder takes no lock, while PeerCheck and ProtRegistration each guard their
 * state with a mutex.
 */
#include "ae_forward.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"

namespace gx::ae {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxLoggedPeers = 1024;
constexpr size_t kMaxEngines = 4096;

// A deadline already passed still gives 2, so the conversion to unsigned never turns a negative
// remainder into a huge wait.
unsigned long MsLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left < 2 ? 2 : static_cast<unsigned long>(left);
}

}  // namespace

// Sixteen bytes hold the longest text: four parts of three digits, three dots and the zero. The
// top byte is written first.
std::string AddressText(uint32_t host) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF);
  return text;
}

// ------------------------------------------------------------- sending side

void Forwarder::LogFailed(HRESULT result, const char* name) {
  GXLogMsg(m_log, m_msgDB, m_kind.failed, GX_SEV_WARNING, 0, static_cast<long>(static_cast<uint32_t>(result)),
           AddressText(m_host), static_cast<long>(m_port), std::string(name && *name ? name : "Enum"));
}

HRESULT Forwarder::Call(IGXConnMgr* connections, const char* name, unsigned long subtype, IGXObject* payload,
                        const ReplyBody& body) {
  return Exchange(connections, name, subtype, payload, body, false);
}

HRESULT Forwarder::Enumerate(IGXConnMgr* connections, unsigned long subtype, const ReplyBody& body) {
  return Exchange(connections, "", subtype, nullptr, body, true);
}

// Connecting and each reply get the full time-out separately, so an enumeration with many replies
// may last far longer than one time-out.
HRESULT Forwarder::Exchange(IGXConnMgr* connections, const char* name, unsigned long subtype, IGXObject* payload,
                            const ReplyBody& body, bool many) {
  if (!name) name = "";
  const std::string shown = *name ? name : "Enum";
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(m_timeoutMs);
  GXPtr<IGXConn> conn;
  unsigned short made = 0;
  // Port 0, the state before SetTarget, counts as unreachable without an attempt to connect.
  if (!connections || m_port == 0 ||
      connections->MakeRequestConnWithin(m_host, m_port, m_timeoutMs, conn.put(), &made) != GX_OK || !conn) {
    GXLogMsg(m_log, m_msgDB, m_kind.noConnection, GX_SEV_WARNING, 0, AddressText(m_host), static_cast<long>(m_port),
             shown);
    return m_kind.noConnection;
  }

  // The name with its zero, then the payload's marshalled form.
  const size_t nameSize = std::strlen(name) + 1;
  unsigned long payloadSize = 0;
  GXPtr<IGXMarshal> marshal;
  if (payload && payload->QueryInterface(IID_IGXMarshal, marshal.put_void()) == GX_OK && marshal &&
      marshal->MarshalSize(&payloadSize) != GX_OK)
    payloadSize = 0;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer || buffer->Alloc(static_cast<unsigned long>(nameSize + payloadSize)) != GX_OK) return GXE_OUTOFMEMORY;
  std::memcpy(buffer->GetAddress(), name, nameSize);
  if (payloadSize && marshal->Marshal(buffer->GetAddress() + nameSize, payloadSize) != GX_OK) return GXE_NOTAVAILABLE;

  GXPtr<IGXEvent> event;
  if (HRESULT r = conn->SendBufferRequest(ForwardType(m_kind.kind, subtype), buffer.get(), event.put())) {
    LogFailed(r, name);
    return r;
  }
  buffer.reset();
  // The clock starts again here, so time spent connecting and marshalling does not shorten the
  // wait for the first reply.
  until = Clock::now() + std::chrono::milliseconds(m_timeoutMs);
  for (;;) {
    GXPtr<IGXBuffer> reply;
    unsigned long value = 0;
    HRESULT got = conn->GetNextBuffer(event.get(), MsLeft(until), reply.put(), &value);
    const bool last = got == GXCONN_S_LAST;
    if (got == GX_OK || last) {
      if (!reply) got = GXE_NOTAVAILABLE;
    }
    if (got != GX_OK && !last) {
      // A time-out leaves the request open: the answers still coming are dropped.
      if (got == GXE_CONN_TIMEOUT) conn->ForgetRequest(event.get());
      LogFailed(got, name);
      return got;
    }
    HRESULT result = GXE_NOTAVAILABLE;  // a reply without its result
    const unsigned long size = reply->GetSize();
    // A reply of 4 bytes is a result alone and never reaches body; one of 20 bytes with result
    // GX_OK hands body the 16 after it, and what body returns replaces the result.
    if (size >= 4) {
      const uint8_t* bytes = reply->GetAddress();
      result = static_cast<HRESULT>(gx::be::get32(bytes));
      if (result == GX_OK && size > 4 && body) result = body(bytes + 4, size - 4);
    }
    // A single call ends with its first reply, even one marked as having more behind it; an
    // enumeration goes on until a failure or the last reply. Ending before the last one forgets
    // the request, as after a time-out.
    if (result != GX_OK || !many || last) {
      if (!last) conn->ForgetRequest(event.get());
      if (result != GX_OK) LogFailed(result, name);
      return result;
    }
    until = Clock::now() + std::chrono::milliseconds(m_timeoutMs);  // the bound holds for each reply
  }
}

// ----------------------------------------------------------- receiving side

HRESULT ParseRequest(unsigned long type, IGXBuffer* buffer, ForwardedRequest* out) {
  if (!buffer || !out) return GXE_NOTAVAILABLE;
  const uint8_t* bytes = buffer->GetAddress();
  const size_t size = buffer->GetSize();
  // The search is bounded by the buffer's size, so a name without its zero is refused instead of
  // being read past the end. A zero in the first byte is the empty name of an enumeration.
  const void* zero = size && bytes ? std::memchr(bytes, 0, size) : nullptr;
  if (!zero) return GXE_NOTAVAILABLE;
  const size_t nameSize = static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes);
  try {
    out->name.assign(reinterpret_cast<const char*>(bytes), nameSize);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // The payload points into the buffer, so it is valid only as long as the caller keeps that
  // buffer; the name is a copy. With a 2-byte name in a buffer of 8 bytes, the payload starts at
  // offset 3 and has 5 bytes.
  out->payload = bytes + nameSize + 1;
  out->payloadSize = size - nameSize - 1;
  out->subtype = type & 0xFFFFu;
  return GX_OK;
}

HRESULT SendReply(IGXConn* connection, unsigned long requestKey, unsigned long type, HRESULT result,
                  IGXObject* object, bool more) {
  if (!connection) return GXE_NOTAVAILABLE;
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  if (!buffer) return GXE_OUTOFMEMORY;
  unsigned long size = 0;
  GXPtr<IGXMarshal> marshal;
  // An object that cannot be marshalled stops the whole reply: the result is not sent without it,
  // and the caller learns of it from the return value alone.
  if (object && (object->QueryInterface(IID_IGXMarshal, marshal.put_void()) != GX_OK || !marshal ||
                 marshal->MarshalSize(&size) != GX_OK))
    return GXE_NOTAVAILABLE;
  if (buffer->Alloc(4 + size) != GX_OK || !buffer->GetAddress()) return GXE_NOTAVAILABLE;
  gx::be::put32(buffer->GetAddress(), static_cast<uint32_t>(result));
  if (size && marshal->Marshal(buffer->GetAddress() + 4, size) != GX_OK) return GXE_NOTAVAILABLE;
  return connection->SendBuffer(more ? GXCONN_MORE_REPLY : GXCONN_LAST_REPLY, type, requestKey, buffer.get(), 0);
}

// Allowed calls this with m_mutex held, which guards both the list and its generation.
bool PeerCheck::Listed(uint32_t host, uint16_t port) {
  // The instance's engines, read again when the configuration changed.
  const uint64_t generation = GXGDSGeneration();
  if (generation != m_generation) {
    // The generation was taken before the keys are read, so a change made during the reading is
    // noticed at the next call. If the ENG key cannot be opened the list stays empty, and peers
    // are refused until the generation changes again.
    m_generation = generation;
    m_engines.clear();
    GXPtr<IGXGDSKey> instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(nullptr));
    GXPtr<IGXGDSKey> engines;
    if (instance && instance->GetSubKey("ENG", engines.put()) == GX_OK && engines) {
      for (unsigned long index = 0; m_engines.size() < kMaxEngines; ++index) {
        char name[256];
        unsigned long size = sizeof name;
        if (engines->EnumSubKeys(index, name, &size) != GX_OK) break;
        GXPtr<IGXGDSKey> engine;
        char text[256];
        unsigned long number = 0;
        // An entry without a Host, or with a Port outside 1 to 65535, is passed over; the entries
        // after it are still read.
        if (engines->GetSubKey(name, engine.put()) != GX_OK || !engine ||
            GXGDSGetKeyValueString(engine.get(), "Host", text, sizeof text) != GX_OK ||
            GXGDSGetKeyValueLong(engine.get(), "Port", &number) != GX_OK || number == 0 || number > 0xFFFF)
          continue;
        if (const uint32_t address = GXHostStringToINET(text))
          m_engines.emplace_back(address, static_cast<uint16_t>(number));
      }
    }
    // The binary search below depends on this order: by host first, then by port.
    std::sort(m_engines.begin(), m_engines.end());
  }
  return std::binary_search(m_engines.begin(), m_engines.end(), std::make_pair(host, port));
}

bool PeerCheck::Allowed(IGXConn* connection, IGXEventLog* log, IGXMsgDB* msgDB) {
  unsigned long host = 0;
  unsigned short port = 0;
  const bool engine = connection && connection->GetPeerEngine(&host, &port) == GX_OK && port != 0;
  // Connections without a proven engine share the pair 0, 0, so together they are logged once.
  const auto peer = std::make_pair(engine ? static_cast<uint32_t>(host) : 0u, engine ? port : uint16_t{0});
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (engine && Listed(peer.first, peer.second)) return true;
    // A peer already in the set is refused without another log line. Once the set holds 1024
    // peers, new ones are refused silently too, which bounds both memory and log.
    if (m_logged.size() >= kMaxLoggedPeers || !m_logged.insert(peer).second) return false;
  }
  GXLogMsg(log, msgDB, m_refusedId, GX_SEV_WARNING, 0, AddressText(peer.first), static_cast<long>(peer.second));
  return false;
}

void ProtRegistration::Add(IGXObject* owner, IGXContext* context, IGXProt* face, unsigned long kind) {
  GXUseContext(owner, context, GX_CONNMGR_NAME, &IID_IGXConnMgrClient);
  GXPtr<IGXProtMgr> protocols;
  GXContextGetObject(context, GX_PROTMGR_NAME, IID_IGXProtMgr, protocols.put_void());
  unsigned long cookie = 0;
  // Without a manager, or when it does not take the face, nothing is stored: on a fresh object
  // Remove then does nothing and HandOff returns GXE_NOTAVAILABLE.
  if (!protocols || protocols->AddProt(face, kind, 0, 0, &cookie) != GX_OK) return;
  GXPtr<IGXProtHandOff> handOff = protocols.as<IGXProtHandOff>(IID_IGXProtHandOff);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_protocols = std::move(protocols);
  m_handOff = std::move(handOff);
  m_cookie = cookie;
}

void ProtRegistration::Remove() {
  GXPtr<IGXProtMgr> protocols;
  GXPtr<IGXProtHandOff> handOff;  // let go after the lock
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // The swap empties the members under the lock, so of two Remove calls only one reaches
    // DelProt, and a HandOff that starts later finds no manager.
    std::swap(protocols, m_protocols);
    std::swap(handOff, m_handOff);
  }
  if (protocols) protocols->DelProt(m_cookie);
}

HRESULT ProtRegistration::HandOff(IGXConn* connection) {
  GXPtr<IGXProtHandOff> handOff;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // The copy holds its own reference, so a Remove on another thread cannot free the object
    // during the call, which runs without the mutex.
    handOff = m_handOff;
  }
  return handOff ? handOff->HandOff(connection) : GXE_NOTAVAILABLE;
}

}  // namespace gx::ae
