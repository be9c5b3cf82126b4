// GXEvalMgr: the evaluator. It parses expressions (through its parse cache
// when asked), evaluates them against a data object with its registered
// functions, and stores the result for the caller. Any thread may call Eval.
#pragma once

#include <shared_mutex>
#include <vector>

#include "eval_expr.h"
#include "eval_func.h"
#include "eval_locale.h"
#include "expr_cache.h"
#include "gx/basic.h"
#include "gx/eval.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

class GXEvalModule;

class GXEvalMgr final : public IGXEvalMgr {
 public:
  // The module gives the event log and the message database to log with; a
  // null module logs nothing. One reference for the creator.
  explicit GXEvalMgr(GXEvalModule* module);

  // Answers IUnknown, IGXObject and IGXEvalMgr (cfdll codes).
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT Eval(const char* expression, unsigned long flags, unsigned long reserved1,
               unsigned short wantedType, IGXObject* data, IGXObject* output, IGXObject* reserved2,
               unsigned long reserved3, unsigned long inputs, unsigned long reserved4,
               unsigned long reserved5) override;
  HRESULT GetAdmin(IGXObject* reserved, IGXObject** out) override;

  // The parsed expression of `text`, with one reference for the caller;
  // through the cache with GX_EVAL_USECACHE.
  virtual HRESULT Parse(unsigned long flags, unsigned long reserved, const char* text, GXEvalExpr** out);
  // The newest function whose name's first `length` characters equal those
  // at `name` (so "fm" finds "fmt"), with a reference added; null when none.
  virtual GXEvalFunc* GetFunc(const char* name, unsigned long length);
  // Adds the function at the head of the list with a reference of its own.
  // The function's own name counts; `name` is not read.
  virtual HRESULT AddFunc(const char* name, GXEvalFunc* function);

  // The locale the input list's "locale" value names (the default locale
  // without one), made on its first use. Never changes the process's locale.
  const GXLocale* Locale(IGXObject* inputs);

  // Failure logging, to the module's event log (nothing without one).
  void LogParseFailure(HRESULT hr, const char* expression);
  void LogWrongType(const char* expression);
  void LogFormatFailure(HRESULT hr, tagGXDBTYPE type, const char* format);

  GXEvalExprCache& Cache() { return m_cache; }
  GXLocaleList& Locales() { return m_locales; }

 private:
  ~GXEvalMgr();
  HRESULT StoreResult(tagGXVAL& result, unsigned short wantedType, IGXObject* output, const char* expression);
  void LogFailure(const char* built, const char* appended);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXEvalModule> m_module;
  GXEvalExprCache m_cache;
  mutable std::shared_mutex m_funcLock;  // functions are looked up on every call, added rarely
  std::vector<GXEvalFunc*> m_funcs;      // oldest first; each holds a reference
  GXLocaleList m_locales;
};
