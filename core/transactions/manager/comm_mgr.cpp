// The communication manager (comm_mgr.h): kit messages to and from other
// engines as one-way messages of kind 10.
#include "comm_mgr.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/value.h"
#include "gx/bean_container.h"
#include "kit_calls.h"
#include "txn_interceptors.h"
#include "txn_service.h"
#include "txn_service_ctx.h"
#include "txnmgr_trace.h"

// The kit's callbacks are plain C functions, so SendTranData and GetApplId find the manager
// through this pointer. Init sets it and the destructor clears it.
GXTxnCommMgr* pGlblTxnCommMgr = nullptr;

namespace {

constexpr HRESULT kFail = GXE_NOTAVAILABLE;
constexpr unsigned long kOneWay = 47806;
// The top byte, 0x0A, is the message kind 10 that RegisterProtocolHandler signs up for; the low 16
// bits, 1, are what OnRecvBuffer checks.
constexpr unsigned long kTranType = 0x0A010001;
// Largest kit message and application id taken from a peer.
constexpr unsigned long kMaxTranMsg = 64 * 1024;
constexpr unsigned long kMaxApplId = 256;
// Engines whose refused messages were warned about (one line each).
constexpr size_t kRefusedKept = 4096;

constexpr unsigned kMsgs = GX_TXN_TRACE_MSGS;
constexpr unsigned kInit = GX_TXN_TRACE_INIT;

// A copy of a value list's byte block in a buffer of its own (new[]), for
// a kit value that adopts it; false when the value is missing.
bool CopyBlob(IGXValList* list, const char* name, unsigned long max, uint8_t** out, unsigned long* length) {
  const uint8_t* bytes = nullptr;
  // A block of exactly `max` bytes still passes.
  if (GXGetValListBLOB(list, name, &bytes, length) != GX_OK || *length > max) return false;
  *out = new (std::nothrow) uint8_t[*length ? *length : 1];
  // An empty block gets one byte of storage, so a null pointer can mean nothing but a failed
  // allocation.
  if (!*out) return false;
  if (*length) std::memcpy(*out, bytes, *length);
  return true;
}

// Writes the host with its highest byte first. The longest text, with a 20-digit port, takes 37
// bytes with its NUL and fits the buffer.
std::string Engine(unsigned long host, unsigned long port) {
  char text[40];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu:%lu", host >> 24 & 0xFF, host >> 16 & 0xFF, host >> 8 & 0xFF,
                host & 0xFF, port);
  return text;
}

}  // namespace

GXTxnCommMgr::GXTxnCommMgr() = default;

GXTxnCommMgr::~GXTxnCommMgr() {
  // Detaching comes first, while the members that SetObject and GetObject use still exist.
  m_holder.Detach();
  if (pGlblTxnCommMgr == this) pGlblTxnCommMgr = nullptr;
  if (m_client) m_client->Release();
  if (m_server) m_server->Release();
  if (m_localAddress) GXKit().tran_AddressDestroy(m_localAddress);
}

// Both faces share this object's count, so whichever pointer goes out, the count is taken here.
HRESULT GXTxnCommMgr::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXProt)
    *out = static_cast<IGXProt*>(this);
  else if (iid == IID_IGXConnMgrClient)
    *out = static_cast<IGXConnMgrClient*>(&m_holder);
  else
    return GXE_NOINTERFACE;
  AddRef();
  return GX_OK;
}

unsigned long GXTxnCommMgr::AddRef() { return ++m_refs; }

unsigned long GXTxnCommMgr::Release() {
  // The count is kept in a local because m_refs is gone after the delete.
  const unsigned long left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// Installs the connection manager that SendData uses, or clears it when object is null. The query
// runs before the swap, so an object without the interface leaves the present manager in place.
HRESULT GXTxnCommMgr::SetObject(IGXObject* object) {
  GXPtr<IGXConnMgr> next;
  if (object) {
    if (HRESULT hr = object->QueryInterface(IID_IGXConnMgr, next.put_void())) return hr;
  }
  // Declared outside the locked block, so the previous manager is released after m_mutex is free
  // and may call back in.
  GXPtr<IGXConnMgr> old;
  {
    std::lock_guard lock(m_mutex);
    old = std::move(m_connMgr);
    m_connMgr = std::move(next);
  }
  return GX_OK;
}

HRESULT GXTxnCommMgr::GetObject(IGXObject** out) {
  if (!out) return GXE_POINTER;
  std::lock_guard lock(m_mutex);
  *out = m_connMgr.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

// Brings the kit's communication service up first, then the handler and interceptors, which need
// the m_service and m_localAddress made here. A failing step returns at once and leaves the
// earlier ones in place.
HRESULT GXTxnCommMgr::Init(IGXContext* context, GXTxnMgr* txnMgr, IGXTxnAssocMgr* assocMgr, char global) {
  const GXKitCalls& kit = GXKit();
  m_context = GXPtr<IGXContext>::Share(context);
  m_txnMgr = GXPtr<GXTxnMgr>::Share(txnMgr);
  m_assocMgr = GXPtr<IGXTxnAssocMgr>::Share(assocMgr);
  m_global = global;
  static const char kName[] = "com.brevanta";
  // One leading byte, then the name with its NUL: sizeof kName is 13, so the block is 14 bytes
  // long.
  char familyBytes[sizeof kName + 1];
  familyBytes[0] = 3;
  std::memcpy(familyBytes + 1, kName, sizeof kName);
  tran_addressFamily_t family = nullptr;
  encina_status_t rc = kit.tran_AddressFamilyCreate(familyBytes, sizeof familyBytes, &family);
  if (rc == 0) rc = kit.tran_CommInit(&family, SendTranData, &m_service);
  // Runs before the test of rc, so the family is freed when tran_CommInit fails as well.
  if (family) kit.tran_AddressFamilyDestroy(family);
  if (rc) {
    GXTxnWarn("tran_CommInit() call failed %d\n", static_cast<int>(rc));
    return kFail;
  }
  if ((rc = kit.tran_CommServiceAlwaysSendsReply(m_service))) {
    GXTxnWarn("tran_CommServiceAlwaysSendsReply() call failed %d\n", static_cast<int>(rc));
    return kFail;
  }
  // The application id is fetched by GetApplId when the kit calls it, not by Init; SetApplId then
  // passes it on to the interceptors.
  if ((rc = kit.tran_CallDuringRestart(GetApplId, nullptr))) {
    GXTxnWarn("tran_CallDuringRestart() call failed %d\n", static_cast<int>(rc));
    return kFail;
  }
  // Set once the kit calls above have succeeded. Until then SendTranData answers kFail and
  // GetApplId does nothing.
  pGlblTxnCommMgr = this;
  m_host = GXGetThisEngineHost();
  m_port = static_cast<uint16_t>(GXGetThisEnginePort());
  // A repeated Init would otherwise leak the address made by the one before.
  if (m_localAddress) kit.tran_AddressDestroy(m_localAddress);
  m_localAddress = AddressToTranAddr(m_host, m_port);
  if (HRESULT hr = RegisterProtocolHandler()) return hr;
  if (HRESULT hr = RegisterClientInterceptor()) return hr;
  if (HRESULT hr = RegisterServerInterceptor()) return hr;
  GXUseContext(static_cast<IGXConnMgrClient*>(&m_holder), context, GX_CONNMGR_NAME, &IID_IGXConnMgrClient);
  GXTxnTrace(kInit, "CommMgr initialized.");
  return GX_OK;
}

HRESULT GXTxnCommMgr::RegisterProtocolHandler() {
  // An engine without the protocol manager has no messages from other
  // engines: its transactions stay local.
  GXPtr<IGXObject> object;
  if (m_context->GetObject(GX_PROTMGR_NAME, 0, 0, 0, object.put(), 0) != GX_OK || !object) {
    GXTxnTrace(kInit, "No protocol manager: no transactions from other engines\n");
    return GX_OK;
  }
  GXPtr<IGXProtMgr> protocols;
  if (HRESULT hr = object->QueryInterface(IID_IGXProtMgr, protocols.put_void())) return hr;
  unsigned long cookie = 0;
  // The 10 has to match the top byte of kTranType, or peers' messages would not be routed to
  // OnRecvBuffer.
  protocols->AddProt(this, 10, 0, 0, &cookie);
  GXTxnTrace(kInit, "Registered protocol handler\n");
  return GX_OK;
}

// A context that answers GX_OK without an object gives GX_OK and a null *out, so callers have to
// test both.
HRESULT GXTxnCommMgr::Lookup(const char* name, const GUID& iid, void** out) {
  *out = nullptr;
  GXPtr<IGXObject> object;
  if (HRESULT hr = m_context->GetObject(name, 0, 0, 0, object.put(), 0)) return hr;
  return object ? object->QueryInterface(iid, out) : GX_OK;
}

// An engine that serves no beans has no interceptor manager: its
// transactions go on without the bean-call interceptors.
HRESULT GXTxnCommMgr::RegisterClientInterceptor() {
  GXPtr<IGXEBInterceptorMgr> interceptors;
  if (Lookup(GX_EB_INTERCEPTOR_MGR_NAME, IID_IGXEBInterceptorMgr, interceptors.put_void()) != GX_OK ||
      !interceptors) {
    GXTxnTrace(kInit, "No bean interceptor manager: no client interceptor\n");
    return GX_OK;
  }
  GXTxnClient* client = new (std::nothrow) GXTxnClient(m_service, m_localAddress, m_txnMgr.get(), m_global);
  if (!client) return GXE_OUTOFMEMORY;
  // The id may still be unset at this point; SetApplId repeats the call when it arrives, so either
  // order works.
  client->SetApplId(m_applId);
  if (m_client) m_client->Release();
  // m_client keeps the count the object was created with; the destructor or the next registration
  // releases it.
  m_client = client;
  const HRESULT hr = interceptors->RegisterClientInterceptor("GX_TXN_CLIENT", client, 1, 1, 1);
  GXTxnTrace(kInit, "Set client interceptor\n");
  return hr;
}

HRESULT GXTxnCommMgr::RegisterServerInterceptor() {
  GXPtr<IGXEBInterceptorMgr> interceptors;
  if (Lookup(GX_EB_INTERCEPTOR_MGR_NAME, IID_IGXEBInterceptorMgr, interceptors.put_void()) != GX_OK ||
      !interceptors) {
    GXTxnTrace(kInit, "No bean interceptor manager: no server interceptor\n");
    return GX_OK;
  }
  GXPtr<IGXEBMetaMgr> meta;
  GXPtr<IGXEBMetaMethodInfo> methods;
  // Once an interceptor manager exists, the server side cannot do without the two metadata
  // services, so their absence is an error, unlike the case above.
  if (HRESULT hr = Lookup(GX_EB_META_MGR_NAME, IID_IGXEBMetaMgr, meta.put_void())) return hr;
  if (HRESULT hr = Lookup(GX_EB_METHOD_INFO_NAME, IID_IGXEBMetaMethodInfo, methods.put_void())) return hr;
  if (!meta || !methods) return kFail;
  GXTxnServer* server = new (std::nothrow)
      GXTxnServer(m_service, m_localAddress, meta.get(), methods.get(), m_txnMgr.get(), m_assocMgr.get(), m_global);
  if (!server) return GXE_OUTOFMEMORY;
  server->SetApplId(m_applId);
  if (m_server) m_server->Release();
  m_server = server;
  const HRESULT hr = interceptors->RegisterServerInterceptor("GX_TXN_SERVER", server, 1, 1, 1);
  GXTxnTrace(kInit, "Set server interceptor\n");
  return hr;
}

// Keeps the handle together with a pointer into its bytes, not a copy, so the id has to stay alive
// while SendData uses m_applIdBytes. Interceptors made later pick up m_applId when they are
// registered.
void GXTxnCommMgr::SetApplId(tran_applId_t applId) {
  const GXKitCalls& kit = GXKit();
  m_applId = applId;
  m_applIdLength = applId ? kit.tran_ApplIdLength(applId) : 0;
  m_applIdBytes = applId ? kit.tran_ApplIdData(applId) : nullptr;
  if (m_client) m_client->SetApplId(applId);
  if (m_server) m_server->SetApplId(applId);
}

extern "C" encina_status_t SendTranData(void* arg, unsigned count, tran_applId_t* applIds, tran_address_t* addresses,
                                        tran_message_t* messages) {
  GXTxnCommMgr* mgr = pGlblTxnCommMgr;
  // With no manager the kit gets a failure and so does not take the messages as sent.
  return mgr ? static_cast<encina_status_t>(mgr->SendMsg(arg, count, applIds, addresses, messages)) : kFail;
}

extern "C" void GetApplId(void*) {
  GXTxnCommMgr* mgr = pGlblTxnCommMgr;
  if (!mgr) return;
  tran_applId_t id = TRAN_APPL_ID_NULL;
  // A nonzero answer is an error; the id set before, if there is one, stays in use.
  if (GXKit().tran_ApplIdLocal(&id)) {
    GXTxnWarn("Failed to get local application id\n");
    return;
  }
  mgr->SetApplId(id);
}

// Sends messages[i] to addresses[i] in order and stops at the first failure, so the messages
// before it have already gone out when an error is returned.
HRESULT GXTxnCommMgr::SendMsg(void*, unsigned count, tran_applId_t*, tran_address_t* addresses,
                              tran_message_t* messages) {
  // Tested before the arrays, so an empty batch succeeds even with null pointers.
  if (count == 0) return GX_OK;
  if (!addresses || !messages) return kFail;
  HRESULT result = GX_OK;
  for (unsigned i = 0; i < count && result == GX_OK; ++i) {
    uint32_t host = 0;
    uint16_t port = 0;
    if (!TranAddrToAddress(addresses[i], &host, &port)) return kFail;
    unsigned length = 0;
    // The bytes still belong to the kit's message and are not freed here.
    void* bytes = TranMsgToBytes(messages[i], &length);
    result = SendData(host, port, bytes, length);
  }
  return result;
}

// Packs one kit message with this engine's host, port and application id, then sends it one way.
// OnRecvBuffer on the peer reads the same four names and insists on UI4 for the host and UI2 for
// the port, so both ends have to change together.
HRESULT GXTxnCommMgr::SendData(uint32_t host, uint16_t port, const void* bytes, unsigned length) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!buffer || !list) return GXE_OUTOFMEMORY;
  GXVALUE v{};
  v.ulVal = m_host;
  GXSetValList(list.get(), "host", GXVT_UI4, v);
  v = {};
  v.uiVal = m_port;
  GXSetValList(list.get(), "port", GXVT_UI2, v);
  GXSetValListBLOB(list.get(), "tranMsg", bytes, length);
  GXSetValListBLOB(list.get(), "applId", m_applIdBytes, m_applIdLength);
  GXPtr<IGXMarshal> marshal;
  if (HRESULT hr = list->QueryInterface(IID_IGXMarshal, marshal.put_void())) return hr;
  unsigned long size = 0;
  if (HRESULT hr = marshal->MarshalSize(&size)) return hr;
  if (size == 0) return GX_OK;
  if (HRESULT hr = buffer->Alloc(size)) return hr;
  if (HRESULT hr = marshal->Marshal(buffer->GetAddress(), size)) return hr;
  GXPtr<IGXConnMgr> connections;
  {
    std::lock_guard lock(m_mutex);
    // Copied under the lock and used outside it, so a slow connect does not block SetObject, and a
    // replaced manager lives until this send is over.
    connections = m_connMgr;
  }
  if (!connections) return kFail;
  GXPtr<IGXConn> conn;
  unsigned short made = 0;
  if (HRESULT hr = connections->MakeConn(host, port, conn.put(), &made)) return hr;
  const HRESULT sent = conn->SendBuffer(kOneWay, kTranType, 0, buffer.get(), 0);
  GXTxnTrace(kMsgs, "Sent TRAN data [%d:%d :%d]", static_cast<int>(host), static_cast<int>(port),
             static_cast<int>(length));
  return sent;
}

// Compares the sender named in the message with the engine the connection itself reports. Host and
// port must both match, and a reported port of 0 counts as no engine.
bool GXTxnCommMgr::SenderProven(IGXConn* connection, uint32_t host, uint16_t port) {
  unsigned long provenHost = 0;
  unsigned short provenPort = 0;
  const bool engine = connection && connection->GetPeerEngine(&provenHost, &provenPort) == GX_OK && provenPort != 0;
  if (engine && provenHost == host && provenPort == port) return true;
  bool first;
  {
    std::lock_guard lock(m_mutex);
    // The size test comes first: once 4096 senders are stored, new ones are still refused but no
    // longer warned about. emplace reports true just for a pair not seen before. A null connection
    // is stored as host 0, port 0, so those share one warning.
    first = m_refused.size() < kRefusedKept && m_refused.emplace(provenHost, provenPort).second;
  }
  if (first) {
    const std::string from = engine ? "engine " + Engine(provenHost, provenPort) : std::string("a connection of no engine");
    GXTxnWarn("TRAN data from %s names %s as its sender: refused\n", from.c_str(), Engine(host, port).c_str());
  }
  return false;
}

// Unpacks a peer's message, checks its type, fields and sender, rebuilds the kit's handles and
// passes them to tran_CommReceived. The checks on host, port and sender come before the first
// copy, so those refusals have nothing to free.
HRESULT GXTxnCommMgr::OnRecvBuffer(IGXConn* connection, unsigned long, unsigned long type, unsigned long,
                                   IGXBuffer* buffer, unsigned long) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return GXE_OUTOFMEMORY;
  if (!buffer || !buffer->GetAddress()) return kFail;
  GXPtr<IGXMarshal> marshal;
  if (list->QueryInterface(IID_IGXMarshal, marshal.put_void()) || marshal->UnmarshalBuffer(buffer, 0)) return kFail;
  // Type 0x0A010001 passes, and so would 0x0A020001, as bits 16 to 23 are ignored; 0x0A010002 is
  // refused.
  if ((type >> 24) != 10 || (type & 0xFFFF) != 1) return kFail;
  // All four values, of their types, or nothing reaches the kit.
  uint16_t hostType = 0, portType = 0;
  GXVALUE host{}, port{};
  // The mask removes flag bits, so just the base type is compared.
  if (GXGetValList(list.get(), "host", &hostType, &host) || (hostType & GXVT_TYPEMASK) != GXVT_UI4 ||
      GXGetValList(list.get(), "port", &portType, &port) || (portType & GXVT_TYPEMASK) != GXVT_UI2)
    return kFail;
  if (!SenderProven(connection, host.ulVal, port.uiVal)) return kFail;
  uint8_t* msgBytes = nullptr;
  uint8_t* idBytes = nullptr;
  unsigned long msgLength = 0, idLength = 0;
  if (!CopyBlob(list.get(), "tranMsg", kMaxTranMsg, &msgBytes, &msgLength)) return kFail;
  // An empty message is refused, while an empty application id is let through to the kit. msgBytes
  // has no other owner yet, so this path frees it.
  if (msgLength == 0 || !CopyBlob(list.get(), "applId", kMaxApplId, &idBytes, &idLength)) {
    delete[] msgBytes;
    return kFail;
  }
  const GXKitCalls& kit = GXKit();
  // With adopt set, the kit value owns the buffer from here and frees it through GXTxnDeleteData
  // when destroyed.
  tran_message_t message = BytesToTranMsg(msgBytes, static_cast<unsigned>(msgLength), 1);
  tran_applId_t applId = BytesToApplId(idBytes, static_cast<unsigned>(idLength), 1);
  tran_address_t sender = AddressToTranAddr(host.ulVal, port.uiVal);
  // A null handle means the buffer was not adopted and is still ours. Deleting it in the other
  // case would free it twice.
  if (!message) delete[] msgBytes;
  if (!applId) delete[] idBytes;
  GXTxnTrace(kMsgs, "Recvd TRAN data [%d:%d :%d]", static_cast<int>(host.ulVal), static_cast<int>(port.uiVal),
             static_cast<int>(msgLength));
  // Stays a failure unless all three handles exist and the kit accepts the message.
  encina_status_t rc = kFail;
  if (message && applId && sender)
    rc = kit.tran_CommReceived(m_service, &applId, &sender, &m_localAddress, &message, nullptr);
  // The handles are destroyed whether or not the kit accepted them, and the adopted buffers go
  // with them.
  if (applId) kit.tran_ApplIdDestroy(applId);
  if (message) kit.tran_MessageDestroy(message);
  if (sender) kit.tran_AddressDestroy(sender);
  return rc == 0 ? GX_OK : kFail;
}

// Builds the text form that TranAddrToAddress reads back: host and port in decimal with a space
// between. Host 1 and port 80 give "1 80".
tran_address_t GXTxnCommMgr::AddressToTranAddr(uint32_t host, uint16_t port) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%u %u", host, static_cast<unsigned>(port));
  tran_address_t address = TRAN_ADDRESS_NULL;
  // snprintf does not count the NUL, so n + 1 includes it: "1 80" is stored as 5 bytes.
  if (GXKit().tran_AddressCreate(text, static_cast<unsigned>(n + 1), &address)) return TRAN_ADDRESS_NULL;
  return address;
}

bool GXTxnCommMgr::TranAddrToAddress(tran_address_t address, uint32_t* host, uint16_t* port) {
  unsigned length = 0;
  const char* bytes = static_cast<const char*>(TranAddrToBytes(address, &length));
  // Longer input cannot come from AddressToTranAddr, whose text takes at most 17 bytes.
  if (!bytes || length == 0 || length > 64) return false;
  const std::string text(bytes, strnlen(bytes, length));  // the bytes need not end in a NUL
  unsigned h = 0, p = 0;
  // Both numbers have to parse; otherwise *host and *port keep the values they had.
  if (std::sscanf(text.c_str(), "%u %u", &h, &p) != 2) return false;
  *host = h;
  *port = static_cast<uint16_t>(p & 0xFFFF);
  return true;
}

// Without adopt the kit gets no delete function, so the bytes stay the caller's and have to be
// freed by the caller. A null result means that nothing was adopted, whatever the flag said.
tran_message_t GXTxnCommMgr::BytesToTranMsg(void* bytes, unsigned length, int adopt) {
  tran_message_t m = TRAN_MESSAGE_NULL;
  if (GXKit().tran_MessageCons(bytes, length, adopt ? GXTxnDeleteData : nullptr, &m)) return TRAN_MESSAGE_NULL;
  return m;
}

void* GXTxnCommMgr::TranMsgToBytes(tran_message_t message, unsigned* length) {
  *length = message ? GXKit().tran_MessageLength(message) : 0;
  // Points into the message, so it is valid no longer than the message; a null handle gives null
  // and length 0.
  return message ? GXKit().tran_MessageData(message) : nullptr;
}

// Wraps raw address bytes under the same ownership rule as BytesToTranMsg.
tran_address_t GXTxnCommMgr::BytesToTranAddr(void* bytes, unsigned length, int adopt) {
  tran_address_t a = TRAN_ADDRESS_NULL;
  if (GXKit().tran_AddressCons(bytes, length, adopt ? GXTxnDeleteData : nullptr, &a)) return TRAN_ADDRESS_NULL;
  return a;
}

void* GXTxnCommMgr::TranAddrToBytes(tran_address_t address, unsigned* length) {
  *length = address ? GXKit().tran_AddressLength(address) : 0;
  // Borrowed from the address; TranAddrToAddress copies the text before parsing it.
  return address ? GXKit().tran_AddressData(address) : nullptr;
}

// Follows BytesToTranMsg on ownership; OnRecvBuffer relies on the null result to know that it
// still has to free idBytes.
tran_applId_t GXTxnCommMgr::BytesToApplId(void* bytes, unsigned length, int adopt) {
  tran_applId_t id = TRAN_APPL_ID_NULL;
  if (GXKit().tran_ApplIdCons(bytes, length, adopt ? GXTxnDeleteData : nullptr, &id)) return TRAN_APPL_ID_NULL;
  return id;
}

void* GXTxnCommMgr::ApplIdToBytes(tran_applId_t applId, unsigned* length) {
  *length = applId ? GXKit().tran_ApplIdLength(applId) : 0;
  // The id keeps these bytes, so the caller must not free them.
  return applId ? GXKit().tran_ApplIdData(applId) : nullptr;
}
