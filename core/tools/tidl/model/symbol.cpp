#include "model/symbol.h"

#include "model/deep_links.h"
#include "model/list.h"

namespace tidl {

GXString C_Symbol::m_className{"C_Symbol"};

C_Symbol::C_Symbol(std::unique_ptr<C_TypeDecl> typeDecl, Text identifier, Text value, Modifier modifier)
    : m_typeDecl(std::move(typeDecl)),
      m_identifier(std::move(identifier)),
      m_value(std::move(value)),
      m_modifier(modifier) {}

C_Symbol::C_Symbol(const C_Symbol& other)
    : C_YaccToken(other),
      m_typeDecl(other.m_typeDecl ? other.m_typeDecl->Clone() : nullptr),
      m_identifier(CopyText(other.m_identifier)),
      m_value(CopyText(other.m_value)),
      m_modifier(other.m_modifier) {}

C_Symbol::C_Symbol(C_Symbol&& other)
    : C_YaccToken(other),
      m_typeDecl(std::move(other.m_typeDecl)),
      m_identifier(std::move(other.m_identifier)),
      m_value(std::move(other.m_value)),
      m_modifier(other.m_modifier) {}

C_Symbol::C_Symbol(const C_Symbol& other, DeepContext& context)
    : C_YaccToken(other),
      m_identifier(CopyText(other.m_identifier)),
      m_value(CopyText(other.m_value)),
      m_modifier(other.m_modifier) {
  DeepRecord(context, &other, this);
  if (other.m_typeDecl) m_typeDecl = ListElemClone(*other.m_typeDecl, context);
}

C_Symbol::~C_Symbol() = default;

GXString* C_Symbol::GetClassName() { return &m_className; }
// No assertion here: the internal-error report itself asks for the name.
GXString* C_Symbol::GetName() { return m_typeDecl ? m_typeDecl->GetName() : nullptr; }

std::unique_ptr<C_Symbol> C_Symbol::DeepClone(DeepContext& context) {
  return std::make_unique<C_Symbol>(*this, context);
}

C_TypeDecl* C_Symbol::GetTypeDecl() {
  TIDL_ASSERT(m_typeDecl.get(), 0);
  return m_typeDecl.get();
}

void C_Symbol::SetTypeDecl(C_TypeDecl* typeDecl) {
  if (typeDecl == m_typeDecl.get()) return;
  m_typeDecl.reset(typeDecl);
}

}  // namespace tidl
