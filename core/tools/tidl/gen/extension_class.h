// What the generated base class of an extension coclass (_<Name>.h and
// _<Name>.cpp) is built from, worked out once per coclass: whether it is
// the extension's module object, which locks guard it, the type of its
// module object, its base coclass and entries.
#pragma once

#include <string>

namespace tidl {

class C_Class;

struct ExtensionClass {
  // Checks the coclass's name as a file name (0x80390037).
  explicit ExtensionClass(C_Class& coclass);

  C_Class& type;
  std::string name;
  // The module object: the coclass, a base coclass or an entry is (or
  // inherits) IGXModule.
  bool module = false;
  // Module object only: some coclass of its module takes the module lock.
  bool moduleLock = false;
  // use_coclass_lock on a coclass with entries.
  bool coclassLock = false;
  // Module object only: its file carries use_extension_lock.
  bool extensionLock = false;
  // The class derives from TETLock.
  bool lockBase = false;
  // Not the module object: the name of the module's module object, else
  // IGXModule.
  std::string moduleType;
  bool hasSpecs = false;
  C_Class* base = nullptr;  // the declared base coclass, resolved
  std::string baseName;
};

}  // namespace tidl
