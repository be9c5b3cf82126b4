#include "eval_module.h"

#include <new>

#include "eval_mgr.h"
#include "func_fmt.h"
#include "func_locale.h"

// An evaluator that cannot be made leaves the module without one; the
// module itself stays registered.
HRESULT GXEvalModule::Start(IGXContext* context) {
  GXPtr<IGXObject> object;
  if (CreateEvalMgr(object.put()) != GX_OK) return GX_OK;
  auto* evaluator = static_cast<GXEvalMgr*>(static_cast<IGXEvalMgr*>(object.get()));
  Register(GX_EVAL_MGR_NAME, object.get());
  // The evaluator answers no holder; it reaches the log through the module.
  GXUseContext(object.get(), context, GX_EVENTLOG_NAME, &IID_IGXEventLogClient);
  for (GXEvalFunc* f : {static_cast<GXEvalFunc*>(new (std::nothrow) GXEvalFunc_loc),
                        static_cast<GXEvalFunc*>(new (std::nothrow) GXEvalFunc_fmt)}) {
    if (!f) continue;
    evaluator->AddFunc(f->Name().c_str(), f);
    f->DecRef();
  }
  return GX_OK;
}

HRESULT GXEvalModule::CreateEvalMgr(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  GXEvalMgr* evaluator = new (std::nothrow) GXEvalMgr(this);
  if (!evaluator) return GXE_CF_FAIL;
  *out = static_cast<IGXEvalMgr*>(evaluator);
  return GX_OK;
}
