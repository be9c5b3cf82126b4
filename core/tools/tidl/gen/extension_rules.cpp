/*
 * Answers the writers' questions about a module's coclasses, mostly from an index kept on the
 * namespace, so that repeated questions do not scan the coclass list again. The lookups by name,
 * the search for the module object and the module lock test go through IndexOf, which builds the
 * index on first use. CheckHasPooling turns a method entry into dispatcher text and asks
 * GetIntrospect for the type of a pooled object. Both inheritance walks share WalkEveryPath, which
 * bounds their visits.
 */
#include "gen/extension_rules.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/depth_first.h"
#include "elements/interface.h"
#include "elements/name_space.h"

namespace tidl {

// A missing return type counts as not void, so a stub for such a method still keeps and returns an
// HRESULT.
bool IsVoidResult(C_Method& method) {
  return method.m_returnType && method.m_returnType->IsScalar(Scalar_void) &&
         method.m_returnType->GetIndirectionLevel() == 0;
}

namespace {

// Names compare as GXString::equals with flag 1 does: exactly.
const std::string& Key(const GXString& name) { return name.str(); }

// The number of coclasses is the one sign of a stale index: a new coclass causes a rebuild, a
// change inside an indexed one does not. A rebuild destroys the old index, so the returned
// reference must not be kept while coclasses are still being added.
const ExtensionIndex& IndexOf(C_NameSpace& scope) {
  std::unique_ptr<ExtensionIndex>& index = scope.m_extensionIndex;
  if (index && index->classes == static_cast<size_t>(scope.m_classes.Count())) return *index;
  index = std::make_unique<ExtensionIndex>();
  index->classes = static_cast<size_t>(scope.m_classes.Count());
  for (C_Class* type : scope.m_classes) {
    if (!type) continue;
    C_InterfaceSpec* introspect = nullptr;
    type->EachSpec([&](C_InterfaceSpec& spec) {
      if (spec.GetName()) index->entryNames.insert(Key(*spec.GetName()));
      C_Decorations* d = spec.GetDecorations();
      // The first named entry with the decoration wins within a coclass; a decorated entry without
      // a name is passed over.
      if (!introspect && d && d->IsSet(DEC_pooled_introspection) && spec.GetName()) introspect = &spec;
    });
    // emplace leaves an existing key alone, so of two coclasses with the same name the earlier one
    // keeps its entry.
    if (introspect && type->GetName()) index->introspection.emplace(Key(*type->GetName()), introspect);
    if (!index->moduleObject && type->IsA(const_cast<GXString*>(&IGXModule_Name))) index->moduleObject = type;
    if (type->UseLock() == SYNCH_use_module_lock) index->moduleLock = true;
  }
  return *index;
}

bool IsModule(C_NameSpace* scope) { return scope && scope->GetScope() == NS_Module; }

// Reads the flag from the parameter's type declaration, not from the method entry's own
// decorations; a missing declaration or missing decorations count as not set.
bool Carries(C_Parameter& parameter, int flag) {
  C_Decorations* d = parameter.GetTypeDecl() ? parameter.GetTypeDecl()->GetDecorations() : nullptr;
  return d && d->IsSet(flag);
}

}  // namespace

bool IsPotentiallyWrapped(C_NameSpace* scope, C_Parameter* parameter) {
  if (!IsModule(scope) || !parameter) return false;
  if (!Carries(*parameter, DEC_in) || parameter->IsScalar()) return false;
  GXString* type = parameter->GetName();
  return type && IndexOf(*scope).entryNames.count(Key(*type)) > 0;
}

C_InterfaceSpec* GetIntrospectSpec(C_NameSpace* scope, GXString* name) {
  if (!IsModule(scope) || !name) return nullptr;
  const ExtensionIndex& index = IndexOf(*scope);
  auto at = index.introspection.find(Key(*name));
  return at == index.introspection.end() ? nullptr : at->second;
}

GXString* GetIntrospect(C_NameSpace* scope, GXString* name) {
  C_InterfaceSpec* spec = GetIntrospectSpec(scope, name);
  return spec ? spec->GetName() : nullptr;
}

bool IsBaseInterfaceName(const GXString* name) {
  return name && (name->equals(IGXObject_Name, 1) || name->equals(IGXModule_Name, 1) || name->equals(IUnknown_Name, 1));
}

C_Class* FindModuleObject(C_NameSpace* scope) { return scope ? IndexOf(*scope).moduleObject : nullptr; }

bool AnyTakesModuleLock(C_NameSpace* scope) { return IsModule(scope) && IndexOf(*scope).moduleLock; }

C_InterfaceSpec* GetFirstInterface(C_Class* type) {
  // The base chain has no cycle (the semantic phase checks it).
  for (; type; type = type->m_super)
    if (type->m_interfaceSpecs && type->m_interfaceSpecs->Count() > 0) return type->m_interfaceSpecs->GetNode(0);
  return nullptr;
}

// Either text may be null, and with both null just the flag is worked out. An in object IFoo
// followed by an unpooled out object IBar gives the arguments *((IFoo**)((LPVOID*)ParamStack)[0])
// and ((IBar**)((LPVOID*)ParamStack)[1]), and the signature IFoo*.IBar*. with its closing dot. An
// out object is passed as the pointer to the caller's variable, so it lacks the leading
// dereference.
bool CheckHasPooling(C_MethodSpec& method, std::string* signature, std::string* arguments) {
  bool pooled = false;
  if (signature) signature->clear();
  if (arguments) arguments->clear();
  if (!method.m_parameterSpecs) return false;
  bool texts = signature || arguments;
  std::string scratch;
  std::string& sig = signature ? *signature : scratch;
  std::string& args = arguments ? *arguments : scratch;
  C_NameSpace* scope = method.m_class ? method.m_class->GetNameSpace() : nullptr;
  int i = 0;
  for (C_ParameterSpec* spec : *method.m_parameterSpecs) {
    method.TIDL_ASSERT(spec, 0);
    C_Parameter* parameter = spec->m_parameter;
    spec->TIDL_ASSERT(parameter, 0);
    C_Decorations* d = spec->GetDecorations();
    bool outObject = Carries(*parameter, DEC_out) && !parameter->IsScalar();
    // Two sources meet here: the out flag comes from the parameter's type declaration, while
    // cpp_class and pooled_object_name come from the method entry's parameter.
    bool pooledOut = outObject && d && d->IsSet(DEC_cpp_class) && d->IsSet(DEC_pooled_object_name);
    pooled = pooled || pooledOut;
    if (!texts) {
      ++i;
      continue;
    }
    GXString* typeName = parameter->GetName();
    std::string type = typeName ? typeName->str() : std::string();
    args += "\t\t\t\t";
    if (i > 0) args += ",";
    if (pooledOut) {
      // A null scope, a null class name and a coclass without an introspection entry all come back
      // as null, and so end in IGXObject.
      GXString* introspect = GetIntrospect(scope, d->coClassImpl.get());
      std::string name = introspect ? introspect->str() : std::string("IGXObject");
      args += "((" + name + "*";
      sig += name + "*.";
    } else if (outObject) {
      args += "((" + type + "*";
      sig += type + "*.";
    } else if (Carries(*parameter, DEC_in) && !parameter->IsScalar()) {
      args += "*((" + type + "*";
      sig += type + "*.";
    } else {
      args += "*((" + type;
      sig += type + ".";
    }
    args += "*)((LPVOID*)ParamStack)[" + std::to_string(i) + "])\n";
    // The text nobody asked for is built in scratch; emptying it on each round keeps it from
    // growing with the parameter list.
    if (!arguments) args.clear();
    if (!signature) sig.clear();
    ++i;
  }
  return pooled;
}

namespace {

// The walk of depth_first.h entering every child, so a node is left once
// per path to it; the visits are counted against the bound.
template <class Node, class Children>
void WalkEveryPath(Node* root, Children children, const std::function<void(Node&)>& visit) {
  if (!root) return;
  long visits = 0;
  WalkDepthFirst(
      root, children,
      [&](Node&) {
        // The count grows with paths, not nodes. With k diamonds stacked on each other the walk
        // makes 4 * 2^k - 3 visits: 5 for one, 65533 for fourteen, and 131069 for fifteen, which
        // passes the bound with just 46 nodes.
        if (++visits > kMaxWalkVisits)
          ReportSemantic(*root, TIDL_MSG_WALK_TOO_LONG, TIDL_SEV_ERROR,
                         {root->GetName() ? root->GetName()->str() : std::string(), kMaxWalkVisits});
        return true;
      },
      [&](Node& node) { visit(node); });
}

}  // namespace

void WalkInterfaceInheritance(C_Interface* type, const std::function<void(C_Interface&)>& visit) {
  WalkEveryPath<C_Interface>(type, [](C_Interface& node) -> C_List<C_Interface>& { return node.m_supers; }, visit);
}

void WalkInterfaceSpecInheritance(C_InterfaceSpec* spec, const std::function<void(C_InterfaceSpec&)>& visit) {
  WalkEveryPath<C_InterfaceSpec>(
      spec, [](C_InterfaceSpec& node) -> C_List<C_InterfaceSpec>& { return node.GetSupers(); }, visit);
}

}  // namespace tidl
