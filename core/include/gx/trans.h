// The transaction interfaces that the data-access modules use.
//
// The transaction coordinator as the data-access drivers see it: a driver
// asks the IGXTrans it is handed for IGXTransCoord and registers one
// IGXTransResource with it; the coordinator's commit asks the resource to
// Prepare (vote 0 commit, 2 read-only, anything else abort) and then to
// Commit or Rollback, and its rollback calls Rollback.
#pragma once

#include <cstdint>

#include "gx/iids.h"
#include "gx/module.h"
#include "gx/records.h"
#include "gx/serializable.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXTransResource : IGXObject {
  virtual HRESULT Prepare(unsigned long* vote) = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;

 protected:
  ~IGXTransResource() = default;
};

struct IGXTransCoord : IGXObject {
  virtual HRESULT GetStat(unsigned long which, unsigned long* out) = 0;
  virtual HRESULT Compare(IGXTransCoord* other, unsigned long* out) = 0;
  virtual HRESULT ID(unsigned long* out) = 0;
  virtual HRESULT IDTop(unsigned long* out) = 0;
  // Keeps one counted reference to `resource`, its only one. GXE_POINTER for
  // a null argument; GXE_NOTAVAILABLE when the transaction has not begun or
  // already holds a resource.
  virtual HRESULT RegisterResource(IGXObject* resource, IGXObject** out) = 0;

 protected:
  ~IGXTransCoord() = default;
};

// Votes of IGXTransResource::Prepare.
enum : unsigned long { GX_TRANS_VOTE_COMMIT = 0, GX_TRANS_VOTE_READONLY = 2 };

// The basic coordinator module, registered as "IID_IGXModuleTrans": it makes
// numbered one-resource transactions (IGXTrans, whose IGXTransCoord face the
// drivers register with). Init and Uninit are IGXModule's.
inline constexpr const char* GX_MODULE_TRANS_NAME = "IID_IGXModuleTrans";
inline constexpr GUID CLSID_GXModuleTrans_Basic =
    GX_GUID(0x3E892D00, 0x9571, 0x11CF, 0x97, 0x0C, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

struct IGXTrans;  // gx/dataaccess.h

struct IGXModuleTrans : IGXModule {
  virtual HRESULT CreateTrans(IGXTrans** out) = 0;

 protected:
  ~IGXModuleTrans() = default;
};

// ---------------------------------------------------------------------------
// The distributed transaction manager, registered in the context as
// "IID_IGXTxnMgrModule", as the data-access modules call it.

inline constexpr const char* GX_TXNMGR_MODULE_NAME = "IID_IGXTxnMgrModule";
inline constexpr const char* GX_TXNASSOCMGR_NAME = "IID_IGXTxnAssocMgr";

struct IGXTxnMgr;
struct IGXTxnAssocMgr;


// The completion listener that the JDBC-style front end registers with the
// manager (IGXTxnMgr::RegisterResource): BeforeCompletion is called with
// `ok` preset to 1 and the transaction is aborted when it comes back 0; then
// AfterCompletion, and later AfterFinish.
struct IGXTxnResource : IGXObject {
  virtual HRESULT BeforeCompletion(unsigned long tid, char* ok) = 0;
  virtual HRESULT AfterCompletion(unsigned long tid, char committed) = 0;
  virtual HRESULT AfterFinish(unsigned long tid) = 0;

 protected:
  ~IGXTxnResource() = default;
};

// The manager's one transaction listener (the association manager).
struct IGXTxnListener : IGXObject {
  virtual HRESULT BeforeCompletion(unsigned long tid) = 0;
  virtual HRESULT AfterCompletion(unsigned long tid, char committed) = 0;
  virtual HRESULT AfterFinish(unsigned long tid) = 0;

 protected:
  ~IGXTxnListener() = default;
};

struct IGXObjectId;  // gx/bean_container.h

// The association listener (the bean container's side): the completion
// events of the transaction manager, and each new association.
struct IGXTxnAssocListener : IGXTxnListener {
  virtual HRESULT AfterAssociation(unsigned long tid, IGXObjectId* oid) = 0;

 protected:
  ~IGXTxnAssocListener() = default;
};

// Which bean objects took part in which transactions.
struct IGXTxnAssocMgr : IGXObject {
  virtual HRESULT TxnAssociated(unsigned long tid, IGXObjectId* oid) = 0;
  virtual HRESULT RegisterListener(IGXTxnAssocListener* listener) = 0;
  // The object's first associated transaction; 0 when none.
  virtual HRESULT GetAssociatedTid(IGXObjectId* oid, unsigned long* tid) = 0;

 protected:
  ~IGXTxnAssocMgr() = default;
};

// Init (4) and Uninit (5) are IGXModule's.
struct IGXTxnMgrModule : IGXModule {
  // 6: the transaction service with one reference; null before Init.
  virtual HRESULT GetTxnMgr(IGXTxnMgr** out) = 0;
  virtual HRESULT GetTxnAssocMgr(IGXTxnAssocMgr** out) = 0;
  // Whether the calling thread is a handler thread of the XA request manager.
  virtual HRESULT IsXAThread(char* out) = 0;
  // 9: opens the resource managers registered so far; GXE_NOTAVAILABLE when the
  // manager is unavailable.
  virtual HRESULT FinishInit() = 0;
  virtual HRESULT IsGlblTxnSupported(char* out) = 0;
  // 11: registers an XA resource manager (before FinishInit); the manager's
  // id in `rmid`. Any failure is GXE_NOTAVAILABLE.
  virtual HRESULT RegisterResource(const char* openInfo, const char* closeInfo, void* xaSwitch,
                                   unsigned long flags, unsigned long* rmid) = 0;

 protected:
  ~IGXTxnMgrModule() = default;
};

// The transaction service. Results: 0 success, 1 no transaction, 5 failure
// unless noted.
struct IGXTxnMgr : IGXObject {
  virtual HRESULT Begin() = 0;
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;
  virtual HRESULT RollbackTid(unsigned long tid) = 0;
  virtual HRESULT Associate(unsigned long tid) = 0;
  virtual HRESULT Disassociate() = 0;
  // 10: the calling thread's global transaction, 0 when it has none.
  virtual HRESULT GetTid(unsigned long* tid) = 0;
  virtual HRESULT GetGlobalTid(unsigned long tid, tagGXGlobalTid* out) = 0;
  virtual HRESULT GetStatus(unsigned long* status) = 0;
  virtual HRESULT GetTidStatus(unsigned long tid, unsigned long* status) = 0;
  virtual HRESULT SetRollbackOnly() = 0;
  virtual HRESULT CheckIfRolledBack(unsigned long tid, char* rolledBack) = 0;
  virtual HRESULT SetTimeOut(unsigned long seconds) = 0;
  virtual HRESULT SetTxnTimeOut(unsigned long tid, unsigned long seconds) = 0;
  virtual HRESULT RegisterListener(IGXTxnListener* listener) = 0;
  // 19: keeps one completion resource with a reference, releasing the one
  // kept before (null clears it).
  virtual HRESULT RegisterResource(IGXTxnResource* resource) = 0;
  virtual HRESULT HandleTxnArrival(unsigned long tid) = 0;
  virtual HRESULT GetGlobConnCount(unsigned long* count) = 0;

 protected:
  ~IGXTxnMgr() = default;
};

// The transaction state that travels with a bean call (service-context id
// 101): for a call between engines the kit's TRAN message with the calling
// engine's kit application id and kit address, for a call inside one
// engine only the local transaction id. The Set operations take a pointer
// to a kit value (tran_applId_t, tran_message_t, tran_address_t); the
// address and application id set are borrowed (never destroyed by the
// context), the message set is the context's. The Get operations give a
// pointer to the value held, which stays the context's.
struct IGXTxnServiceCtx : IGXSerializable {
  virtual HRESULT SetApplId(void* applId) = 0;
  virtual void* GetApplId() = 0;
  virtual HRESULT SetTranMesg(void* message) = 0;
  virtual void* GetTranMesg() = 0;
  virtual HRESULT SetAddress(void* address) = 0;
  virtual void* GetAddress() = 0;
  virtual HRESULT SetLocalTid(unsigned long tid) = 0;
  virtual unsigned long GetLocalTid() = 0;
  virtual HRESULT SetLocalCtx(char local) = 0;
  virtual char GetLocalCtx() = 0;

 protected:
  ~IGXTxnServiceCtx() = default;
};
