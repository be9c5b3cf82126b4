// The names a coclass's Java class (its natives, its wrapper methods) and,
// later, its native bridge have written: a method name met again in the
// walk (a base shared by two entries, one name in two interfaces) is
// written once, at its first place. Names compare letter for letter. A name
// met again with another signature cannot be written once for both: that
// is error 0x80390054, never a Java class javac refuses.
#pragma once

#include <string>
#include <unordered_map>

namespace tidl {

class C_Class;

class RepeatGuard {
 public:
  // True when `name` was written before in this coclass; otherwise it is
  // recorded with `signature` and `where` (the interface that declares
  // it). Met again with another signature: error 0x80390054 on `coclass`.
  bool Seen(C_Class& coclass, const std::string& name, const std::string& signature, const std::string& where);
  void Reset() { m_names.clear(); }

 private:
  struct First {
    std::string signature;
    std::string where;
  };
  std::unordered_map<std::string, First> m_names;
};

// The guards of one coclass's Java files, emptied around each walk.
struct CoclassJavaGuards {
  RepeatGuard natives;
  RepeatGuard wrappers;
  RepeatGuard bridges;  // the native bridge's bodies
};

}  // namespace tidl
