// GXModuleBase: the shape every module class shares, written once.
//
// A module declares its surface in one table near the top of its main header
// and writes only its own logic:
//
//   inline constexpr GXModuleName kRepositNames[] = {
//       {GX_MODULEREPOSIT_NAME, &IID_IGXModuleReposit},   // the module itself, by interface
//   };
//   inline constexpr GXModuleSurface kRepositSurface{
//       .ownIid = &IID_IGXModuleReposit,      // answered by QueryInterface with the module
//       .names = kRepositNames,               // registered in the context at the first Init
//       .msgDB = "gxreposit",                 // loaded by name at the first Init
//       .adminName = "Module Reposit Basic",  // its GXAdmin (null: none)
//       .adminDescription = "provides data cache services",
//   };
//
//   class GXRepositModule final : public GXModuleBase<IGXModuleReposit> {
//    public:
//     GXRepositModule() : GXModuleBase(kRepositSurface) {}
//     HRESULT CreateReposit(IGXObject** out) override;
//    private:
//     HRESULT Start(IGXContext* context) override;  // makes the cache, Register()s it
//   };
//
// What the base does:
//   Init      counts; the first Init with a context keeps the context,
//             registers the surface's names, loads the message database,
//             hands the event log to the module's holder (when the surface
//             asks for one) and calls Start. A Start that fails is logged and
//             every name registered so far is removed again. Init always
//             answers 0, as the loader expects.
//   Uninit    counts down (never below 0); the last one calls Stop (not
//             after a failed start), then lets the context go.
//   destroy   sets the count to 0 (no Stop), detaches and releases the
//             administration object, releases the context and the database.
//   QueryInterface   IUnknown, IGXObject, IGXModule and the surface's own
//             interface (the module), then the module's faces (Face), then
//             IGXEventLogClient (the holder), IGXAdmin last; codes of the
//             surface's set.
#pragma once

#include <cstdint>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/setting_rows.h"
#include "gx/sync.h"
#include "gx/word_lock.h"

// A name the module registers itself under: the context gets the module's
// answer to `iid` (the module, or one of its faces).
struct GXModuleName {
  const char* name;
  const GUID* iid;
};

struct GXModuleSurface {
  const GUID* ownIid = nullptr;                // the module's own interface (IID_IGXModuleReq ...)
  std::span<const GXModuleName> names = {};    // registered at the first Init, in order
  const char* msgDB = nullptr;                 // message database name; null: none
  const char* adminName = nullptr;             // the GXAdmin the module answers; null: none
  const char* adminDescription = nullptr;
  const GXCodeSet* codes = &GX_PLAIN_CODES;    // the library's code set
  bool eventLog = false;                       // answers IGXEventLogClient, is handed "IID_IGXEventLog"
  GXSettingTable settings = {};                // the configuration values it reads (gx/setting_rows.h)
  GXCommandTable commands = {};                // the administration commands of its own it answers
};

inline constexpr char GX_EVENTLOG_NAME[] = "IID_IGXEventLog";

template <class Interface>
class GXModuleBase : public Interface {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    const GXCodeSet& codes = *m_surface.codes;
    if (!out) return codes.nullPointer;
    *out = nullptr;
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXModule ||
        (m_surface.ownIid && iid == *m_surface.ownIid))
      found = Self();
    if (!found) found = Face(iid);
    if (!found && m_surface.eventLog && iid == IID_IGXEventLogClient) found = &m_elc;
    if (!found && iid == IID_IGXModuleStatus) found = &m_status;
    if (!found && m_admin && iid == IID_IGXAdmin) found = m_admin;
    if (!found) return codes.noInterface;
    found->AddRef();
    *out = found;
    return GX_OK;
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Init(IGXObject* argument) override {
    bool first;
    {
      std::lock_guard hold(m_mutex);
      first = m_initCount++ == 0;
    }
    if (first) Begin(argument);
    return GX_OK;
  }

  HRESULT Uninit(IGXObject*) override {
    bool last;
    {
      std::lock_guard hold(m_mutex);
      if (m_initCount == 0) return GX_OK;
      last = --m_initCount == 0;
    }
    if (!last) return GX_OK;
    if (m_started) {
      m_started = false;
      Stop();
    }
    // The context holds the module under its names (and may hold whoever
    // still holds the module): it goes here whether or not Stop let it go.
    ReleaseContext();
    return GX_OK;
  }

  // The context of the first Init, counted; empty before it.
  GXPtr<IGXContext> Context() const {
    std::lock_guard hold(m_mutex);
    return m_context;
  }
  // The surface's message database; null before the first Init or when it
  // could not be loaded (the messages then read "message 0x...").
  IGXMsgDB* MsgDB() const { return m_msgDB; }
  uint32_t InitCount() const {
    std::lock_guard hold(m_mutex);
    return m_initCount;
  }
  // The event log handed to the holder, counted, or empty.
  GXPtr<IGXEventLog> EventLog() const { return m_eventLog.Get(); }
  // The result of the last Start (0 before any).
  HRESULT StartResult() const { return m_startResult; }
  // The names registered in the context and still standing.
  std::vector<std::string> RegisteredNames() const {
    std::lock_guard hold(m_mutex);
    return m_registered;
  }

  // The event-log holder's setter and getter.
  virtual HRESULT SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }
  virtual HRESULT GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }

 protected:
  explicit GXModuleBase(const GXModuleSurface& surface) : m_surface(surface) {
    if (surface.adminName) UseAdmin(new (std::nothrow) GXAdmin(surface.adminName, surface.adminDescription, Self(), nullptr));
  }

  // The count goes to 0 without Stop: a derived module has already ended
  // by now, and its destructor does what its Stop would.
  virtual ~GXModuleBase() {
    m_initCount = 0;
    m_elc.Detach();
    UseAdmin(nullptr);
    m_eventLog.Set(nullptr);
    if (m_msgDB) m_msgDB->Release();
  }

  // The module's own start, after the surface's part; nonzero reports a
  // failure (logged; the names registered so far are removed).
  virtual HRESULT Start(IGXContext*) { return GX_OK; }
  // At the last Uninit of a started module.
  virtual void Stop() {}
  // A further interface the module answers through a face or another base
  // (the pointer converted to that interface), or null.
  virtual IUnknown* Face(const GUID&) { return nullptr; }

  // Registers `object` under `name` in the context of the first Init and
  // remembers the name. No context: GXE_NOTAVAILABLE.
  HRESULT Register(const char* name, IGXObject* object) {
    GXPtr<IGXContext> context = Context();
    if (!context) return GXE_NOTAVAILABLE;
    HRESULT hr = context->SetObject(name, 0, 0, 0, object, 0, 0, 0);
    if (hr != GX_OK) return hr;
    std::lock_guard hold(m_mutex);
    try {
      m_registered.emplace_back(name);
    } catch (const std::bad_alloc&) {
      // The name stays registered; only its removal after a failed start is lost.
    }
    return GX_OK;
  }

  // Hands the administration object to the module (taking over the
  // caller's reference): the module answers IID_IGXAdmin with it, and its
  // end detaches and releases it. Null only drops the current one.
  void UseAdmin(GXAdmin* admin) {
    if (m_admin) {
      m_admin->DetachOwner();
      m_admin->Release();
    }
    m_admin = admin;
    if (m_admin) m_admin->SetOwnerCount(&m_ref);
  }
  GXAdmin* Admin() const { return m_admin; }

  // Lets the context go; the last Uninit does it after Stop, a Stop may do
  // it earlier (the context holds the module under its names).
  void ReleaseContext() {
    GXPtr<IGXContext> old;
    std::lock_guard hold(m_mutex);
    std::swap(old, m_context);
  }

  IGXObject* Self() { return static_cast<Interface*>(this); }

 private:
  void Begin(IGXObject* argument) {
    GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
    {
      std::lock_guard hold(m_mutex);
      m_context = context;  // drops a context of an earlier start
      m_registered.clear();
    }
    if (!context) return;
    m_started = true;
    m_startResult = RegisterNames();
    if (m_surface.msgDB && !m_msgDB) {
      GXLoadMsgDB(context.get(), m_surface.msgDB, 0, &m_msgDB);
      GXUnloadMsgDB(context.get(), m_surface.msgDB, 0);  // the handle keeps the database
    }
    if (m_surface.eventLog) GXUseContext(Self(), context.get(), GX_EVENTLOG_NAME, &IID_IGXEventLogClient);
    if (m_startResult == GX_OK) m_startResult = Start(context.get());
    if (m_startResult != GX_OK) Unwind(context.get());
  }

  HRESULT RegisterNames() {
    for (const GXModuleName& n : m_surface.names) {
      void* face = nullptr;
      HRESULT hr = QueryInterface(*n.iid, &face);
      if (hr != GX_OK) return hr;
      hr = Register(n.name, static_cast<IGXObject*>(face));
      static_cast<IGXObject*>(face)->Release();
      if (hr != GX_OK) return hr;
    }
    return GX_OK;
  }

  // A failed start: said once in the log, and the context left as it was.
  void Unwind(IGXContext* context) {
    std::vector<std::string> names;
    {
      std::lock_guard hold(m_mutex);
      names.swap(m_registered);
    }
    for (const std::string& name : names) context->RemoveObject(name.c_str());
    m_started = false;
    const std::string text = std::string(m_surface.adminName ? m_surface.adminName : "module") +
                             ": start failed (" + HexCode(m_startResult) + ")";
    GXPtr<IGXEventLog> log = EventLog();
    if (!log) log = GXPtr<IGXEventLog>::Adopt(GXGetDefaultEventLog());
    if (log) log->WriteLog(GX_SEV_ERROR, 0, text.c_str());
  }

  static std::string HexCode(HRESULT code) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "0x00000000";
    for (int i = 0; i < 8; ++i) text[9 - i] = kDigits[(code >> (4 * i)) & 0xF];
    return text;
  }

  using EventLogHolder = GXHolder<GXModuleBase, IGXEventLogClient, &GXModuleBase::SetEventLog,
                                  &GXModuleBase::GetEventLog>;

  // The module's start, as its loader asks for it.
  class StatusFace final : public IGXModuleStatus {
   public:
    explicit StatusFace(GXModuleBase* owner) : m_owner(owner) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override { return m_owner->QueryInterface(iid, out); }
    unsigned long AddRef() override { return m_owner->AddRef(); }
    unsigned long Release() override { return m_owner->Release(); }
    HRESULT GetStartResult(HRESULT* result) override {
      if (!result) return m_owner->m_surface.codes->nullPointer;
      *result = m_owner->m_startResult;
      return GX_OK;
    }

   private:
    GXModuleBase* m_owner;
  };

  const GXModuleSurface& m_surface;
  GXBasic m_ref;
  GXDllLock m_lock;
  mutable GXWordLock m_mutex;  // the Init count, the context and the registered names
  uint32_t m_initCount = 0;
  bool m_started = false;      // Begin and Stop run on the loader's thread
  HRESULT m_startResult = GX_OK;
  GXPtr<IGXContext> m_context;
  std::vector<std::string> m_registered;
  IGXMsgDB* m_msgDB = nullptr;  // set once, by the first start
  GXAdmin* m_admin = nullptr;
  mutex_t m_serviceMutex;
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_serviceMutex};
  EventLogHolder m_elc{this};
  StatusFace m_status{this};
};

// A plain object of a module library with one interface of its own (an
// AppLogic, a small service): its count, its share of the library lock, and
// a QueryInterface that answers IUnknown, IGXObject and `Iid` with it.
template <class Interface, const GUID& Iid, const GXCodeSet& Codes = GX_PLAIN_CODES>
class GXObjectBase : public Interface {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&Iid, this}}, Codes);
  }
  GX_REFCOUNTED_IMPL(m_ref)

 protected:
  virtual ~GXObjectBase() = default;

 private:
  GXDllLock m_lock;
  GXBasic m_ref;
};
