/*
 * Builds and tears down a coclass's entries and grows their lists. Constructors take over the name
 * and decorations they are given. Raw pointers that may be shared carry an m_delete flag, and the
 * destructors delete only where it is set.
 */
#include "elements/coclass.h"

namespace tidl {

GXString C_ParameterSpec::m_className{"C_ParameterSpec"};

C_ParameterSpec::C_ParameterSpec(std::unique_ptr<GXString> name, std::unique_ptr<C_Decorations> decorations)
    : m_name(std::move(name)), m_decorations(decorations.release()) {}

C_ParameterSpec::~C_ParameterSpec() {
  if (m_deleteDecorations) delete m_decorations;
}

GXString* C_ParameterSpec::GetClassName() { return &m_className; }

GXString C_MethodSpec::m_className{"C_MethodSpec"};

C_MethodSpec::C_MethodSpec(std::unique_ptr<GXString> name, std::unique_ptr<C_Decorations> decorations)
    : m_decorations(decorations.release()), m_name(std::move(name)) {}

C_MethodSpec::~C_MethodSpec() {
  if (m_deleteParameterSpecs) delete m_parameterSpecs;
  if (m_deleteDecorations) delete m_decorations;
}

GXString* C_MethodSpec::GetClassName() { return &m_className; }

GXString C_InterfaceSpec::m_className{"C_InterfaceSpec"};

C_InterfaceSpec::C_InterfaceSpec(std::unique_ptr<GXString> name, std::unique_ptr<C_Decorations> decorations)
    : m_decorations(decorations.release()), m_name(name.release()) {}

C_InterfaceSpec::~C_InterfaceSpec() {
  // Base entries nest as deep as the input's inheritance: they are taken
  // down with a list of their own instead of one destructor inside another.
  if (m_supers.OwnsElements()) {
    // Taking the entries out first leaves m_supers empty, so its own destructor has nothing left
    // to delete.
    std::vector<C_InterfaceSpec*> pending = m_supers.TakeAll();
    while (!pending.empty()) {
      C_InterfaceSpec* base = pending.back();
      pending.pop_back();
      if (!base) continue;
      // With bases A -> B -> C, A's destructor pops B, queues C, deletes B, then deletes C, so the
      // call depth stays constant. A list that doesn't own its entries is left alone.
      if (base->m_supers.OwnsElements())
        for (C_InterfaceSpec* further : base->m_supers.TakeAll()) pending.push_back(further);
      delete base;
    }
  }
  if (m_deleteMethods) delete m_methodSpecs;
  if (m_deleteName) delete m_name;
  if (m_deleteDecorations) delete m_decorations;
}

GXString* C_InterfaceSpec::GetClassName() { return &m_className; }

void C_InterfaceSpec::AppendMethodSpec(C_MethodSpec* spec) {
  TIDL_ASSERT(spec, 0);
  // The 1 makes the list own its entries: an appended spec must be heap-allocated and have no
  // other owner.
  if (!m_methodSpecs) m_methodSpecs = new C_List<C_MethodSpec>(1);
  m_methodSpecs->Append(spec);
}

GXString C_Class::m_className{"C_Class"};
C_Class::~C_Class() = default;
GXString* C_Class::GetClassName() { return &m_className; }

void C_Class::AppendInterfaceSpec(C_InterfaceSpec* spec) {
  TIDL_ASSERT(spec, 0);
  if (!m_interfaceSpecs) m_interfaceSpecs = std::make_unique<C_List<C_InterfaceSpec>>(1);
  m_interfaceSpecs->Append(spec);
}

}  // namespace tidl
