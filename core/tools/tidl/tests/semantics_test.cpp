// The semantic phase: what a faulty definition prints and how the file
// ends (the program itself), and the model it leaves behind (through the
// API): generated types, implementation bases, entries resolved against
// their interfaces, parameter mapping, names, forward lists and the
// inheritance walks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "parse/oml_parser.h"
#include "checked_unit.h"
#include "program_run.h"

namespace {

using namespace tidl;
using tidltest::ProgramRun;
using tidltest::RunTidl;
using tidltest::TempDir;

// The root interface the generated GXCOM coclass needs.
const char* kRoot = "interface IGXObject { };\n";

// Each case runs the whole program on its own t.idl in a fresh directory. Output and exit status
// are both compared exactly, so an extra message, a missing one or a changed order fails the case.
TEST(SemanticMessages, EachFaultPrintsItsMessageWithFileAndLineAndFailsTheFile) {
  struct Case {
    const char* what;
    // Placed between -Q and the file name on the command line. Empty leaves the default warning
    // level in force.
    const char* options;
    std::string text;
    // The complete expected output, not a part of it; an empty string demands a silent run.
    const char* printed;
    // 1 as soon as an error is printed, 0 when there are only warnings or nothing at all.
    int status;
  };
  const std::string stray = std::string(kRoot) +
                            "interface IA : IGXObject { HRESULT f([in] long a); };\n"
                            "[uuid(11111111-2222-3333-4444-555555555555)] coclass C { interface IA { g; f(b); }; };\n";
  const std::vector<Case> cases = {
      {"an entry naming no interface", "", std::string(kRoot) + "[uuid(11111111-2222-3333-4444-555555555555)] coclass C {\n  interface INone;\n};\n",
       "t.idl (3): error: coclass C: interface spec INone names no interface\n", 1},
      {"a base that is not an interface", "", "struct S { long a; };\ninterface IA : S { };\n",
       "t.idl (2): error: base interface S of IA is not a defined interface\n", 1},
      {"a coclass where IGXObject is not defined", "", "interface IA { };\n[uuid(11111111-2222-3333-4444-555555555555)] coclass C { interface IA; };\n",
       "t.idl (2): error: coclass C needs the coclass GXCOM, which is made only where the interface IGXObject is "
       "defined\n",
       1},
      {"a parameter type that names nothing", "", "interface IA {\n  HRESULT f([in] Nowhere* n);\n};\n",
       "t.idl (2): error: type Nowhere is not defined\n", 1},
      {"stray entries at -W0 are silent", "-W0", stray, "", 0},
      {"stray entries at -W3 are warnings", "-W3", stray,
       "t.idl (3): warning: C::IA::f: parameter spec b names no parameter of the method\n"
       "t.idl (3): warning: coclass C, interface spec IA: method spec g names no method of the interface or its "
       "bases\n",
       0},
      {"stray entries at -W4 are errors, the first ends the file", "-W4", stray,
       "t.idl (3): error: C::IA::f: parameter spec b names no parameter of the method\n", 1},
      {"an inheritance cycle", "", "interface IA : IB { };\ninterface IB : IA { };\n",
       "t.idl (1): error: interface IA inherits from itself\n", 1},
      {"an interface deriving from itself", "", "interface IA : IA { };\n",
       "t.idl (1): error: interface IA inherits from itself\n", 1},
      {"out values from a method that returns something else", "",
       "interface IA {\n  long* f([in] long a, [out] long* b);\n};\n",
       "t.idl (2): error: method f of IA gives values through out parameters, so it must return void or HRESULT\n",
       1},
      {"a coclass naming itself as base", "", std::string(kRoot) + "[uuid(11111111-2222-3333-4444-555555555555)] coclass C : C { };\n",
       "t.idl (2): error: coclass C inherits from itself\n", 1},
      {"two structs of one name in one module", "", "module M {\n  struct S { long x; };\n  enum E { A };\n  struct S { long y; };\n};\n",
       "t.idl (4): error: struct S is defined a second time in its scope; t.idl (2) defines it first\n", 1},
      {"an interface defined twice (a forward declaration is none)", "",
       "interface IA;\ninterface IA { };\ninterface IA { };\n",
       "t.idl (3): error: interface IA is defined a second time in its scope; t.idl (2) defines it first\n", 1},
      {"an enum defined twice in a module opened again", "", "module M { enum E { A }; };\nmodule M { enum E { B }; };\n",
       "t.idl (2): error: enum E is defined a second time in its scope; t.idl (1) defines it first\n", 1},
      {"one name in two modules", "", "module A { struct S { long x; }; };\nmodule B { struct S { long y; }; };\n", "", 0},
      {"an unknown base coclass", "", std::string(kRoot) + "[uuid(11111111-2222-3333-4444-555555555555)] coclass C : Nobody { };\n",
       "t.idl (2): error: coclass C: base coclass Nobody is not a defined coclass\n", 1},
      {"a sound definition", "",
       std::string(kRoot) + "interface IB : IGXObject { };\ninterface IA : IB { HRESULT f([out] long* r); };\n"
                            "[uuid(11111111-2222-3333-4444-555555555556)] coclass D : C { interface IA; };\n"
                            "[uuid(11111111-2222-3333-4444-555555555557)] coclass C { interface IB; };\n",
       "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("t.idl", c.text);
    ProgramRun run = RunTidl(std::string("-Q ") + c.options + " t.idl", dir.path());
    // EXPECT rather than ASSERT, so that a wrong message does not hide a wrong status, and the
    // remaining cases still run.
    EXPECT_EQ(run.out, c.printed);
    EXPECT_EQ(run.status, c.status);
  }
}

// A chain of typedefs as long as an input makes it is checked, answered
// and written without a descent as deep as the chain (and in time linear
// in it); a method's parameter of the last one declares the whole chain.
TEST(SemanticMessages, ALongTypedefChainGoesThroughEveryPhase) {
  // Long enough that one call level per typedef would threaten the stack, and that quadratic work
  // would show as a very slow test.
  const int n = 100000;
  std::string text = "typedef long T0;\n";
  // Each name refers to the one before it: i = 1 gives \"typedef T0 T1;\", and the last round, i =
  // 99999, gives \"typedef T99998 T99999;\".
  for (int i = 1; i < n; ++i) text += "typedef T" + std::to_string(i - 1) + " T" + std::to_string(i) + ";\n";
  // f names only T99999. The header for IX can therefore hold the other typedefs only if the
  // generator follows the chain back to T0.
  text += "interface IX { HRESULT f([in] T" + std::to_string(n - 1) + " t); };\n";
  TempDir dir;
  dir.Write("t.idl", text);
  ProgramRun run = RunTidl("-Q -gih t.idl", dir.path());
  // The output is cut to 500 characters because a failure could print something for each of the
  // 100000 typedefs.
  EXPECT_EQ(run.status, 0) << run.out.substr(0, 500);
  std::ifstream header(dir.path() / "IX.h");
  std::string line, last;
  int typedefs = 0;
  while (std::getline(header, line)) {
    // Only lines that begin with the keyword count, so the interface and anything else in the
    // header is passed over.
    if (!line.starts_with("typedef")) continue;
    ++typedefs;
    last = line;
  }
  // T0 plus the 99999 from the loop: none missing and none written twice.
  EXPECT_EQ(typedefs, n);
  // The end of the chain must come last, after the typedefs it depends on. The two spaces after
  // the keyword belong to the generated text and are compared as well.
  EXPECT_EQ(last, "typedef  T99998 T99999;");
}

using Semantics = tidltest::CheckedUnit;

// Collects the names in list order and keeps repeats, since the forward list tests check both. A
// type without a name becomes \"(null)\", so it shows up in the comparison instead of being
// dereferenced.
std::vector<std::string> Names(C_List<C_TypeSpec>& list) {
  std::vector<std::string> names;
  for (C_TypeSpec* t : list) names.push_back(t->GetName() ? t->GetName()->str() : "(null)");
  return names;
}

// The types added depend on what the input defines. _GUID needs no interface, while the coclasses
// appear only once the root interfaces exist, and a GXCOM or _GUID the input already defines is
// not added again.
TEST_F(Semantics, GeneratedTypesAreAddedOnceWhereTheirInterfacesExist) {
  struct Case {
    const char* what;
    std::string text;
    // Compared in the order of adding. Each generated type brings a module of its own, so
    // \"types\" stands twice in the second case, and the third case is left with the \"bind\"
    // module alone.
    std::vector<std::string> modules;  // name and package of each added module
    // gxcom and binder tell whether the coclass exists afterwards, whether generated or written in
    // the input. guid is true only where the struct is generated: in the third case _GUID is the
    // input's typedef, so there are no members to look at.
    bool gxcom, binder, guid;
  };
  const std::vector<Case> cases = {
      {"nothing defined: only _GUID", "interface IA { };", {"types com.tavoware.types"}, false, false, true},
      {"IGXObject and IGXModule: all three",
       "interface IGXObject { }; interface IGXModule : IGXObject { };",
       {"types com.tavoware.types", "bind com.tavoware.bind", "types com.tavoware.types"},
       true, true, true},
      {"an own GXCOM and _GUID stay; GXBinderBase is still added",
       "interface IGXObject { }; interface IGXModule : IGXObject { }; [uuid(11111111-2222-3333-4444-555555555555)] coclass GXCOM { interface IGXObject; };"
       " typedef long _GUID;",
       {"bind com.tavoware.bind"},
       true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string printed;
    ASSERT_TRUE(Check(c.text, &printed)) << printed;
    std::vector<std::string> modules;
    // None of the inputs opens a module, so every module in this list was added by the check, and
    // each must be marked as not to be generated.
    for (C_Module* m : Unit().m_modules) {
      EXPECT_TRUE(m->m_noGenerate);
      modules.push_back(m->GetName()->str() + " " + m->GetPackage()->str());
    }
    EXPECT_EQ(modules, c.modules);
    EXPECT_EQ(Coclass("GXCOM") != nullptr, c.gxcom);
    EXPECT_EQ(Coclass("GXBinderBase") != nullptr, c.binder);
    int count = Unit().m_modules.Count();
    // Check has already run this step once. Running it again must find the types in place, or a
    // unit passing through twice would hold them twice.
    Unit().PopulateGeneratedTypes();
    EXPECT_EQ(Unit().m_modules.Count(), count) << "a second run adds nothing";
    if (!c.guid) continue;
    auto* guid = Find<C_Struct>("_GUID", C_TypeSpec::m_className);
    ASSERT_NE(guid, nullptr);
    std::vector<std::string> members;
    // Builds \"type name\" plus the array dimension, which is empty for a plain member: Data1
    // gives \"DWORD Data1\" and Data4 gives \"BYTE Data4[8]\".
    for (C_Symbol* m : guid->m_members)
      members.push_back(m->GetName()->str() + " " + m->GetIdentifier()->str() + m->GetTypeDecl()->GetArrayDimensionString().str());
    EXPECT_EQ(members, (std::vector<std::string>{"DWORD Data1", "WORD Data2", "WORD Data3", "BYTE Data4[8]"}));
    EXPECT_TRUE(guid->IsSet(DEC_no_java_gen) && guid->IsSet(DEC_no_cpp_gen));
    EXPECT_EQ(guid->GetJavaNameBase()->str(), "GUID");
  }
}

// Two links are told apart here: m_super is the base coclass the input declares, m_base the one
// the implementation is built on. A has no declared base but gets GXCOM. B declares A, yet its
// entry IM derives from IGXModule, so its m_base is GXBinderBase.
TEST_F(Semantics, ImplementationBases) {
  ASSERT_TRUE(Check("interface IGXObject { }; interface IGXModule : IGXObject { }; interface IM : IGXModule { };"
                    "interface IP : IGXObject { };"
                    "[uuid(11111111-2222-3333-4444-555555555555)] coclass A { interface IP; }; [uuid(11111111-2222-3333-4444-555555555555)] coclass B : A { interface IM; }; [uuid(11111111-2222-3333-4444-555555555555)] coclass Plain { };"
                    "[package(java.lang)] module lang { [uuid(11111111-2222-3333-4444-555555555555)] coclass Object { }; };"));
  C_Class* gxcom = Coclass("GXCOM");
  C_Class* binder = Coclass("GXBinderBase");
  // The checks below compare against these pointers and follow them, so a null must end the test
  // here.
  ASSERT_TRUE(gxcom && binder);
  EXPECT_EQ(Coclass("A")->m_base, gxcom);
  EXPECT_EQ(Coclass("A")->m_super, nullptr);
  EXPECT_EQ(Coclass("B")->m_super, Coclass("A"));
  EXPECT_EQ(Coclass("B")->m_base, binder) << "a module coclass, even with a declared base";
  EXPECT_EQ(Coclass("Plain")->m_base, gxcom);
  // GXCOM is the root of the implementation bases and must not get itself as base. GXBinderBase in
  // turn sits on GXCOM, which ends the chain.
  EXPECT_EQ(gxcom->m_base, nullptr);
  EXPECT_EQ(binder->m_base, gxcom);
  // The coclass Object in package java.lang is exempt as well, though Plain, equally empty, gets
  // GXCOM.
  EXPECT_EQ(Coclass("Object")->m_base, nullptr);
  GXString module("IGXModule");
  // For a coclass the question goes through its entries and their bases: B reaches IGXModule by
  // way of IM, while A has only IP, which leads to IGXObject.
  EXPECT_TRUE(Coclass("B")->IsA(&module));
  EXPECT_FALSE(Coclass("A")->IsA(&module));
}

// K and L list IA and IB in opposite orders and must end with the same tree. IB is a base of IA,
// so its entry moves below IA's, and bases that were never listed, such as IC, get entries too.
TEST_F(Semantics, EntriesResolveAgainstTheirInterfaces) {
  ASSERT_TRUE(Check(
      "interface IGXObject { };\n"
      "interface IC : IGXObject { HRESULT c(); };\n"
      "interface IB : IC { HRESULT b([in] long x, [in] long y); };\n"
      "interface IA : IB { HRESULT a(); };\n"
      // IA listed before its base IB: IB goes under IA, whatever the order.
      "[uuid(11111111-2222-3333-4444-555555555555)] coclass K { interface IA { b([java_class(p.Y)] y, x); }; interface IB; };\n"
      "[uuid(11111111-2222-3333-4444-555555555555)] coclass L { interface IB; interface IA; };\n"));
  for (const char* name : {"K", "L"}) {
    SCOPED_TRACE(name);
    C_Class* k = Coclass(name);
    // Of the two entries written, only IA may remain at the top level.
    ASSERT_EQ(k->m_interfaceSpecs->Count(), 1);
    C_InterfaceSpec* ia = k->m_interfaceSpecs->GetNode(0);
    EXPECT_EQ(ia->m_interface, Interface("IA"));
    // IA -> IB -> IC -> IGXObject, one entry each, the root without bases.
    std::vector<std::string> chain;
    // Follows the first base at each step. That covers the whole tree only because every interface
    // here has at most one base, which the check on Count confirms along the way.
    for (C_InterfaceSpec* s = ia; s; s = s->m_supers.empty() ? nullptr : s->m_supers.GetNode(0)) {
      chain.push_back(s->GetName()->str());
      EXPECT_LE(s->m_supers.Count(), 1);
      ASSERT_NE(s->m_interface, nullptr);
      // Both sides are truth values, and they must differ: the method list is null exactly when
      // the interface declares no methods. IGXObject is the one without, the other three have one
      // method each.
      ASSERT_NE(s->m_methodSpecs == nullptr, s->m_interface->m_methods.Count() > 0);
    }
    EXPECT_EQ(chain, (std::vector<std::string>{"IA", "IB", "IC", "IGXObject"}));
    // K writes b under IA, but b is declared by IB, so the method entry has to be found under IB.
    // L writes no method entry at all and still gets one.
    C_InterfaceSpec* ib = ia->m_supers.GetNode(0);
    ASSERT_EQ(ib->m_methodSpecs->Count(), 1);
    C_MethodSpec* b = ib->m_methodSpecs->GetNode(0);
    EXPECT_EQ(b->m_method, Method("IB", "b"));
    // One parameter entry per parameter, in parameter order.
    ASSERT_EQ(b->m_parameterSpecs->Count(), 2);
    // K writes y before x. The entries follow the declaration of b all the same, so an index into
    // them is also the index of the parameter.
    EXPECT_EQ(b->m_parameterSpecs->GetNode(0)->GetName()->str(), "x");
    EXPECT_EQ(b->m_parameterSpecs->GetNode(1)->GetName()->str(), "y");
    bool written = std::string(name) == "K";
    C_Decorations* y = b->m_parameterSpecs->GetNode(1)->GetDecorations();
    // Only K gives y a Java class, and p.Y is kept with slashes as p/Y. For L the left side must
    // come out false, whether through missing decorations or a missing class.
    EXPECT_EQ(y != nullptr && y->javaImpl && y->javaImpl->str() == "p/Y", written);
  }
}

// The nearest setting wins: f has its own level and gives 1, while g has none and takes 2 from its
// coclass. D has nothing of its own and takes 1 from module M.
TEST_F(Semantics, LockLevels) {
  ASSERT_TRUE(Check("interface IGXObject { }; interface IA : IGXObject { HRESULT f(); HRESULT g(); };"
                    "[use_coclass_lock] coclass C { interface IA { [synch_level(use_module_lock)] f; }; };"
                    "[use_module_lock] module M { [uuid(11111111-2222-3333-4444-555555555555)] coclass D { interface IA; }; };"));
  C_InterfaceSpec* c = Coclass("C")->m_interfaceSpecs->GetNode(0);
  EXPECT_EQ(c->m_methodSpecs->GetNode(0)->UseLock(), 1);
  EXPECT_EQ(c->m_methodSpecs->GetNode(1)->UseLock(), 2);
  EXPECT_EQ(c->UseLock(), 2);
  EXPECT_EQ(Coclass("D")->UseLock(), 1);
  // The generated GXCOM carries a level of its own, different from both levels written in the
  // input.
  EXPECT_EQ(Coclass("GXCOM")->UseLock(), 3);
}

// Mapping turns out values into a return type. One out value is returned directly, several go into
// a generated struct, and an inout value is returned but also stays a parameter. Sizes named by
// size_is and parameters with a default value drop out, so Sized keeps only buf.
TEST_F(Semantics, ParameterMapping) {
  ASSERT_TRUE(Check(
      "package com.tavoware.shapes;\n"
      "interface IGXShape {\n"
      "  HRESULT One([in] long a, [out] long* b);\n"
      "  HRESULT Both([inout] long* a);\n"
      "  HRESULT Two([out] long* a, [out] double* b);\n"
      "  HRESULT Sized([in, size_is(len)] BYTE* buf, [in] long len, [in, default_value(3)] long d);\n"
      "  HRESULT None();\n"
      "};\n"));
  struct Case {
    const char* method;
    std::vector<std::string> mapped;  // identifiers of the mapped parameters
    // The level is the number of pointers left. The out parameter long* of One becomes \"long 0\",
    // while the struct of Two is returned through one pointer, \"twoIShape 1\".
    const char* returns;              // the mapped return type's name and level, "" for none
    bool outFlag, structFlag;
  };
  const std::vector<Case> cases = {
      {"One", {"a"}, "long 0", true, false},
      {"Both", {"a"}, "long 0", true, false},
      {"Two", {}, "twoIShape 1", true, true},
      {"Sized", {"buf"}, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    C_Method* m = Method("IGXShape", c.method);
    // Two has no parameters left after mapping, yet its list must exist and be empty. A null list
    // is for a method that declares no parameters, as None shows below.
    ASSERT_NE(m->m_mappedParameters, nullptr);
    std::vector<std::string> mapped;
    for (C_Parameter* p : m->m_mappedParameters->m_parameters) mapped.push_back(p->GetIdentifier()->str());
    EXPECT_EQ(mapped, c.mapped);
    std::string returns;
    if (m->m_mappedReturnType)
      returns = m->m_mappedReturnType->GetName()->str() + " " + std::to_string(m->m_mappedReturnType->GetIndirectionLevel());
    EXPECT_EQ(returns, c.returns);
    EXPECT_EQ(m->FlagIsSet(MF_ReturnsOutParameter), c.outFlag);
    EXPECT_EQ(m->FlagIsSet(MF_ReturnsResultStruct), c.structFlag);
  }
  EXPECT_EQ(Method("IGXShape", "None")->m_mappedParameters, nullptr);
  EXPECT_EQ(Method("IGXShape", "None")->m_mappedReturnType, nullptr);
  // The hidden size parameter, and the declared parameters left untouched.
  EXPECT_TRUE(Method("IGXShape", "Sized")->m_parameters->m_parameters.GetNode(1)->GetTypeDecl()->IsSet(DEC_hide));
  // b must still be long* in the declaration although the mapped return type is a plain long:
  // mapping may not change the types it starts from.
  EXPECT_EQ(Method("IGXShape", "One")->m_parameters->m_parameters.GetNode(1)->GetTypeDecl()->GetIndirectionLevel(), 1);

  // The result struct: the two out values without their pointer, in a
  // module "types" of its own, listed and entered like a parsed struct.
  auto* result = Find<C_Struct>("twoIShape", C_TypeSpec::m_className);
  ASSERT_NE(result, nullptr);
  // The return type is a pointer specification; the struct behind it must be the very object found
  // by name, not a second one.
  EXPECT_EQ(Method("IGXShape", "Two")->m_mappedReturnType->UnresolvedGetRealType(), result);
  std::vector<std::string> members;
  for (C_Symbol* s : result->m_members) members.push_back(s->GetName()->str() + " " + std::to_string(s->GetIndirectionLevel()));
  EXPECT_EQ(members, (std::vector<std::string>{"long 0", "double 0"}));
  auto* module = dynamic_cast<C_Module*>(result->GetNameSpace());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetName()->str(), "types");
  EXPECT_EQ(module->GetPackage()->str(), "com.tavoware.types");
  EXPECT_TRUE(module->m_noGenerate);
  EXPECT_TRUE(result->IsSet(DEC_no_cpp_gen));
  EXPECT_EQ(result->GetDecorations()->javaDotImpl->str(), "com.tavoware.types.twoIShape");
  C_Interface* shape = Interface("IGXShape");
  // The struct lives in the module \"types\", but it is listed with the interface whose method
  // needed it, and also at the end of the unit's structs.
  EXPECT_EQ(shape->m_structs.Count(), 1);
  EXPECT_EQ(Unit().m_structs.GetNode(Unit().m_structs.Count() - 1), result);
}

TEST_F(Semantics, MappingIsSkippedWithUpMinus) {
  // Must be set before Check, which runs the phase that reads it.
  theSwitches()->mapParameters = false;
  ASSERT_TRUE(Check("interface IA { HRESULT f([in, size_is(n)] BYTE* b, [in] long n, [out] long* r); };"));
  C_Method* f = Method("IA", "f");
  EXPECT_EQ(f->m_mappedParameters, nullptr);
  EXPECT_EQ(f->m_mappedReturnType, nullptr);
  EXPECT_TRUE(f->m_parameters->m_parameters.GetNode(1)->GetTypeDecl()->IsSet(DEC_hide)) << "the marks are still made";
}

// Methods of interfaces named IGX... lose their leading capitals. A run of capitals is lowered up
// to the one that starts the next word, so URLDecode gives urlDecode, but ID has no next word and
// gives iD. IPlain lacks the prefix and keeps its names.
TEST_F(Semantics, JavaAndRemoteCallNames) {
  ASSERT_TRUE(Check(
      "package com.tavoware.x; interface IGXFoo { HRESULT GetValue(); HRESULT URLDecode(); HRESULT ID(); HRESULT X(); };\n"
      "[package(org.user)] module user { interface IPlain { HRESULT GetValue(); }; interface IGXBar { HRESULT Get(); }; "
      "interface IUnknown { }; };\n"));
  struct Case {
    const char* interface;
    const char* method;
    const char* java;
  };
  for (const Case& c : std::vector<Case>{{"IGXFoo", "GetValue", "getValue"},
                                         {"IGXFoo", "URLDecode", "urlDecode"},
                                         {"IGXFoo", "ID", "iD"},
                                         {"IGXFoo", "X", "x"},
                                         {"IPlain", "GetValue", "GetValue"},
                                         {"IGXBar", "Get", "get"}}) {
    EXPECT_EQ(Method(c.interface, c.method)->GetJavaName()->str(), c.java) << c.interface << "::" << c.method;
  }
  EXPECT_EQ(Interface("IGXFoo")->GetJavaNameBase()->str(), "IFoo");
  EXPECT_EQ(Interface("IGXFoo")->GetQualifiedName()->str(), "com.tavoware.x.IFoo");
  EXPECT_EQ(Interface("IGXBar")->GetJavaNameBase()->str(), "IGXBar") << "outside the maker's packages";
  // The name is followed by the return type and the parameter types, each after two underscores.
  // HRESULT appears as int, and an empty parameter list as void.
  EXPECT_EQ(Method("IPlain", "GetValue")->GetQCPMangledName()->str(), "GetValue__int__void");
}

TEST_F(Semantics, RemoteCallNamesPastEightyCharactersAreCut) {
  // "__int__void" is 11 characters: a name of 69 gives exactly 80.
  std::string exact(69, 'm');
  // One character more gives 81, the shortest name that has to be cut.
  std::string longer(70, 'm');
  ASSERT_TRUE(Check("interface IA { HRESULT " + exact + "(); HRESULT " + longer + "(); };"));
  EXPECT_EQ(Method("IA", exact.c_str())->GetQCPMangledName()->str(), exact + "__int__void");
  std::string full = longer + "__int__void";
  std::string cut = Method("IA", longer.c_str())->GetQCPMangledName()->str();
  // The first 68 characters are kept, then come two underscores and the hash as a signed decimal
  // number. The hash is taken over the full name, so that long names with the same beginning can
  // still be told apart.
  EXPECT_EQ(cut, full.substr(0, 68) + "__" + std::to_string(static_cast<int32_t>(GXELFHash(full.c_str()))));
}

TEST_F(Semantics, ForwardListsInOrderWithRepeats) {
  std::string printed;
  ASSERT_TRUE(Check(
      "interface IGXObject { };\n"
      "struct P { long x; }; struct Q { P p; }; typedef [no_gen] struct Hidden { long h; } HiddenT;\n"
      "interface IB : IGXObject { };\n"
      "interface IA : IB { HRESULT f([in] P* a, [in] Hidden* h, [in] long n, [in] P* b); Q g(); };\n"
      "[no_gen] interface IX { HRESULT f([in] P* a); };\n"
      "[uuid(11111111-2222-3333-4444-555555555555)] coclass C { interface IA; };\n", &printed)) << printed;
  // The base comes first, then the types of the methods in order: P for a, P again for b, and Q
  // from g. Hidden is left out because of no_gen, and long needs no declaration.
  EXPECT_EQ(Names(Interface("IA")->m_forwards), (std::vector<std::string>{"IB", "P", "P", "Q"}));
  // IA is followed by its own four entries from the list above, repeats included. Neither IX nor
  // Hidden appears, since both are marked no_gen.
  EXPECT_EQ(Names(Unit().m_forwards),
            (std::vector<std::string>{"C", "IGXObject", "IB", "IGXObject", "IA", "IB", "P", "P", "Q", "P", "Q", "P",
                                      "_GUID"}));
}

// Both long arrays share one typedef. The order is that of first use, so sequence_long comes
// before sequence_double.
TEST_F(Semantics, SequenceTypedefsOncePerName) {
  ASSERT_TRUE(Check("interface IA { HRESULT f([in] long a[], [in] long b[], [in] double c[]); };"));
  std::vector<std::string> names;
  for (C_TypeDef* t : Unit().m_typeDefs) names.push_back(t->GetName()->str());
  EXPECT_EQ(names, (std::vector<std::string>{"sequence_long", "sequence_double"}));
}

TEST_F(Semantics, DiamondInheritance) {
  ASSERT_TRUE(Check(
      "interface ID { HRESULT d1(); HRESULT d2(); };\n"
      "interface IB : ID { HRESULT b(); };\n"
      "interface IC : ID { HRESULT c(); };\n"
      "interface IA : IB, IC { HRESULT a(); };\n"));
  std::vector<std::string> order;
  std::unordered_set<std::string> seen;
  // Bases are walked before the interface's own methods, from left to right. seen records what has
  // been visited, so ID, reached through IB, is skipped when IC leads to it again.
  Interface("IA")->DeepEnumMethods([&](C_Method* m) { order.push_back(m->GetName()->str()); }, seen);
  EXPECT_EQ(order, (std::vector<std::string>{"d1", "d2", "b", "c", "a"}));
  // d1, d2, b and c; without the check for repeats, ID's two methods would make it 6.
  EXPECT_EQ(Interface("IA")->GetNumberOfInheritedMethods(), 4) << "ID counted once";
  EXPECT_EQ(Interface("IC")->m_numInheritedMethods, 0) << "IC's count leaves out ID, met before it";
  order.clear();
  // The set still holds the interfaces of the first walk; left as it is, it would make the second
  // walk skip them.
  seen.clear();
  // The last argument cuts off the branch at IB. ID has then not been visited when IC is reached,
  // so d1 and d2 still appear, and only b is missing.
  Interface("IA")->DeepEnumMethods([&](C_Method* m) { order.push_back(m->GetName()->str()); }, seen, Interface("IB"));
  EXPECT_EQ(order, (std::vector<std::string>{"d1", "d2", "c", "a"})) << "IB and above left out from IB's side";
  GXString root("ID");
  EXPECT_TRUE(Interface("IA")->IsA(&root));
  GXString qualified("ID");
  EXPECT_TRUE(Interface("IA")->Implements(qualified));
  GXString none("IZ");
  EXPECT_FALSE(Interface("IA")->IsA(&none));
}

// IImpl is compared with a home and a remote interface. Its create raises nothing, and its findAll
// raises FinderException. The exceptions a match allows on the other side are recorded as flags on
// that other method.
TEST_F(Semantics, ExceptionMatching) {
  std::string printed;
  ASSERT_TRUE(Check(
      "[package(java.rmi)] module rmi { struct RemoteException { long a; }; };\n"
      "[package(javax.ejb)] module ejb { struct CreateException { long a; }; struct FinderException { long a; }; };\n"
      "[package(p)] module impl { interface IImpl { HRESULT create(); HRESULT findAll() raises(FinderException);"
      " }; };\n"
      "[package(p)] module home { interface IHome {"
      " HRESULT create() raises(RemoteException, CreateException);"
      " HRESULT findAll() raises(FinderException, RemoteException); }; };\n"
      "[package(p)] module remote { interface IRemote { HRESULT create() raises(RemoteException, "
      "CreateException); HRESULT findAll() raises(RemoteException); }; };\n", &printed)) << printed;
  struct Case {
    const char* interface;
    const char* method;
    bool matches;
    // The flags expected on the other method after the call. A failed match must leave none of the
    // three set.
    std::vector<int> flags;
  };
  // The home interface's decoration comes from its module; set it on the
  // interface as the object-model module does.
  auto d = std::make_unique<C_Decorations>();
  d->SetFlag(DEC_ejb_home_interface, 1);
  // This has to come before the loop. IHome::create and IRemote::create raise the same two
  // exceptions, and it is the home decoration that lets the first one match.
  Interface("IHome")->SetDecorations(std::move(d));
  const std::vector<Case> cases = {
      {"IHome", "create", true, {MF_ThrowsRemoteException, MF_ThrowsCreateException}},
      {"IRemote", "create", false, {}},
      {"IHome", "findAll", true, {MF_ThrowsRemoteException}},
      {"IRemote", "findAll", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interface) + "::" + c.method);
    // FinderException is raised by both findAll methods of IImpl and IHome, so only
    // RemoteException is left to be flagged. IRemote::findAll does not raise it, and that match
    // fails.
    C_Method* other = Method(c.interface, c.method);
    EXPECT_EQ(Method("IImpl", c.method)->MatchingExceptionTypes(other), c.matches);
    std::vector<int> flags;
    // The flags are gathered in this fixed order, so the lists in the cases must keep to it.
    for (int f : {MF_ThrowsRemoteException, MF_ThrowsCreateException, MF_ThrowsFinderException})
      if (other->FlagIsSet(f)) flags.push_back(f);
    EXPECT_EQ(flags, c.flags);
  }
}

TEST_F(Semantics, SignatureAsPrinted) {
  ASSERT_TRUE(Check(
      "[package(p)] module m { struct E { long a; }; struct P { long a; };\n"
      "interface IA { HRESULT Draw([in, size_is(n)] BYTE* b, [in] long n, [in] P* at) raises(E); HRESULT Stop(); }; };\n"));
  struct Case {
    const char* method;
    // Null prints the method's own name with its return type. A given name takes its place and the
    // return type is dropped, as \"public create(...)\" shows.
    const char* name;
    const char* printed;
  };
  for (const Case& c : std::vector<Case>{{"Draw", nullptr, "'public int Draw(byte[], p.P) throws p.E'"},
                                         {"Draw", "create", "'public create(byte[], p.P) throws p.E'"},
                                         {"Stop", nullptr, "'public int Stop()'"}}) {
    // The signature goes to standard output, quotes included, so it has to be captured. The size n
    // is not printed, types carry their package, and without raises there is no throws part.
    testing::internal::CaptureStdout();
    Method("IA", c.method)->StreamSignature(c.name, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.method;
  }
}

TEST_F(Semantics, ImplementationClassesOfParameterEntries) {
  const std::string text =
      "interface IGXObject { }; interface IGXPool : IGXObject { };\n"
      "interface IA : IGXObject { HRESULT f([in] IGXPool* a, [out] IGXPool** b, [out] IGXPool** c, [in] long n,"
      " [in, size_is(n)] BYTE* data, [in, default_value(16)] long n2); };\n"
      "[uuid(11111111-2222-3333-4444-555555555555)] coclass C { interface IA { f([java_class(x.y.Pool)] a,"
      " [cpp_class(PoolImpl)] b); }; };\n";
  ASSERT_TRUE(Check(text));
  C_MethodSpec* f = Coclass("C")->m_interfaceSpecs->GetNode(0)->m_methodSpecs->GetNode(0);
  // One entry per parameter, in declaration order: a, b, c, n, data, n2 at 0 to 5. The indexes
  // below rely on this.
  C_ParameterSpecs& p = *f->m_parameterSpecs;
  EXPECT_EQ(p.GetNode(0)->GetJavaImpl()->str(), "x/y/Pool");
  // The base is what follows the last slash of x/y/Pool.
  EXPECT_EQ(p.GetNode(0)->GetJavaImplBase()->str(), "Pool");
  EXPECT_EQ(p.GetNode(1)->GetClassImpl()->str(), "PoolImpl");
  EXPECT_EQ(p.GetNode(0)->GetClassImpl(), nullptr) << "an in parameter has none";
  EXPECT_EQ(p.FindParameterSpec(p.GetNode(2)->GetName()), p.GetNode(2));

  // Without the decoration: nothing at -W0, a warning at -W2, an error
  // (thrown) at -W4; the Java fallback is the type name without "IGX".
  struct Case {
    uint32_t level;
    const char* printed;
    bool thrown;
  };
  for (const Case& c : std::vector<Case>{
           {0, "", false},
           {2, "t.idl (3): warning: C::IA::f: parameter b has no Java implementation class\n", false},
           {4, "t.idl (3): error: C::IA::f: parameter b has no Java implementation class\n", true}}) {
    SCOPED_TRACE(c.level);
    // Read when the question is asked, so it can change between calls on the same checked unit.
    theSwitches()->level = c.level;
    testing::internal::CaptureStdout();
    bool thrown = false;
    GXString* impl = nullptr;
    try {
      // b has a C++ class but no Java class, so this is the call that reports. At -W4 it throws
      // before returning, which leaves impl null, and the fallback is checked only when nothing
      // was thrown.
      impl = p.GetNode(1)->GetJavaImpl();
    } catch (C_YaccToken*) {
      thrown = true;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(thrown, c.thrown);
    if (!thrown) {
      EXPECT_EQ(impl->str(), "Pool");
    }
  }
  theSwitches()->level = 2;
  testing::internal::CaptureStdout();
  // A missing C++ class has no fallback: the warning is printed and the result is null.
  EXPECT_EQ(p.GetNode(2)->GetClassImpl(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "t.idl (3): warning: C::IA::f: out parameter c has no C++ implementation class\n");

  // Index 4 is data, whose size parameter is n. n2 does have a default value, but nothing ties it
  // to data, so it must not be taken instead.
  C_Parameter* data = f->m_method->m_parameters->m_parameters.GetNode(4);
  EXPECT_EQ(f->GetCoupledSize(data), nullptr) << "n has no default value";
  std::ostringstream includes;
  testing::internal::CaptureStdout();
  f->GenClassImplProxyIncludes(includes);
  testing::internal::GetCapturedStdout();  // c's warning again
  // Only b names a C++ class. c is passed over with its warning, and the parameters that are not
  // out values add nothing.
  EXPECT_EQ(includes.str(), "#include \"orbix_proxy_PoolImpl.h\"\n");
}

// All three method entries are written under IA, but b and o belong to its bases. Without the
// interface file only a's include is produced; with it the bases follow, nearest first.
TEST_F(Semantics, MethodEntriesOfBasesOnlyWithTheInterfaceFile) {
  ASSERT_TRUE(Check(
      "interface IGXObject { HRESULT o([out] IGXObject** r); }; interface IB : IGXObject { HRESULT b([out] IGXObject** r); };\n"
      "interface IA : IB { HRESULT a([out] IGXObject** r); };\n"
      "[uuid(11111111-2222-3333-4444-555555555555)] coclass C { interface IA { a([cpp_class(A)] r);"
      " b([cpp_class(B)] r); o([cpp_class(O)] r); }; };\n"));
  C_InterfaceSpec* entry = Coclass("C")->m_interfaceSpecs->GetNode(0);
  std::ostringstream own;
  entry->GenMethodSpecs(own, &C_MethodSpec::GenClassImplProxyIncludes);
  EXPECT_EQ(own.str(), "#include \"orbix_proxy_A.h\"\n");
  theSwitches()->genTIDL = true;
  std::ostringstream all;
  entry->GenMethodSpecs(all, &C_MethodSpec::GenClassImplProxyIncludes);
  EXPECT_EQ(all.str(), "#include \"orbix_proxy_A.h\"\n#include \"orbix_proxy_B.h\"\n#include \"orbix_proxy_O.h\"\n")
      << "the entries written under IA reach the bases' methods";
}

TEST_F(Semantics, MethodsFoundInAnInterfacesFlatList) {
  ASSERT_TRUE(Check("interface IA { HRESULT f([in] long a); HRESULT g(); }; interface IB { HRESULT f([in] long a); };"));
  // The flat list is filled by the object-model module; here by hand.
  C_Interface* ib = Interface("IB");
  ib->m_flatMethods.Append(new C_Method());
  // The entry agrees with IA's f in name only, which must not be enough for a match.
  ib->m_flatMethods.GetNode(0)->m_name = std::make_unique<GXString>("f");
  EXPECT_FALSE(Method("IA", "f")->InInterface(ib)) << "no return type, no parameters: not the same";
  ib->m_flatMethods.RemoveAll();
  // IB itself declares the same f, yet with an empty flat list the answer is no: the search looks
  // at that list and not at the declared methods.
  EXPECT_FALSE(Method("IA", "f")->InInterface(ib));
  testing::internal::CaptureStdout();
  // An interface given by name has to be defined. Otherwise the message goes to standard output
  // and a plain string is thrown.
  EXPECT_THROW(Method("IA", "g")->InInterface("INowhere"), const char*);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: INowhere not defined\n");
}

}  // namespace
