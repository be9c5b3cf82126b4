/*
 * Constructs and destroys the scopes of the model and finds the package that applies to them. A
 * module without a package of its own asks its outer scope, which it points to but does not own.
 */
#include "elements/name_space.h"

#include "elements/coclass.h"

namespace tidl {

C_NameSpace::C_NameSpace(NameSpaceScope scope) : m_scope(scope) {}

// The lists go in an order that keeps every pointer valid while its holder
// dies: what refers to other declarations first, the declarations after.
C_NameSpace::~C_NameSpace() {
  m_forwards.RemoveAll();
  m_variables.RemoveAll();
  m_classes.RemoveAll();
  m_interfaces.RemoveAll();
  m_typeDefs.RemoveAll();
  m_structs.RemoveAll();
  m_unions.RemoveAll();
  m_enums.RemoveAll();
  m_sequences.RemoveAll();
  m_typeDecls.RemoveAll();
  m_importedUnits.RemoveAll();
}

namespace {
GXString nameSpaceClassName{"C_NameSpace"};
}

GXString* C_NameSpace::GetClassName() { return &nameSpaceClassName; }

GXString C_Module::m_className{"C_Module"};

C_Module::C_Module() : C_NameSpace(NS_Module) {}
C_Module::~C_Module() = default;
GXString* C_Module::GetClassName() { return &m_className; }

// The decoration wins over m_package, and an outer module can pass the question further out. Null
// means no scope on the way had a package.
GXString* C_Module::GetPackage() {
  if (m_decorations && m_decorations->IsSet(DEC_package) && m_decorations->package) return m_decorations->package.get();
  if (m_package) return m_package.get();
  return m_outerScope ? m_outerScope->GetPackage() : nullptr;
}

GXString C_TranslationUnit::m_className{"C_TranslationUnit"};

C_TranslationUnit::C_TranslationUnit() : C_NameSpace(NS_TranslationUnit) {}
// Clearing the modules explicitly makes them go while the symbol table, declared after them, still
// exists.
C_TranslationUnit::~C_TranslationUnit() { m_modules.RemoveAll(); }
GXString* C_TranslationUnit::GetClassName() { return &m_className; }

}  // namespace tidl
