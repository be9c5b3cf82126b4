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
class C_ParameterList;
class C_TypeDecl;

// The Java signature a method's native and wrapper take: the mapped result
// and parameters when the mapping gave a result, else the declared ones.
struct JavaSignature {
  C_TypeDecl* result = nullptr;
  C_ParameterList* parameters = nullptr;
};
// The signature as the guards compare it: the result's and each visible
// parameter's Java type (`native`: interfaces as COM) (java_wrapper.cpp).
std::string SignatureText(JavaSignature signature, bool native);

class RepeatGuard {
 public:
  // True when `name` was written before in this coclass; otherwise it is
  // recorded with its signature and `where` (the interface that declares
  // it). Met again with another signature: error 0x80390054 on `coclass`.
  // A method's signature is made into text only when its name comes again.
  bool Seen(C_Class& coclass, const std::string& name, JavaSignature signature, bool native, const std::string& where);
  bool Seen(C_Class& coclass, const std::string& name, const std::string& signature, const std::string& where);
  void Reset() { m_names.clear(); }

 private:
  struct First {
    std::string text;  // empty: made from `signature`
    JavaSignature signature;
    bool native = false;
    std::string where;
    std::string Text() const { return text.empty() ? SignatureText(signature, native) : text; }
  };
  bool Check(C_Class& coclass, const std::string& name, First current);
  std::unordered_map<std::string, First> m_names;
};

// The guards of one coclass's Java files, emptied around each walk.
struct CoclassJavaGuards {
  RepeatGuard natives;
  RepeatGuard wrappers;
  RepeatGuard bridges;  // the native bridge's bodies
};

}  // namespace tidl
