// Deep copies of coclasses and their interface, method and parameter
// entries. An entry's copy deletes what it owns, as its original does;
// decorations the original shares (with its interface or method) are
// shared by the copy too, with the copies of those within a unit's copy.
// Names are always the copy's own.
#include "elements/coclass.h"
#include "model/deep_links.h"

namespace tidl {

namespace {

// The copy's decorations: a clone of those the original deletes, else the
// same shared object (within a unit's copy, the copy of it, mended later).
struct CopiedDecorations {
  std::unique_ptr<C_Decorations> own;
  C_Decorations* shared = nullptr;
};

CopiedDecorations CopyDecorations(DeepContext& context, C_Decorations* original, char deletes) {
  CopiedDecorations copied;
  if (original && (deletes || !context.links)) {
    copied.own = original->DeepClone(context);
  } else {
    copied.shared = original;
  }
  return copied;
}

// Puts them in the entry's fields. Called before the entry takes anything
// else it owns: the link asked for may fail, and the entry's destructor
// does not run for a copy that fails.
void PlaceDecorations(DeepContext& context, CopiedDecorations copied, C_Decorations*& field, char& deletes) {
  if (copied.own) {
    field = copied.own.release();
    deletes = 1;
  } else if (copied.shared) {
    field = copied.shared;
    deletes = 0;
    DeepLink(context, field);
  }
}

// A reference of the copy: the original's within a unit's copy (mended
// later), else the enclosing copy the context holds.
template <class T>
T* Refer(DeepContext& context, T* original, T* enclosing) {
  return context.links ? original : enclosing;
}

}  // namespace

C_ParameterSpec::C_ParameterSpec(const C_ParameterSpec& other, DeepContext& context)
    : C_YaccToken(other),
      m_name(CopyText(other.m_name)),
      m_decorations(nullptr),
      m_deleteDecorations(other.m_deleteDecorations),
      m_classImpl(CopyText(other.m_classImpl)),
      m_javaImplFallback(CopyText(other.m_javaImplFallback)),
      m_javaImplBaseFallback(CopyText(other.m_javaImplBaseFallback)) {
  DeepRecord(context, &other, this);
  context.parameterSpec = this;
  m_parameterSpecList = Refer(context, other.m_parameterSpecList, context.parameterSpecs);
  m_methodSpec = Refer(context, other.m_methodSpec, context.methodSpec);
  m_parameter = Refer(context, other.m_parameter, static_cast<C_Parameter*>(nullptr));
  DeepLink(context, m_parameterSpecList);
  DeepLink(context, m_methodSpec);
  DeepLink(context, m_parameter);
  PlaceDecorations(context, CopyDecorations(context, other.m_decorations, other.m_deleteDecorations), m_decorations,
                   m_deleteDecorations);
}

std::unique_ptr<C_ParameterSpec> C_ParameterSpec::DeepClone(DeepContext& context) {
  return std::make_unique<C_ParameterSpec>(*this, context);
}

C_ParameterSpecs::C_ParameterSpecs(const C_ParameterSpecs& other, DeepContext& context)
    : C_List<C_ParameterSpec>(1), m_methodSpec(Refer(context, other.m_methodSpec, context.methodSpec)) {
  DeepRecord(context, &other, this);
  DeepLink(context, m_methodSpec);
  context.parameterSpecs = this;
  DeepCopyList(context, *this, other);
}

std::unique_ptr<C_ParameterSpecs> C_ParameterSpecs::DeepClone(DeepContext& context) {
  return std::make_unique<C_ParameterSpecs>(*this, context);
}

C_MethodSpec::C_MethodSpec(const C_MethodSpec& other, DeepContext& context)
    : C_YaccToken(other),
      m_deleteParameterSpecs(other.m_deleteParameterSpecs),
      m_decorations(nullptr),
      m_deleteDecorations(other.m_deleteDecorations),
      m_name(CopyText(other.m_name)) {
  DeepRecord(context, &other, this);
  context.methodSpec = this;
  m_interfaceSpec = Refer(context, other.m_interfaceSpec, context.interfaceSpec);
  m_class = Refer(context, other.m_class, context.coclass);
  m_method = Refer(context, other.m_method, static_cast<C_Method*>(nullptr));
  DeepLink(context, m_interfaceSpec);
  DeepLink(context, m_class);
  DeepLink(context, m_method);
  std::unique_ptr<C_ParameterSpecs> parameters;
  if (other.m_parameterSpecs) parameters = other.m_parameterSpecs->DeepClone(context);
  PlaceDecorations(context, CopyDecorations(context, other.m_decorations, other.m_deleteDecorations), m_decorations,
                   m_deleteDecorations);
  if (parameters) {
    m_parameterSpecs = parameters.release();
    m_deleteParameterSpecs = 1;
  }
}

std::unique_ptr<C_MethodSpec> C_MethodSpec::DeepClone(DeepContext& context) {
  return std::make_unique<C_MethodSpec>(*this, context);
}

C_InterfaceSpec::C_InterfaceSpec(const C_InterfaceSpec& other, DeepContext& context, WithoutBases)
    : C_YaccToken(other),
      m_decorations(nullptr),
      m_deleteDecorations(other.m_deleteDecorations),
      m_name(nullptr),
      m_deleteMethods(other.m_deleteMethods) {
  DeepRecord(context, &other, this);
  context.interfaceSpec = this;
  m_class = context.links ? other.m_class : (context.coclass ? context.coclass : other.m_class);
  m_interface = other.m_interface;
  DeepLink(context, m_class);
  DeepLink(context, m_interface);
  OwnedText name = CopyText(other.m_name);
  std::unique_ptr<C_List<C_MethodSpec>> methods;
  if (other.m_methodSpecs) {
    methods = std::make_unique<C_List<C_MethodSpec>>(other.m_methodSpecs->OwnsElements() ? 1 : 0);
    DeepCopyList(context, *methods, *other.m_methodSpecs);
  }
  PlaceDecorations(context, CopyDecorations(context, other.m_decorations, other.m_deleteDecorations), m_decorations,
                   m_deleteDecorations);
  m_name = name.release();
  m_deleteName = 1;
  if (methods) {
    m_methodSpecs = methods.release();
    m_deleteMethods = 1;
  }
}

C_InterfaceSpec::C_InterfaceSpec(const C_InterfaceSpec& other, DeepContext& context)
    : C_InterfaceSpec(other, context, WithoutBases{}) {
  // Each base entry is copied with the context as its holder's copy left
  // it; the tree is walked with a stack, the entries owned by their
  // holders from the moment they are made.
  struct Pending {
    const C_InterfaceSpec* from;
    C_InterfaceSpec* to;
    DeepContext context;
  };
  std::vector<Pending> pending{{&other, this, context}};
  while (!pending.empty()) {
    Pending at = pending.back();
    pending.pop_back();
    if (!at.from->m_supers.OwnsElements()) {
      DeepLinkEntries(at.context, at.to->m_supers, at.from->m_supers);
      continue;
    }
    for (C_InterfaceSpec* base : at.from->m_supers) {
      if (!base) {
        at.to->m_supers.Append(static_cast<C_InterfaceSpec*>(nullptr));
        continue;
      }
      DeepContext own = at.context;
      auto copy = std::make_unique<C_InterfaceSpec>(*base, own, WithoutBases{});
      pending.push_back({base, copy.get(), own});
      at.to->m_supers.Append(std::move(copy));
    }
  }
}

std::unique_ptr<C_InterfaceSpec> C_InterfaceSpec::DeepClone(DeepContext& context) {
  return std::make_unique<C_InterfaceSpec>(*this, context);
}

C_Class::C_Class(const C_Class& other, DeepContext& context)
    : C_Type(other, DeepEnter(context, &DeepContext::coclass, this)),
      m_superName(CopyText(other.m_superName)),
      m_super(other.m_super),
      m_base(other.m_base),
      m_classJavaName(CopyText(other.m_classJavaName)),
      m_javaNameWrap(CopyText(other.m_javaNameWrap)),
      m_javaImplWrap(CopyText(other.m_javaImplWrap)),
      m_javaNameWrapBase(CopyText(other.m_javaNameWrapBase)),
      m_nativeCPath(CopyText(other.m_nativeCPath)),
      m_ejbHome(other.m_ejbHome),
      m_ejbRemote(other.m_ejbRemote) {
  DeepRecord(context, &other, this);
  if (other.m_interfaceSpecs) {
    m_interfaceSpecs = std::make_unique<C_List<C_InterfaceSpec>>(other.m_interfaceSpecs->OwnsElements() ? 1 : 0);
    DeepCopyList(context, *m_interfaceSpecs, *other.m_interfaceSpecs);
  }
  DeepCopyList(context, m_methods, other.m_methods);
  DeepCopyList(context, m_flatMethods, other.m_flatMethods);
  // Alone, a copy finds its base again; within a unit's copy it names the
  // copies.
  if (!context.links) m_super = m_base = nullptr;
  DeepLink(context, m_super);
  DeepLink(context, m_base);
  DeepLink(context, m_ejbHome);
  DeepLink(context, m_ejbRemote);
}

std::unique_ptr<C_TypeSpec> C_Class::DeepClone(DeepContext& context) {
  return std::make_unique<C_Class>(*this, context);
}

}  // namespace tidl
