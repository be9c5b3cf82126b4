// A method's names for Java and the remote-call protocol, the matching of
// two methods, and the mapping of its parameters to the Java-side
// signature with the types and sequence typedefs its interface needs.
#include <cctype>
#include <string>
#include <vector>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/interface.h"
#include "elements/name_space.h"
#include "diag/pretty_print.h"
#include "diag/semantic_report.h"
#include "parse/oml_parser.h"

namespace tidl {

namespace {

// Null covers a missing interface, a missing namespace and a missing package alike. GetPackage is
// virtual, so for a scope that is a module the answer can come from its decoration or from the
// unit around it.
GXString* PackageOf(C_Interface* interface) {
  if (!interface || !interface->GetNameSpace()) return nullptr;
  return interface->GetNameSpace()->GetPackage();
}

// Two missing names count as equal and one missing name as different, so callers pass nulls
// through without checking them.
bool SameName(GXString* a, GXString* b) {
  if (!a || !b) return a == b;
  return a->equals(*b, 1);
}

// The cast to unsigned char matters because the cctype functions are undefined for negative
// values, which a plain char can hold.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }

C_Decorations* ParameterDecorations(C_Parameter* parameter) { return parameter->GetTypeDecl()->GetDecorations(); }

bool Carries(C_Parameter* parameter, int flag) {
  C_Decorations* decorations = ParameterDecorations(parameter);
  return decorations && decorations->IsSet(flag);
}

}  // namespace

namespace {

// What implements a method: its interface, else its coclass.
C_TypeSpec* Implementer(C_Method& method) {
  if (method.m_interface) return method.m_interface;
  return method.m_class;
}

}  // namespace

// This getter and the two after it return null for a method with neither interface nor class, and
// otherwise hand on the pointer the owner returns.
GXString* C_Method::GetImplName() {
  C_TypeSpec* owner = Implementer(*this);
  return owner ? owner->GetName() : nullptr;
}
GXString* C_Method::GetJavaImplName() {
  C_TypeSpec* owner = Implementer(*this);
  return owner ? owner->GetJavaName() : nullptr;
}
GXString* C_Method::GetQualifiedImplName() {
  C_TypeSpec* owner = Implementer(*this);
  return owner ? owner->GetQualifiedName() : nullptr;
}

// Worked out on the first call and kept in m_javaName, so a later change of name, interface or
// package has no effect. Only methods of an interface named IGX..., or of one whose package
// contains TAVO_Package, get a lower-case start; other names are copied as they stand. The
// returned pointer belongs to the method.
GXString* C_Method::GetJavaName() {
  if (m_javaName) return m_javaName.get();
  GXString* name = m_name.get();
  if (!name) return nullptr;
  GXString* package = PackageOf(m_interface);
  GXString* interfaceName = m_interface ? m_interface->GetName() : nullptr;
  bool decapitalise = (interfaceName && interfaceName->startsWith("IGX")) ||
                      (package && package->indexOf(TAVO_Package) >= 0);
  if (!decapitalise || name->empty()) {
    m_javaName = std::make_unique<GXString>(*name);
    return m_javaName.get();
  }
  const std::string& text = name->str();
  std::string java(1, Lower(text[0]));
  size_t i = 1;
  // Lowers a leading run of capitals but keeps the one that starts the next word. "URLName" gives
  // 'u', then 'r' and 'l', and stops at 'N' because 'a' follows, so the result is "urlName".
  // "GetName" stops at once on 'e' and becomes "getName".
  while (i < text.size()) {
    if (IsLower(text[i]) || i + 1 == text.size() || IsLower(text[i + 1])) break;
    java += Lower(text[i]);
    ++i;
  }
  java += text.substr(i);
  m_javaName = std::make_unique<GXString>(java);
  return m_javaName.get();
}

// Joins the Java name, the return type and each parameter type with double underscores. A method
// "open" with no return type and an empty parameter list becomes "open__void__void". The result is
// cached, and each caller receives a copy of its own.
std::unique_ptr<GXString> C_Method::GetQCPMangledName() {
  if (!m_qcpMangledName) {
    TIDL_ASSERT(m_parameters.get(), 0);
    GXString name;
    if (GXString* java = GetJavaName()) name.concat(*java);
    name.concat("__");
    if (m_returnType) {
      if (OwnedText mangled = m_returnType->GetQCPMangledName()) name.concat(*mangled);
    } else {
      name.concat("void");
    }
    if (m_parameters->m_parameters.empty()) {
      name.concat("__void");
    } else {
      for (C_Parameter* parameter : m_parameters->m_parameters) {
        name.concat("__");
        if (OwnedText mangled = parameter->GetQCPMangledName()) name.concat(*mangled);
      }
    }
    // A name of 81 characters or more keeps its first 68, followed by "__" and a hash. The hash is
    // taken over the uncut name, so long names that differ only after the cut can still be told
    // apart. Narrowing to int32_t first gives the same digits whether long has 32 or 64 bits.
    if (name.length() > 80) {
      GXString cut(name.substring(0, 68));
      cut.concat("__").concat(static_cast<long>(static_cast<int32_t>(GXELFHash(name.c_str()))));
      name = cut;
    }
    m_qcpMangledName = std::make_unique<GXString>(name);
  }
  return std::make_unique<GXString>(*m_qcpMangledName);
}

bool C_Method::MatchingReturnType(C_Method* other) {
  if (!other) return false;
  GXString* mine = m_returnType ? m_returnType->GetName() : nullptr;
  GXString* theirs = other->m_returnType ? other->m_returnType->GetName() : nullptr;
  return SameName(mine, theirs);
}

// Compares by position, and a missing parameter list counts as an empty one. GetName gives the
// type's name here, so differing identifiers do not prevent a match.
bool C_Method::MatchingParameterTypes(C_Method* other) {
  if (!other) return false;
  int mine = m_parameters ? m_parameters->m_parameters.Count() : 0;
  int theirs = other->m_parameters ? other->m_parameters->m_parameters.Count() : 0;
  if (mine != theirs) return false;
  for (int i = 0; i < mine; ++i) {
    C_Parameter* a = m_parameters->m_parameters.GetNode(i);
    C_Parameter* b = other->m_parameters->m_parameters.GetNode(i);
    if (!a || !b || !SameName(a->GetName(), b->GetName())) return false;
  }
  return true;
}

// The test is one-sided: `other` may raise more than this method, never less. What it may add is
// RemoteException and, in an EJB home interface, CreateException for methods named create... or
// FinderException for find.... The additions accepted are recorded as flags on `other`, so calling
// this changes that method.
bool C_Method::MatchingExceptionTypes(C_Method* other) {
  if (!other) return false;
  bool home = other->m_interface && other->m_interface->IsSet(DEC_ejb_home_interface);
  auto names = [](C_Method* method) {
    std::vector<std::string> list;
    if (method->m_raises)
      for (C_TypeDecl* raised : *method->m_raises)
        if (raised) list.push_back(raised->GetQualifiedName() ? raised->GetQualifiedName()->str() : std::string());
    return list;
  };
  std::vector<std::string> mine = names(this);
  std::vector<std::string> theirs = names(other);
  // The value 99 stands for "fewer than mine" and exceeds both limits, which also avoids unsigned
  // wrap-around in the subtraction. With one name here and three there, extra is 2, which passes
  // only for a home interface.
  size_t extra = theirs.size() >= mine.size() ? theirs.size() - mine.size() : 99;
  if (extra > (home ? 2u : 1u)) return false;
  // Pairs of equal names leave both lists.
  for (size_t i = 0; i < mine.size();) {
    // Pairing is one to one and ignores order: a name listed twice here needs two entries in
    // `theirs`. Both entries are erased, so the scan starts again from index 0 rather than relying
    // on shifted positions.
    bool paired = false;
    for (size_t j = 0; j < theirs.size(); ++j) {
      if (theirs[j] == mine[i]) {
        theirs.erase(theirs.begin() + static_cast<long>(j));
        mine.erase(mine.begin() + static_cast<long>(i));
        paired = true;
        break;
      }
    }
    if (paired) {
      i = 0;
    } else {
      ++i;
    }
  }
  // A name left in `mine` is an exception the other method does not declare, which rules out a
  // match. From here on `theirs` holds exactly the additions.
  if (!mine.empty()) return false;
  if (theirs.empty()) return true;
  GXString* otherName = other->GetName();
  bool create = otherName && otherName->startsWith("create");
  bool find = otherName && otherName->startsWith("find");
  if (theirs.size() == 1) {
    if (theirs[0] == RemoteException_Name.str()) {
      other->SetFlag(MF_ThrowsRemoteException);
      return true;
    }
    if (!home) return false;
    if (create && theirs[0] == CreateException_Name.str()) {
      other->SetFlag(MF_ThrowsCreateException);
      return true;
    }
    if (find && theirs[0] == FinderException_Name.str()) {
      other->SetFlag(MF_ThrowsFinderException);
      return true;
    }
    return false;
  }
  // Two additions can get this far only for a home interface, since the limit checked earlier is
  // one elsewhere. They must be RemoteException together with the exception that fits the create
  // or find prefix.
  if (theirs.size() != 2 || !(create || find)) return false;
  const std::string& second = create ? CreateException_Name.str() : FinderException_Name.str();
  int secondFlag = create ? MF_ThrowsCreateException : MF_ThrowsFinderException;
  bool remote = false;
  bool other2 = false;
  for (const std::string& name : theirs) {
    if (name == RemoteException_Name.str()) {
      remote = true;
      other->SetFlag(MF_ThrowsRemoteException);
    } else if (name == second) {
      other2 = true;
    }
  }
  if (!remote || !other2) return false;
  other->SetFlag(secondFlag);
  return true;
}

// The exception test stands last because it sets flags on `other`; short-circuiting keeps it from
// running until name, return type and parameters have matched.
bool C_Method::Equals(C_Method* other) {
  if (!other) return false;
  return SameName(GetJavaName(), other->GetJavaName()) && MatchingReturnType(other) && MatchingParameterTypes(other) &&
         MatchingExceptionTypes(other);
}

// The order of the comparison matters: the interface's method is the `other` side, so it is the
// one that may declare additional exceptions and that receives the flags. The search ends at the
// first match.
bool C_Method::InInterface(C_Interface* interface) {
  if (!interface) return false;
  for (C_Method* method : interface->m_flatMethods)
    if (method && Equals(method)) return true;
  return false;
}

bool C_Method::InInterface(const char* interfaceName) {
  C_TypeSpec* found = nullptr;
  if (!interfaceName || !theParser()->GetSymbolTable()->Lookup(interfaceName, &found, nullptr)) {
    prettyPrint(1, "Error: ");
    prettyPrint(0, interfaceName ? interfaceName : "");
    prettyPrint(0, " not defined\n");
    throw "semantic error";
  }
  // A name that is defined but is not an interface makes the cast null, and the answer is then
  // false rather than an error.
  return InInterface(dynamic_cast<C_Interface*>(found));
}

// Prints a quoted signature for messages. With `name` null it reads 'public R foo(T)'; with a name
// given, the return type is dropped and that name replaces the Java one, as in a constructor:
// 'public Foo(T)'. Hidden parameters are left out. `start` goes only to the first print call.
void C_Method::StreamSignature(const char* name, char start) {
  auto qualified = [](C_TypeSpec* type) -> const char* {
    GXString* text = type ? type->GetQualifiedName() : nullptr;
    return text ? text->c_str() : "";
  };
  prettyPrint(start, "'public ");
  if (!name) {
    prettyPrint(0, qualified(m_returnType));
    prettyPrint(0, " ");
  }
  GXString* java = GetJavaName();
  prettyPrint(0, name ? name : (java ? java->c_str() : ""));
  prettyPrint(0, "(");
  bool first = true;
  if (m_parameters) {
    for (C_Parameter* parameter : m_parameters->m_parameters) {
      if (!parameter || Carries(parameter, DEC_hide)) continue;
      if (!first) prettyPrint(0, ", ");
      prettyPrint(0, qualified(parameter->GetTypeDecl()));
      first = false;
    }
  }
  prettyPrint(0, ")");
  if (m_raises && !m_raises->empty()) {
    prettyPrint(0, " throws ");
    first = true;
    for (C_TypeDecl* raised : *m_raises) {
      if (!first) prettyPrint(0, ", ");
      prettyPrint(0, qualified(raised));
      first = false;
    }
  }
  prettyPrint(0, "'");
}

// Hides the parameter that another one names in its size_is. For data with size_is(n), the
// parameter n gets DEC_hide, which StreamSignature, MapParameters and GenJavaList use to leave it
// out. It therefore has to run before MapParameters for the mapped list to omit n.
void C_Method::MapParametersDecorations() {
  if (!m_parameters) return;
  GXString* sized = nullptr;
  for (C_Parameter* parameter : m_parameters->m_parameters) {
    TIDL_ASSERT(parameter, 0);
    if (!Carries(parameter, DEC_size_is)) continue;
    sized = ParameterDecorations(parameter)->sizeIs.get();
    TIDL_ASSERT(sized, 0);
  }
  if (!sized) return;
  for (C_Parameter* parameter : m_parameters->m_parameters) {
    GXString* identifier = parameter->GetIdentifier();
    if (!identifier || !identifier->equals(*sized, 1)) continue;
    C_TypeDecl* type = parameter->GetTypeDecl();
    // Decorations are created only where there are none, so the set that owns the text behind
    // `sized` is never replaced during this loop.
    if (!type->GetDecorations()) type->SetDecorations(std::make_unique<C_Decorations>());
    type->GetDecorations()->SetFlag(DEC_hide, 1);
  }
}

namespace {

// The unit that holds `scope`: the first scope outwards that is not a module.
C_TranslationUnit* UnitOf(C_NameSpace* scope) {
  while (scope && scope->GetScope() == NS_Module) scope = static_cast<C_Module*>(scope)->m_outerScope;
  // A null scope, or a chain of modules that does not end in a unit, yields null; MapParameters
  // asserts on that.
  return dynamic_cast<C_TranslationUnit*>(scope);
}

}  // namespace

// Derives the Java view from the declared one, which stays in m_returnType and m_parameters. With
// a in, b out and c inout, the mapped parameters are a and c, and the result is a struct of b and
// c. Without out values m_mappedReturnType stays null, meaning the declared return type still
// holds.
void C_Method::MapParameters() {
  TIDL_ASSERT(m_returnType, 0);
  TIDL_ASSERT(m_parameters.get(), 0);
  // A method is mapped once; a second call (another pass over a merged
  // unit) changes nothing.
  if (m_mappedReturnType || m_mappedParameters) return;
  C_List<C_Parameter> outValues(1);
  if (!m_parameters->m_parameters.empty()) {
    m_mappedParameters = std::make_unique<C_ParameterList>(0);
    m_mappedParameters->m_method = this;
  }
  for (C_Parameter* parameter : m_parameters->m_parameters) {
    TIDL_ASSERT(parameter, 0);
    bool out = Carries(parameter, DEC_out) || Carries(parameter, DEC_inout);
    if (out) {
      // The out values become the Java result: the declared one cannot be
      // a value of its own.
      if (!m_returnType->IsScalar(Scalar_void) && !m_returnType->IsScalar(Scalar_HRESULT)) {
        GXString* owner = m_interface ? m_interface->GetName() : nullptr;
        ReportSemantic(*this, TIDL_MSG_OUT_NEEDS_STATUS, TIDL_SEV_ERROR,
                       {m_name ? m_name->str() : std::string(), owner ? owner->str() : std::string()});
      }
      // The pointer level an out value needs for its address is removed on a copy, so an out long*
      // is returned as long. The mapped parameter list, in contrast, takes the original
      // parameters.
      auto copy = std::make_unique<C_Parameter>(static_cast<const C_Symbol&>(*parameter));
      if (outValues.empty()) {
        GXString* typeName = copy->GetName();
        if (!typeName || !typeName->equals("GXRequestID", 1)) copy->DecrementIndirectionLevel();
        SetFlag(MF_ReturnsOutParameter);
      } else if (!copy->IsArrayOfByte()) {
        copy->DecrementIndirectionLevel();
      }
      outValues.Append(std::move(copy));
      // An inout value travels both ways, so it stays a parameter as well as becoming part of the
      // result.
      if (Carries(parameter, DEC_inout)) m_mappedParameters->m_parameters.Append(parameter);
    } else if (!Carries(parameter, DEC_hide) && !Carries(parameter, DEC_default_value)) {
      m_mappedParameters->m_parameters.Append(parameter);
    }
  }
  int count = outValues.Count();
  if (count == 0) return;
  if (count == 1) {
    // Releasing the type declaration takes it from the copied parameter, which dies with outValues
    // on return.
    m_mappedReturnType = outValues.GetNode(0)->ReleaseTypeDecl();
    return;
  }

  // Two or more out values come back in a struct of their own.
  TIDL_ASSERT(m_interface, 0);
  GXString name;
  if (GXString* java = GetJavaName()) name.concat(*java);
  if (GXString* base = m_interface->GetJavaNameBase()) name.concat(*base);
  // The struct is named after the method and its interface: "getInfo" with the base "Store" gives
  // "getInfoStore".
  auto structure = std::make_unique<C_Struct>(std::make_unique<GXString>(name));
  auto module = std::make_unique<C_Module>();
  module->m_noGenerate = 1;
  auto moduleDecorations = std::make_unique<C_Decorations>();
  moduleDecorations->SetFlag(DEC_package, 1);
  moduleDecorations->package = std::make_unique<GXString>(TAVO_TypesPackage);
  module->SetDecorations(std::move(moduleDecorations));
  module->SetName(std::make_unique<GXString>("types"));
  // The struct's namespace is the added "types" module, so its package resolves to
  // TAVO_TypesPackage, although the list that holds it further down is that of the interface's own
  // scope.
  structure->SetNameSpace(module.get());
  C_TranslationUnit* unit = UnitOf(m_interface->GetNameSpace());
  TIDL_ASSERT(unit, 0);
  module->m_outerScope = unit;
  unit->m_modules.Append(module.release());
  auto decorations = std::make_unique<C_Decorations>();
  decorations->SetFlag(DEC_no_cpp_gen, 1);
  decorations->SetFlag(DEC_java_class, 1);
  decorations->SetJavaImpl(CopyText(structure->GetJavaName()));
  structure->SetDecorations(std::move(decorations));
  // Detach takes elements out of outValues, so the loop walks a separate snapshot of the pointers.
  std::vector<C_Parameter*> members(outValues.begin(), outValues.end());
  for (C_Parameter* member : members) structure->m_members.Append(outValues.Detach(member));

  auto returned = std::make_unique<C_TypeDecl>(IND_Pointer);
  returned->SetName(CopyText(structure->GetName()));
  returned->SetRealType(structure.get());
  m_mappedReturnType = std::move(returned);
  SetFlag(MF_ReturnsResultStruct);

  // The raw pointer is kept because release() empties the unique_ptr. The scope's list becomes the
  // owner, and the interface's lists and the symbol table then receive the same object.
  C_Struct* placed = structure.get();
  TIDL_ASSERT(m_interface->GetNameSpace(), 0);
  m_interface->GetNameSpace()->m_structs.Append(structure.release());
  m_interface->m_structs.Append(placed);
  m_interface->m_forwards.Append(placed);
  theParser()->GetSymbolTable()->Add(placed);
}

void C_Method::PopulateForwards(C_List<C_TypeSpec>& forwards) {
  TIDL_ASSERT(m_returnType, 0);
  TIDL_ASSERT(m_parameters.get(), 0);
  std::vector<C_TypeDecl*> uses;
  if (!m_returnType->IsScalar()) uses.push_back(m_returnType);
  for (C_Parameter* parameter : m_parameters->m_parameters) {
    TIDL_ASSERT(parameter, 0);
    if (!parameter->GetTypeDecl()->IsScalar()) uses.push_back(parameter->GetTypeDecl());
  }
  for (C_TypeDecl* use : uses) {
    // Resolution comes first so that the real type, where there is one, can supply the class name
    // that narrows the symbol lookup to the right kind.
    use->ResolveType();
    C_TypeSpec* real = use->UnresolvedGetRealType();
    C_TypeSpec* found = nullptr;
    GXString* name = use->GetName();
    if (name) theParser()->GetSymbolTable()->Lookup(name->c_str(), &found, real ? real->GetClassName() : nullptr);
    if (!found) ReportSemantic(*this, TIDL_MSG_UNRESOLVED_TYPE, TIDL_SEV_ERROR, {name ? *name : GXString()});
    if (!found->IsSet(DEC_no_gen)) forwards.Append(found);
  }
}

int InSet(C_List<C_TypeDef>& typeDefs, C_TypeDef* typeDef) {
  for (C_TypeDef* known : typeDefs) {
    TIDL_ASSERT(known != nullptr);
    if (SameName(known->GetName(), typeDef->GetName())) return 1;
  }
  return 0;
}

// Adds one typedef per distinct name for array-typed results and parameters. An array whose CORBA
// name is "long" gives "sequence_long", and a second such array adds nothing because InSet
// compares names alone.
void C_Method::PopulateTypeDefs(C_List<C_TypeDef>& typeDefs) {
  TIDL_ASSERT(m_returnType, 0);
  TIDL_ASSERT(m_parameters.get(), 0);
  std::vector<C_TypeDecl*> arrays;
  if (m_returnType->GetArrayDimension() != 0) arrays.push_back(m_returnType);
  for (C_Parameter* parameter : m_parameters->m_parameters)
    if (parameter && parameter->GetTypeDecl()->GetArrayDimension() != 0) arrays.push_back(parameter->GetTypeDecl());
  for (C_TypeDecl* array : arrays) {
    // The typedef owns the sequence and the use of it it names; a name
    // already listed drops the three together.
    auto sequence = std::make_unique<C_Sequence>(array, 0);
    auto use = std::make_unique<C_TypeDecl>(IND_None);
    use->SetName(CopyText(sequence->GetName()));
    GXString name("sequence_");
    if (GXString* corba = array->GetCorbaName()) name.concat(*corba);
    auto typeDef = std::make_unique<C_TypeDef>(std::make_unique<GXString>(name), use.release(), true, sequence.release(), true);
    if (!InSet(typeDefs, typeDef.get())) typeDefs.Append(std::move(typeDef));
  }
}

}  // namespace tidl
