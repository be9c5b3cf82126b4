// GXDriverConn: what a classic driver's connection is apart from its client
// library: its count, the hold on the module library, its module (not
// counted: the module clears its cache before it goes) and its cache entry.
// Its last Release hands it back to its cache item (or ends it when it is
// not cached); every IGXSequenceMgr asked for is a new manager that holds
// the connection. It answers the driver id of its spec, refuses connection
// information and resources, keeps the cache thresholds of its properties
// and lists them with its vendor's name, and checks the names of a trigger
// operation.
//
// The connection is its error face too (ErrorFace, whose Error() is the
// error object); the derived connection gives NewSeqMgr, BadName (the record
// of a name that is no identifier) and, where it has more, the operations it
// overrides.
//
// The members that use the module are defined below the class and made once,
// in the connection's own file (`template class GXDriverConn<...>;`); its
// header declares them made there (`extern template class ...;`), so that
// users of the connection need not see the module.
#pragma once

#include <cstdint>
#include <new>

#include "driver_kit/cache_props.h"
#include "driver_kit/cached_release.h"
#include "driver_kit/conn_cache.h"
#include "driver_kit/query_text.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/results.h"
#include "gx/value.h"

struct GXDriverConnSpec {
  unsigned long driver;         // GetDriver's answer
  const char* vendor;           // "conn_db_vendor" of the properties
  uint32_t noTriggerTable = 0;  // a trigger operation without its table
  uint32_t noTriggerName = 0;   // ... without the trigger's name
};

template <class Derived, class Module, class ErrorFace, const GXDriverConnSpec& Spec>
class GXDriverConn : public IGXDataConn, public ErrorFace {
 public:
  GXDriverConn(const GXDriverConn&) = delete;
  GXDriverConn& operator=(const GXDriverConn&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (out && iid == IID_IGXSequenceMgr) {
      IGXSequenceMgr* mgr = Self()->NewSeqMgr();  // it holds the connection
      *out = mgr;
      return mgr ? GX_OK : GXE_OUTOFMEMORY;
    }
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXDataConn*>(this)},
                         {&IID_IGXObject, static_cast<IGXDataConn*>(this)},
                         {&IID_IGXDataConn, static_cast<IGXDataConn*>(this)},
                         {&IID_IGXError, this->Error()}},
                        GX_CFDLL_CODES);
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  // The last user's release goes back to the cache item.
  unsigned long Release() override;

  HRESULT GetDriver(unsigned long* out) override {
    if (!out) return GXE_CF_FAIL;
    *out = Spec.driver;
    return GX_OK;
  }
  // GXE_CF_FAIL: the driver keeps no connection information.
  HRESULT GetConnInfo(IGXValList** out) override {
    if (out) *out = nullptr;
    return GXE_CF_FAIL;
  }
  HRESULT ReserveResource(unsigned long, IGXValList*) override { return GXE_NOTAVAILABLE; }
  HRESULT FreeResource(unsigned long, IGXValList*) override { return GXE_NOTAVAILABLE; }

  // The cache thresholds of a cached connection.
  HRESULT SetConnProps(IGXValList* properties) override;
  // The cache thresholds and the vendor's name; GXE_CF_FAIL when no list
  // can be made (Derived::NoPropsList says so).
  HRESULT GetConnProps(IGXValList** out) override;

  // The two names of a trigger operation checked: both given (logged with
  // severity 4 otherwise) and each an identifier (Derived::BadName logs
  // one that is not); GXE_POINTER with nothing run when one is wrong. A
  // member template: made only where a connection checks names, with its
  // module known.
  template <class M = Module>
  HRESULT CheckTriggerNames(const char* table, const char* name) {
    if (!table || !*table) {
      m_module->Log(Spec.noTriggerTable, 4);
      return GXE_POINTER;
    }
    if (!name || !*name) {
      m_module->Log(Spec.noTriggerName, 4);
      return GXE_POINTER;
    }
    for (const char* text : {table, name})
      if (!GXIsIdentifier(text)) {
        Self()->BadName(text);
        return GXE_POINTER;
      }
    return GX_OK;
  }

  // What the connection cache asks of its connections.
  GXCacheEntry& CacheEntry() { return m_entry; }
  unsigned long CacheRefCount() const { return m_ref.RefCount(); }
  void CacheDropToFree() { m_ref.DecrRefCount(); }
  static void CacheDestroy(Derived* conn) { delete static_cast<GXDriverConn*>(conn); }

 protected:
  GXDriverConn(Module* module, const GXCacheLogin& login);
  // The derived connection's end has closed its client connection by now.
  virtual ~GXDriverConn();

  // No record by default.
  void NoPropsList() {}
  void BadName(const char*) {}

  GXBasic m_ref;
  GXDllLock m_lock;
  Module* const m_module;  // not counted
  GXCacheEntry m_entry;

 private:
  Derived* Self() { return static_cast<Derived*>(this); }
};

template <class Derived, class Module, class ErrorFace, const GXDriverConnSpec& Spec>
GXDriverConn<Derived, Module, ErrorFace, Spec>::GXDriverConn(Module* module, const GXCacheLogin& login)
    : m_module(module) {
  m_entry.SetLogin(login);
  m_module->Stats().connectionsMade++;
  m_module->Stats().connectionsOpen++;
}

template <class Derived, class Module, class ErrorFace, const GXDriverConnSpec& Spec>
GXDriverConn<Derived, Module, ErrorFace, Spec>::~GXDriverConn() {
  m_module->Stats().connectionsOpen--;
}

template <class Derived, class Module, class ErrorFace, const GXDriverConnSpec& Spec>
unsigned long GXDriverConn<Derived, Module, ErrorFace, Spec>::Release() {
  return GXReleaseCachedConn(Self(), m_ref, m_entry, m_module, [this] { delete this; });
}

template <class Derived, class Module, class ErrorFace, const GXDriverConnSpec& Spec>
HRESULT GXDriverConn<Derived, Module, ErrorFace, Spec>::SetConnProps(IGXValList* properties) {
  GXSetCacheThresholds(m_module, m_entry, properties);
  return GX_OK;
}

template <class Derived, class Module, class ErrorFace, const GXDriverConnSpec& Spec>
HRESULT GXDriverConn<Derived, Module, ErrorFace, Spec>::GetConnProps(IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) {
    Self()->NoPropsList();
    return GXE_CF_FAIL;
  }
  GXGetCacheThresholds(m_module, m_entry, list.get());
  GXSetValListString(list.get(), "conn_db_vendor", Spec.vendor);
  *out = list.detach();
  return GX_OK;
}
