/*
 * Turns a transaction context into bytes and back, and keeps track of which kit handles the
 * context must destroy. Serialize asks the kit for the data and length behind each handle;
 * Unserialize reads the items in the same order, copies each into a new[] buffer and hands it to
 * the kit with GXTxnDeleteData as the free function. A handle is replaced only after its Drop
 * method has released the old one, so the setters and Unserialize share one release path. The
 * factory makes contexts with null handles, to be filled by Unserialize or the setters.
 */
#include "txn_service_ctx.h"

#include <atomic>
#include <new>

#include "kit_calls.h"
#include "txnmgr_trace.h"

namespace {
std::atomic<unsigned long> g_deleted{0};
}

// Must stay the counterpart of the new[] in ReadBuffer. The counter is atomic, so buffers may be
// freed on several threads at once.
extern "C" void GXTxnDeleteData(void* data) {
  delete[] static_cast<uint8_t*>(data);
  ++g_deleted;
}

unsigned long GXTxnDeletedBuffers() { return g_deleted.load(); }

namespace {

constexpr unsigned kTranDataMask = 0x1 | 0x00200000;  // bit 0 or bit 21

bool TracesTranData() { return (txnmgr_traceMask & kTranDataMask) != 0; }

// A length of the stream form: 0 to 64 KiB and no more than the stream
// still holds (checked before anything is allocated).
HRESULT ReadLength(IGXInputStream* in, int32_t* length) {
  if (HRESULT hr = in->ReadInt(length)) return hr;
  uint32_t available = 0;
  // Asked after the length itself was read, so it covers only the bytes behind it. With 10 bytes
  // left, a length of 10 passes and 11 is refused; 65537 is refused however much is left.
  if (HRESULT hr = in->Available(&available)) return hr;
  if (*length < 0 || static_cast<uint32_t>(*length) > GXTxnServiceCtx::kMaxItem ||
      static_cast<uint32_t>(*length) > available)
    return GXE_NOTAVAILABLE;
  return GX_OK;
}

// Reads `length` bytes into a new buffer for the kit to adopt; null for 0.
HRESULT ReadBuffer(IGXInputStream* in, int32_t length, uint8_t** out) {
  *out = nullptr;
  if (length == 0) return GX_OK;
  auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
  if (!buffer) return GXE_OUTOFMEMORY;
  if (HRESULT hr = in->ReadBytes(buffer, static_cast<uint32_t>(length))) {
    delete[] buffer;
    return hr;
  }
  *out = buffer;
  return GX_OK;
}

HRESULT WriteItem(IGXOutputStream* out, const void* data, unsigned length) {
  if (HRESULT hr = out->WriteInt(static_cast<int32_t>(length))) return hr;
  // An empty item is its length 0 and nothing more, so `data` is not touched and may be null.
  return length ? out->WriteBytes(data, length) : GX_OK;
}

}  // namespace

GXTxnServiceCtx::GXTxnServiceCtx(tran_message_t message, tran_address_t address, tran_applId_t applId)
    : m_applId(applId), m_applIdBorrowed(true), m_address(address), m_addressBorrowed(true), m_message(message) {}

GXTxnServiceCtx::~GXTxnServiceCtx() {
  DropMessage();
  DropAddress();
  DropApplId();
}

HRESULT GXTxnServiceCtx::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSerializable, this},
                       {&IID_IGXTxnServiceCtx, this}});
}

unsigned long GXTxnServiceCtx::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// Destroys the id only when this context owns it. The borrowed flag is left as it was, so whoever
// stores a new id must set the flag too.
void GXTxnServiceCtx::DropApplId() {
  if (m_applId != TRAN_APPL_ID_NULL && !m_applIdBorrowed) GXKit().tran_ApplIdDestroy(m_applId);
  m_applId = TRAN_APPL_ID_NULL;
}

void GXTxnServiceCtx::DropAddress() {
  if (m_address != TRAN_ADDRESS_NULL && !m_addressBorrowed) GXKit().tran_AddressDestroy(m_address);
  m_address = TRAN_ADDRESS_NULL;
}

// There is no borrowed flag here: a message given to the constructor or to SetTranMesg belongs to
// the context and is destroyed with it.
void GXTxnServiceCtx::DropMessage() {
  if (m_message != TRAN_MESSAGE_NULL) GXKit().tran_MessageDestroy(m_message);
  m_message = TRAN_MESSAGE_NULL;
}

HRESULT GXTxnServiceCtx::Serialize(IGXOutputStream* out) {
  if (!out) return GXE_POINTER;
  const GXKitCalls& kit = GXKit();
  for (uint8_t b : {uint8_t{1}, uint8_t{0}, static_cast<uint8_t>(m_local ? 1 : 0)})
    if (HRESULT hr = out->WriteByte(b)) return hr;
  if (m_local) return out->WriteInt(static_cast<int32_t>(m_localTid));
  if (HRESULT hr = WriteItem(out, kit.tran_ApplIdData(m_applId), kit.tran_ApplIdLength(m_applId))) return hr;
  if (HRESULT hr = WriteItem(out, kit.tran_AddressData(m_address), kit.tran_AddressLength(m_address))) return hr;
  const unsigned length = kit.tran_MessageLength(m_message);
  if (HRESULT hr = WriteItem(out, kit.tran_MessageData(m_message), length)) return hr;
  if (TracesTranData()) GXTxnTrace(GX_TXN_TRACE_INTER, "Marshalled TRAN data size: %d\n", static_cast<int>(length));
  return GX_OK;
}

HRESULT GXTxnServiceCtx::Unserialize(IGXInputStream* in) {
  if (!in) return GXE_POINTER;
  const GXKitCalls& kit = GXKit();
  uint8_t head[3];
  for (uint8_t& b : head)
    if (HRESULT hr = in->ReadByte(&b)) return hr;
  // Checked before any member changes, so a refused header leaves the context as it was.
  if (head[2] > 1) return GXE_NOTAVAILABLE;  // neither a local context nor kit data
  m_local = static_cast<char>(head[2]);
  if (m_local) {
    int32_t tid = 0;
    if (HRESULT hr = in->ReadInt(&tid)) return hr;
    // The id crosses the stream as a signed 32-bit value and the casts keep its bits: 0xFFFFFFFF
    // is written as -1 and comes back as 0xFFFFFFFF.
    m_localTid = static_cast<uint32_t>(tid);
    return GX_OK;
  }
  int32_t length = 0;
  uint8_t* bytes = nullptr;
  // The drop must come before the flag is cleared; the other way round, a borrowed id would be
  // destroyed under its owner.
  DropApplId();
  m_applIdBorrowed = false;
  if (HRESULT hr = ReadLength(in, &length)) return hr;
  if (HRESULT hr = ReadBuffer(in, length, &bytes)) return hr;
  // For length 0 there is no buffer, the kit is not called and the handle keeps the null set by
  // the drop. A non-zero result is taken to mean that the kit did not adopt the buffer, so it is
  // freed here, outside the count of GXTxnDeleteData.
  if (bytes && kit.tran_ApplIdCons(bytes, static_cast<unsigned>(length), GXTxnDeleteData, &m_applId) != 0) {
    delete[] bytes;
    return GXE_NOTAVAILABLE;
  }
  DropAddress();
  m_addressBorrowed = false;
  if (HRESULT hr = ReadLength(in, &length)) return hr;
  if (HRESULT hr = ReadBuffer(in, length, &bytes)) return hr;
  if (bytes && kit.tran_AddressCons(bytes, static_cast<unsigned>(length), GXTxnDeleteData, &m_address) != 0) {
    delete[] bytes;
    return GXE_NOTAVAILABLE;
  }
  DropMessage();
  if (HRESULT hr = ReadLength(in, &length)) return hr;
  if (TracesTranData()) GXTxnTrace(GX_TXN_TRACE_INTER, "Unmarshalled TRAN data: %d\n", static_cast<int>(length));
  if (HRESULT hr = ReadBuffer(in, length, &bytes)) return hr;
  if (bytes && kit.tran_MessageCons(bytes, static_cast<unsigned>(length), GXTxnDeleteData, &m_message) != 0) {
    delete[] bytes;
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// `applId` points to a handle and is not the handle itself. The handle is copied but stays the
// caller's, who must keep it alive as long as this context may use it.
HRESULT GXTxnServiceCtx::SetApplId(void* applId) {
  if (!applId) return GXE_POINTER;
  DropApplId();
  m_applId = *static_cast<tran_applId_t*>(applId);
  m_applIdBorrowed = true;
  return GX_OK;
}

HRESULT GXTxnServiceCtx::SetAddress(void* address) {
  if (!address) return GXE_POINTER;
  DropAddress();
  m_address = *static_cast<tran_address_t*>(address);
  m_addressBorrowed = true;
  return GX_OK;
}

// Unlike the two setters above, this one takes the handle over: the caller must not destroy the
// message afterwards.
HRESULT GXTxnServiceCtx::SetTranMesg(void* message) {
  if (!message) return GXE_POINTER;
  DropMessage();
  m_message = *static_cast<tran_message_t*>(message);
  return GX_OK;
}

// Does not make the context local: Serialize writes this id only when SetLocalCtx has set the
// flag.
HRESULT GXTxnServiceCtx::SetLocalTid(unsigned long tid) {
  m_localTid = static_cast<uint32_t>(tid);
  return GX_OK;
}

HRESULT GXTxnServiceCtx::SetLocalCtx(char local) {
  m_local = local ? 1 : 0;
  return GX_OK;
}

HRESULT GXCFTxnServiceCtx::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IClassFactory, this},
                       {&IID_IGXObjectFactory, this}});
}

unsigned long GXCFTxnServiceCtx::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXCFTxnServiceCtx::CreateInstance(IUnknown* outer, const GUID& iid, void** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (outer) return GXE_CF_AGGREGATION;
  auto* ctx = new (std::nothrow) GXTxnServiceCtx();
  if (!ctx) return GXE_OUTOFMEMORY;
  const HRESULT hr = ctx->QueryInterface(iid, out);
  // Gives up the creating reference. After a successful query the caller's reference keeps the
  // context alive; after a failed one this deletes it.
  ctx->Release();
  return hr == GX_OK ? GX_OK : GXE_OUTOFMEMORY;
}
