// What both application event modules are: a module that makes its owner
// (the event manager, or the first generation's service) on its first Init,
// registers it under its context name, and has the main engine serve the
// other engines' calls of its message kind through it. The owner is built
// from its parts (context, log, messages, event manager, threads, clock);
// Stop and the module's end shut it down.
#pragma once

#include <memory>
#include <mutex>
#include <new>

#include "gx/clock.h"
#include "gx/connmgr.h"
#include "gx/context_functions.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/module_base.h"

namespace gx::ae {

// Owner: its constructor takes Parts; Init, Shutdown, Registration() and
// Protocol(). OwnerFace: the interface it is registered under.
template <class ModuleFace, class Owner, class OwnerFace, class Parts>
class GXEventModule : public GXModuleBase<ModuleFace> {
 public:
  HRESULT SetEventMgr(IGXObject* o) { return m_events.Set(o); }
  HRESULT GetEventMgr(IGXObject** out) { return m_events.GetObject(out); }
  // The clock of the owners made from now on (tests drive it beside the
  // event manager's); the real clock by default.
  void SetClock(std::shared_ptr<GXClock> clock) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_clock = std::move(clock);
  }

 protected:
  GXEventModule(const GXModuleSurface& surface, const char* contextName, unsigned long kind)
      : GXModuleBase<ModuleFace>(surface), m_contextName(contextName), m_kind(kind) {}
  ~GXEventModule() override {
    m_emc.Detach();
    if (m_owner) m_owner->Shutdown();
  }

  // The owner the first Init made, with a reference, or empty.
  GXPtr<Owner> Owned() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_owner;
  }

  // A new owner with one reference, as its OwnerFace.
  HRESULT Make(IGXObject** out) {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    Parts s;
    s.context = this->Context();
    s.log = this->EventLog();
    s.msgDB = GXPtr<IGXMsgDB>::Share(this->MsgDB());
    s.events = m_events.Get();
    if (s.context)
      GXContextGetObject(s.context.get(), "IID_IGXModuleThread", IID_IGXModuleThread, s.threads.put_void());
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      s.clock = m_clock;
    }
    Owner* owner = new (std::nothrow) Owner(std::move(s));
    if (!owner) return 0x8024000F;
    *out = static_cast<OwnerFace*>(owner);
    return GX_OK;
  }

 private:
  HRESULT Start(IGXContext* context) override {
    GXUseContext(this->Self(), context, "IID_IGXEventMgr", &IID_IGXEventMgrClient);
    GXPtr<IGXObject> object;
    if (HRESULT r = Make(object.put())) return r;
    auto owner = GXPtr<Owner>::Share(static_cast<Owner*>(static_cast<OwnerFace*>(object.get())));
    if (HRESULT r = this->Register(m_contextName, object.get())) return r;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_owner = owner;
    }
    owner->Init();  // its result is not the module's: an owner without events still answers
    // The main engine serves the other engines' calls of the kind.
    owner->Registration().Add(static_cast<OwnerFace*>(owner.get()), context, owner->Protocol(), m_kind);
    return GX_OK;
  }
  void Stop() override {
    GXPtr<Owner> owner;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      std::swap(owner, m_owner);
    }
    if (owner) owner->Shutdown();
  }
  IUnknown* Face(const GUID& iid) override { return iid == IID_IGXEventMgrClient ? &m_emc : nullptr; }

  const char* m_contextName;
  unsigned long m_kind;
  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventMgr> m_events{IID_IGXEventMgr, m_serviceMutex};
  GXHolder<GXEventModule, IGXEventMgrClient, &GXEventModule::SetEventMgr, &GXEventModule::GetEventMgr> m_emc{this};

  std::mutex m_mutex;
  std::shared_ptr<GXClock> m_clock;
  GXPtr<Owner> m_owner;
};

}  // namespace gx::ae
