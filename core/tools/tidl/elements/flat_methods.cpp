// Flattened method lists: every public method of an interface or a bean
// coclass with its inherited ones, as the bean rules and the bean
// generators walk them. The object-model module adds the methods one by
// one; FlattenMethods builds the same list from the parsed inheritance.
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "parse/oml_parser.h"

namespace tidl {

std::unique_ptr<C_Method> C_Method::FlatCopy(C_Interface* interface, C_Class* coclass) {
  auto copy = std::make_unique<C_Method>();
  copy->m_returnType = m_returnType;  // a use the scope holds
  if (m_parameters) {
    copy->m_parameters = std::make_unique<C_ParameterList>(1);
    copy->m_parameters->m_method = copy.get();
    for (C_Parameter* parameter : m_parameters->m_parameters) {
      TIDL_ASSERT(parameter, 0);
      copy->m_parameters->m_parameters.Append(std::make_unique<C_Parameter>(*parameter));
    }
  }
  if (m_raises) {
    copy->m_raises = std::make_unique<C_List<C_TypeDecl>>(0);
    copy->m_raises->Append(*m_raises);
  }
  if (m_decorations) {
    DeepContext none;
    copy->m_decorations = m_decorations->DeepClone(none);
  }
  if (m_name) copy->m_name = std::make_unique<GXString>(*m_name);
  copy->m_interface = interface;
  copy->m_class = interface ? nullptr : coclass;
  copy->m_flags = m_flags;
  return copy;
}

void C_Interface::AddFlatMethod(std::unique_ptr<C_Method> method) {
  TIDL_ASSERT(method.get(), 0);
  // A flattened method is public whatever its declaration said.
  method->m_flags &= static_cast<uint8_t>(~(1u << MF_Skipped));
  m_flatMethods.Append(std::move(method));
}

void C_Interface::FlattenMethods(C_Interface* first) {
  if (!m_flatMethods.empty()) return;  // given already (or built before)
  std::unordered_set<std::string> seen;
  ResolveSupers();
  if (first) {
    first->ResolveSupers();
    for (C_Method* method : first->m_methods) {
      first->TIDL_ASSERT(method, 0);
      AddFlatMethod(method->FlatCopy(this, nullptr));
    }
    // Neither the base nor its ancestors are walked again.
    first->DeepEnumMethods([](C_Method*) {}, seen);
    if (first->GetName()) seen.insert(first->GetName()->str());
  }
  DeepEnumMethods([this](C_Method* method) { AddFlatMethod(method->FlatCopy(this, nullptr)); }, seen);
}

void C_Interface::FlatEnumMethods(void (C_Method::*fn)(), const char* skip) {
  for (C_Method* method : m_flatMethods) {
    TIDL_ASSERT(method, 0);
    if (skip && method->InInterface(skip)) continue;
    (method->*fn)();
  }
}

void C_Interface::GenFlatMethods(std::ostream& out, void (C_Method::*fn)(std::ostream&, C_Interface*),
                                 const char* skip) {
  for (C_Method* method : m_flatMethods) {
    TIDL_ASSERT(method, 0);
    if (skip && method->InInterface(skip)) continue;
    (method->*fn)(out, this);
  }
}

void C_Class::FlattenMethods() {
  if (!m_flatMethods.empty()) return;  // given already (or built before)
  // The bases' entries first, from the root of the chain down.
  std::vector<C_Class*> chain;
  std::unordered_set<C_Class*> inChain;
  for (C_Class* c = this; c && inChain.insert(c).second; c = c->m_super) chain.push_back(c);
  std::unordered_set<std::string> seen;
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (!(*at)->m_interfaceSpecs) continue;
    for (C_InterfaceSpec* entry : *(*at)->m_interfaceSpecs) {
      TIDL_ASSERT(entry, 0);
      C_Interface* interface = entry->m_interface;
      if (!interface && entry->m_name) {
        C_TypeSpec* found = nullptr;
        theParser()->GetSymbolTable()->Lookup(entry->m_name->c_str(), &found, &C_Interface::m_className);
        interface = dynamic_cast<C_Interface*>(found);
      }
      if (!interface) continue;  // the semantic phase reports the entry
      interface->ResolveSupers();
      interface->DeepEnumMethods([this](C_Method* method) { m_flatMethods.Append(method->FlatCopy(nullptr, this)); },
                                 seen);
    }
  }
}

}  // namespace tidl
