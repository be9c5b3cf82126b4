// GXRepositModule: Init, Uninit and the making of caches.
#include "reposit_module.h"

#include <new>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx_reposit.h"

namespace {

constexpr char kMsgDBName[] = "gxreposit";
constexpr char kEventLogName[] = "IID_IGXEventLog";
constexpr char kEventMgrName[] = "IID_IGXEventMgr";

}  // namespace

GXRepositModule::GXRepositModule()
    : m_admin("Module Reposit Basic", "provides data cache services", static_cast<IGXModuleReposit*>(this),
              nullptr) {}

// Each Uninit lowers the count by one, so the loop ends at zero even if Init calls were left
// unpaired.
GXRepositModule::~GXRepositModule() {
  while (m_initCount > 0) Uninit(nullptr);
  if (m_msgDB) m_msgDB->Release();
}

// IGXAdmin is answered with the separate object in m_admin; the other interfaces are faces of the
// module itself.
HRESULT GXRepositModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXModule, this},
                       {&IID_IGXModuleReposit, this},
                       {&IID_IGXAdmin, m_admin.get()}});
}

unsigned long GXRepositModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

// The caller gets its own reference, taken under the mutex, and can use the context after the lock
// is gone.
GXPtr<IGXContext> GXRepositModule::Context() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_context;
}

void GXRepositModule::SetClock(std::shared_ptr<GXClock> clock) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Caches made earlier keep the clock they were given.
  m_clock = std::move(clock);
}

HRESULT GXRepositModule::Init(IGXObject* context) {
  bool first;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    first = m_initCount++ == 0;
  }
  // Runs outside the mutex because Start and CreateReposit lock it themselves, and a std::mutex
  // locked twice by one thread deadlocks. Of several Init calls at once only the one that found
  // the count at 0 starts the module; the others may return before it has finished.
  if (first) Start(context);
  return GX_OK;
}

HRESULT GXRepositModule::Uninit(IGXObject*) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

void GXRepositModule::Start(IGXObject* argument) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_context = context;
  }
  // Without a context nothing is registered and no cache is made, yet Init still gives GX_OK.
  if (!context) return;
  context->SetObject(GX_MODULEREPOSIT_NAME, 0, 0, 0, static_cast<IGXModuleReposit*>(this), 0, 0, 0);
  if (!m_msgDB) GXLoadMsgDB(context.get(), kMsgDBName, 0, &m_msgDB);
  GXUnloadMsgDB(context.get(), kMsgDBName, 0);
  StartCache(context.get());
}

void GXRepositModule::StartCache(IGXContext* context) {
  GXPtr<IGXObject> object;
  if (CreateReposit(object.put()) != GX_OK) return;
  context->SetObject(GX_REPOSIT_NAME, 0, 0, 0, object.get(), 0, 0, 0);
  GXUseContext(object.get(), context, kEventLogName, &IID_IGXEventLogClient);
  GXUseContext(object.get(), context, kEventMgrName, &IID_IGXEventMgrClient);
  // Comes last, once the cache has been offered the event log and the event manager. The cast goes
  // back through IGXReposit, the same way CreateReposit turned the cache into an IGXObject.
  static_cast<GXReposit*>(static_cast<IGXReposit*>(object.get()))->Initialize();
}

HRESULT GXRepositModule::CreateReposit(IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::shared_ptr<GXClock> clock;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // Only the copy needs the mutex; the cache is built without it and shares the clock from then
    // on.
    clock = m_clock;
  }
  GXReposit* cache = nullptr;
  try {
    cache = new GXReposit(this, std::move(clock));
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  *out = static_cast<IGXReposit*>(cache);
  return GX_OK;
}
