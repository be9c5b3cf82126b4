// Recording fakes of the services the transaction, state, synchroniser,
// lock and extension data natives call, made from their interfaces: each
// operation records its name and arguments (keys as hex, name lists up to
// their null entry, interfaces as "obj" or "null"), writes 1 (or "text", or
// the scripted global id) to its outs whatever its code, and answers the
// scripted code.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "gx/bean_container.h"
#include "gx/dsync.h"
#include "gx/extensions.h"
#include "gx/iids.h"
#include "gx/thread.h"
#include "gx/trans.h"
#include "recording_fake.h"

namespace jbstatetest {

// Takes a long, so chars and 16-bit values are widened and print as numbers: a char holding 1
// gives "1", not the character with that code.
inline std::string N(long v) { return std::to_string(v); }
// The null test comes first because building a std::string from a null pointer is undefined. A
// real string "null" records the same text.
inline std::string S(const char* s) { return s ? s : "null"; }
// Records presence only, so expected records need no addresses, but two different objects look the
// same.
inline std::string P(const void* p) { return p ? "obj" : "null"; }
// The bytes {0x0a, 0xff} give "0aff". Null gives "null" whatever n is, while a non-null pointer
// with n of 0 gives an empty string; otherwise n bytes must be readable.
inline std::string Hex(const uint8_t* b, unsigned long n) {
  if (!b) return "null";
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The braces matter: they build a string of two characters, high half first. Parentheses would
  // pick the constructor taking a count and a character.
  for (unsigned long i = 0; i < n; ++i) out += std::string{digits[b[i] >> 4], digits[b[i] & 15]};
  return out;
}
// A recording fake of `Main` answering IUnknown, IGXObject and `ids`, with
// the count of its references.
template <class Main, const GUID*... ids>
class FakeOf : public Main, public RecordingFake {
 public:
  // out must not be null. It is cleared before the id is looked at, so a refused id leaves null
  // there.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    // The fold is true only when iid differs from every entry of `ids`; one match makes the whole
    // condition false and the query succeeds. With no ids it is true, leaving just the two base
    // interfaces.
    if (iid != IID_IUnknown && iid != IID_IGXObject && ((iid != *ids) && ...)) return GXE_CF_NOINTERFACE;
    // Each successful query adds a reference that the caller has to release, so a leaked one stays
    // visible in refs.
    AddRef();
    *out = static_cast<Main*>(this);
    return GX_OK;
  }
  // Neither of these deletes the object, even at zero: the test owns the storage and can still
  // read refs after the last release.
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }

  // Starts at 1 for the test's own reference, so a balanced call leaves it at 1. It is signed, so
  // one release too many from zero reads as -1.
  std::atomic<long> refs{1};
};

// {"a", "b", nullptr} gives "a,b". A null list gives "null" and a list that ends at once gives an
// empty string, so the two can be told apart. Without the null entry the loop would run past the
// array.
inline std::string Join(const char* const* list) {
  if (!list) return "null";
  std::string out;
  for (; *list; ++list) out += (out.empty() ? "" : ",") + std::string(*list);
  return out;
}

// Lists both listener ids, so one object can be passed where either interface is asked for.
class FakeListener final : public FakeOf<IGXTxnAssocListener, &IID_IGXTxnListener, &IID_IGXTxnAssocListener> {
 public:
  HRESULT BeforeCompletion(unsigned long tid) override { return Record("BeforeCompletion", {N(tid)}); }
  // The flag is recorded as the number that arrived, not reduced to true or false, so a test can
  // see how a wider value was narrowed to a char.
  HRESULT AfterCompletion(unsigned long tid, char committed) override {
    return Record("AfterCompletion", {N(tid), N(committed)});
  }
  HRESULT AfterFinish(unsigned long tid) override { return Record("AfterFinish", {N(tid)}); }
  HRESULT AfterAssociation(unsigned long tid, IGXObjectId* oid) override {
    return Record("AfterAssociation", {N(tid), P(oid)});
  }

};

// The managers it hands out are null even when the scripted code is success; a test that needs a
// working manager passes a FakeTxnMgr itself.
class FakeTxnMgrModule final : public FakeOf<IGXTxnMgrModule, &IID_IGXModule, &IID_IGXTxnMgrModule> {
 public:
  // Init and Uninit are not recorded and ignore the scripted code, so they never show up among the
  // calls a test compares.
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  // The comma operator writes the out first and then returns what Record answers. The out is
  // therefore set under a scripted failure too, which shows whether a caller uses it despite the
  // code. The same form serves the other outs below, and none of them may be null.
  HRESULT GetTxnMgr(IGXTxnMgr** out) override { return *out = nullptr, Record("GetTxnMgr"); }
  HRESULT GetTxnAssocMgr(IGXTxnAssocMgr** out) override { return *out = nullptr, Record("GetTxnAssocMgr"); }
  HRESULT IsXAThread(char* out) override { return *out = 1, Record("IsXAThread"); }
  HRESULT FinishInit() override { return Record("FinishInit"); }
  HRESULT IsGlblTxnSupported(char* out) override { return *out = 1, Record("IsGlblTxnSupported"); }
  // The switch is recorded by its address through Word rather than as "obj", so a test can check
  // that the exact value came through. rmid is an out and is not recorded.
  HRESULT RegisterResource(const char* openInfo, const char* closeInfo, void* xaSwitch, unsigned long flags,
                           unsigned long* rmid) override {
    return *rmid = 1, Record("RegisterResource", {S(openInfo), S(closeInfo), Word(xaSwitch), N(flags)});
  }
  // The text %p gives depends on the platform, so an expected value should be made with this
  // function too, not written by hand.
  static std::string Word(void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
  }

};

// Keeps no transaction state: Begin does not change what GetTid or GetStatus answer, and calls may
// come in any order.
class FakeTxnMgr final : public FakeOf<IGXTxnMgr, &IID_IGXTxnMgr> {
 public:
  HRESULT Begin() override { return Record("Begin"); }
  HRESULT Commit() override { return Record("Commit"); }
  HRESULT Rollback() override { return Record("Rollback"); }
  HRESULT RollbackTid(unsigned long tid) override { return Record("RollbackTid", {N(tid)}); }
  HRESULT Associate(unsigned long tid) override { return Record("Associate", {N(tid)}); }
  HRESULT Disassociate() override { return Record("Disassociate"); }
  HRESULT GetTid(unsigned long* tid) override { return *tid = 1, Record("GetTid"); }
  // Copies the whole structure, so a test sets globalTid before the call it wants to see it in.
  HRESULT GetGlobalTid(unsigned long tid, tagGXGlobalTid* out) override {
    return *out = globalTid, Record("GetGlobalTid", {N(tid)});
  }
  HRESULT GetStatus(unsigned long* status) override { return *status = 1, Record("GetStatus"); }
  HRESULT GetTidStatus(unsigned long tid, unsigned long* status) override {
    return *status = 1, Record("GetTidStatus", {N(tid)});
  }
  HRESULT SetRollbackOnly() override { return Record("SetRollbackOnly"); }
  HRESULT CheckIfRolledBack(unsigned long tid, char* rolledBack) override {
    return *rolledBack = 1, Record("CheckIfRolledBack", {N(tid)});
  }
  HRESULT SetTimeOut(unsigned long seconds) override { return Record("SetTimeOut", {N(seconds)}); }
  HRESULT SetTxnTimeOut(unsigned long tid, unsigned long seconds) override {
    return Record("SetTxnTimeOut", {N(tid), N(seconds)});
  }
  HRESULT RegisterListener(IGXTxnListener* listener) override { return Record("RegisterListener", {P(listener)}); }
  HRESULT RegisterResource(IGXTxnResource* resource) override { return Record("RegisterResource", {P(resource)}); }
  HRESULT HandleTxnArrival(unsigned long tid) override { return Record("HandleTxnArrival", {N(tid)}); }
  HRESULT GetGlobConnCount(unsigned long* count) override { return *count = 1, Record("GetGlobConnCount"); }
  // All zero until a test fills it.
  tagGXGlobalTid globalTid{};

};

// Answers as a lock and as a node through the same pointer, so lock natives and node natives can
// be tested on one object.
class FakeNode final : public FakeOf<IGXDSyncNode, &IID_IGXLock, &IID_IGXDSyncNode> {
 public:
  // For mode 2 and the bytes 01 ab the record is "2", "01ab", "2". The length is kept separately
  // because null data gives "null" and would otherwise hide the length passed with it.
  HRESULT Lock(unsigned long mode, uint8_t* data, unsigned long length) override {
    return Record("Lock", {N(mode), Hex(data, length), N(length)});
  }
  HRESULT Unlock(unsigned long mode, uint8_t* data, unsigned long length) override {
    return Record("Unlock", {N(mode), Hex(data, length), N(length)});
  }
  HRESULT ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) override {
    return Record("ChangeMode", {N(from), N(to), Hex(data, length), N(length)});
  }
  // flags is 16 bits wide by the time it is recorded: a caller's 0x10001 shows as "1".
  HRESULT GetNode(const char* name, uint16_t flags, IGXDSyncNode** out) override {
    return *out = nullptr, Record("GetNode", {S(name), N(flags)});
  }
  HRESULT GetData(const char* const* keys, IGXValList** out) override {
    return *out = nullptr, Record("GetData", {Join(keys)});
  }
  HRESULT CreateChildNode(const char* name, IGXValList* attrs, unsigned long timeout, uint16_t options,
                          IGXDSyncNode** out) override {
    return *out = nullptr, Record("CreateChildNode", {S(name), P(attrs), N(timeout), N(options)});
  }
  HRESULT GetChildNodeByOrd(unsigned long ord, IGXDSyncNode** out) override {
    return *out = nullptr, Record("GetChildNodeByOrd", {N(ord)});
  }
  HRESULT SetData(IGXValList* attrs, uint16_t flags) override { return Record("SetData", {P(attrs), N(flags)}); }
  HRESULT RemoveNode() override { return Record("RemoveNode"); }
  HRESULT GetTimeout(unsigned long* out) override { return *out = 1, Record("GetTimeout"); }
  HRESULT GetACL(IGXObject** out) override { return *out = nullptr, Record("GetACL"); }
  HRESULT SetACL(IGXObject* acl) override { return Record("SetACL", {P(acl)}); }
  HRESULT GetOptions(unsigned long* out) override { return *out = 1, Record("GetOptions"); }
  HRESULT SetOptions(unsigned long options) override { return Record("SetOptions", {N(options)}); }
  HRESULT DeleteData(const char* const* keys) override { return Record("DeleteData", {Join(keys)}); }
  // The first argument is recorded although its name is `unused`, so a test can pin what the
  // caller passes.
  HRESULT GetChildCount(unsigned long unused, unsigned long* out) override {
    return *out = 1, Record("GetChildCount", {N(unused)});
  }
  // Arguments are recorded in the order of the signature, leaving out only the out pointer; attrs
  // shows just whether a list was given, not its contents.
  HRESULT CreateChildNodeWithCB(const char* name, IGXValList* attrs, unsigned long timeout, uint16_t options,
                                const char* cbServiceName, unsigned long cbWhenFlag, IGXDSyncNode** out) override {
    return *out = nullptr, Record("CreateChildNodeWithCB",
                                  {S(name), P(attrs), N(timeout), N(options), S(cbServiceName), N(cbWhenFlag)});
  }
  HRESULT SwapOut() override { return Record("SwapOut"); }

};

class FakeExtData final : public FakeOf<IGXModuleExtensionData, &IID_IGXModule, &IID_IGXModuleExtensionData> {
 public:
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT SaveSessionInfo(char* id, unsigned long flags, unsigned long timeout, IGXThread* thread) override {
    return Record("SaveSessionInfo", {S(id), N(flags), N(timeout), P(thread)});
  }
  // Cut to the caller's buffer: "text" needs a length of 5, a length of 3 leaves "te", and 0
  // writes nothing. The recorded length is the one passed, not the number of characters written.
  HRESULT GetSessionID(char* buffer, unsigned long length, IGXThread* thread) override {
    return std::snprintf(buffer, length, "%s", "text"), Record("GetSessionID", {N(length), P(thread)});
  }
  HRESULT GetSessionTimeout(unsigned long* out, IGXThread* thread) override {
    return *out = 1, Record("GetSessionTimeout", {P(thread)});
  }
  HRESULT GetSessionFlags(unsigned long* out, IGXThread* thread) override {
    return *out = 1, Record("GetSessionFlags", {P(thread)});
  }
  HRESULT RemoveSessionInfo(IGXThread* thread) override { return Record("RemoveSessionInfo", {P(thread)}); }

};

}  // namespace jbstatetest
