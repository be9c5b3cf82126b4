// Coclasses and the entries they list: C_Class with its C_InterfaceSpec
// entries, their C_MethodSpec entries and those entries' C_ParameterSpec
// lists (C_ParameterSpecs).
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "elements/interface.h"

namespace tidl {

class C_MethodSpec;
class C_ParameterSpecs;

class C_ParameterSpec : public C_YaccToken, public DeepDummy {
 public:
  C_ParameterSpec(std::unique_ptr<GXString> name, std::unique_ptr<C_Decorations> decorations);
  // Deep copies (coclass_clone.cpp) of the entries and of coclasses: what
  // an entry deletes is cloned, what it shares is shared (within a unit's
  // copy, the copies).
  C_ParameterSpec(const C_ParameterSpec& other, DeepContext& context);
  ~C_ParameterSpec() override;
  virtual std::unique_ptr<C_ParameterSpec> DeepClone(DeepContext& context);
  GXString* GetClassName() override;
  GXString* GetName() override { return m_name.get(); }
  C_Decorations* GetDecorations() { return m_decorations; }
  // A pooled parameter's Java implementation class (java_class, in '/'
  // and in base form); without one, reported by the warning level and the
  // type name without its first three characters (owned by the entry).
  GXString* GetJavaImpl();
  GXString* GetJavaImplBase();
  // An out or inout interface parameter's C++ implementation class
  // (cpp_class); without one, reported by the warning level; null for any
  // other parameter.
  GXString* GetClassImpl();

  std::unique_ptr<GXString> m_name;
  C_Decorations* m_decorations;
  char m_deleteDecorations = 1;
  C_ParameterSpecs* m_parameterSpecList = nullptr;
  C_MethodSpec* m_methodSpec = nullptr;
  std::unique_ptr<GXString> m_classImpl;
  std::unique_ptr<GXString> m_javaImplFallback;  // the fallback names handed out
  std::unique_ptr<GXString> m_javaImplBaseFallback;
  C_Parameter* m_parameter = nullptr;

  static GXString m_className;
};

class C_ParameterSpecs : public C_List<C_ParameterSpec>, public DeepDummy {
 public:
  C_ParameterSpecs() : C_List<C_ParameterSpec>(1) {}
  C_ParameterSpecs(const C_ParameterSpecs& other, DeepContext& context);
  virtual ~C_ParameterSpecs() = default;
  virtual std::unique_ptr<C_ParameterSpecs> DeepClone(DeepContext& context);
  // The first entry of this name, null when none.
  C_ParameterSpec* FindParameterSpec(GXString* name);
  C_MethodSpec* m_methodSpec = nullptr;
};

class C_InterfaceSpec;

class C_MethodSpec : public C_YaccToken, public DeepDummy {
 public:
  C_MethodSpec(std::unique_ptr<GXString> name, std::unique_ptr<C_Decorations> decorations);
  // The entry of a method no entry names: its decorations shared, one
  // parameter entry per parameter.
  explicit C_MethodSpec(C_Method* method);
  C_MethodSpec(const C_MethodSpec& other, DeepContext& context);
  ~C_MethodSpec() override;
  virtual std::unique_ptr<C_MethodSpec> DeepClone(DeepContext& context);
  // Binds the entry to `method`: the method's decorations merged into the
  // entry's (or shared), its document copied, the parameter entries
  // resolved.
  void Merge(C_Method* method);
  // One parameter entry per parameter of the method, in parameter order,
  // each taking the decorations of the written entry of its name; written
  // entries that name no parameter are reported by the warning level.
  void ResolveParameterSpecs();
  // synch_level when given, else the coclass's lock, else 3.
  int UseLock();
  // The default_value of the parameter whose identifier is the size_is of
  // `array` (which must carry size_is); null when none.
  GXString* GetCoupledSize(C_Parameter* array);
  // An include line of the Orbix proxy (glue) class of each parameter that
  // has a C++ implementation class.
  void GenClassImplProxyIncludes(std::ostream& out);
  void GenClassImplGlueIncludes(std::ostream& out);
  GXString* GetClassName() override;
  GXString* GetName() override { return m_name.get(); }
  C_Decorations* GetDecorations() { return m_decorations; }
  // The entry in the definition language (gen/definition_source.cpp):
  // document, decorations, "<name>(<parameter entries>);".
  void GenTIDL(std::ostream& out);

  C_ParameterSpecs* m_parameterSpecs = nullptr;
  char m_deleteParameterSpecs = 1;
  C_Decorations* m_decorations;
  char m_deleteDecorations = 1;
  std::unique_ptr<GXString> m_name;
  C_InterfaceSpec* m_interfaceSpec = nullptr;
  C_Class* m_class = nullptr;
  C_Method* m_method = nullptr;

  static GXString m_className;
};

class C_InterfaceSpec : public C_YaccToken, public DeepDummy {
 public:
  C_InterfaceSpec(std::unique_ptr<GXString> name, std::unique_ptr<C_Decorations> decorations);
  C_InterfaceSpec(const C_InterfaceSpec& other, DeepContext& context);
  // The same without the base entries (the copy above walks them with a
  // stack of its own: chains of base entries are as deep as the input's
  // inheritance).
  struct WithoutBases {};
  C_InterfaceSpec(const C_InterfaceSpec& other, DeepContext& context, WithoutBases);
  ~C_InterfaceSpec() override;
  virtual std::unique_ptr<C_InterfaceSpec> DeepClone(DeepContext& context);
  GXString* GetClassName() override;
  GXString* GetName() override { return m_name; }
  C_Decorations* GetDecorations() { return m_decorations; }
  // The method entries, made on the first append.
  void AppendMethodSpec(C_MethodSpec* spec);
  // A copy of the entry with its method and parameter entries and its
  // base entries (decorations cloned; interface and coclass shared).
  std::unique_ptr<C_InterfaceSpec> Copy();

  // Resolution (coclass_semantics.cpp): the interface of the name (an
  // unknown one is an error), then an entry for every base interface up to
  // IGXObject, taking a copy of the coclass's own entry for a base it lists
  // (whose flag in `used` is cleared); then one method entry per method,
  // the written ones (taken from `specs`, also by the bases' entries)
  // merged in, the rest reported by the warning level.
  void ResolveInterface();
  void ResolveInheritence(std::vector<char>& used);
  void ResolveMethods(C_List<C_MethodSpec>* specs);
  char IsA(GXString* name);
  char Implements(GXString& name);
  int UseLock();
  // The entry of each base interface of the entry's interface, in order.
  C_List<C_InterfaceSpec>& GetSupers() { return m_supers; }
  // The interface the entry names once resolved, else null.
  C_Interface* GetInterface() { return m_interface; }
  C_Class* GetClass() { return m_class; }
  C_List<C_MethodSpec>* GetMethods() { return m_methodSpecs; }
  // `gen` on each method entry; with -gkd also on the base entries' (depth
  // first, in order).
  void GenMethodSpecs(std::ostream& out, void (C_MethodSpec::*gen)(std::ostream&));

  C_Decorations* m_decorations;
  char m_deleteDecorations = 1;
  GXString* m_name;
  char m_deleteName = 1;
  C_List<C_MethodSpec>* m_methodSpecs = nullptr;
  char m_deleteMethods = 1;
  C_List<C_InterfaceSpec> m_supers{1};
  C_Class* m_class = nullptr;
  C_Interface* m_interface = nullptr;

  static GXString m_className;
};

class C_Class : public C_Type {
 public:
  C_Class() : C_Type(TT_Class) {}
  C_Class(const C_Class& other, DeepContext& context);
  ~C_Class() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  GXString* GetClassName() override;
  const char* GetDS() override { return "class"; }
  // The interface entries, made on the first append.
  void AppendInterfaceSpec(C_InterfaceSpec* spec);

  // Names (coclass_forms.cpp), each computed once and kept. In the system's
  // packages a leading "GX" is dropped from the Java base name (GXFoo ->
  // Foo); the Java name puts the scope's package in front; the wrapper
  // names put "_" before the base and before the package's last part
  // (com.tavoware._foo._Foo); the implementation wrapper path does the same
  // on the '/' path (com/tavoware/_foo/_Foo); the native C name and path
  // are the package with '_' or '/' and the base (the name needs a package).
  GXString* GetJavaNameBase() override;
  GXString* GetJavaName() override;
  void ForgetNames() override;
  GXString* GetJavaNameWrapBase();
  GXString* GetJavaNameWrap();
  GXString* GetJavaImplWrap();
  GXString* GetNativeCName() override;
  GXString* GetNativeCPath();
  void GenJavaName(std::ostream& out) override;
  void GenNativeCName(std::ostream& out) override;
  void GenJavaForward(std::ostream& out) override;
  void GenCppForward(std::ostream& out) override;  // "class <name>;"
  void GenForward(std::ostream& out) override;
  void GenCorbaForward(std::ostream& out) override;     // a coclass has none
  void GenBaseDefinition(std::ostream& out) override;  // nor a definition
  // With a uuid: the CLSID definition and its extern declaration, each
  // framed by line ends; nothing without.
  virtual void GenCLSIDDefinition(std::ostream& out);
  virtual void GenCLSIDExtern(std::ostream& out);
  // The Java names of the entries' interfaces separated by ", ": all but
  // those marked no_java_wrapper_gen, all, all but IUnknown; a separator
  // before the first unless `first` says the list starts here.
  void GenJavaInterfaceList(std::ostream& out, char first);
  void GenJavaDLMInterfaceList(std::ostream& out, char first);
  void GenNoIUnknownInterfaceList(std::ostream& out);

  // Semantic phase (coclass_semantics.cpp). PatchSuper finds the chain of
  // base coclasses by name (an unknown one, or a chain coming back to a
  // coclass, is an error) and the implementation base: the declared base,
  // else GXCOM (not for GXCOM itself and java.lang's Object).
  C_Class* PatchSuper();
  // This coclass, a base or an entry's interface has the simple (IsA) or
  // qualified (Implements) name.
  char IsA(GXString* name) override;
  char Implements(GXString& name) override;
  // The index of the entry named `name` (stored in `found`), else -1.
  int HasA(GXString& name, C_InterfaceSpec** found);
  // A base coclass (not this one) lists `interface`.
  char IsDuplicate(C_Interface* interface);
  // This coclass or a base lists `interface`: the bases first, then the
  // coclass's own entries.
  char IsDuplicateHelper(C_Interface* interface);
  // The bean's two interfaces, in the order given (the bean rules put the
  // home interface first); the object-model module sets them.
  void SetEJBInterfaces(C_Interface* first, C_Interface* second) {
    m_ejbHome = first;
    m_ejbRemote = second;
  }

  // The walks over the entries, in list order, each entry asserted: `fn`
  // (a member function of the entry, or any callable, invoked with the
  // entry and the stream) on every entry, on every entry but those named
  // IUnknown, or (a member function of the interface) on each entry's
  // interface, asserted resolved.
  template <class Fn>
  void GenInterfaceSpecs(std::ostream& out, Fn fn) {
    EachSpec([&](C_InterfaceSpec& spec) { std::invoke(fn, spec, out); });
  }
  template <class Fn>
  void GenNoIUnknownInterfaceSpecs(std::ostream& out, Fn fn) {
    EachSpec([&](C_InterfaceSpec& spec) {
      if (!spec.GetName() || !spec.GetName()->equals(GXString("IUnknown"), 1)) std::invoke(fn, spec, out);
    });
  }
  template <class Fn>
  void GenInterfaces(std::ostream& out, Fn fn) {
    EachSpec([&](C_InterfaceSpec& spec) {
      spec.TIDL_ASSERT(spec.GetInterface(), 0);
      std::invoke(fn, *spec.GetInterface(), out);
    });
  }
  // "#include \"<corba name>.idl\"" for the declared base coclass, then for
  // each entry's interface.
  void GenCorbaIncludes(std::ostream& out);
  // The decorations in source form for a coclass (asserted).
  void GenDecorations(std::ostream& out) { C_TypeSpec::GenDecorations(out, DB_Class); }
  using C_TypeSpec::GenDecorations;
  // PatchSuper, the entries resolved; a coclass implementing IGXModule
  // takes GXBinderBase as implementation base.
  void CheckSemantics();
  // The entries resolved against their interfaces, bases' entries first; an
  // entry that is a base of another entry is kept only under that one.
  void CheckInterfaceSpecs();
  // 2 with use_coclass_lock, else the scope's lock level, else 3.
  int UseLock();

  // Bean rules (ejb_rules.cpp), run by CheckSemantics on a coclass marked
  // ejb_bean: the kinds and order of its two interfaces, session or entity,
  // its statefulness, the implementation methods the home and remote
  // interfaces call for. The first violation prints its message and raises
  // the semantic error.
  struct EJBType {
    uint8_t m_isSession = 0;
    uint8_t m_isEntity = 0;
  };
  void CheckEJBSemantics();
  void CheckEJBImplementations();
  // The kinds the coclass's entries, and its bases' first, implement.
  EJBType& CheckEJBType(EJBType& type);
  void CheckSessionEJBSemantics();
  void CheckStatelessSessionEJBSemantics();
  void CheckStatefulSessionEJBSemantics() {}
  void CheckEntityEJBSemantics();
  void CheckEJBMethods();
  // The index in m_flatMethods of the first method named `name` (or as
  // `method`, also matching its return type) that matches `method`'s
  // parameter and exception types; -1 when none does.
  int MatchingMethodAtIndex(C_Method* method, const char* name);
  // An empty m_flatMethods filled from the entries' interfaces
  // (flat_methods.cpp): each interface's deep walk, each method once.
  void FlattenMethods();

  template <class Visit>
  void EachSpec(Visit visit) {
    if (!m_interfaceSpecs) return;
    for (C_InterfaceSpec* spec : *m_interfaceSpecs) {
      TIDL_ASSERT(spec, 0);
      visit(*spec);
    }
  }

  std::unique_ptr<C_List<C_InterfaceSpec>> m_interfaceSpecs;
  std::unique_ptr<GXString> m_superName;
  C_Class* m_super = nullptr;
  C_List<C_Method> m_methods{1};
  C_List<C_Method> m_flatMethods{1};
  C_Class* m_base = nullptr;
  std::unique_ptr<GXString> m_classJavaName;
  std::unique_ptr<GXString> m_javaNameWrap;
  std::unique_ptr<GXString> m_javaImplWrap;
  std::unique_ptr<GXString> m_javaNameWrapBase;
  std::unique_ptr<GXString> m_nativeCPath;
  C_Interface* m_ejbHome = nullptr;
  C_Interface* m_ejbRemote = nullptr;

  static GXString m_className;
};

}  // namespace tidl
