// GXRepositModule: the result cache module. Its first Init registers, in
// the context:
//
//   "IID_IGXModuleReposit"   the module itself
//   "IID_IGXReposit"         the engine's cache, given the event log
//                            ("IID_IGXEventLog") and the event manager
//                            ("IID_IGXEventMgr"), with its refresh timer
//
// The request step module looks "IID_IGXReposit" up in its own Init, so this
// module is started before it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/clock.h"
#include "gx/context.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/reposit.h"

class GXRepositModule final : public IGXModuleReposit {
 public:
  GXRepositModule();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Init(IGXObject* context) override;
  HRESULT Uninit(IGXObject* context) override;
  HRESULT CreateReposit(IGXObject** out) override;

  // The context of the first Init, counted; empty before it.
  GXPtr<IGXContext> Context() const;
  // "gxreposit"; null before the first Init or when it could not be loaded.
  IGXMsgDB* MsgDB() const { return m_msgDB; }
  // The clock that caches made from now on take their time from (the real
  // clock unless set), so that tests drive expiry and the refresh together.
  void SetClock(std::shared_ptr<GXClock> clock);

 private:
  ~GXRepositModule();
  void Start(IGXObject* argument);
  void StartCache(IGXContext* context);

  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;  // the Init count, the context and the clock
  uint32_t m_initCount = 0;
  GXPtr<IGXContext> m_context;
  std::shared_ptr<GXClock> m_clock;
  IGXMsgDB* m_msgDB = nullptr;  // set once by the first Init
  GXOwnedAdmin<GXAdmin> m_admin;
};
