// GXEvalExprEl: one node of a parsed expression. A token node stands for
// its text; a call node names a function and holds the arguments in order.
// The spans point into the owning expression's copy of the text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "gx/nls.h"
#include "gx/value.h"

class GXEvalMgr;

class GXEvalExprEl {
 public:
  enum Kind : uint32_t { kToken = 0, kCall = 1 };
  // At most this many arguments of a call are evaluated and passed.
  static constexpr size_t kMaxArgs = 20;

  // A token node over the characters start..end (end inclusive).
  GXEvalExprEl(const char* start, const char* end) : m_start(start), m_end(end) {}
  ~GXEvalExprEl();
  GXEvalExprEl(const GXEvalExprEl&) = delete;
  GXEvalExprEl& operator=(const GXEvalExprEl&) = delete;

  // Evaluates the node into *result, which it clears first. A token gives
  // its text as a buffer object (type 13, one reference for the result); a
  // call gives what its function returns.
  HRESULT Exec(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs, tagGXVAL* result,
               IGXNLSEnvironment* nls);

  // Building, by the parser only.
  void AddChild(std::unique_ptr<GXEvalExprEl> child) { m_children.push_back(std::move(child)); }
  void SetSpan(const char* start, const char* end) {
    m_start = start;
    m_end = end;
  }
  void MakeCall() { m_kind = kCall; }

  Kind kind() const { return m_kind; }
  bool HasSpan() const { return m_start && m_end >= m_start; }
  std::string_view Text() const {
    return HasSpan() ? std::string_view(m_start, static_cast<size_t>(m_end - m_start + 1)) : std::string_view();
  }
  const std::vector<std::unique_ptr<GXEvalExprEl>>& Children() const { return m_children; }

 private:
  // Evaluates the node as an argument of a call into the zeroed *result; a
  // token lends its buffer (*lent: the caller must not clear it).
  HRESULT ExecArg(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs, tagGXVAL* result, bool* lent,
                  IGXNLSEnvironment* nls);
  HRESULT ExecToken(tagGXVAL* result);
  HRESULT ExecCall(GXEvalMgr* evaluator, IGXObject* data, IGXObject* inputs, tagGXVAL* result,
                   IGXNLSEnvironment* nls);
  // The token's buffer, made at the first evaluation. Threads evaluating a
  // cached expression for the first time at once make it exactly once.
  IGXBuffer* TokenBuffer();

  Kind m_kind = kToken;
  const char* m_start;
  const char* m_end;
  std::vector<std::unique_ptr<GXEvalExprEl>> m_children;
  std::atomic<IGXBuffer*> m_token{nullptr};  // one reference, kept until the node ends
  std::mutex m_tokenMutex;                   // held only while the buffer is made
};
