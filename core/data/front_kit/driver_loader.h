// The driver modules a front end has loaded, by driver id (the id's low 12
// bits). A driver module is bound through the binder by the class id its key
// configures, asked for the front end's module interface and Init-ed once,
// on first use, and kept:
//
//   1. id 0 (in the low 12 bits)                        0x8016000A
//   2. loaded already: that module
//   3. not loaded and no load asked, no binder or no context   GXE_NOTAVAILABLE
//   4. GUID of <root>\DRIVERS\<id> missing                0x80160009
//   5. not a class id, or the null one                    0x80160008
//   6. the binder's Bind(class id, 0x10000, 0, null)      0x80160003
//   7. the object answers not the module interface        0x80160004
//   8. the module's Init(context)                         0x80160005
//
// A load runs once, under the loading lock, so that threads needing the same
// driver bind and Init it once; a driver already loaded is found without
// that lock (the table's own lock is held only to look up or add), so that
// callers do not queue behind a load that is under way.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "gx/binder.h"
#include "gx/context.h"
#include "gx/module.h"
#include "gx/ptr.h"

// One loaded driver, as the administration listing shows it.
struct GXLoadedDriver {
  unsigned long id;
  std::string name;  // NAME as read when the driver was loaded
};

class GXDriverLoader {
 public:
  static constexpr unsigned long kIdBits = 0xFFF;

  // `root` is the configuration root ("DAE", "DAE2"); `moduleIid` the
  // interface a driver module must answer. Both must outlive the loader.
  GXDriverLoader(const char* root, const GUID& moduleIid) : m_root(root), m_iid(moduleIid) {}

  // The module of `driverId` (as answered for the module interface, held as
  // its IGXModule base), loading it when `load` is nonzero. Codes above.
  HRESULT Load(unsigned long load, unsigned long driverId, IGXContext* context, IGXBinder* binder,
               GXPtr<IGXModule>* out);
  // The same, typed: Module is the interface of `moduleIid`.
  template <class Module>
  HRESULT LoadAs(unsigned long load, unsigned long driverId, IGXContext* context, IGXBinder* binder,
                 Module** out) {
    if (out) *out = nullptr;
    GXPtr<IGXModule> module;
    HRESULT hr = Load(load, driverId, context, binder, &module);
    if (hr == GX_OK && out) *out = static_cast<Module*>(module.detach());
    return hr;
  }

  // The loaded drivers by id (taken under the loading lock, so a load under
  // way is either in or out whole).
  std::vector<GXLoadedDriver> Loaded();
  size_t Count();
  // Empties the table and gives its modules to the caller (the front end's
  // last Uninit gives each its Uninit back).
  std::vector<GXPtr<IGXModule>> TakeAll();

 private:
  struct Entry {
    unsigned long id;
    GUID classId;
    std::string name;
    GXPtr<IGXModule> module;
  };
  GXPtr<IGXModule> Find(unsigned long id);
  HRESULT LoadLocked(unsigned long id, IGXContext* context, IGXBinder* binder, GXPtr<IGXModule>* out);

  const char* const m_root;
  const GUID& m_iid;
  std::mutex m_loading;              // held across a whole load
  std::shared_mutex m_tableMutex;    // held only to look up or add
  std::vector<Entry> m_entries;      // in the order loaded
};
