// GXEvalMgr: the evaluator. It parses expressions (through its parse cache
// when asked), evaluates them against a data object with its registered
// functions, and stores the result for the caller. Any thread may call Eval.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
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
  // The same, borrowed: functions stay until the evaluator ends. Takes no
  // lock and touches no shared count.
  GXEvalFunc* FindFunc(const char* name, unsigned long length) const;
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
  // The expression for Eval: borrowed from the thread's front cache (kept
  // alive by it while this evaluation runs) when `*borrowed` comes back
  // true, else with a reference for the caller.
  HRESULT ParseForEval(unsigned long flags, const char* text, GXEvalExpr** out, bool* borrowed);
  // A cached parse through the thread's front cache; `remember` lets a miss
  // take a front slot.
  HRESULT ParseCached(const char* text, bool remember, GXEvalExpr** out);
  HRESULT StoreResult(tagGXVAL& result, unsigned short wantedType, IGXObject* output, const char* expression);
  void LogFailure(const char* built, const char* appended);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXEvalModule> m_module;
  GXEvalExprCache m_cache;
  using FuncList = std::vector<GXEvalFunc*>;
  std::mutex m_funcLock;  // taken by AddFunc only
  // The functions, oldest first, each with a reference. Lookups read the
  // current list without a lock; AddFunc publishes a longer copy and keeps
  // the older lists (readers may still walk them) until the evaluator ends.
  std::atomic<const FuncList*> m_funcs{nullptr};
  std::vector<std::unique_ptr<const FuncList>> m_funcLists;
  GXLocaleList m_locales;
};
