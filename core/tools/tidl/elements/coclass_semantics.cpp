// The semantic phase of a coclass: its base chain and implementation base,
// the inheritance questions, and the resolution of its interface, method
// and parameter entries against the interfaces. Walks over base chains and
// entry trees keep their own stacks: both are as deep as the input makes
// them.
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/names.h"
#include "driver/session.h"
#include "elements/ancestry.h"
#include "elements/coclass.h"
#include "elements/depth_first.h"
#include "elements/name_space.h"
#include "diag/semantic_report.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

GXString NameOf(C_YaccToken* element) {
  GXString* name = element ? element->GetName() : nullptr;
  return name ? *name : GXString();
}

bool SameName(GXString* a, const GXString& b) { return a && a->equals(b, 1); }

std::unique_ptr<C_Decorations> CloneDecorations(C_Decorations* decorations) {
  if (!decorations) return nullptr;
  DeepContext none;
  return decorations->DeepClone(none);
}

C_TypeSpec* LookupKind(const GXString& name, GXString& kind) {
  C_TypeSpec* found = nullptr;
  theParser()->GetSymbolTable()->Lookup(name.c_str(), &found, &kind);
  return found;
}

// One entry without its base entries: names and decorations copied, the
// method and parameter entries copied (unbound), interface and coclass
// shared.
std::unique_ptr<C_InterfaceSpec> CopyNode(C_InterfaceSpec& from) {
  auto copy = std::make_unique<C_InterfaceSpec>(CopyText(from.m_name), CloneDecorations(from.m_decorations));
  copy->SetDocument(CopyText(from.GetDocument()));
  copy->m_class = from.m_class;
  copy->m_interface = from.m_interface;
  if (!from.m_methodSpecs) return copy;
  for (C_MethodSpec* method : *from.m_methodSpecs) {
    if (!method) continue;
    auto methodCopy = std::make_unique<C_MethodSpec>(CopyText(method->m_name), CloneDecorations(method->m_decorations));
    methodCopy->m_interfaceSpec = copy.get();
    methodCopy->m_class = copy->m_class;
    if (method->m_parameterSpecs) {
      auto list = std::make_unique<C_ParameterSpecs>();
      list->m_methodSpec = methodCopy.get();
      for (C_ParameterSpec* parameter : *method->m_parameterSpecs) {
        if (!parameter) continue;
        auto parameterCopy =
            std::make_unique<C_ParameterSpec>(CopyText(parameter->m_name), CloneDecorations(parameter->m_decorations));
        parameterCopy->m_parameterSpecList = list.get();
        parameterCopy->m_methodSpec = methodCopy.get();
        list->Append(std::move(parameterCopy));
      }
      methodCopy->m_parameterSpecs = list.release();
    }
    copy->AppendMethodSpec(methodCopy.release());
  }
  return copy;
}

}  // namespace

C_ParameterSpec* C_ParameterSpecs::FindParameterSpec(GXString* name) {
  if (!name) return nullptr;
  for (C_ParameterSpec* spec : *this)
    if (spec && SameName(spec->m_name.get(), *name)) return spec;
  return nullptr;
}

std::unique_ptr<C_InterfaceSpec> C_InterfaceSpec::Copy() {
  std::unique_ptr<C_InterfaceSpec> root = CopyNode(*this);
  std::vector<std::pair<C_InterfaceSpec*, C_InterfaceSpec*>> pending{{this, root.get()}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    for (C_InterfaceSpec* base : from->m_supers) {
      if (!base) continue;
      std::unique_ptr<C_InterfaceSpec> copy = CopyNode(*base);
      pending.push_back({base, copy.get()});
      to->m_supers.Append(std::move(copy));
    }
  }
  return root;
}

void C_InterfaceSpec::ResolveInterface() {
  if (m_interface) return;
  C_TypeSpec* found = m_name ? LookupKind(*m_name, C_Interface::m_className) : nullptr;
  m_interface = dynamic_cast<C_Interface*>(found);
  if (!m_interface) {
    ReportSemantic(*this, TIDL_MSG_UNKNOWN_INTERFACE, TIDL_SEV_ERROR, {NameOf(m_class), NameOf(this)});
  }
  C_Decorations* own = m_interface->GetDecorations();
  if (m_decorations) {
    m_decorations->Merge(own);
  } else {
    m_decorations = own;
    m_deleteDecorations = 0;
  }
}

void C_InterfaceSpec::ResolveInheritence(std::vector<char>& used) {
  TIDL_ASSERT(m_class, 0);
  std::vector<C_InterfaceSpec*> pending{this};
  int made = 0;
  while (!pending.empty()) {
    C_InterfaceSpec* spec = pending.back();
    pending.pop_back();
    spec->ResolveInterface();
    spec->m_interface->ResolveSupers();
    for (C_Interface* base : spec->m_interface->m_supers) {
      TIDL_ASSERT(base, 0);
      GXString* baseName = base->GetName();
      int listed = -1;
      if (baseName && m_class->m_interfaceSpecs) {
        int i = 0;
        for (C_InterfaceSpec* entry : *m_class->m_interfaceSpecs) {
          if (entry && SameName(entry->GetName(), *baseName)) {
            listed = i;
            break;
          }
          ++i;
        }
      }
      std::unique_ptr<C_InterfaceSpec> under;
      bool follow = false;
      if (listed >= 0) {
        // The coclass's own entry for the base goes under this one; a copy
        // of an entry not yet bound is bound here, so its bases are found
        // whatever order the coclass lists them in.
        under = m_class->m_interfaceSpecs->GetNode(listed)->Copy();
        if (static_cast<size_t>(listed) < used.size()) used[static_cast<size_t>(listed)] = 0;
        follow = under->m_interface == nullptr;
      } else {
        under = std::make_unique<C_InterfaceSpec>(CopyText(baseName), nullptr);
        under->m_class = m_class;
        under->m_interface = base;
        follow = !(baseName && baseName->equals(IGXObject_Name, 1));
      }
      if (++made > kMaxInterfaceSpecs) {
        ReportSemantic(*m_class, TIDL_MSG_TOO_MANY_SPECS, TIDL_SEV_ERROR, {NameOf(m_class), kMaxInterfaceSpecs});
      }
      C_InterfaceSpec* placed = under.get();
      spec->m_supers.Append(std::move(under));
      if (follow) pending.push_back(placed);
    }
  }
}

namespace {

// One entry's own step of ResolveMethods: a method entry per method of its
// interface, the written ones taken out of `specs`.
void ResolveOwnMethods(C_InterfaceSpec& self, C_List<C_MethodSpec>* specs) {
  self.TIDL_ASSERT(self.m_interface, 0);
  std::unique_ptr<C_List<C_MethodSpec>> methods;
  if (!self.m_interface->m_methods.empty()) {
    methods = std::make_unique<C_List<C_MethodSpec>>(1);
    for (C_Method* method : self.m_interface->m_methods) {
      self.TIDL_ASSERT(method, 0);
      C_MethodSpec* written = nullptr;
      if (specs) {
        for (C_MethodSpec* spec : *specs) {
          self.TIDL_ASSERT(spec && spec->GetName(), 0);
          if (method->GetName() && SameName(spec->GetName(), *method->GetName())) {
            written = spec;
            break;
          }
        }
      }
      std::unique_ptr<C_MethodSpec> entry;
      if (written) {
        entry.reset(specs->Detach(written));
        entry->m_interfaceSpec = &self;
        entry->m_class = self.m_class;
        methods->Append(entry.get());
        C_MethodSpec* placed = entry.release();
        placed->Merge(method);
      } else {
        entry = std::make_unique<C_MethodSpec>(method);
        entry->m_interfaceSpec = &self;
        entry->m_class = self.m_class;
        methods->Append(std::move(entry));
      }
    }
  }
  if (specs && specs == self.m_methodSpecs) {
    for (C_MethodSpec* stray : *specs) {
      ReportByLevel(*stray, TIDL_MSG_METHOD_SPEC_WARNING, TIDL_MSG_METHOD_SPEC_ERROR,
                    {NameOf(self.m_class), NameOf(&self), NameOf(stray)});
    }
  }
  if (self.m_methodSpecs && self.m_deleteMethods) delete self.m_methodSpecs;
  self.m_methodSpecs = methods.release();
  self.m_deleteMethods = 1;
}

}  // namespace

void C_InterfaceSpec::ResolveMethods(C_List<C_MethodSpec>* specs) {
  TIDL_ASSERT(m_interface, 0);
  // The bases' entries first, depth first in order, then the entry itself.
  WalkDepthFirst(
      this, [](C_InterfaceSpec& spec) -> C_List<C_InterfaceSpec>& { return spec.m_supers; },
      [](C_InterfaceSpec& base) {
        base.TIDL_ASSERT(base.m_interface, 0);
        return true;
      },
      [specs](C_InterfaceSpec& done) { ResolveOwnMethods(done, specs); });
}

char C_InterfaceSpec::IsA(GXString* name) {
  TIDL_ASSERT(m_interface, 0);
  return m_interface->IsA(name);
}

char C_InterfaceSpec::Implements(GXString& name) {
  TIDL_ASSERT(m_interface, 0);
  return m_interface->Implements(name);
}

int C_InterfaceSpec::UseLock() { return m_class ? m_class->UseLock() : 3; }

C_MethodSpec::C_MethodSpec(C_Method* method)
    : m_deleteParameterSpecs(0), m_decorations(nullptr), m_deleteDecorations(0), m_method(method) {
  TIDL_ASSERT(method, 0);
  m_decorations = method->m_decorations.get();
  m_name = CopyText(method->GetName());
  SetDocument(CopyText(method->GetDocument()));
  ResolveParameterSpecs();
}

void C_MethodSpec::Merge(C_Method* method) {
  TIDL_ASSERT(method, 0);
  if (m_decorations && m_deleteDecorations) {
    m_decorations->Merge(method->m_decorations.get());
  } else {
    m_decorations = method->m_decorations.get();
    m_deleteDecorations = 0;
  }
  m_method = method;
  if (method->GetDocument()) SetDocument(CopyText(method->GetDocument()));
  ResolveParameterSpecs();
}

void C_MethodSpec::ResolveParameterSpecs() {
  TIDL_ASSERT(m_name.get(), 0);
  TIDL_ASSERT(m_method, 0);
  // More written entries than parameters is the writer's slip, not ours:
  // the extra ones are reported below like any entry naming no parameter.
  std::vector<C_ParameterSpec*> written;
  if (m_parameterSpecs)
    for (C_ParameterSpec* spec : *m_parameterSpecs) written.push_back(spec);
  std::vector<char> taken(written.size(), 0);
  auto resolved = std::make_unique<C_ParameterSpecs>();
  resolved->m_methodSpec = this;
  if (m_method->m_parameters) {
    for (C_Parameter* parameter : m_method->m_parameters->m_parameters) {
      TIDL_ASSERT(parameter, 0);
      auto spec = std::make_unique<C_ParameterSpec>(CopyText(parameter->GetIdentifier()), nullptr);
      GXString* identifier = parameter->GetIdentifier();
      for (size_t i = 0; i < written.size(); ++i) {
        C_ParameterSpec* from = written[i];
        TIDL_ASSERT(from && from->GetName(), 0);
        if (taken[i] || !identifier || !SameName(from->GetName(), *identifier)) continue;
        spec->m_decorations = from->m_decorations;
        spec->m_deleteDecorations = from->m_deleteDecorations;
        from->m_deleteDecorations = 0;
        taken[i] = 1;
        break;
      }
      spec->m_parameter = parameter;
      spec->m_methodSpec = this;
      spec->m_parameterSpecList = resolved.get();
      resolved->Append(std::move(spec));
    }
  }
  for (size_t i = 0; i < written.size(); ++i) {
    if (taken[i]) continue;
    ReportByLevel(*written[i], TIDL_MSG_PARAMETER_SPEC_WARNING, TIDL_MSG_PARAMETER_SPEC_ERROR,
                  {NameOf(m_class), NameOf(m_interfaceSpec), NameOf(this), NameOf(written[i])});
  }
  if (m_deleteParameterSpecs) delete m_parameterSpecs;
  m_parameterSpecs = resolved.release();
  m_deleteParameterSpecs = 1;
}

int C_MethodSpec::UseLock() {
  if (m_decorations && m_decorations->IsSet(DEC_synch_level)) return m_decorations->synchLevel;
  if (!m_interfaceSpec || !m_interfaceSpec->m_class) return 3;
  return m_interfaceSpec->m_class->UseLock();
}

C_Class* C_Class::PatchSuper() {
  std::unordered_set<C_Class*> chain{this};
  C_Class* current = this;
  while (!current->m_super) {
    if (current->m_superName) {
      auto* base = dynamic_cast<C_Class*>(LookupKind(*current->m_superName, C_Class::m_className));
      if (!base || base->GetTypeTag() != TT_Class) {
        ReportSemantic(*current, TIDL_MSG_UNKNOWN_BASE_COCLASS, TIDL_SEV_ERROR, {NameOf(current), *current->m_superName});
      }
      if (!chain.insert(base).second) {
        ReportSemantic(*current, TIDL_MSG_COCLASS_CYCLE, TIDL_SEV_ERROR, {NameOf(base)});
      }
      current->m_super = base;
      current->m_base = base;
      current = base;
      continue;
    }
    GXString* name = current->GetName();
    GXString* package = current->m_nameSpace ? current->m_nameSpace->GetPackage() : nullptr;
    bool root = SameName(name, GXCOM_Name) || (SameName(name, "Object") && SameName(package, "java.lang"));
    if (!root) {
      current->m_base = dynamic_cast<C_Class*>(LookupKind(GXCOM_Name, C_Class::m_className));
      if (!current->m_base || current->m_base->GetTypeTag() != TT_Class) {
        ReportSemantic(*current, TIDL_MSG_NO_GXCOM, TIDL_SEV_ERROR, {NameOf(current)});
      }
    }
    break;
  }
  return current;
}

namespace {

// The coclass and its bases, each once. Within a phase the answers are
// kept (elements/ancestry.h): the chain is walked down to the first base
// answered before, then answered from there up, each coclass once.
template <class Matches>
char WalkCoclasses(C_Class* start, const char* question, const GXString& name, Matches matches) {
  std::unordered_map<const void*, char>* answers = AncestryAnswers::For(question, name.str());
  std::unordered_set<C_Class*> seen;
  if (!answers) {
    for (C_Class* c = start; c && seen.insert(c).second; c = c->m_super)
      if (matches(*c)) return 1;
    return 0;
  }
  std::vector<C_Class*> chain;
  char answer = 0;
  for (C_Class* c = start; c && seen.insert(c).second; c = c->m_super) {
    if (auto known = answers->find(c); known != answers->end()) {
      answer = known->second;
      break;
    }
    chain.push_back(c);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    answer = answer || matches(**it) ? 1 : 0;
    (*answers)[*it] = answer;
  }
  return answer;
}

}  // namespace

char C_Class::IsA(GXString* name) {
  if (!name) return 0;
  return WalkCoclasses(this, "coclass IsA", *name, [name](C_Class& c) {
    if (SameName(c.GetName(), *name)) return true;
    if (c.m_interfaceSpecs)
      for (C_InterfaceSpec* spec : *c.m_interfaceSpecs)
        if (spec && spec->m_interface && spec->IsA(name)) return true;
    return false;
  });
}

char C_Class::Implements(GXString& name) {
  PatchSuper();
  return WalkCoclasses(this, "coclass Implements", name, [&name](C_Class& c) {
    if (SameName(c.GetQualifiedName(), name)) return true;
    if (c.m_interfaceSpecs)
      for (C_InterfaceSpec* spec : *c.m_interfaceSpecs)
        if (spec && spec->m_interface && spec->Implements(name)) return true;
    return false;
  });
}

int C_Class::HasA(GXString& name, C_InterfaceSpec** found) {
  TIDL_ASSERT(found != nullptr, 0);
  if (!m_interfaceSpecs) return -1;
  int index = 0;
  for (C_InterfaceSpec* spec : *m_interfaceSpecs) {
    TIDL_ASSERT(spec, 0);
    if (SameName(spec->GetName(), name)) {
      *found = spec;
      return index;
    }
    ++index;
  }
  return -1;
}

char C_Class::IsDuplicate(C_Interface* interface) {
  std::unordered_set<C_Class*> seen{this};
  for (C_Class* c = m_super; c && seen.insert(c).second; c = c->m_super) {
    if (!c->m_interfaceSpecs) continue;
    for (C_InterfaceSpec* spec : *c->m_interfaceSpecs)
      if (spec && spec->m_interface == interface) return 1;
  }
  return 0;
}

char C_Class::IsDuplicateHelper(C_Interface* interface) {
  if (IsDuplicate(interface)) return 1;
  if (m_interfaceSpecs)
    for (C_InterfaceSpec* spec : *m_interfaceSpecs)
      if (spec && spec->m_interface == interface) return 1;
  return 0;
}

void C_Class::CheckSemantics() {
  PatchSuper();
  CheckInterfaceSpecs();
  // The bean rules run on coclasses the object-model module marks as beans;
  // the definition language cannot write one.
  if (GetDecorations() && IsSet(DEC_ejb_bean)) CheckEJBSemantics();
  GXString* name = GetName();
  if (!SameName(name, GXCOM_Name) && !SameName(name, GXBinderBase_Name)) {
    GXString module(IGXModule_Name);
    if (IsA(&module)) {
      m_base = dynamic_cast<C_Class*>(LookupKind(GXBinderBase_Name, C_Class::m_className));
      TIDL_ASSERT(m_base != nullptr && m_base->GetTypeTag() == TT_Class, 0);
    }
  }
}

namespace {

void CheckOwnInterfaceSpecs(C_Class& self) {
  if (!self.m_interfaceSpecs || self.m_interfaceSpecs->empty()) return;
  C_InterfaceSpec* first = self.m_interfaceSpecs->GetNode(0);
  self.TIDL_ASSERT(first, 0);
  if (first->m_interface) return;
  std::vector<C_InterfaceSpec*> entries(self.m_interfaceSpecs->begin(), self.m_interfaceSpecs->end());
  std::vector<char> used(entries.size(), 1);
  for (C_InterfaceSpec* entry : entries) {
    self.TIDL_ASSERT(entry, 0);
    entry->ResolveInheritence(used);
  }
  // Entries that went under another entry (as copies) leave the list.
  auto kept = std::make_unique<C_List<C_InterfaceSpec>>(1);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::unique_ptr<C_InterfaceSpec> entry(self.m_interfaceSpecs->Detach(entries[i]));
    if (used[i]) kept->Append(std::move(entry));
  }
  self.m_interfaceSpecs = std::move(kept);
  for (C_InterfaceSpec* entry : *self.m_interfaceSpecs) {
    self.TIDL_ASSERT(entry, 0);
    entry->ResolveMethods(entry->m_methodSpecs);
  }
}

}  // namespace

void C_Class::CheckInterfaceSpecs() {
  // The bases' entries first, from the root of the chain down.
  std::vector<C_Class*> chain;
  std::unordered_set<C_Class*> seen;
  for (C_Class* c = this; c && seen.insert(c).second; c = c->m_super) chain.push_back(c);
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) CheckOwnInterfaceSpecs(**at);
}

int C_Class::UseLock() {
  if (IsSet(DEC_use_coclass_lock)) return 2;
  if (!m_nameSpace) return 3;
  return m_nameSpace->UseLock();
}

}  // namespace tidl
