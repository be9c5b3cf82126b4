// A session module of one application ("shop"), its sessions and a
// principal, for the tests of the context's session functions and of the
// AppLogic's sessions.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/security.h"
#include "gx/value.h"

namespace {

// A principal whose name is fixed, for tests that need a known user.
struct FakePrincipal final : IGXPrincipal {
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPrincipal, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT GetName(char* buffer, unsigned long size) override {
    // Five letters and the closing zero make 6 bytes. A size of 5 is refused and the buffer stays
    // as it was.
    if (size < 6) return GXE_OUTOFMEMORY;
    std::memcpy(buffer, "alice", 6);
    return GX_OK;
  }
  GXBasic ref;
};

// A session that keeps its id, its data list and a count of saves in memory, all open for tests to
// read.
struct FakeSession final : IGXSession {
  explicit FakeSession(std::string id) : id(std::move(id)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXSession, this}});
  }
  GX_REFCOUNTED_IMPL(ref)
  HRESULT GetSessionData(IGXValList** out) override {
    *out = GXPtr<IGXValList>(data).detach();
    return GX_OK;
  }
  HRESULT SetSessionData(IGXValList* given) override {
    data = GXPtr<IGXValList>::Share(given);
    return GX_OK;
  }
  HRESULT GetSessionID(char* buffer, unsigned long size) override {
    // The closing zero must fit too: "s1" needs 3 bytes, so a size of 2 is refused and nothing is
    // copied.
    if (!buffer || id.size() + 1 > size) return GXE_OUTOFMEMORY;
    std::memcpy(buffer, id.c_str(), id.size() + 1);
    return GX_OK;
  }
  // This and the next two succeed without writing their output, so the caller's variables keep
  // what they held.
  HRESULT GetSessionTimeout(unsigned long*) override { return GX_OK; }
  HRESULT GetSessionFlags(unsigned long*) override { return GX_OK; }
  HRESULT GetSessionApp(char*, unsigned long) override { return GX_OK; }
  HRESULT SaveSession(unsigned long) override {
    ++saves;
    return GX_OK;
  }
  GXBasic ref;
  std::string id;
  int saves = 0;
  GXPtr<IGXValList> data;
};

// One group per application "shop", holding the session "s1" and those it
// made; it records the last arguments it was given.
struct FakeSessionModule final : IGXModuleSession, IGXSessionGroup {
  // The group interface is not listed; it is reached through GetSessionGroup.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, static_cast<IGXModuleSession*>(this)},
                                   {&IID_IGXModuleSession, static_cast<IGXModuleSession*>(this)}});
  }
  // Module and group are one object with one count, so holding the group also keeps the module
  // alive.
  unsigned long AddRef() override { return ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }
  HRESULT Init(IGXObject*) override { return GX_OK; }
  HRESULT Uninit(IGXObject*) override { return GX_OK; }
  HRESULT GetSessionGroup(const char* application, IGXSessionGroup** out) override {
    *out = nullptr;
    if (std::string(application) != "shop") return GXE_NOTAVAILABLE;
    // The reference for the caller, who gets this same object as the group and must release it.
    AddRef();
    *out = this;
    return GX_OK;
  }
  HRESULT EnumSessionGroups(IGXEnumObject**) override { return GXE_NOTAVAILABLE; }
  HRESULT OperateSessionGroups(unsigned long) override { return GXE_NOTAVAILABLE; }

  // Sessions made here are searched first and returned as the same object each time. If two share
  // an id, the earlier one is found.
  HRESULT GetSession(const char* id, IGXSessionIDGen*, unsigned long flags, IGXSession** out) override {
    lastFlags = flags;
    for (const GXPtr<IGXSession>& kept : sessions)
      if (static_cast<FakeSession*>(kept.get())->id == id) {
        *out = GXPtr<IGXSession>(kept).detach();
        return GX_OK;
      }
    *out = std::string(id) == "s1" ? new FakeSession(id) : nullptr;
    return *out ? GX_OK : GXE_NOTAVAILABLE;
  }
  HRESULT CreateSession(unsigned long, unsigned long timeout, IGXSessionIDGen* ids, const char* id,
                        IGXSession** out) override {
    // The empty event marks a plain creation; CreateSessionWithCB records "(null)" for a null
    // event, so lastEvent tells the two apart.
    return Made(timeout, ids, id, "", 0, out);
  }
  // Only notes the id. The session stays in the list, so GetSession still finds it and the count
  // does not fall.
  HRESULT DestroySession(const char* id, IGXSessionIDGen* ids) override {
    lastIds = ids;
    destroyed.push_back(id);
    return GX_OK;
  }
  HRESULT EnumSessions(IGXEnumObject**) override { return GXE_NOTAVAILABLE; }
  HRESULT GetGroupApp(char*, unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT OperateSessions(unsigned long) override { return GXE_NOTAVAILABLE; }
  HRESULT CreateSessionWithCB(unsigned long, unsigned long timeout, IGXSessionIDGen* ids, const char* id,
                              const char* event, unsigned long when, IGXSession** out) override {
    return Made(timeout, ids, id, event ? event : "(null)", when, out);
  }
  HRESULT GetSessionCount(unsigned long flags, unsigned long* out) override {
    lastFlags = flags;
    *out = 1 + made;
    return GX_OK;
  }
  // Both ways of creating end here. The generator is recorded but not called; a null id becomes
  // "generated" instead.
  HRESULT Made(unsigned long timeout, IGXSessionIDGen* ids, const char* id, std::string event, unsigned long when,
               IGXSession** out) {
    lastTimeout = timeout;
    lastIds = ids;
    lastEvent = std::move(event);
    lastWhen = when;
    ++made;
    *out = new FakeSession(id ? id : "generated");
    // Share adds a second reference for the list; the one from new belongs to the caller.
    sessions.push_back(GXPtr<IGXSession>::Share(*out));  // found again by its id
    return GX_OK;
  }

  GXBasic ref;
  unsigned long lastFlags = 0, lastTimeout = 0, lastWhen = 0, made = 0;
  // Holds no reference, so it serves for comparing with the generator a test passed in.
  IGXSessionIDGen* lastIds = nullptr;
  std::string lastEvent;
  std::vector<std::string> destroyed;
  std::vector<GXPtr<IGXSession>> sessions;  // those it made
};

}  // namespace
