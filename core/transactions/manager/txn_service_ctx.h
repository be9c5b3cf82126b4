// GXTxnServiceCtx: the transaction state a bean call carries (service
// context id 101), and GXCFTxnServiceCtx, the factory of empty contexts
// that the receiving side fills with Unserialize.
//
// The stream form: the bytes 1 and 0 (read back unchecked), the local flag
// (1 or 0); then for a local context the local transaction id; for kit data
// the application id (a 32-bit length and its bytes), the address (the
// same) and the TRAN message (a 32-bit length, 0 when there is none, and
// its bytes). A length read back above 64 KiB, or beyond what the stream
// still holds, is refused before anything is allocated.
#pragma once

#include <cstdint>

#include "gx/basic.h"
#include "gx/factory.h"
#include "gx/module_glue.h"
#include "gx/trans.h"
#include "txkit/tran.h"

class GXTxnServiceCtx final : public IGXTxnServiceCtx {
 public:
  static constexpr uint32_t kMaxItem = 64 * 1024;

  GXTxnServiceCtx() = default;
  // From parts: the message is adopted, the address and application id are
  // borrowed.
  GXTxnServiceCtx(tran_message_t message, tran_address_t address, tran_applId_t applId);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT Serialize(IGXOutputStream* out) override;
  HRESULT Unserialize(IGXInputStream* in) override;
  HRESULT SetApplId(void* applId) override;
  void* GetApplId() override { return &m_applId; }
  HRESULT SetTranMesg(void* message) override;
  void* GetTranMesg() override { return &m_message; }
  HRESULT SetAddress(void* address) override;
  void* GetAddress() override { return &m_address; }
  HRESULT SetLocalTid(unsigned long tid) override;
  unsigned long GetLocalTid() override { return m_localTid; }
  HRESULT SetLocalCtx(char local) override;
  char GetLocalCtx() override { return m_local; }

 private:
  ~GXTxnServiceCtx();
  void DropApplId();
  void DropAddress();
  void DropMessage();

  GXBasic m_ref;
  GXDllLock m_lock;
  char m_local = 0;
  tran_applId_t m_applId = TRAN_APPL_ID_NULL;
  bool m_applIdBorrowed = false;
  tran_address_t m_address = TRAN_ADDRESS_NULL;
  bool m_addressBorrowed = false;
  tran_message_t m_message = TRAN_MESSAGE_NULL;
  uint32_t m_localTid = 0;
};

class GXCFTxnServiceCtx final : public IGXObjectFactory {
 public:
  GXCFTxnServiceCtx() { LockServer(1); }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override;
  HRESULT LockServer(char) override { return GX_OK; }

 private:
  ~GXCFTxnServiceCtx() { LockServer(0); }
  GXBasic m_ref;
  GXDllLock m_lock;
};

// The free function handed to the kit with buffers it adopts (new[]), and
// how many it has freed (for the tests).
extern "C" void GXTxnDeleteData(void* data);
unsigned long GXTxnDeletedBuffers();
