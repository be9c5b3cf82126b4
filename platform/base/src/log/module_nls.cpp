// The national-language module's message-database service: the database of
// a facility, found through the facility table and kept for the module's
// life so repeated look-ups do not read the file again.
#include <map>
#include <mutex>
#include <new>

#include "gx/iids.h"
#include "gx/msgdb.h"
#include "gx/object.h"
#include "gx/ptr.h"

namespace gx {
namespace {

constexpr unsigned long kFacilityMask = 0x7FF;  // bits 16 to 26 of a message id

class ModuleNLS final : public IGXModuleNLS {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModuleNLS, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetMsgDB(unsigned long facility, IGXMsgDB** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (facility > 0xFFFF) facility = (facility >> 16) & kFacilityMask;
    const char* name = GXMsgDBNameOfFacility(facility);
    if (!name) return GXE_NOTAVAILABLE;
    if (IGXMsgDB* kept = Kept(facility)) {
      *out = kept;
      return GX_OK;
    }
    GXPtr<IGXMsgDB> db;
    HRESULT hr = GXLoadMsgDB(nullptr, name, 0, db.put());
    GXUnloadMsgDB(nullptr, name, 0);
    if (hr != GX_OK) return hr;
    *out = Keep(facility, db);
    return GX_OK;
  }

 private:
  ~ModuleNLS() = default;

  // The kept database with one reference for the caller, or null.
  IGXMsgDB* Kept(unsigned long facility) {
    std::lock_guard lock(m_mutex);
    auto it = m_kept.find(facility);
    return it == m_kept.end() ? nullptr : GXPtr<IGXMsgDB>(it->second).detach();
  }

  // Keeps `db` unless another thread kept one first; returns the kept one
  // with a reference for the caller.
  IGXMsgDB* Keep(unsigned long facility, const GXPtr<IGXMsgDB>& db) {
    std::lock_guard lock(m_mutex);
    auto it = m_kept.emplace(facility, db).first;
    return GXPtr<IGXMsgDB>(it->second).detach();
  }

  GXBasic m_ref;
  std::mutex m_mutex;
  std::map<unsigned long, GXPtr<IGXMsgDB>> m_kept;
};

}  // namespace
}  // namespace gx

HRESULT GXCreateModuleNLS(IGXModuleNLS** out) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) gx::ModuleNLS();
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}
