// The EJB stub, skeleton and home factory of -geb, -ger and -gehf: a cart bean's remote and
// home interfaces, linked to their bean and given their flat method lists
// as the object-model module does; golden files, javac over them against
// stand-ins (javax.ejb and the runtime's base classes, the interfaces by
// hand), the frame's cases (packages, decorations, the generated-file
// slots, the announcement) and the errors that leave no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "elements/coclass.h"
#include "javac_run.h"
#include "orbix_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path EjbData() { return SourceDir() / "core/tools/tidl/tests/data/ejb"; }

// The bean's base, then its module in `package` (none when empty).
std::string CartText(const std::string& package, const std::string& decorations = "") {
  return "interface IGXObject { };\n"
         "[package(java.rmi)] module rmi { interface Remote : IGXObject { }; interface RemoteException { }; };\n"
         "[package(javax.ejb)] module ejb { interface CreateException { }; interface FinderException { };\n"
         "  interface EJBHome : Remote { }; interface EJBObject : Remote { }; };\n" +
         (package.empty() ? std::string() : "[package(" + package + ")] ") +
         "module shop {\n"
         "  [ejb_remote_interface" + decorations + "] interface Cart : EJBObject {\n"
         "    HRESULT add([in] long item) raises(RemoteException);\n"
         "    void clear() raises(RemoteException);\n"
         "    [hide] HRESULT secret();\n"
         "    HRESULT both([in, hide] long h, [in] long a) raises(RemoteException, CreateException);\n"
         "  };\n"
         "  [ejb_home_interface" + decorations + "] interface CartHome : EJBHome {\n"
         "    Cart* create() raises(CreateException, RemoteException);\n"
         "  };\n"
         "  [uuid(11111111-2222-3333-4444-555555555555)] coclass CartEJB { };\n"
         "};\n";
}

struct EjbRun {
  std::map<std::string, std::string> files;
  std::string printed;
  bool failed = false;
  std::vector<std::string> slots;
};

template <class T>
T* Find(FedParser& parser, const char* name) {
  C_TypeSpec* found = nullptr;
  parser.GetUnit()->m_symbolTable.Lookup(name, &found, &T::m_className);
  return dynamic_cast<T*>(found);
}

// What the object-model module does after the semantic phase: each
// interface gets the bean coclass and its flat methods (its own, in order);
// the home its remote beside it. `link` false leaves out the bean.
EjbRun RunEjb(const std::string& text, const Switches& switches, bool link = true,
              const std::function<void(FedParser&)>& more = {}) {
  NameableDir dir;
  fs::path old = fs::current_path();
  fs::current_path(dir.path);
  EjbRun run;
  {
    SessionScope scope;
    auto* parser = new FedParser;
    scope.session().parser.reset(parser);
    for (auto member : switches) scope.session().switches.get()->*member = true;
    testing::internal::CaptureStdout();
    try {
      parser->Feed(text);
      parser->SyntaxPhase();
      if (parser->NumErrors()) throw std::runtime_error("syntax errors");
      parser->SemanticPhase();
      C_Interface* cart = Find<C_Interface>(*parser, "Cart");
      C_Interface* home = Find<C_Interface>(*parser, "CartHome");
      C_Class* bean = Find<C_Class>(*parser, "CartEJB");
      for (C_Interface* interface : {cart, home}) {
        if (link) interface->SetEJB(bean);
        for (C_Method* method : interface->m_methods) interface->AddFlatMethod(method->FlatCopy(interface, nullptr));
      }
      home->SetSiblingEJB(cart);
      if (more) more(*parser);
      parser->GenerationPhase();
      scope.session().KeepOutputs();
    } catch (...) {
      run.failed = true;
      scope.session().DiscardOutputs();
    }
    run.printed = testing::internal::GetCapturedStdout();
    for (int slot = 0; slot < 9; ++slot)
      if (const char* name = scope.session().gStr(slot)) run.slots.push_back(name);
  }
  fs::current_path(old);
  run.files = Files(dir.path);
  return run;
}

const Switches kBoth = {&S::genEJBStub, &S::genEJBRef, &S::genEJBHomeFac, &S::quiet};

TEST(EjbFiles, GoldenFiles) {
  EjbRun run = RunEjb(CartText("shop"), kBoth);
  ASSERT_FALSE(run.failed) << run.printed;
  CheckGolden(run.files, EjbData() / "expected");
}

// javac takes the stubs and the factory: each stub implements its interface
// (every method once, the hidden ones left out).
TEST(EjbFiles, JavacCompilesEveryFile) {
  EjbRun run = RunEjb(CartText("shop"), kBoth);
  ASSERT_FALSE(run.failed) << run.printed;
  ExpectJavacCompiles(run.files, {SourceDir() / "core/tools/tidl/tests/standin/java", EjbData() / "java"});
}

// The frame: the package rules, the decorations that keep a kind out, the
// slots in the order the files are written, the announcement.
TEST(EjbFiles, Frame) {
  struct Case {
    const char* what;
    std::string text;
    Switches switches;
    std::function<void(FedParser&)> more;
    std::vector<std::string> files;
    std::map<std::string, std::vector<std::string>> present;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"no package: no package line, unqualified sibling names", CartText(""), kBoth, {},
       {"ejb_fac_CartEJB.java", "ejb_skel_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"},
       {{"ejb_stub_Cart.java", {"//\n\npublic class ejb_stub_Cart\n", "names[0] = \"ejb_qcp_stub_Cart\";"}},
        {"ejb_skel_CartEJB.java",
         {"m_stubClassName = \"ejb_stub_Cart\";", "m_implClassName = \"CartEJB\";", "m_xInfo[0] = \"ejb_qcp_skel_Cart\";"}},
        {"ejb_fac_CartEJB.java", {"super(\"ejb_home_CartEJB\");"}}},
       ""},
      {"the system's package is written as its types package", CartText("com.tavoware"), kBoth, {},
       {"ejb_fac_com_tavoware_CartEJB.java", "ejb_skel_com_tavoware_CartEJB.java", "ejb_stub_Cart.java",
        "ejb_stub_CartHome.java"},
       {{"ejb_stub_Cart.java", {"package com.tavoware.types;\n", "com.tavoware.types.ejb_qcp_stub_Cart"}},
        {"ejb_fac_com_tavoware_CartEJB.java",
         {"public class ejb_fac_com_tavoware_CartEJB\n", "super(\"com.tavoware.types.ejb_home_com_tavoware_CartEJB\");"}}},
       ""},
      {"a package below it stays", CartText("com.tavoware.x"), {&S::genEJBStub, &S::quiet}, {},
       {"ejb_stub_Cart.java", "ejb_stub_CartHome.java"},
       {{"ejb_stub_Cart.java", {"package com.tavoware.x;\n", "\timplements com.tavoware.x.Cart\n"}}},
       ""},
      {"no_ejb_stub_gen keeps the stubs out", CartText("shop", ", no_ejb_stub_gen"), kBoth, {},
       {"ejb_fac_shop_CartEJB.java", "ejb_skel_shop_CartEJB.java"}, {}, ""},
      {"the factory's decoration (no keyword) through the model", CartText("shop"), kBoth,
       [](FedParser& parser) {
         C_Interface* home = Find<C_Interface>(parser, "CartHome");
         home->GetDecorations()->SetFlag(DEC_no_ejb_home_fac_gen, 1);
       },
       {"ejb_skel_shop_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {}, ""},
      {"a stateful session bean's ejbCreate", CartText("shop"), {&S::genEJBRef, &S::quiet},
       [](FedParser& parser) { Find<C_Class>(parser, "CartEJB")->GetDecorations()->SetFlag(DEC_ejb_stateful_session, 1); },
       {"ejb_skel_shop_CartEJB.java"},
       {{"ejb_skel_shop_CartEJB.java", {"\tthrow new java.rmi.RemoteException(\"System called ejbCreate on a stateful session bean.\");\n"}}},
       ""},
      {"a stateless session bean's ejbCreate calls the bean", CartText("shop"), {&S::genEJBRef, &S::quiet},
       [](FedParser& parser) { Find<C_Class>(parser, "CartEJB")->GetDecorations()->SetFlag(DEC_ejb_stateless_session, 1); },
       {"ejb_skel_shop_CartEJB.java"},
       {{"ejb_skel_shop_CartEJB.java",
         {"\t\tshop.CartEJB delegate = (shop.CartEJB)untypedDelegate;\n\n\t\t\tdelegate.ejbCreate();\n",
          "\tcatch (java.lang.Exception ex)\n"}}},
       ""},
      {"announced with the switch, without -Q", CartText("shop"),
       {&S::genEJBStub, &S::genEJBHomeFac, &S::creatingToStdout}, {},
       {"ejb_fac_shop_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {},
       "Creating: ejb_stub_Cart.java\nCreating: ejb_stub_CartHome.java\nCreating: ejb_fac_shop_CartEJB.java\n"},
      {"not announced under -Q", CartText("shop"), {&S::genEJBStub, &S::creatingToStdout, &S::quiet}, {},
       {"ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EjbRun run = RunEjb(c.text, c.switches, true, c.more);
    ASSERT_FALSE(run.failed) << run.printed;
    std::vector<std::string> names;
    for (const auto& file : run.files) names.push_back(file.first);
    EXPECT_EQ(names, c.files);
    EXPECT_EQ(run.printed, c.printed);
    for (const auto& [file, parts] : c.present)
      for (const std::string& part : parts)
        EXPECT_NE(run.files[file].find(part), std::string::npos) << part << "\nin\n" << run.files[file];
  }
  // The slots hold the names in the order the files were written.
  EjbRun run = RunEjb(CartText("shop"), kBoth);
  EXPECT_EQ(run.slots, (std::vector<std::string>{"ejb_stub_Cart.java", "ejb_skel_shop_CartEJB.java",
                                                 "ejb_stub_CartHome.java", "ejb_fac_shop_CartEJB.java"}));
}

// Without its bean the skeleton and the factory have no name (0x8039003A);
// the skeleton's walk needs javax.ejb.EJBObject defined; two interfaces
// writing one stub (0x80390046). Status 1, no file kept.
TEST(EjbFiles, ErrorsLeaveNoFile) {
  EjbRun unlinked = RunEjb(CartText("shop"), kBoth, false);
  EXPECT_TRUE(unlinked.failed);
  EXPECT_TRUE(unlinked.printed.ends_with("error: interface Cart belongs to no bean coclass\n")) << unlinked.printed;
  EXPECT_TRUE(unlinked.files.empty());
  EjbRun factoryOnly = RunEjb(CartText("shop"), {&S::genEJBHomeFac, &S::quiet}, false);
  EXPECT_TRUE(factoryOnly.printed.ends_with("error: interface CartHome belongs to no bean coclass\n")) << factoryOnly.printed;

  std::string undefined = CartText("shop");
  undefined.replace(undefined.find(" interface EJBObject : Remote { };"), 34, "");
  undefined.replace(undefined.find("interface Cart : EJBObject"), 26, "interface Cart : Remote");
  EjbRun noBase = RunEjb(undefined, {&S::genEJBRef, &S::quiet});
  EXPECT_TRUE(noBase.failed);
  EXPECT_EQ(noBase.printed, "Error: javax.ejb.EJBObject not defined\n");
  EXPECT_TRUE(noBase.files.empty());

  std::string twice = CartText("a") + "[package(b)] module other { [ejb_remote_interface] interface Cart { }; };\n";
  EjbRun run = RunEjb(twice, {&S::genEJBStub, &S::quiet});
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.printed.find("ejb_stub_Cart.java would be written a second time"), std::string::npos) << run.printed;
  EXPECT_TRUE(run.files.empty());
}

}  // namespace
