// The extension writers' shared rules on a checked unit: which in objects
// may arrive wrapped, the introspection and first interfaces, the
// dispatcher's texts of a method entry, and the inheritance walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checked_unit.h"
#include "base/names.h"
#include "elements/interface.h"
#include "gen/extension_rules.h"

namespace {

using namespace tidl;
using Rules = tidltest::CheckedUnit;

// One unit serves several tests, so a change here can move expectations in each of them. ID
// reaches IA along two paths. IOther is named by Outside at file level and by Worker inside M,
// which separates the two scopes. Take mixes in, out and inout parameters, objects and scalars;
// its entry in Worker gives one out object a coclass with an introspection interface and another a
// coclass that does not exist. Derived names no interface of its own and Alone has none at all.
const char* kUnit =
    "interface IGXObject { };\n"
    "interface IA { }; interface IB : IA { }; interface IC : IA { }; interface ID : IB, IC { };\n"
    "interface IOther { }; interface IPool { }; interface IIntro { };\n"
    "[uuid(11111111-2222-3333-4444-555555555550)] coclass Outside { interface IOther; };\n"
    "module M {\n"
    "  interface IWork {\n"
    "    HRESULT Take([in] IOther* wrapped, [in] IA* plain, [in] long n, [out] long* count, [inout] long* both,\n"
    "                 [out] IPool** pooled, [out] IPool** unknown, [out] IA** made);\n"
    "    HRESULT None();\n"
    "  };\n"
    "  [uuid(11111111-2222-3333-4444-555555555551)]\n"
    "  coclass Intro { interface IPool; [pooled_introspection] interface IIntro; };\n"
    "  [uuid(11111111-2222-3333-4444-555555555552)]\n"
    "  coclass Worker { interface IWork { Take([cpp_class(Intro), pooled_object_name(p)] pooled,\n"
    "      [cpp_class(Nowhere), pooled_object_name(q)] unknown); None; }; interface IOther; };\n"
    "  [uuid(11111111-2222-3333-4444-555555555553)] coclass Derived : Worker { };\n"
    "  [uuid(11111111-2222-3333-4444-555555555554)] coclass Alone { };\n"
    "};\n";

// A null element reads as "(none)", so a lookup that finds nothing can be compared as text instead
// of crashing the test.
std::string NameOf(C_YaccToken* element) {
  return element && element->GetName() ? element->GetName()->str() : "(none)";
}
// The walks hand their callbacks references, which this overload accepts.
std::string NameOf(C_YaccToken& element) { return NameOf(&element); }

// Looks the parameter up in the interface's declaration, not in a coclass's entry for the method.
// Gives null when no parameter has the name.
C_Parameter* ParameterOf(C_Method& method, const char* name) {
  for (C_Parameter* p : method.m_parameters->m_parameters)
    if (p->GetIdentifier()->equals(name, 1)) return p;
  return nullptr;
}

// Finds the coclass's own entry for a method, which carries attributes such as cpp_class that the
// interface's declaration lacks. The visit does not stop at a match, so if two interfaces had an
// entry of this name the last one visited would be returned.
C_MethodSpec* EntryOf(C_Class& type, const char* name) {
  C_MethodSpec* found = nullptr;
  type.EachSpec([&](C_InterfaceSpec& spec) {
    // An interface entry may come without a method list, and the loop below dereferences the list.
    if (!spec.GetMethods()) return;
    for (C_MethodSpec* m : *spec.GetMethods())
      if (m->GetName()->equals(name, 1)) found = m;
  });
  return found;
}

TEST_F(Rules, WrappedParametersIntrospectionAndFirstInterfaces) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  C_Method& take = *Method("IWork", "Take");
  // The module is reached through one of its coclasses.
  C_NameSpace* module = Coclass("Worker")->GetNameSpace();
  // The parameter "wrapped" is asked about in three scopes and only the module answers true, so
  // the result depends on the scope as well as on the type. IOther is named by a coclass at file
  // level too, yet that scope still answers false.
  const struct {
    const char* parameter;
    C_NameSpace* scope;
    bool wrapped;
  } cases[] = {
      {"wrapped", module, true},           // an entry of a coclass of the module names IOther
      {"plain", module, false},            // no entry names IA
      {"n", module, false},                // a scalar
      {"made", module, false},             // not in
      {"wrapped", &Unit(), false},         // the file level is no module
      {"wrapped", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    EXPECT_EQ(IsPotentiallyWrapped(c.scope, ParameterOf(take, c.parameter)), c.wrapped);
  }
  EXPECT_FALSE(IsPotentiallyWrapped(module, nullptr));

  GXString intro("Intro"), worker("Worker"), outside("Outside"), none("Nowhere");
  ASSERT_NE(GetIntrospect(module, &intro), nullptr);
  // Intro lists IPool first, so this shows that the interface marked pooled_introspection is
  // chosen, not the first one.
  EXPECT_EQ(GetIntrospect(module, &intro)->str(), "IIntro");
  // A coclass without such an interface, a name that matches no coclass and a null name all give
  // null.
  EXPECT_EQ(GetIntrospect(module, &worker), nullptr);
  EXPECT_EQ(GetIntrospect(module, &none), nullptr);
  EXPECT_EQ(GetIntrospect(&Unit(), &outside), nullptr);
  EXPECT_EQ(GetIntrospect(module, nullptr), nullptr);

  EXPECT_EQ(NameOf(GetFirstInterface(Coclass("Worker"))), "IWork");
  EXPECT_EQ(NameOf(GetFirstInterface(Coclass("Derived"))), "IWork") << "the base's first entry";
  EXPECT_EQ(GetFirstInterface(Coclass("Alone")), nullptr);
}

// A module's extension name is its unit's extension_name.
TEST_F(Rules, ExtensionNames) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  EXPECT_EQ(Unit().GetExtensionName(), nullptr);
  EXPECT_EQ(Coclass("Worker")->GetNameSpace()->GetExtensionName(), nullptr);
  // The second Check reads a new text, so the unit and the coclass are looked up afresh below
  // instead of being kept from the first.
  ASSERT_TRUE(Check(std::string("global [extension_name(Tools)]\n") + kUnit, &printed)) << printed;
  ASSERT_NE(Coclass("Worker")->GetNameSpace()->GetExtensionName(), nullptr);
  EXPECT_EQ(Coclass("Worker")->GetNameSpace()->GetExtensionName()->str(), "Tools");
  EXPECT_EQ(Unit().GetExtensionName()->str(), "Tools");
}

TEST_F(Rules, TheDispatcherTextsOfAMethodEntry) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  C_Class& worker = *Coclass("Worker");
  // Starting from "old" shows that the call replaces what the strings held and does not append to
  // it.
  std::string signature = "old", arguments = "old";
  EXPECT_TRUE(CheckHasPooling(*EntryOf(worker, "Take"), &signature, &arguments));
  // One type per parameter, each closed by a dot. The out and inout long* both read long, like the
  // plain n. An out object loses one star, so IA** gives IA*; with pooled_object_name its type is
  // the introspection interface of its cpp_class, IIntro*, or IGXObject* when no such coclass is
  // found.
  EXPECT_EQ(signature, "IOther*.IA*.long.long.long.IIntro*.IGXObject*.IA*.");
  // Each slot of ParamStack holds the address of a variable. In objects and scalars are read
  // through it, hence the leading star, while an out object gets the address itself so that the
  // callee can fill it. The comma opens every line but the first.
  EXPECT_EQ(arguments,
            "\t\t\t\t*((IOther**)((LPVOID*)ParamStack)[0])\n"
            "\t\t\t\t,*((IA**)((LPVOID*)ParamStack)[1])\n"
            "\t\t\t\t,*((long*)((LPVOID*)ParamStack)[2])\n"
            "\t\t\t\t,*((long*)((LPVOID*)ParamStack)[3])\n"
            "\t\t\t\t,*((long*)((LPVOID*)ParamStack)[4])\n"
            "\t\t\t\t,((IIntro**)((LPVOID*)ParamStack)[5])\n"
            "\t\t\t\t,((IGXObject**)((LPVOID*)ParamStack)[6])\n"
            "\t\t\t\t,((IA**)((LPVOID*)ParamStack)[7])\n");
  EXPECT_TRUE(CheckHasPooling(*EntryOf(worker, "Take"), nullptr, nullptr)) << "the result alone";
  // None has no pooled parameter. The strings still hold the texts of Take at this point, so the
  // two checks below prove that they are cleared even when the answer is false.
  EXPECT_FALSE(CheckHasPooling(*EntryOf(worker, "None"), &signature, &arguments));
  EXPECT_EQ(signature, "");
  EXPECT_EQ(arguments, "");
}

TEST_F(Rules, WalksVisitBasesFirstAlongEveryPath) {
  std::string printed;
  ASSERT_TRUE(Check(kUnit, &printed)) << printed;
  std::string visits;
  WalkInterfaceInheritance(Interface("ID"), [&](C_Interface& i) { visits += NameOf(i) + " "; });
  // Bases come before the interface itself and repeats are kept: IA IB along the first path, IA IC
  // along the second, then ID.
  EXPECT_EQ(visits, "IA IB IA IC ID ");
  visits.clear();
  WalkInterfaceInheritance(nullptr, [&](C_Interface& i) { visits += NameOf(i); });
  EXPECT_EQ(visits, "");
  // Adds a coclass whose entry names ID, so that the walk over entries can be held to the same
  // order. The null walk left visits empty, so it needs no clearing here.
  ASSERT_TRUE(Check(std::string(kUnit) + "module N { [uuid(11111111-2222-3333-4444-555555555555)] coclass K { interface ID; }; };",
                    &printed))
      << printed;
  C_InterfaceSpec* entry = GetFirstInterface(Coclass("K"));
  ASSERT_NE(entry, nullptr);
  WalkInterfaceSpecInheritance(entry, [&](C_InterfaceSpec& s) { visits += NameOf(s) + " "; });
  EXPECT_EQ(visits, "IA IB IA IC ID ");
}

// The module object and the module-lock test from the index answer as the
// scans over the coclasses do.
TEST_F(Rules, ModuleObjectAndModuleLock) {
  // Every row has a coclass A, through which the module is found. In the first row B precedes Mod
  // and has IGXModule only through it, yet B is the answer, so declaration order decides. The
  // module lock counts only if the module has use_module_lock and some coclass lacks
  // use_coclass_lock: in the third row that is Mod, in the last there is none.
  const struct {
    const char* what;
    const char* module;
    const char* moduleObject;  // null: none
    bool moduleLock;
  } cases[] = {
      {"the first module object, also through a base coclass",
       "module M { [uuid(11111111-2222-3333-4444-555555555561)] coclass A { interface IA; };"
       " [uuid(11111111-2222-3333-4444-555555555562)] coclass B : Mod { };"
       " [uuid(11111111-2222-3333-4444-555555555563)] coclass Mod { interface IGXModule; }; };",
       "B", false},
      {"no module object", "module M { [uuid(11111111-2222-3333-4444-555555555561)] coclass A { interface IA; }; };",
       nullptr, false},
      {"the module lock, taken by a coclass without its own lock",
       "[use_module_lock] module M { [use_coclass_lock, uuid(11111111-2222-3333-4444-555555555561)] coclass A { };"
       " [uuid(11111111-2222-3333-4444-555555555563)] coclass Mod { interface IGXModule; }; };",
       "Mod", true},
      {"every coclass with its own lock",
       "[use_module_lock] module M { [use_coclass_lock, uuid(11111111-2222-3333-4444-555555555561)] coclass A { }; };",
       nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string printed;
    ASSERT_TRUE(Check(std::string("interface IGXObject { }; interface IGXModule : IGXObject { }; interface IA { };\n") +
                          c.module,
                      &printed))
        << printed;
    C_NameSpace* module = Coclass("A")->GetNameSpace();
    C_Class* found = FindModuleObject(module);
    EXPECT_EQ(NameOf(found), c.moduleObject ? c.moduleObject : "(none)");
    // Both lookups must give the same pointer, null included, as in the rows without a module
    // object. The const_cast is there because the name is a constant and the parameter is not.
    EXPECT_EQ(found, module->FindClassThatImplements(const_cast<GXString*>(&IGXModule_Name)));
    EXPECT_EQ(AnyTakesModuleLock(module), c.moduleLock);
    EXPECT_FALSE(AnyTakesModuleLock(&Unit()));
  }
}

// A lattice of diamonds has paths in the billions: the walk stops at its
// bound with an error instead of running for ever.
TEST_F(Rules, AWalkOverTooManyPathsIsAnError) {
  std::string text = "interface L0 { };\n";
  // Each level reaches the one below twice, so the visits go from V to 2V + 3: 1 for L0, 5 for L1,
  // 13 for L2, or 4 * 2^i - 3 for Li. L14 needs 65533 and L15 131069, the first above 100000; L40
  // would need about 4.4 trillion, although the text declares just 121 interfaces.
  for (int i = 1; i <= 40; ++i)
    text += "interface L" + std::to_string(i) + "a : L" + std::to_string(i - 1) + " { }; interface L" + std::to_string(i) +
            "b : L" + std::to_string(i - 1) + " { }; interface L" + std::to_string(i) + " : L" + std::to_string(i) +
            "a, L" + std::to_string(i) + "b { };\n";
  std::string printed;
  // The rules accept this unit, so the error expected below comes from the walk itself.
  ASSERT_TRUE(Check(text, &printed)) << printed;
  long visits = 0;
  // The walk prints its error to the console and then throws a pointer, so the output is captured
  // around the call and the exception is matched by its pointer type.
  testing::internal::CaptureStdout();
  EXPECT_THROW(WalkInterfaceInheritance(Interface("L40"), [&](C_Interface&) { ++visits; }), C_YaccToken*);
  printed = testing::internal::GetCapturedStdout();
  EXPECT_LE(visits, kMaxWalkVisits);
  EXPECT_NE(printed.find("error: the inheritance of L40 reaches more than 100000 interfaces along its paths"),
            std::string::npos)
      << printed;
}

}  // namespace
