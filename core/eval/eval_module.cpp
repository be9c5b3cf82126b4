/*
 * Brings the evaluator up inside the engine's context. The first Init registers the module,
 * connects it to the event log, loads the messages and then creates and registers an evaluator
 * with its two functions; further calls only count. The evaluator keeps a reference to the module
 * and logs through it, so the event log and the messages are held here and not in the evaluator.
 */
#include "eval_module.h"

#include <new>

#include "eval_mgr.h"
#include "func_fmt.h"
#include "func_locale.h"
#include "gx/context_functions.h"
#include "gx/iids.h"

namespace {
constexpr const char* kMsgDBName = "gxeval";
}  // namespace

GXEvalModule::GXEvalModule() { mutex_init(&m_eventLogMutex); }

GXEvalModule::~GXEvalModule() {
  while (m_initCount > 0) Uninit(nullptr);
  m_elc.Detach();
  m_eventLog.Set(nullptr);
  m_msgDB.reset();
}

HRESULT GXEvalModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXModuleEval*>(this)},
                       {&IID_IGXObject, static_cast<IGXModuleEval*>(this)},
                       {&IID_IGXModule, static_cast<IGXModuleEval*>(this)},
                       {&IID_IGXModuleEval, static_cast<IGXModuleEval*>(this)},
                       {&IID_IGXEventLogClient, &m_elc}},
                      GX_CFDLL_CODES);
}

unsigned long GXEvalModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXEvalModule::Init(IGXObject* context) {
  // Start runs again if Init follows after the count has gone back to 0. Its early returns are not
  // seen here: the count rises and Init succeeds regardless.
  if (m_initCount == 0) Start(context);
  ++m_initCount;
  return GX_OK;
}

HRESULT GXEvalModule::Uninit(IGXObject*) {
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

// Failures here are not reported: the module then works without the piece
// that is missing.
void GXEvalModule::Start(IGXObject* initArgument) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(initArgument));
  if (!context) return;
  context->SetObject(GX_EVAL_MODULE_NAME, 0, 0, 0, static_cast<IGXModuleEval*>(this), 0, 0, 0);
  GXUseContext(static_cast<IGXModuleEval*>(this), context.get(), "IID_IGXEventLog", &IID_IGXEventLogClient);
  IGXMsgDB* db = nullptr;
  if (GXLoadMsgDB(context.get(), kMsgDBName, 0, &db) == GX_OK) {
    m_msgDB = GXPtr<IGXMsgDB>::Adopt(db);
    GXUnloadMsgDB(context.get(), kMsgDBName);  // the handle stays valid
  }
  StartEvaluator(context.get());
}

void GXEvalModule::StartEvaluator(IGXContext* context) {
  GXPtr<IGXObject> object;
  if (CreateEvalMgr(object.put()) != GX_OK) return;
  // CreateEvalMgr converted the pointer up through IGXEvalMgr, so it is cast back by the same
  // route.
  auto* evaluator = static_cast<GXEvalMgr*>(static_cast<IGXEvalMgr*>(object.get()));
  context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, object.get(), 0, 0, 0);
  // The evaluator answers no holder; it reaches the log through the module.
  GXUseContext(object.get(), context, "IID_IGXEventLog", &IID_IGXEventLogClient);
  // GetFunc searches from the newest entry, so the order here makes fmt the first one tried.
  for (GXEvalFunc* f : {static_cast<GXEvalFunc*>(new (std::nothrow) GXEvalFunc_loc),
                        static_cast<GXEvalFunc*>(new (std::nothrow) GXEvalFunc_fmt)}) {
    if (!f) continue;
    evaluator->AddFunc(f->Name().c_str(), f);
    // AddFunc took a reference of its own; this gives up the one from creation, also when the
    // function could not be added.
    f->DecRef();
  }
}

HRESULT GXEvalModule::CreateEvalMgr(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXEvalMgr* evaluator = new (std::nothrow) GXEvalMgr(this);
  if (!evaluator) return GXE_CF_FAIL;
  *out = static_cast<IGXEvalMgr*>(evaluator);
  return GX_OK;
}

HRESULT GXEvalModule::SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }

HRESULT GXEvalModule::GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }
