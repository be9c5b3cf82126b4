// GXSessionGroup (the sessions of one application) and GXSession2core (a
// handle on one session: its state handle, its cached data and the
// application event its expiry triggers). Both are views on state nodes.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "gx/basic.h"
#include "gx/dsync.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/security.h"
#include "gx/state.h"

class GXSessionModule;

class GXSessionGroup final : public IGXSessionGroup {
 public:
  GXSessionGroup(GXSessionModule* module, std::string application);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetSession(const char* id, IGXSessionIDGen* generator, unsigned long, IGXSession** out) override;
  HRESULT CreateSession(unsigned long flags, unsigned long timeout, IGXSessionIDGen* generator, const char* id,
                        IGXSession** out) override;
  HRESULT DestroySession(const char* id, IGXSessionIDGen* generator) override;
  HRESULT EnumSessions(IGXEnumObject** out) override;
  HRESULT GetGroupApp(char* buffer, unsigned long length) override;
  HRESULT OperateSessions(unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateSessionWithCB(unsigned long flags, unsigned long timeout, IGXSessionIDGen* generator,
                              const char* id, const char* eventName, unsigned long cbWhenFlag,
                              IGXSession** out) override;
  HRESULT GetSessionCount(unsigned long flags, unsigned long* out) override;

 private:
  ~GXSessionGroup() = default;
  // The application's node, kept from the first look-up: its handle's node
  // calls touch no cache, so threads share it. `fresh` looks it up again
  // (an operation on the kept one failed: it may have been removed).
  HRESULT Root(GXPtr<IGXState2>* out, bool fresh = false);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXModuleSession> m_module;
  GXSessionModule* m_owner;
  std::string m_application;
  std::mutex m_rootMutex;
  GXPtr<IGXState2> m_root;
};

class GXSession2core final : public IGXSession, public IGXLock {
 public:
  // `event`: the event of a session just made (looked up); nullopt with
  // lookedUp false for a session found.
  GXSession2core(GXSessionModule* module, IGXSessionGroup* group, std::string application, IGXState2* state,
                 std::optional<std::string> event, bool lookedUp);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetSessionData(IGXValList** out) override;
  HRESULT SetSessionData(IGXValList* data) override;
  HRESULT GetSessionID(char* buffer, unsigned long length) override;
  HRESULT GetSessionTimeout(unsigned long* out) override;
  HRESULT GetSessionFlags(unsigned long* out) override;
  HRESULT GetSessionApp(char* buffer, unsigned long length) override;
  HRESULT SaveSession(unsigned long) override;

  HRESULT Lock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT Unlock(unsigned long mode, uint8_t* data, unsigned long length) override;
  HRESULT ChangeMode(unsigned long from, unsigned long to, uint8_t* data, unsigned long length) override;

 private:
  ~GXSession2core() = default;
  void LookUpEvent(IGXValList* list);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXModuleSession> m_module;
  GXPtr<IGXSessionGroup> m_group;
  std::string m_application;
  GXPtr<IGXState2> m_state;
  GXPtr<IGXValList> m_cache;
  std::optional<std::string> m_event;
  bool m_eventLookedUp;
};
