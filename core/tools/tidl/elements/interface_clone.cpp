// Deep copies of interfaces and their members. A copy made within a unit's
// copy refers to the copies of what its original refers to (bases, the
// scope's types a method uses, the EJB partners); alone it refers to the
// enclosing copies the context holds, as a single element's copy must.
#include "elements/interface.h"
#include "model/deep_links.h"

namespace tidl {

// DeepEnter is an argument of the base constructor, so it runs before C_Symbol copies anything.
// Without context.links, the back pointer comes from context.parameterList, which C_ParameterList
// sets to itself before it copies its parameters.
C_Parameter::C_Parameter(const C_Parameter& other, DeepContext& context)
    : C_Symbol(other, DeepEnter(context, &DeepContext::parameter, this)),
      m_parameterList(context.links ? other.m_parameterList : context.parameterList) {
  DeepRecord(context, &other, this);
  DeepLink(context, m_parameterList);
}

// Builds exactly a C_Parameter, so a subclass has to override this or its copy loses the derived
// part.
std::unique_ptr<C_Symbol> C_Parameter::DeepClone(DeepContext& context) {
  return std::make_unique<C_Parameter>(*this, context);
}

C_ParameterList::C_ParameterList(const C_ParameterList& other, DeepContext& context)
    : C_YaccToken(other),
      m_parameters(other.m_parameters.OwnsElements() ? 1 : 0),
      m_method(context.links ? other.m_method : context.method) {
  DeepRecord(context, &other, this);
  DeepLink(context, m_method);
  // A context of its own for the parameters: they see this list as their parent, while the
  // caller's parameterList stays as it was.
  DeepContext inner = context;
  inner.parameterList = this;
  DeepCopyList(inner, m_parameters, other.m_parameters);
}

std::unique_ptr<C_ParameterList> C_ParameterList::DeepClone(DeepContext& context) {
  return std::make_unique<C_ParameterList>(*this, context);
}

C_Attribute::C_Attribute(const C_Attribute& other, DeepContext& context)
    : C_YaccToken(other),
      m_symbol(other.m_symbol ? other.m_symbol->DeepClone(context) : nullptr),
      m_typeSpec(other.m_typeSpec),
      m_qualifier(other.m_qualifier) {
  DeepRecord(context, &other, this);
  // Unlike m_symbol, which is cloned above, the type was taken over as a bare pointer.
  DeepLink(context, m_typeSpec);  // the attribute does not own it
}

std::unique_ptr<C_Attribute> C_Attribute::DeepClone(DeepContext& context) {
  return std::make_unique<C_Attribute>(*this, context);
}

C_Method::C_Method(const C_Method& other, DeepContext& context) : C_YaccToken(other) {
  DeepRecord(context, &other, this);
  // Has to come before the parameter lists are cloned: without context.links, C_ParameterList
  // takes its m_method from here. The context is the caller's own, so the value remains set after
  // this constructor returns.
  context.method = this;
  m_returnType = other.m_returnType;  // the scope's use
  DeepLink(context, m_returnType);
  if (other.m_parameters) m_parameters = other.m_parameters->DeepClone(context);
  if (other.m_mappedReturnType) m_mappedReturnType = ListElemClone(*other.m_mappedReturnType, context);
  if (other.m_mappedParameters) m_mappedParameters = other.m_mappedParameters->DeepClone(context);
  m_javaName = CopyText(other.m_javaName);
  m_name = CopyText(other.m_name);
  m_interface = context.links ? other.m_interface : context.interface;
  m_class = context.links ? other.m_class : context.coclass;
  DeepLink(context, m_interface);
  DeepLink(context, m_class);
  // A missing raises list stays null, while an empty one becomes an empty list. The new list
  // repeats the original's ownership flag.
  if (other.m_raises) {
    m_raises = std::make_unique<C_List<C_TypeDecl>>(other.m_raises->OwnsElements() ? 1 : 0);
    DeepCopyList(context, *m_raises, *other.m_raises);
  }
  if (other.m_decorations) m_decorations = other.m_decorations->DeepClone(context);
  m_flags = other.m_flags;
  SetCloned(1);
}

std::unique_ptr<C_Method> C_Method::DeepClone(DeepContext& context) {
  return std::make_unique<C_Method>(*this, context);
}

// The resolve state and the inherited method count are carried over with the bases. A copy of a
// resolved interface (state 2) therefore returns at once from ResolveSupers and relies on the
// m_supers filled below.
C_Interface::C_Interface(const C_Interface& other, DeepContext& context)
    : C_Type(other, DeepEnter(context, &DeepContext::interface, this)),
      m_access(other.m_access),
      m_ejb(other.m_ejb),
      m_mangledEJBName(CopyText(other.m_mangledEJBName)),
      m_siblingEJB(other.m_siblingEJB),
      m_primaryKeyType(other.m_primaryKeyType),
      m_numInheritedMethods(other.m_numInheritedMethods),
      m_resolveState(other.m_resolveState) {
  DeepRecord(context, &other, this);
  // Names and bases have to stay in step: ResolveOwnSupers looks up only the names beyond
  // m_supers.Count(), and fewer names than bases is an internal compiler error.
  if (other.m_superNames) m_superNames = std::make_unique<GXStringList>(*other.m_superNames, context);
  DeepCopyList(context, m_supers, other.m_supers);
  DeepCopyList(context, m_methods, other.m_methods);
  DeepCopyList(context, m_flatMethods, other.m_flatMethods);
  DeepCopyList(context, m_attributes, other.m_attributes);
  DeepCopyList(context, m_enums, other.m_enums);
  // An enum made by JavaToIDL stands both here and in m_enums, so both lists are copied.
  DeepCopyList(context, m_madeEnums, other.m_madeEnums);
  DeepCopyList(context, m_variables, other.m_variables);
  DeepCopyList(context, m_exceptions, other.m_exceptions);
  DeepCopyList(context, m_typeDefs, other.m_typeDefs);
  DeepCopyList(context, m_forwards, other.m_forwards);
  DeepCopyList(context, m_structs, other.m_structs);
  DeepLink(context, m_ejb);
  DeepLink(context, m_siblingEJB);
  DeepLink(context, m_primaryKeyType);
}

std::unique_ptr<C_TypeSpec> C_Interface::DeepClone(DeepContext& context) {
  return std::make_unique<C_Interface>(*this, context);
}

}  // namespace tidl
