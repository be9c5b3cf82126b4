// The text an evaluated argument carries: a buffer object's bytes or a text
// value's characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gx/value.h"

namespace gx::eval {

// An argument's characters, not copied: valid while the argument is.
// `terminated` tells that a NUL follows them, so text.data() is a C string.
struct ArgChars {
  std::string_view text;
  bool terminated = false;
  // The characters as a C string: in place when terminated, else copied
  // into `spare`.
  const char* CStr(std::string& spare) const {
    if (terminated) return text.data();
    spare.assign(text);
    return spare.c_str();
  }
};

// Empty when the argument is neither a buffer object nor a text value.
std::optional<ArgChars> ArgTextView(const tagGXVAL& arg);

// The arguments of the call running on this thread whose texts are known
// without asking their objects: a call lends its token nodes' buffers and
// records their characters here for the function's reads.
struct LentArgTexts {
  const tagGXVAL* values = nullptr;
  const ArgChars* texts = nullptr;  // texts[i].text.data() null: not lent
  unsigned long count = 0;
  const LentArgTexts* outer = nullptr;  // the call this one runs inside
};
// Makes `call` the running call's table until the scope ends.
class LentArgScope {
 public:
  explicit LentArgScope(LentArgTexts& call);
  ~LentArgScope();
  LentArgScope(const LentArgScope&) = delete;
  LentArgScope& operator=(const LentArgScope&) = delete;

 private:
  LentArgTexts& m_call;
};

}  // namespace gx::eval
