// The entry glue that every module library compiles in: the library lock
// count, the class-factory template in its two forms, and the exported entry
// points that hand a factory to the engine's loader by class id.
//
//   inline form: GX_MODULE_ENTRY_INLINE(CLSID_X, GXCFGXXModule)
//   cfdll form:  GX_MODULE_ENTRY_CFDLL(CLSID_X, GXXCF)
//   several class ids (inline codes):
//     GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<Factory1>(id1), gx::glue::Entry<Factory2>(id2))
//
// where the factory classes are GXInlineFactory<Module> and GXCfdllFactory<Module>.
#pragma once

#include <initializer_list>
#include <new>

#include "gx/basic.h"
#include "gx/factory.h"
#include "gx/iids.h"
#include "gx/results.h"

#define GX_EXPORT __attribute__((visibility("default")))

extern "C" {
GX_EXPORT uint32_t GXDllLockInc();
GX_EXPORT uint32_t GXDllLockDec();
GX_EXPORT uint32_t GXDllCanUnload();
}

// The objects' part of the library's lock count (each library its own:
// not exported, so a library's objects never count in another's).
__attribute__((visibility("hidden"))) void GXDllLockObjects(int delta);

// Embedded in every class of a module library: counts the object's life in
// the library's lock count (what GXDllLockInc and GXDllCanUnload see).
// Copies count too.
struct GXDllLock {
  GXDllLock() { GXDllLockObjects(1); }
  GXDllLock(const GXDllLock&) { GXDllLockObjects(1); }
  GXDllLock& operator=(const GXDllLock&) = default;
  ~GXDllLock() { GXDllLockObjects(-1); }
};

namespace gx::glue {

// Result codes that differ between the two forms.
struct FactoryCodes {
  HRESULT nullPointer;
  HRESULT noInterface;
  HRESULT aggregation;
  HRESULT allocation;
  bool mapQueryFailure;  // a failed QueryInterface of the new module becomes `allocation`
};
inline constexpr FactoryCodes kInlineCodes{GXE_POINTER, GXE_NOINTERFACE, GXE_POINTER, GXE_OUTOFMEMORY, false};
inline constexpr FactoryCodes kCfdllCodes{GXE_CF_POINTER, GXE_CF_NOINTERFACE, GXE_CF_AGGREGATION, GXE_CF_FAIL, true};

// The class factory over a module class whose constructor takes no argument
// and starts its own count at 1.
template <class Module, const FactoryCodes& Codes>
class GXClassFactory : public IGXObjectFactory {
 public:
  GXClassFactory() { LockServer(1); }
  virtual ~GXClassFactory() { LockServer(0); }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return Codes.nullPointer;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IClassFactory || iid == IID_IGXObject || iid == IID_IGXObjectFactory)
      *out = static_cast<IGXObjectFactory*>(this);
    if (!*out) return Codes.noInterface;
    AddRef();
    return GX_OK;
  }
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override {
    unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out) return Codes.nullPointer;
    *out = nullptr;
    if (outer) return Codes.aggregation;
    Module* module = new (std::nothrow) Module();
    if (!module) return Codes.allocation;
    HRESULT hr = module->QueryInterface(iid, out);
    module->Release();  // the caller's reference, if any, is the only one left
    if (hr != GX_OK && Codes.mapQueryFailure) return Codes.allocation;
    return hr;
  }

  HRESULT LockServer(char lock) override {
    if (lock) GXDllLockInc(); else GXDllLockDec();
    return GX_OK;
  }

 private:
  GXBasic m_ref;
};

using FactoryCreator = IGXObjectFactory* (*)();

template <class Factory>
IGXObjectFactory* CreateFactory() { return new (std::nothrow) Factory(); }

struct ClassEntry {
  const GUID* clsid;
  FactoryCreator create;
};

// One row of a library's class table: the class id and its factory.
template <class Factory>
constexpr ClassEntry Entry(const GUID& clsid) { return {&clsid, &CreateFactory<Factory>}; }

// Inline form: wrong class id and failed creation give GXE_NOTAVAILABLE; the
// factory's own QueryInterface result is returned unchanged.
inline HRESULT GetClassObjectInline(const GUID& clsid, const GUID& iid, void** out,
                                    std::initializer_list<ClassEntry> classes) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  for (const ClassEntry& c : classes) {
    if (*c.clsid != clsid) continue;
    IGXObjectFactory* f = c.create();
    if (!f) return GXE_NOTAVAILABLE;
    HRESULT hr = f->QueryInterface(iid, out);
    f->Release();
    return hr;
  }
  return GXE_NOTAVAILABLE;
}

// cfdll form: every failure past the out-pointer check is 0x80240011.
inline HRESULT GetClassObjectCfdll(const GUID& clsid, const GUID& iid, void** out,
                                   std::initializer_list<ClassEntry> classes) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  for (const ClassEntry& c : classes) {
    if (*c.clsid != clsid) continue;
    IGXObjectFactory* f = c.create();
    if (!f) return GXE_CF_FAIL;
    HRESULT hr = f->QueryInterface(iid, out);
    f->Release();
    return hr == GX_OK ? GX_OK : GXE_CF_FAIL;
  }
  return GXE_CF_FAIL;
}

}  // namespace gx::glue

template <class Module>
using GXInlineFactory = gx::glue::GXClassFactory<Module, gx::glue::kInlineCodes>;
template <class Module>
using GXCfdllFactory = gx::glue::GXClassFactory<Module, gx::glue::kCfdllCodes>;

#define GX_MODULE_ENTRY_INLINE_MULTI(...)                                                     \
  extern "C" GX_EXPORT HRESULT GXDllGetClassFactory(const GUID& clsid, const GUID& iid, void** out) { \
    return gx::glue::GetClassObjectInline(clsid, iid, out, {__VA_ARGS__});                   \
  }                                                                                           \
  extern "C" GX_EXPORT HRESULT DllGetClassObject(const GUID& clsid, const GUID& iid, void** out) { \
    return gx::glue::GetClassObjectInline(clsid, iid, out, {__VA_ARGS__});                   \
  }

#define GX_MODULE_ENTRY_INLINE(clsid, Factory) \
  GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<Factory>(clsid))

#define GX_MODULE_ENTRY_CFDLL(clsid, Factory)                                                 \
  extern "C" GX_EXPORT HRESULT GXDllGetClassFactory(const GUID& id, const GUID& iid, void** out) { \
    return gx::glue::GetClassObjectCfdll(id, iid, out,                                       \
                                         {gx::glue::Entry<Factory>(clsid)});                   \
  }                                                                                           \
  extern "C" GX_EXPORT HRESULT DllGetClassObject(const GUID& id, const GUID& iid, void** out) { \
    return GXDllGetClassFactory(id, iid, out);                                               \
  }                                                                                           \
  extern "C" GX_EXPORT uint32_t DllCanUnloadNow() { return GXDllCanUnload(); }
