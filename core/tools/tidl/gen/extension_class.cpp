/*
 * Settles in the constructor what the writers later read as plain fields. The module object and an
 * ordinary coclass take different branches: moduleLock and extensionLock stay false for an
 * ordinary coclass, and moduleType stays empty for a module object.
 */
#include "gen/extension_class.h"

#include "base/names.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_rules.h"
#include "gen/file_names.h"

namespace tidl {

ExtensionClass::ExtensionClass(C_Class& coclass) : type(coclass) {
  type.TIDL_ASSERT(type.GetName(), 0);
  CheckFileName(type, *type.GetName());
  name = type.GetName()->str();
  module = type.IsA(const_cast<GXString*>(&IGXModule_Name)) != 0;
  C_NameSpace* scope = type.GetNameSpace();
  hasSpecs = type.m_interfaceSpecs && type.m_interfaceSpecs->Count() > 0;
  coclassLock = hasSpecs && type.UseLock() == SYNCH_use_coclass_lock;
  if (module) {
    moduleLock = scope && scope->GetScope() == NS_Module && AnyTakesModuleLock(scope);
    // Modules can nest, so this climbs to the first enclosing scope that is not a module; the
    // extension lock is read from there, not from the coclass's own module.
    C_NameSpace* level = scope;
    while (level && level->GetScope() == NS_Module) level = static_cast<C_Module*>(level)->m_outerScope;
    type.TIDL_ASSERT(level, 0);
    extensionLock = level->UseLock() == SYNCH_use_extension_lock;
  } else {
    C_Class* moduleObject = FindModuleObject(scope);
    moduleType = moduleObject && moduleObject->GetName() ? moduleObject->GetName()->str() : IGXModule_Name.str();
  }
  lockBase = (module && moduleLock) || coclassLock;
  base = type.m_super;
  if (base) {
    type.TIDL_ASSERT(type.m_superName.get(), 0);
    CheckFileName(type, *type.m_superName);
    baseName = type.m_superName->str();
  }
}

}  // namespace tidl
