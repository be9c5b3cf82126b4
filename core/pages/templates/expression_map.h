// GXTMEval: a template map that evaluates every field name as an expression
// first (the evaluator registered as "IID_IGXEvalMgr") and asks the wrapped
// map only when that gives no buffer. Names with a ':' right after their
// leading letters and digits (keys of tags of unrecognised type) are never
// evaluated. A plain name is looked up in template data straight away when
// the evaluator says it would read it so (gx/eval.h, IID_IGXEvalPlainNames):
// most cells of a page are such names. Made per evaluation, used by one
// thread.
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
  // A plain name read from template data as the evaluator would read it:
  // kFound with the buffer, kAbsent when the evaluator would find nothing,
  // kAsk when only the evaluator can say.
  enum class DataAnswer { kFound, kAbsent, kAsk };
  DataAnswer FromData(const char* name, IGXObject* data, GXPtr<IGXBuffer>* buffer) const;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXTemplateMap> m_map;
  GXPtr<IGXEvalMgr> m_evaluator;
  GXPtr<IGXValList> m_options;
  GXPtr<IGXValList> m_results;
  bool m_plainNames = false;  // the evaluator reads plain names from the data
  // The data object FromData last looked at (held, so that no other object
  // can take its address), and its template-data face when plain names are
  // read from it: a page asks one object for cell after cell. One page is
  // made on one thread.
  mutable GXPtr<IGXObject> m_lastData;
  mutable GXPtr<IGXTemplateData> m_lastReadable;
};
