// GXTMEval: a template map that evaluates every field name as an expression
// first (the evaluator registered as "IID_IGXEvalMgr") and asks the wrapped
// map only when that gives no buffer. Names with a ':' right after their
// leading letters and digits (keys of tags of unrecognised type) are never
// evaluated. Made per evaluation, used by one thread.
#pragma once

#include "gx/basic.h"
#include "gx/eval.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/template_data.h"
#include "gx/value.h"

class GXTMEval final : public IGXTemplateMap {
 public:
  // All three may be null; each is held counted.
  GXTMEval(IGXTemplateMap* map, IGXEvalMgr* evaluator, IGXValList* options);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Get(const char* name, IGXObject* data, IGXObject* reserved, IGXBuffer** value) override;

 private:
  ~GXTMEval() = default;
  // The expression's buffer value, or empty; `hr` receives the evaluation's result.
  GXPtr<IGXBuffer> Evaluate(const char* name, IGXObject* data, HRESULT* hr);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXTemplateMap> m_map;
  GXPtr<IGXEvalMgr> m_evaluator;
  GXPtr<IGXValList> m_options;
  GXPtr<IGXValList> m_results;
};
