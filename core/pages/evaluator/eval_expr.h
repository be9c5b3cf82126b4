// GXEvalExpr: one parsed expression, keyed by its text in the parse cache.
// It owns its copy of the text (every node's span points into it) and its
// tree, whose root is the implicit call of "fmt". Counted: the cache and
// every caller that evaluates it hold a reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "eval_expr_el.h"
#include "gx/basic.h"
#include "gx/hash.h"
#include "gx/module_glue.h"

class GXEvalExpr : public GXHashEl {
 public:
  // Parses `text`: 0 and *out with one reference, or the parser's code.
  static HRESULT Create(const char* text, GXEvalExpr** out);

  int compareKeys(const GXHashKey& key) const override { return GXHashEl::compareKeys(key); }
  virtual unsigned long AddRef() { return m_ref.IncrRefCount(); }
  // Destroys the expression when the count reaches 0.
  virtual unsigned long DecRef();
  virtual HRESULT Exec(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs, tagGXVAL* result,
                       IGXNLSEnvironment* nls);

  const std::string& Text() const { return m_text; }
  const GXEvalExprEl* Root() const { return m_root.get(); }

 protected:
  ~GXEvalExpr() override = default;

 private:
  friend class GXEvalExprCache;
  explicit GXEvalExpr(const char* text);

  GXBasic m_ref;
  GXDllLock m_lock;
  const std::string m_text;
  std::unique_ptr<GXEvalExprEl> m_root;
  // The cache's stamp of the last use (larger is more recent).
  std::atomic<uint64_t> m_lastUse{0};
};
