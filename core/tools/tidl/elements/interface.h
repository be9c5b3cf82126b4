// Interfaces and their members: C_Interface, C_Method with its
// C_ParameterList of C_Parameter, and C_Attribute.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_set>

#include "elements/types.h"

namespace tidl {

class C_Interface;
class C_Class;
class C_Method;

class C_Parameter : public C_Symbol {
 public:
  // A copy of `symbol` (its type declaration cloned, texts copied).
  explicit C_Parameter(const C_Symbol& symbol) : C_Symbol(symbol) {}
  // The parameter `symbol` was read as: its type declaration and texts move.
  explicit C_Parameter(C_Symbol&& symbol) : C_Symbol(std::move(symbol)) {}
  // Deep copies (interface_clone.cpp) of parameters, parameter lists,
  // attributes, methods and interfaces: what an element owns is cloned,
  // what it refers to is referred to (within a unit's copy, the copies).
  C_Parameter(const C_Parameter& other, DeepContext& context);
  ~C_Parameter() override;
  std::unique_ptr<C_Symbol> DeepClone(DeepContext& context) override;
  GXString* GetClassName() override;

  class C_ParameterList* m_parameterList = nullptr;  // set by a deep copy only

  static GXString m_className;
};

class C_ParameterList : public C_YaccToken {
 public:
  explicit C_ParameterList(char owns = 1) : m_parameters(owns) {}
  C_ParameterList(const C_ParameterList& other, DeepContext& context);
  ~C_ParameterList() override;
  virtual std::unique_ptr<C_ParameterList> DeepClone(DeepContext& context);
  GXString* GetClassName() override;
  GXString* GetName() override;  // the method's name

  // What stands between a signature's parentheses (parameter_forms.cpp):
  // each parameter on a line of its own after the indentation and a tab.
  // C++ skeleton (type names) and MIDL ([in]/[out]/[in/out] and the
  // symbol) write "\tvoid" for no parameters; CORBA IDL (direction word),
  // CORBA C++ (const of an in-only struct), the general list (the writer's
  // text and the identifier, leaving out what sets `filter` unless it is
  // 0) and the Java list (leaving out hidden parameters) write nothing.
  using ParameterWriter = void (C_Parameter::*)(std::ostream&);
  void GenCpp(std::ostream& out);
  void GenMIDL(std::ostream& out);
  void GenCorbaIDL(std::ostream& out);
  void GenCorbaCpp(std::ostream& out);
  void GenList(std::ostream& out, ParameterWriter writer, int filter);
  void GenJavaList(std::ostream& out, ParameterWriter writer);
  // The identifiers, ", " between them, on one line.
  void GenIdentifiers(std::ostream& out);

  C_List<C_Parameter> m_parameters;
  C_Method* m_method = nullptr;

  static GXString m_className;
};

enum AttributeQualifier : int32_t { AQ_none = 0, AQ_readonly = 1, AQ_writeonly = 2, AQ_readwrite = 3 };

class C_Attribute : public C_YaccToken {
 public:
  C_Attribute() = default;
  C_Attribute(const C_Attribute& other, DeepContext& context);
  ~C_Attribute() override;
  virtual std::unique_ptr<C_Attribute> DeepClone(DeepContext& context);
  GXString* GetClassName() override;
  GXString* GetName() override { return nullptr; }

  // The attribute's type and name; the attribute owns it (the parser hands
  // it over and no list holds it).
  std::unique_ptr<C_Symbol> m_symbol;
  C_TypeSpec* m_typeSpec = nullptr;
  AttributeQualifier m_qualifier = AQ_none;

  static GXString m_className;
};

class C_Method : public C_YaccToken, public DeepDummy {
 public:
  C_Method() = default;
  C_Method(const C_Method& other, DeepContext& context);
  ~C_Method() override;
  virtual std::unique_ptr<C_Method> DeepClone(DeepContext& context);
  GXString* GetClassName() override;
  GXString* GetName() override { return m_name.get(); }

  // The Java name: decapitalised (GetValue -> getValue, URLDecode ->
  // urlDecode) in an IGX interface or a package of the maker's, else the
  // name as written; cached.
  GXString* GetJavaName();
  // The name, Java name and qualified name of what implements the method:
  // its interface, else its coclass (null without either).
  GXString* GetImplName();
  GXString* GetJavaImplName();
  GXString* GetQualifiedImplName();
  // The unique name of the remote-call protocol: Java name, "__", the return
  // type's mangled name, "__" and each parameter's (or "__void"); past 80
  // characters the first 68, "__" and the name's hash in decimal.
  std::unique_ptr<GXString> GetQCPMangledName();
  bool MatchingReturnType(C_Method* other);
  bool MatchingParameterTypes(C_Method* other);
  // This (an implementation's) method against `other`, the interface's:
  // `other` may raise RemoteException beyond this one's (and, in a home
  // interface, CreateException or FinderException for create and find
  // methods), which sets the matching flag on `other`.
  bool MatchingExceptionTypes(C_Method* other);
  bool Equals(C_Method* other);
  // Whether `interface`'s flattened methods hold one this method Equals.
  bool InInterface(C_Interface* interface);
  // The same for the interface of that name; a name that is not in the
  // table prints "Error: <name> not defined" and is a semantic error.
  bool InInterface(const char* interfaceName);
  // The Java signature through the console printer: 'public R m(T1, T2)
  // throws E' (qualified names; `name` in place of the return type and the
  // Java name when given; hidden parameters left out). `start` opens a new
  // message.
  void StreamSignature(const char* name, char start);

  // Bean rules on one method of a home or remote interface
  // (ejb_method_rules.cpp): a create method throws CreateException, a
  // finder FinderException; every method throws RemoteException, only
  // exceptions, and non-scalar values that can be marshalled. The remote
  // forms ask nothing of a method.
  char ImplIsHomeInterface();
  char ImplIsRemoteInterface();
  char ImplIsSessionBean();
  char ImplIsStatefulSessionBean();
  char ImplIsStatelessSessionBean();
  char ImplIsEntityBean();
  void CheckHomeInterfaceEJBSemantics();
  void CheckHomeInterfaceEntityEJBSemantics();
  void CheckEJBSemantics();
  void CheckRemoteInterfaceEJBSemantics() {}
  void CheckRemoteInterfaceSessionEJBSemantics() {}
  void CheckRemoteInterfaceEntityEJBSemantics() {}
  // `type` (a return or parameter type of a bean interface's method) is
  // marked remote, serializable or externalizable; a type that is none of
  // them is reported by the warning level.
  void CheckQCPMarshallability(C_TypeSpec* type, const char* what);
  // A copy of the method for a flattened list (flat_methods.cpp): name,
  // parameters and decorations copied, the return and raised types shared,
  // held by `interface` or, without one, by `coclass`.
  std::unique_ptr<C_Method> FlatCopy(C_Interface* interface, C_Class* coclass);

  // Parameter mapping (method_mapping.cpp): the parameter a size_is names
  // is marked hide; the Java-side signature returns the out values (one as
  // the return type, two or more in a result struct of a new module
  // "types") and leaves out hidden and defaulted parameters.
  void MapParametersDecorations();
  void MapParameters();
  // Appends the non-scalar types of the return value and the parameters
  // (not no_gen; repeats kept); a name that resolves to nothing is an error.
  void PopulateForwards(C_List<C_TypeSpec>& forwards);
  // Appends a "sequence_<name>" typedef for each array type the method uses,
  // once per name.
  void PopulateTypeDefs(C_List<C_TypeDef>& typeDefs);

  // Flags 0 to 5; any other value answers false.
  bool FlagIsSet(int flag) const { return flag >= 0 && flag < 6 && (m_flags >> flag & 1u) != 0; }
  void SetFlag(int flag) {
    if (flag >= 0 && flag < 6) m_flags |= 1u << flag;
  }

  // The return type and the raised types are uses the scope's type-decl
  // list owns; the method owns the rest.
  C_TypeDecl* m_returnType = nullptr;
  std::unique_ptr<C_ParameterList> m_parameters;
  std::unique_ptr<C_TypeDecl> m_mappedReturnType;
  std::unique_ptr<C_ParameterList> m_mappedParameters;
  std::unique_ptr<GXString> m_javaName;
  std::unique_ptr<GXString> m_qcpMangledName;
  std::unique_ptr<GXString> m_name;
  C_Interface* m_interface = nullptr;
  C_Class* m_class = nullptr;
  std::unique_ptr<C_List<C_TypeDecl>> m_raises;  // a list of references
  std::unique_ptr<C_Decorations> m_decorations;
  uint8_t m_flags = 0;

  static GXString m_className;
};

inline constexpr int MF_ReturnsOutParameter = 1;
inline constexpr int MF_ReturnsResultStruct = 2;
inline constexpr int MF_ThrowsRemoteException = 3;
inline constexpr int MF_ThrowsFinderException = 4;
inline constexpr int MF_ThrowsCreateException = 5;

// Whether `typeDefs` holds a typedef of `typeDef`'s name.
int InSet(C_List<C_TypeDef>& typeDefs, C_TypeDef* typeDef);

enum Access : uint32_t { ACC_none = 0, ACC_public = 1, ACC_protected = 2, ACC_private = 3, ACC_private_protected = 4 };

// The flag the grammar sets on a method written with four semicolons after
// it: the Java wrapper and native bridge generators skip it.
inline constexpr int MF_Skipped = 0;

class C_Interface : public C_Type {
 public:
  C_Interface() : C_Type(TT_Interface) {}
  C_Interface(const C_Interface& other, DeepContext& context);
  ~C_Interface() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  GXString* GetClassName() override;
  const char* GetDS() override { return "interface"; }

  // Semantic phase (interface_semantics.cpp). The base interfaces are found
  // by name, each interface's bases before it; a base that is not an
  // interface, or a chain that comes back to an interface, is an error.
  void ResolveSupers();
  // The interface or an ancestor has this simple (IsA) or qualified
  // (Implements) name; the walk does not go above IGXObject.
  char IsA(GXString* name) override;
  char Implements(GXString& name) override;
  // Methods declared by the ancestors, each ancestor (by simple name) once.
  int GetNumberOfInheritedMethods();
  // Every ancestor's methods before those of the interfaces deriving from
  // it, each ancestor once (by simple name, recorded in `seen`), then the
  // interface's own; the ancestors from `stop` up are left out (an ancestor
  // of stop's name: in any letter case when `caseSensitive` is 0).
  void DeepEnumMethods(const std::function<void(C_Method*)>& visit, std::unordered_set<std::string>& seen,
                       C_Interface* stop = nullptr, char caseSensitive = 1);

  // The member walks every generator goes through. Each applies `fn` to
  // every element of one list in order, the element asserted. `fn` is a
  // member function of the element or any callable, invoked with the
  // element, then the stream, then the interface where one is given.
  template <class Fn>
  void GenEnums(std::ostream& out, Fn fn) { Each(m_enums, [&](C_Enum& e) { std::invoke(fn, e, out); }); }
  template <class Fn>
  void GenExceptions(std::ostream& out, Fn fn) { Each(m_exceptions, [&](C_Exception& e) { std::invoke(fn, e, out); }); }
  template <class Fn>
  void GenVariables(std::ostream& out, Fn fn) { Each(m_variables, [&](C_Symbol& v) { std::invoke(fn, v, out); }); }
  template <class Fn>
  void GenAttributes(std::ostream& out, Fn fn) { Each(m_attributes, [&](C_Attribute& a) { std::invoke(fn, a, out); }); }
  template <class Fn>
  void GenMethods(std::ostream& out, Fn fn) { Each(m_methods, [&](C_Method& m) { std::invoke(fn, m, out); }); }
  template <class Fn>
  void GenMethodsInterface(std::ostream& out, C_Interface* interface, Fn fn) {
    Each(m_methods, [&](C_Method& m) { std::invoke(fn, m, out, interface); });
  }
  template <class Fn>
  void EnumMethods(Fn fn) { Each(m_methods, [&](C_Method& m) { std::invoke(fn, m); }); }
  // The deep walk of DeepEnumMethods with the stream (and `interface`).
  template <class Fn>
  void DeepGenMethods(std::ostream& out, std::unordered_set<std::string>& seen, Fn fn) {
    DeepEnumMethods([&](C_Method* m) { std::invoke(fn, *m, out); }, seen);
  }
  template <class Fn>
  void DeepGenMethodsInterface(std::ostream& out, C_Interface* interface, std::unordered_set<std::string>& seen, Fn fn,
                               C_Interface* stop, char caseSensitive = 1) {
    DeepEnumMethods([&](C_Method* m) { std::invoke(fn, *m, out, interface); }, seen, stop, caseSensitive);
  }
  // The forward list, leaving out the types marked java_gen_only, no_gen
  // or no_cpp_gen.
  template <class Fn>
  void GenForwards(std::ostream& out, Fn fn) {
    Each(m_forwards, [&](C_TypeSpec& t) {
      if (!t.IsSet(DEC_java_gen_only) && !t.IsSet(DEC_no_gen) && !t.IsSet(DEC_no_cpp_gen)) std::invoke(fn, t, out);
    });
  }
  // The CORBA forward of each listed type not marked java_gen_only or
  // no_gen (no_cpp_gen does not keep a type out of CORBA IDL).
  void GenCorbaForwards(std::ostream& out);

  // The interface's short texts (interface_forms.cpp): an include line per
  // declared base ("#include \"<base>.h\""), the CORBA one
  // ("#include \"corba_<base>.idl\""), the include of each composite type,
  // the IID declaration ("EXTERN_C const IID IID_<name>;") and the
  // decorations in source form (asserted).
  void GenIncludes(std::ostream& out);
  void GenCorbaIncludes(std::ostream& out);
  void GenCompositeIncludes(std::ostream& out);
  void GenIIDExtern(std::ostream& out);
  void GenDecorations(std::ostream& out);
  using C_TypeSpec::GenDecorations;

  // The bean the object-model module makes: the interface's bean coclass
  // and, for a home interface, its remote interface beside it.
  void SetEJB(C_Class* bean) { m_ejb = bean; }
  void SetSiblingEJB(C_Interface* sibling) { m_siblingEJB = sibling; }
  // The bases (not no_gen) and the types the methods need, into
  // m_forwards, then all of m_forwards appended to `out`; the count.
  int PopulateForwards(C_List<C_TypeSpec>& out);
  void PopulateTypeDefs(C_List<C_TypeDef>& out);
  // ResolveSupers, then the size_is marks and (unless -Up-) the mapping of
  // every method.
  void CheckSemantics();

  // Names (interface_forms.cpp). The Java base name drops "GX" from an
  // "IGX..." name in the system's packages (IGXValList -> IValList; never
  // IUnknown or IClassFactory); the Java and native C names build on it
  // with the scope's package; the out-parameter holder is the Orbix
  // package's "_corba_<name>Holder".
  GXString* GetJavaNameBase() override;
  GXString* GetJavaName() override;
  void ForgetNames() override;
  GXString* GetJavaOutParam() override;
  GXString* GetNativeCName() override;
  void GenCorbaName(std::ostream& out) override;  // the CORBA name whole
  void GenJavaNativeName(std::ostream& out) override;
  void GenNativeCName(std::ostream& out) override;
  void GenCOMNativeCName(std::ostream& out) override;
  void GenJavaOutParam(std::ostream& out) override;
  void GenOrbixJavaTypeDecl(std::ostream& out) override;
  void GenOrbixJavaProxyTypeDecl(std::ostream& out) override;
  void GenCppForward(std::ostream& out) override;
  void GenForward(std::ostream& out) override;
  void GenJavaForward(std::ostream& out) override;
  void GenCorbaForward(std::ostream& out) override;
  void GenInclude(std::ostream& out) override;
  void GenBaseDefinition(std::ostream& out) override;  // an interface has none
  // "const IID IID_<name> = { <uuid initializer> };" after the extern "C"
  // lines; the interface's decorations are asserted.
  void GenIIDDefinition(std::ostream& out);

  // Between the definition and the Java forms: every enum member also as a
  // static final constant (true when there was an enum); runs of static
  // final int constants with one prefix before their first '_' as enums.
  char IDLToJava();
  void JavaToIDL();
  std::unique_ptr<C_Symbol> MakeEnumMember(C_Symbol* constant);
  std::unique_ptr<C_Enum> AddNewMemberToNewEnum(C_Symbol* constant, const GXString& name);
  void CheckDecorations() {}
  void MapTypes() {}

  // The flattened methods (flat_methods.cpp): every public method of the
  // interface with its inherited ones, a bean interface's beginning with
  // those of its mandatory base. The object-model module adds them one by
  // one; FlattenMethods fills an empty list from the parsed inheritance, the
  // methods `first` declares itself first, then the deep walk's without
  // those of `first` and its bases. The enumerations leave out what
  // InInterface(skip) finds (skip not null).
  void AddFlatMethod(std::unique_ptr<C_Method> method);
  void FlattenMethods(C_Interface* first = nullptr);
  void FlatEnumMethods(void (C_Method::*fn)(), const char* skip);
  void GenFlatMethods(std::ostream& out, void (C_Method::*fn)(std::ostream&, C_Interface*), const char* skip);

  // Bean rules on a home or remote interface (ejb_interface_rules.cpp),
  // over the flattened methods past those of the mandatory base; the first
  // violation prints its message and raises the semantic error.
  void CheckEJBSemantics();
  void CheckHomeInterfaceEJBSemantics();
  void CheckHomeInterfaceEntityEJBSemantics();
  void CheckHomeInterfaceSessionEJBSemantics();
  void CheckHomeInterfaceStatefulSessionEJBSemantics();
  void CheckHomeInterfaceStatelessSessionEJBSemantics();
  void CheckRemoteInterfaceEJBSemantics();
  void CheckRemoteInterfaceEntityEJBSemantics();
  void CheckRemoteInterfaceSessionEJBSemantics();

  // The bean coclass's simple and qualified name, and the qualified name
  // with '_' for '.' (ejb_names.cpp); without a bean coclass, an error.
  GXString* GetEJBName();
  GXString* GetQualifiedEJBName();
  GXString* GetMangledEJBName();

  template <class T, class Visit>
  void Each(C_List<T>& list, Visit visit) {
    for (T* element : list) {
      TIDL_ASSERT(element, 0);
      visit(*element);
    }
  }

  std::unique_ptr<GXStringList> m_superNames;
  C_List<C_Interface> m_supers{0};
  C_List<C_Method> m_methods{1};
  C_List<C_Method> m_flatMethods{1};
  C_List<C_Attribute> m_attributes{1};
  C_List<C_Enum> m_enums{0};  // held by the scope, or by m_madeEnums
  C_List<C_Enum> m_madeEnums{1};  // the enums JavaToIDL made
  C_List<C_Symbol> m_variables{1};
  C_List<C_Exception> m_exceptions{1};
  Access m_access = ACC_none;
  C_List<C_TypeDef> m_typeDefs{0};  // held by the scope
  C_List<C_TypeSpec> m_forwards{0};
  C_List<C_Struct> m_structs{0};
  C_Class* m_ejb = nullptr;
  std::unique_ptr<GXString> m_mangledEJBName;
  C_Interface* m_siblingEJB = nullptr;
  C_TypeDecl* m_primaryKeyType = nullptr;
  int32_t m_numInheritedMethods = -1;
  // Where ResolveSupers stands: 0 not begun, 1 resolving, 2 done.
  uint8_t m_resolveState = 0;

  static GXString m_className;
};

}  // namespace tidl
