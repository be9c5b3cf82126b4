// TxnCaller and TxnCallee (txn_remote_applogic.h).
#include "txn_remote_applogic.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "comm_mgr.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/serializable.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "txkit/comm.h"
#include "txkit/test.h"

namespace {

// The manager's communication manager, found in the loaded libtxnmanager.
GXTxnCommMgr* CommMgr() {
  // The lookup runs once, and its result, found or null, stands for the life of the process. What
  // it keeps is the address of the manager's global variable, not the value in it, so a manager
  // that sets or clears that variable later is still seen by the next call.
  static GXTxnCommMgr** global = [] {
    std::string path;
    // The callback sees each loaded object in turn. Returning 0 keeps the walk going, so if two
    // paths matched, the last would win.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          const char* name = info->dlpi_name;
          if (name && std::strstr(name, "libtxnmanager.so")) *static_cast<std::string*>(out) = name;
          return 0;
        },
        &path);
    // RTLD_NOLOAD yields a handle only for a library already in the process, so this can't bring
    // in a second copy with its own globals. The handle stays open, which keeps the library mapped
    // while `global` points into it.
    void* lib = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return lib ? static_cast<GXTxnCommMgr**>(dlsym(lib, "pGlblTxnCommMgr")) : nullptr;
  }();
  // Null means either that the library or symbol was not found or that its pointer is not set. The
  // Execute methods below then answer GXE_POINTER.
  return global ? *global : nullptr;
}

// Copies the bytes, so the result stays good after the kit handle they came from is destroyed.
// Null data gives an empty string whatever the length.
std::string Bytes(const void* data, unsigned length) {
  return data ? std::string(static_cast<const char*>(data), length) : std::string();
}

// A transaction service context of kit data in its stream form.
std::string Context(const std::string& applId, const std::string& address, const std::string& message) {
  auto out = GXPtr<GXBufferOutputStream>::Adopt(new GXBufferOutputStream());
  // Three lead bytes 1, 0, 0, then each item as its length and its bytes; an empty item is a
  // length of 0 alone. ReadContext must take the items in this same order.
  out->WriteByte(1);
  out->WriteByte(0);
  out->WriteByte(0);
  for (const std::string* item : {&applId, &address, &message}) {
    out->WriteInt(static_cast<int32_t>(item->size()));
    if (!item->empty()) out->WriteBytes(item->data(), static_cast<uint32_t>(item->size()));
  }
  return std::string(out->bytes.begin(), out->bytes.end());
}

// Returns false on a short or malformed context. The outputs may then be partly filled, so use
// them only after true.
bool ReadContext(const std::string& bytes, std::string* applId, std::string* address, std::string* message) {
  auto in = GXPtr<GXBufferInputStream>::Adopt(
      new GXBufferInputStream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  uint8_t b[3];
  for (uint8_t& x : b)
    if (in->ReadByte(&x)) return false;
  if (b[2] != 0) return false;
  for (std::string* item : {applId, address, message}) {
    int32_t n = 0;
    uint32_t left = 0;
    // Available is asked after the length is read, so `left` counts only what follows it. Checking
    // n first keeps a bad length from sizing the string: n = 50 with 12 bytes left is refused
    // before the resize.
    if (in->ReadInt(&n) || in->Available(&left) || n < 0 || static_cast<uint32_t>(n) > left) return false;
    item->resize(static_cast<size_t>(n));
    if (n && in->ReadBytes(item->data(), static_cast<uint32_t>(n))) return false;
  }
  return true;
}

std::string LocalApplId() {
  tran_applId_t id = TRAN_APPL_ID_NULL;
  tran_ApplIdLocal(&id);
  return Bytes(tran_ApplIdData(id), tran_ApplIdLength(id));
}

std::string LocalAddress() {
  GXTxnCommMgr* mgr = CommMgr();
  tran_address_t a = mgr ? mgr->LocalAddress() : TRAN_ADDRESS_NULL;
  return Bytes(tran_AddressData(a), tran_AddressLength(a));
}

// Kit values over the bytes of a context; destroyed with the holder.
struct KitValues {
  // The handles below are built over these strings, so the strings must live as long as they do.
  // The destructor body runs before the members go, which gives that order. Don't copy a
  // KitValues: both copies would destroy the same handles.
  std::string applIdBytes, addressBytes, messageBytes;
  tran_applId_t applId = TRAN_APPL_ID_NULL;
  tran_address_t address = TRAN_ADDRESS_NULL;
  tran_message_t message = TRAN_MESSAGE_NULL;
  KitValues(std::string a, std::string d, std::string m)
      : applIdBytes(std::move(a)), addressBytes(std::move(d)), messageBytes(std::move(m)) {
    // Uses the members, since the constructor's parameters have been moved from by now.
    tran_ApplIdCons(applIdBytes.data(), static_cast<unsigned>(applIdBytes.size()), nullptr, &applId);
    tran_AddressCons(addressBytes.data(), static_cast<unsigned>(addressBytes.size()), nullptr, &address);
    tran_MessageCons(messageBytes.data(), static_cast<unsigned>(messageBytes.size()), nullptr, &message);
  }
  ~KitValues() {
    tran_ApplIdDestroy(applId);
    tran_AddressDestroy(address);
    tran_MessageDestroy(message);
  }
};

// A missing field and an empty one both read as "", which the callers take as not set.
std::string Field(IGXValList* list, const char* name) {
  const char* text = nullptr;
  return GXGetValListString(list, name, &text) == GX_OK && text ? std::string(text) : std::string();
}

}  // namespace

// The request's output stream travels in its input list under "GX_stream". Without one the text is
// dropped silently.
void Answer(IGXValList* in, const std::string& text) {
  uint16_t type = 0;
  GXVALUE value{};
  GXPtr<IGXStream> stream;
  if (GXGetValList(in, "GX_stream", &type, &value) == GX_OK && value.punkVal)
    value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());
  if (stream) stream->Send(0, text.data(), text.size());
}

// Any non-zero HRESULT on the way ends the call and is returned. The request's own `status` is not
// passed on, so callers also look in `out` for what the callee put there.
HRESULT CallRemote(const GUID& classId, unsigned long host, unsigned long port, IGXValList* in, IGXValList* out) {
  GXPtr<IGXModuleReqRemote> remote;
  if (HRESULT hr = GXContextGetObject(g_context.get(), GX_MODULEREQREMOTE_NAME, IID_IGXModuleReqRemote,
                                      remote.put_void()))
    return hr;
  GXPtr<IGXObject> found;
  if (HRESULT hr = remote->FindReqMgr(host, static_cast<unsigned short>(port), found.put())) return hr;
  GXPtr<IGXRequestMgr> manager = found.as<IGXRequestMgr>(IID_IGXRequestMgr);
  if (!manager) return GXE_NOTAVAILABLE;
  GXPtr<IGXRequestAdmin> request;
  if (HRESULT hr = manager->NewRequest(classId, 0, 0, nullptr, in, out, nullptr, 0, 0, request.put()))
    return hr;
  GXPtr<IGXRequestWait> wait = request.as<IGXRequestWait>(IID_IGXRequestWait);
  unsigned long status = 0;
  return wait ? wait->SendAndWait(&status) : GXE_NOTAVAILABLE;
}

// A failed transfer still returns GX_OK; its outcome is in the answer text. Only missing input,
// service or manager gives an error here.
HRESULT TxnCaller::Execute(unsigned long, IGXObject* input, IGXObject*, IGXObject*, unsigned long, unsigned long,
                           unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in;
  GXTxnCommMgr* mgr = CommMgr();
  if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK || !g_service || !mgr)
    return GXE_POINTER;
  const std::string id = Field(in.get(), "id"), row = Field(in.get(), "row"), amount = Field(in.get(), "amount");
  // Armed before Begin, so the point is in place for all of this transaction's work.
  if (!Field(in.get(), "crash").empty()) txkit_test_crash_at(Field(in.get(), "crash").c_str());
  HRESULT hr = g_service->Begin();
  unsigned long tid = 0;
  g_service->GetTid(&tid);
  std::string failure;
  if (hr == GX_OK && !(Exec(g_rm[0], "INSERT INTO moves VALUES (" + id + ")") &&
                       Exec(g_rm[0], "UPDATE accounts SET balance = balance - " + amount + " WHERE id = " + row)))
    failure = "caller update";
  tran_message_t request = TRAN_MESSAGE_NULL;
  if (hr == GX_OK && failure.empty() && tran_CommSendingBlindRequest(static_cast<tran_tid_t>(tid), &request))
    failure = "no request message";
  if (hr == GX_OK && failure.empty()) {
    // The call away: the thread leaves the transaction until the reply.
    const std::string ctx =
        Context(LocalApplId(), LocalAddress(), Bytes(tran_MessageData(request), tran_MessageLength(request)));
    g_service->Disassociate();
    auto callIn = GXPtr<IGXValList>::Adopt(GXCreateValList());
    auto callOut = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListBLOB(callIn.get(), "ctx", ctx.data(), ctx.size());
    // Absent fields go over as empty strings, which the callee reads as not set.
    for (const char* name : {"id", "row", "amount", "fail"})
      GXSetValListString(callIn.get(), name, Field(in.get(), name).c_str());
    // Renamed on the way, so that the callee arms it in its own process.
    GXSetValListString(callIn.get(), "crash", Field(in.get(), "calleeCrash").c_str());
    const unsigned long host = std::strtoul(Field(in.get(), "host").c_str(), nullptr, 10);
    const unsigned long port = std::strtoul(Field(in.get(), "port").c_str(), nullptr, 10);
    const HRESULT called = CallRemote(CLSID_TxnCallee, host, port, callIn.get(), callOut.get());
    // Joined again whether or not the call succeeded, before the reply is handed over and before
    // Commit.
    g_service->Associate(tid);
    const uint8_t* bytes = nullptr;
    unsigned long length = 0;
    std::string applId, address, message;
    if (called == GX_OK && GXGetValListBLOB(callOut.get(), "ctx", &bytes, &length) == GX_OK &&
        ReadContext(std::string(reinterpret_cast<const char*>(bytes), length), &applId, &address, &message)) {
      KitValues reply(applId, address, message);
      tran_address_t local = mgr->LocalAddress();
      tran_tid_t replied = 0;
      // The blind request was made without naming its receiver. The reply's sender is first tied
      // to this tid, and the reply is handed over only if that succeeds.
      if (tran_CommIdentifyBlindRequest(mgr->Service(), &reply.applId, &reply.address, &local,
                                        static_cast<tran_tid_t>(tid)) == 0)
        tran_CommReceivedReply(mgr->Service(), &reply.applId, &reply.address, &local, &reply.message, &replied);
    }
  }
  tran_MessageDestroy(request);
  if (hr == GX_OK) hr = g_service->Commit();
  // A non-zero code from Begin or Commit takes precedence over the `failure` text. When the callee
  // rolls back, `failure` is empty and Commit's code shows, as in "failed 2".
  Answer(in.get(), !failure.empty() && hr == GX_OK ? "failed " + failure
                   : hr == GX_OK                   ? std::string("committed")
                                                   : "failed " + std::to_string(hr));
  return GX_OK;
}

HRESULT TxnCallee::Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject*, unsigned long,
                           unsigned long, unsigned long, IGXObject*, IGXObject*) {
  GXPtr<IGXValList> in, out;
  GXTxnCommMgr* mgr = CommMgr();
  if (!input || input->QueryInterface(IID_IGXValList, in.put_void()) != GX_OK || !output ||
      output->QueryInterface(IID_IGXValList, out.put_void()) != GX_OK || !g_service || !mgr)
    return GXE_POINTER;
  if (!Field(in.get(), "crash").empty()) txkit_test_crash_at(Field(in.get(), "crash").c_str());
  const uint8_t* bytes = nullptr;
  unsigned long length = 0;
  std::string applId, address, message;
  if (GXGetValListBLOB(in.get(), "ctx", &bytes, &length) != GX_OK ||
      !ReadContext(std::string(reinterpret_cast<const char*>(bytes), length), &applId, &address, &message))
    return GXE_NOTAVAILABLE;
  // Used for both the import and the reply, so it must live until the reply is made.
  KitValues caller(applId, address, message);
  tran_address_t local = mgr->LocalAddress();
  tran_tid_t tid = 0;
  encina_status_t rc =
      tran_CommReceivedRequest(mgr->Service(), &caller.applId, &caller.address, &local, &caller.message, &tid);
  // Set before the early return, so the kit's status reaches the caller even when the import is
  // refused; `out` then has no "ctx".
  GXSetValListInt(out.get(), "imported", static_cast<int32_t>(rc));
  if (rc) return GX_OK;
  // This tid came from the kit, not from a Begin here, so the manager is told of it before the
  // thread joins it. Exec needs the thread to be in the transaction.
  g_service->HandleTxnArrival(tid);
  g_service->Associate(tid);
  const std::string id = Field(in.get(), "id"), row = Field(in.get(), "row"), amount = Field(in.get(), "amount");
  bool done = Exec(g_rm[0], "INSERT INTO moves VALUES (" + id + ")") &&
              Exec(g_rm[0], "UPDATE accounts SET balance = balance + " + amount + " WHERE id = " + row);
  // Exec stands left of && so that the failing statement runs even when `done` is already false.
  if (Field(in.get(), "fail") == "1") done = Exec(g_rm[0], "UPDATE no_such_table SET x = 1") && done;
  // The reply is still made after a rollback. `out` has no field for `done`, so the caller learns
  // the outcome through its Commit.
  if (!done) g_service->RollbackTid(tid);
  tran_message_t reply = TRAN_MESSAGE_NULL;
  rc = tran_CommSendingReply(mgr->Service(), &caller.applId, &caller.address, &local, tid, &reply);
  const std::string ctx = Context(LocalApplId(), LocalAddress(), Bytes(tran_MessageData(reply), tran_MessageLength(reply)));
  tran_MessageDestroy(reply);
  GXSetValListBLOB(out.get(), "ctx", ctx.data(), ctx.size());
  GXSetValListInt(out.get(), "replied", static_cast<int32_t>(rc));
  // The thread leaves without committing: the branch's outcome is settled later between the two
  // kits, when the caller commits.
  g_service->Disassociate();
  return GX_OK;
}
