#include "gen/forwards.h"

#include <cctype>
#include <string>

#include "driver/session.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

C_TypeSpec* Resolve(C_YaccToken& element, const GXString& name) {
  C_TypeSpec* found = nullptr;
  theParser()->GetSymbolTable()->Lookup(name.c_str(), &found, nullptr);
  element.TIDL_ASSERT(found, 0);
  return found;
}

// A use of a named type; the built-in scalars declare nothing (a typedef
// of one does, though it answers IsScalar once resolved).
void AddUse(std::vector<C_TypeSpec*>& list, C_TypeDecl* use) {
  if (!use || dynamic_cast<C_ScalarTypeDecl*>(use)) return;
  use->TIDL_ASSERT(use->GetName(), 0);
  list.push_back(Resolve(*use, *use->GetName()));
}

}  // namespace

std::vector<C_TypeSpec*> InterfaceForwards(C_Interface& type) {
  std::vector<C_TypeSpec*> list;
  if (type.m_superNames) {
    for (GXString* base : *type.m_superNames) {
      C_TypeSpec* found = nullptr;
      theParser()->GetSymbolTable()->Lookup(base->c_str(), &found, &C_Interface::m_className);
      if (!found) type.LogMessage(nullptr, g_pMsgDB(), 0x8039002F, TIDL_SEV_ERROR, 0, {*base, *type.GetName()});
      if (!found->IsSet(DEC_no_gen)) list.push_back(found);
    }
  }
  for (C_Method* method : type.m_methods) {
    if (!method) continue;
    AddUse(list, method->m_returnType);
    if (method->m_parameters)
      for (C_Parameter* parameter : method->m_parameters->m_parameters)
        if (parameter) AddUse(list, parameter->GetTypeDecl());
  }
  return list;
}

void GenCppForward(std::ostream& out, C_TypeSpec& type) {
  if (type.IsSet(DEC_java_gen_only) || type.IsSet(DEC_no_gen) || type.IsSet(DEC_no_cpp_gen)) return;
  GXString* name = type.GetName();
  type.TIDL_ASSERT(name, 0);
  switch (type.GetTypeTag()) {
    case TT_Interface:
    case TT_Struct:
      out << "struct " << *name << ";\n";
      return;
    case TT_Enum:
      // C++ cannot declare an enum without a fixed type ahead of its
      // definition; the definitions come before their uses anyway.
      return;
    case TT_Union:
      out << "union " << *name << ";\n";
      return;
    case TT_Class:
      out << "class " << *name << ";\n";
      return;
    case TT_TypeDef: {
      auto& typeDef = static_cast<C_TypeDef&>(type);
      C_TypeSpec* declaration = typeDef.GetDeclaration();
      type.TIDL_ASSERT(declaration, 0);
      out << indent().Text() << "typedef ";
      if (const char* keyword = declaration->GetDS()) out << keyword << " ";
      out << " " << *declaration->GetName() << " " << *name << ";\n";
      return;
    }
    default:
      type.TIDL_ASSERT(false, 0);
  }
}

void CheckFileName(C_YaccToken& element, const GXString& name) {
  const std::string& text = name.str();
  bool plain = !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
  for (char c : text) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!plain) element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_BAD_FILE_NAME, TIDL_SEV_ERROR, 0, {name});
}

}  // namespace tidl
