// A base for the native objects that bridge tests hand to Java in place of
// a module's: each operation records its name and arguments, answers the
// code scripted for it (0 when none is), and hands out counted objects
// whose references the test checks are all given back.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "counting_object.h"
#include "gx/results.h"

class RecordingFake {
 public:
  struct Call {
    std::string op;
    std::vector<std::string> args;
  };

  // Records the call; the scripted code of the operation.
  HRESULT Record(const char* op, std::vector<std::string> args = {}) {
    calls.push_back({op, std::move(args)});
    auto it = script.find(op);
    return it == script.end() ? GX_OK : it->second;
  }
  // The calls of one operation.
  std::vector<Call> CallsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  // A new counted object with one reference for the caller of the
  // operation; the fake keeps it to check its count afterwards.
  template <class T = CountingObject, class... Args>
  T* Out(Args&&... args) {
    auto made = std::make_unique<T>(std::forward<Args>(args)...);
    T* p = made.get();
    p->refs = 2;  // one the fake keeps, one for the caller
    m_outs.push_back(std::move(made));
    return p;
  }
  // Whether every object handed out is back to the fake's one reference.
  bool OutsBack(std::string* which = nullptr) const {
    for (size_t i = 0; i < m_outs.size(); ++i) {
      if (m_outs[i]->refs != 1) {
        if (which) *which = "out object " + std::to_string(i) + " holds " + std::to_string(m_outs[i]->refs.load());
        return false;
      }
    }
    return true;
  }
  size_t OutCount() const { return m_outs.size(); }

  std::vector<Call> calls;
  std::map<std::string, HRESULT> script;

 private:
  std::vector<std::unique_ptr<GXCounted>> m_outs;
};
