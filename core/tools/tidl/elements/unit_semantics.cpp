// The semantic phase of the scopes: a unit adds the types the generated
// code relies on, then each scope checks its interfaces and coclasses and
// fills its forward list; the lock levels of units and modules.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

// Checks every element of `list` in order (the count taken first: a check
// may add elements elsewhere, never to this list).
template <class T>
void CheckEach(C_NameSpace& scope, C_List<T>& list) {
  int count = list.Count();
  for (int i = 0; i < count; ++i) {
    T* element = list.GetNode(i);
    scope.TIDL_ASSERT(element, 0);
    element->CheckSemantics();
  }
}

// A second element of one name in `list` (one kind of one scope) is an
// error at the second.
template <class T>
void CheckNamesOnce(C_List<T>& list, const char* kind) {
  // The keys are views, not copies, so the names must stay unchanged while the map lives.
  std::unordered_map<std::string_view, T*> seen;
  for (T* element : list) {
    if (!element || !element->GetName()) continue;
    // On a repeated name emplace leaves the earlier entry in place and returns it in first. With
    // A, B, A the error is raised at the third element and gives the place of the first. Null and
    // unnamed elements have been passed over by then.
    auto [first, fresh] = seen.emplace(element->GetName()->str(), element);
    if (!fresh)
      ReportSemantic(*element, TIDL_MSG_DEFINED_TWICE, TIDL_SEV_ERROR, {kind, *element->GetName(), PlaceOf(*first->second)});
  }
}

}  // namespace

// Each call has a map of its own, so names clash only within one kind and one scope: a struct and
// an enum of the same name pass here.
void C_NameSpace::CheckNames() {
  CheckNamesOnce(m_interfaces, "interface");
  CheckNamesOnce(m_classes, "coclass");
  CheckNamesOnce(m_structs, "struct");
  CheckNamesOnce(m_unions, "union");
  CheckNamesOnce(m_enums, "enum");
  CheckNamesOnce(m_typeDefs, "typedef");
}

void C_NameSpace::CheckInterfaces() { CheckEach(*this, m_interfaces); }

C_Class* C_NameSpace::FindClassThatImplements(GXString* name) {
  for (C_Class* type : m_classes)
    if (type && type->IsA(name)) return type;
  return nullptr;
}
void C_NameSpace::CheckClasses() { CheckEach(*this, m_classes); }

// An interface marked no_gen adds neither a forward nor typedefs. The others enter the forward
// list themselves before PopulateForwards is handed that list.
void C_NameSpace::PopulateInterfaces() {
  int count = m_interfaces.Count();
  for (int i = 0; i < count; ++i) {
    C_Interface* interface = m_interfaces.GetNode(i);
    TIDL_ASSERT(interface, 0);
    if (interface->IsSet(DEC_no_gen)) continue;
    m_forwards.Append(interface);
    interface->PopulateForwards(m_forwards);
    interface->PopulateTypeDefs(m_typeDefs);
  }
}

void C_NameSpace::Populate() {
  PopulateClasses();
  PopulateInterfaces();
  PopulateStructs();
  PopulateUnions();
}

// Names are compared first, so an element that a later check adds is not tested for duplicates
// here. Populate comes last and takes its counts after the checks have run.
void C_NameSpace::CheckSemantics() {
  CheckNames();
  CheckInterfaces();
  CheckClasses();
  Populate();
}

namespace {

// The typedef a typedef's declaration names, or null.
C_TypeDef* NamedTypeDef(C_TypeDef& typeDef) {
  auto* decl = dynamic_cast<C_TypeDecl*>(typeDef.GetDeclaration());
  // A scalar declaration is also a C_TypeDecl but names no typedef, so it ends the chain. A
  // missing declaration ends it too, because dynamic_cast of null gives null.
  if (!decl || dynamic_cast<C_ScalarTypeDecl*>(decl)) return nullptr;
  // The name has to be resolved before the real type is asked for on the next line.
  decl->ResolveType();
  return dynamic_cast<C_TypeDef*>(decl->UnresolvedGetRealType());
}

}  // namespace

void C_TranslationUnit::CheckTypeDefs() {
  // Each typedef is walked once: a chain stops at a typedef already known
  // to end, and one that reaches a typedef of its own walk is a cycle.
  enum State : uint8_t { Walking, Ends };
  // One map serves the unit and its modules, so a chain that leads from a module's typedef into
  // one already walked elsewhere stops there.
  std::unordered_map<C_TypeDef*, State> state;
  auto check = [&](C_NameSpace& scope) {
    for (C_TypeDef* first : scope.m_typeDefs) {
      std::vector<C_TypeDef*> walk;
      // For A naming B and B naming A, the walk enters A and B as Walking, meets A again and
      // reports the cycle at A. For A naming B and B naming a struct, NamedTypeDef returns null
      // after B and nothing is reported.
      for (C_TypeDef* at = first; at; at = NamedTypeDef(*at)) {
        auto [entry, fresh] = state.emplace(at, Walking);
        if (!fresh) {
          if (entry->second == Walking) ReportSemantic(*at, TIDL_MSG_TYPEDEF_CYCLE, TIDL_SEV_ERROR, {*at->GetName()});
          break;
        }
        walk.push_back(at);
      }
      // The marks change only when the whole walk is over; set earlier, they would hide a cycle.
      // Members of a cycle are marked as well, so a later chain that reaches them just stops.
      for (C_TypeDef* walked : walk) state[walked] = Ends;
    }
  };
  check(*this);
  for (C_Module* module : m_modules)
    if (module) check(*module);
}

// The generated types come first so that the checks below cover them like types that were read.
// CheckTypeDefs already takes in the modules' typedefs. The qualified call runs the base class's
// checks for the unit's own lists; an unqualified one would call this method again.
void C_TranslationUnit::CheckSemantics() {
  PopulateGeneratedTypes();
  CheckTypeDefs();
  C_NameSpace::CheckSemantics();
  CheckModulesSemantics();
}

void C_TranslationUnit::CheckModulesSemantics() {
  // The count is taken first: the modules the checks add (result structs'
  // own) hold nothing to check.
  int count = m_modules.Count();
  for (int i = 0; i < count; ++i) {
    C_Module* module = m_modules.GetNode(i);
    TIDL_ASSERT(module, 0);
    module->CheckSemantics();
  }
}

namespace {

bool Defined(C_SymbolTable& table, const GXString& kind, const GXString& name) {
  C_TypeSpec* found = nullptr;
  // Only the result of the lookup matters here; the type it finds is dropped.
  return table.Lookup(name.c_str(), &found, &kind) != 0;
}

// A module of the unit that holds one generated type and is not generated.
C_Module* NewGeneratedModule(C_TranslationUnit& unit, const char* name, const GXString& package) {
  auto module = std::make_unique<C_Module>();
  module->m_noGenerate = 1;
  // The link to the unit is what lets the module's UseLock and GetExtensionName pass the question
  // outward.
  module->m_outerScope = &unit;
  auto decorations = std::make_unique<C_Decorations>();
  decorations->SetFlag(DEC_package, 1);
  decorations->package = std::make_unique<GXString>(package);
  module->SetDecorations(std::move(decorations));
  module->SetName(std::make_unique<GXString>(name));
  // The pointer is taken before release, which leaves the unique_ptr null.
  C_Module* placed = module.get();
  unit.m_modules.Append(module.release());
  return placed;
}

// The coclass is appended to the unit's own list, while its name space is the new module. It is
// therefore checked with the unit's coclasses, and its no_gen mark makes GenClasses pass over it.
void AddCoclass(C_TranslationUnit& unit, const GXString& name, const GXString& interface, const char* moduleName,
                const GXString& package, const GXString* uuid) {
  auto coclass = std::make_unique<C_Class>();
  auto decorations = std::make_unique<C_Decorations>();
  if (uuid) {
    decorations->SetFlag(DEC_uuid, 1);
    decorations->uuid = std::make_unique<GXString>(*uuid);
  }
  decorations->SetFlag(DEC_no_gen, 1);
  coclass->SetDecorations(std::move(decorations));
  C_Module* module = NewGeneratedModule(unit, moduleName, package);
  coclass->SetName(std::make_unique<GXString>(name));
  coclass->SetNameSpace(module);
  auto spec = std::make_unique<C_InterfaceSpec>(std::make_unique<GXString>(interface), nullptr);
  // This plain back pointer stays valid because the coclass object itself never moves; only its
  // ownership is released below.
  spec->m_class = coclass.get();
  coclass->AppendInterfaceSpec(spec.release());
  C_Class* placed = coclass.get();
  unit.m_classes.Append(coclass.release());
  unit.m_symbolTable.Add(placed);
}

}  // namespace

// A type is added only if the symbol table lacks it, so a definition in the input takes
// precedence. The two coclasses also need the interface they implement to be known; the GUID
// struct has no such condition.
void C_TranslationUnit::PopulateGeneratedTypes() {
  C_SymbolTable& table = m_symbolTable;
  if (!Defined(table, C_Class::m_className, GXCOM_Name) && Defined(table, C_Interface::m_className, IGXObject_Name)) {
    AddCoclass(*this, GXCOM_Name, IGXObject_Name, "types", TAVO_TypesPackage, &GXCOM_UUID);
  }
  if (!Defined(table, C_Class::m_className, GXBinderBase_Name) &&
      Defined(table, C_Interface::m_className, IGXModule_Name)) {
    GXString package(TAVO_Package);
    package.concat(".bind");
    AddCoclass(*this, GXBinderBase_Name, IGXModule_Name, "bind", package, nullptr);
  }
  if (!Defined(table, C_TypeSpec::m_className, GUID_Name)) {
    auto guid = std::make_unique<C_Struct>();
    auto decorations = std::make_unique<C_Decorations>();
    decorations->SetFlag(DEC_no_java_gen, 1);
    decorations->SetFlag(DEC_no_cpp_gen, 1);
    guid->SetDecorations(std::move(decorations));
    // Each call makes a new module without looking for one of that name, so the unit can hold two
    // modules called "types".
    C_Module* module = NewGeneratedModule(*this, "types", TAVO_TypesPackage);
    guid->SetName(std::make_unique<GXString>(GUID_Name));
    guid->SetJavaNameBase(std::make_unique<GXString>(GUID_Typedef_Name));
    guid->SetNameSpace(module);
    struct Member {
      const char* name;
      ScalarIndex scalar;
      uint32_t indirection;
    };
    // The members follow the standard GUID layout: 4 + 2 + 2 + 8 = 16 bytes. Data4 carries its
    // array length of 8 in the same word as the IND_FixedArray flag, and it is the one member that
    // gets an indirection.
    for (const Member& member : {Member{"Data1", Scalar_DWORD, IND_None}, Member{"Data2", Scalar_WORD, IND_None},
                                 Member{"Data3", Scalar_WORD, IND_None}, Member{"Data4", Scalar_BYTE, IND_FixedArray | 8u}}) {
      auto type = std::make_unique<C_ScalarTypeDecl>(member.scalar);
      if (member.indirection != IND_None) type->SetIndirection(member.indirection);
      guid->m_members.Append(std::make_unique<C_Symbol>(std::move(type), std::make_unique<GXString>(member.name)));
    }
    C_Struct* placed = guid.get();
    m_structs.Append(guid.release());
    m_symbolTable.Add(placed);
  }
}

int C_TranslationUnit::UseLock() { return IsSet(DEC_use_extension_lock) ? 0 : 3; }

// The module's own mark wins over anything the outer scope says. Without it, a module in a unit
// marked use_extension_lock gives 0, and one in an unmarked unit gives 3, the same as a module
// with no outer scope.
int C_Module::UseLock() {
  if (IsSet(DEC_use_module_lock)) return 1;
  return m_outerScope ? m_outerScope->UseLock() : 3;
}

// The string still belongs to the decorations, so the caller must not delete it. Null means there
// are no decorations or the name is not marked as set.
GXString* C_TranslationUnit::GetExtensionName() {
  C_Decorations* d = GetDecorations();
  return d && d->IsSet(DEC_extension_name) ? d->nameAttr.get() : nullptr;
}

GXString* C_Module::GetExtensionName() { return m_outerScope ? m_outerScope->GetExtensionName() : nullptr; }

}  // namespace tidl
