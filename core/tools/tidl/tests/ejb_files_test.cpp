// The EJB stub, skeleton, home implementation and home factory of -geb,
// -ger, -gehi and -gehf over the shared cart bean (bean_fixture.h), made a
// stateful, stateless or entity bean as the object-model module makes it
// and checked by the bean rules, which link the interfaces, fill their flat
// method lists and mark the exceptions only the interface declares. Golden
// files per kind, javac over them against stand-ins (javax.ejb and the
// runtime's base classes; the interfaces and bean classes by hand), a table
// of method shapes, the frame's cases (packages, decorations, the
// generated-file slots, the announcement) and the errors that leave no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ejb_run.h"
#include "elements/coclass.h"
#include "javac_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

// The entity cart: the session cart (bean_fixture.h) made an entity bean, its
// home with methods that are neither create nor finder (a warning of the
// rules, not printed at level 0).
Bean EntityCart() {
  return Entity([](Bean& b) {
    b.more = "  interface StockException : RemoteException { };\n";
    b.remote = kRemote;
    b.home =
        "Cart* create([in] long n) raises(CreateException, RemoteException); "
        "Cart* findByPrimaryKey([in] Key* k) raises(FinderException, RemoteException); "
        "Enumeration* findAll() raises(FinderException, RemoteException); "
        "Cart* createWith([in] long n) raises(CreateException, RemoteException); "
        "void touch() raises(RemoteException); long count() raises(RemoteException);";
    b.bean = std::string(
                 "Key* ejbCreate([in] long n) raises(CreateException); void ejbPostCreate([in] long n) raises(CreateException); "
                 "Key* ejbFindByPrimaryKey([in] Key* k) raises(FinderException, RemoteException); "
                 "Enumeration* ejbFindAll();") +
             kBeanMethods;
  });
}

struct Kind {
  const char* dir;
  Bean bean;
  int statefulness;
  const char* java;  // the interfaces and the bean class by hand, beside data/ejb/java/common
};
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"stateful", SessionCart(), kStateful, "session"},
      {"stateless", SessionCart(), kStateless, "session"},
      {"entity", EntityCart(), kNone, "entity"}};
  return kinds;
}

const Switches kAll = {&S::genEJBStub, &S::genEJBRef, &S::genEJBHomeImpl, &S::genEJBHomeFac, &S::quiet};

// The stateful bean's golden directory holds all its files; another kind's
// only those it writes differently from the stateful bean (a file the kind
// should change but does not is missing there).
TEST(EjbFiles, GoldenFilesByKind) {
  std::map<std::string, std::string> stateful;
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.dir);
    EjbRun run = RunEjb(kind.bean.Text(), kind.statefulness, kAll);
    ASSERT_FALSE(run.failed) << run.printed;
    if (stateful.empty()) stateful = run.files;
    std::map<std::string, std::string> own;
    for (const auto& [name, text] : run.files)
      if (&kind == &Kinds()[0] || stateful[name] != text) own[name] = text;
    CheckGolden(own, EjbData() / kind.dir);
  }
}

// javac takes every file of each kind: the stubs and skeleton implement
// their interfaces (every method once, the hidden ones left out), the home
// implementation calls the bean class's methods and catches only what they
// throw.
TEST(EjbFiles, JavacCompilesEveryFile) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.dir);
    EjbRun run = RunEjb(kind.bean.Text(), kind.statefulness, kAll);
    ASSERT_FALSE(run.failed) << run.printed;
    ExpectJavacCompiles(run.files, {SourceDir() / "core/tools/tidl/tests/standin/java", EjbData() / "java/common",
                                    EjbData() / "java" / kind.java});
  }
}

// What each shape of method writes, in one file of one kind: texts present
// in order and texts absent.
TEST(EjbFiles, MethodShapes) {
  auto with = [](Bean b, auto change) {
    change(b);
    return b;
  };
  struct Case {
    const char* what;
    Bean bean;
    int statefulness;
    std::function<void(FedParser&)> more;
    std::string file;
    std::vector<std::string> present;  // in this order
    std::vector<std::string> absent;
  };
  const std::string home = "ejb_home_shop_CartEJB.java";
  const std::string skel = "ejb_skel_shop_CartEJB.java";
  const std::vector<Case> cases = {
      {"a stub method without parameters returns what the delegate returns", EntityCart(), kNone, {},
       "ejb_stub_CartHome.java", {"public int count()\n\t\tthrows\tjava.rmi.RemoteException\n\t{\n\t\treturn m_transportDelegate.count();\n"}, {}},
      {"a void stub method returns nothing", SessionCart(), kStateful, {}, "ejb_stub_Cart.java",
       {"\t\tm_transportDelegate.clear();\n"}, {"return m_transportDelegate.clear"}},
      {"hidden methods and parameters are left out everywhere", SessionCart(), kStateful, {}, skel,
       {"public int both(\n\t\tint a)\n", "delegate.both(a);\n"}, {"secret", " h"}},
      {"two exceptions, derived first: two throws lines and a clause for each the bean throws", SessionCart(),
       kStateful, {}, skel,
       {"throws\tshop.StockException,\n\t\t\t\t\tjava.rmi.RemoteException\n", "catch (shop.StockException ex)",
        "catch (java.lang.Throwable ex)"},
       {"catch (java.rmi.RemoteException ex)"}},
      {"a remote exception the bean throws too gets its clause",
       with(SessionCart(), [](Bean& b) { b.bean.replace(b.bean.find("HRESULT add([in] long item);"), 28, "HRESULT add([in] long item) raises(RemoteException);"); }),
       kStateful, {}, skel, {"delegate.add(item);\n\t\t\t}\n\t\t\tcatch (java.rmi.RemoteException ex)\n"}, {}},
      {"Throwable declared: its clause where declared, no fallback", SessionCart(), kStateful,
       AlsoRaises("Cart", "clear", "Throwable", true), skel,
       {"throws\tjava.lang.Throwable,\n\t\t\t\t\tjava.rmi.RemoteException\n",
        "delegate.clear();\n\t\t\t}\n\t\t\tcatch (java.lang.Throwable ex)\n\t\t\t{\n\t\t\t\tafterUpcall(\"clear\", delegate, ex);\n"
        "\t\t\t\tinvalidateDelegate(delegate, ex);\n\t\t\t\tdelegate = null;\n"
        "\t\t\t\tthrow new com.brevanta.server.eb.UncheckedException(\"unchecked exception in clear\", ex);\n\t\t\t}\n\t\t}\n"
        "\t\tfinally\n"},
       {}},
      {"the stateful create calls ejbCreate; exceptions only the home declares get no clause", SessionCart(),
       kStateful, {}, home,
       {"public final shop.Cart create()\n", "\t\tshop.Cart retVal = null;\n",
        "(shop.CartEJB)ebObj.getStatefulImpl();\n\t\tsuper.associateTxaction(0);\n\n\t\ttry\n\t\t{\n\t\t\timpl.ejbCreate();\n\t\t}\n\t\tcatch (java.lang.Throwable ex)\n\t\t{\n\t\t\tsuper.disassociateTxaction();\n",
        "\t\tretVal = (shop.Cart)ebObj.getStub();\n\t\treturn retVal;\n"},
       {"catch (javax.ejb.CreateException", "catch (java.rmi.RemoteException"}},
      {"the stateful create: what the bean's ejbCreate throws is rethrown after the transaction",
       with(SessionCart(), [](Bean& b) { b.bean.replace(0, 17, "void ejbCreate() raises(CreateException, RemoteException);"); }),
       kStateful, {}, home,
       {"\t\tcatch (javax.ejb.CreateException ex)\n\t\t{\n\t\t\tsuper.disassociateTxaction();\n\t\t\tthrow ex;\n\t\t}\n"
        "\t\tcatch (java.rmi.RemoteException ex)\n\t\t{\n\t\t\tsuper.disassociateTxaction();\n\t\t\tthrow ex;\n\t\t}\n"
        "\t\tcatch (java.lang.Throwable ex)\n"}, {}},
      {"the stateless create does not call the bean", SessionCart(), kStateless, {}, home,
       {"\t\ttrue);\n", "\t\t\tthrow new javax.ejb.CreateException(\"Error creating EJB Object.\");\n\t\t}\n\n"
        "\t\tretVal = (shop.Cart)ebObj.getStub();\n"},
       {"ejbCreate", "catch", "getStatefulImpl"}},
      {"only the whole name create: createWith gets the stub body and returns null", EntityCart(), kNone, {},
       home, {"public final shop.Cart createWith(\n\t\tint n)\n", "\t\t//\tStubbed implementation for all methods but create()\n\t\treturn null;\n\t}\n"}, {}},
      {"a non-void stub body returns the result's null, a void one nothing", EntityCart(), kNone, {}, home,
       {"public final void touch()\n\t\tthrows\tjava.rmi.RemoteException\n\t{\n\t\t//\tStubbed implementation for all methods but create()\n\t}\n",
        "public final int count()\n\t\tthrows\tjava.rmi.RemoteException\n\t{\n\t\tshop.Cart retVal = null;\n\t\t//\tStubbed implementation for all methods but create()\n\t\treturn 0;\n\t}\n"},
       {}},
      {"the entity create: ejbCreate, the activation, ejbPostCreate; a clause for what ejbCreate throws", EntityCart(),
       kNone, {}, home,
       {"\t\tfalse);\n", "\t\tcom.tavoware.eb.EBObjectBase ebObj = null;\n",
        "\t\t\tjava.lang.Object primaryKey = impl.ejbCreate(n);\n\t\t\tebObj = (com.tavoware.eb.EBObjectBase)super.activateEntityBean(primaryKey);\n\t\t\tsuper.setImpl(ebObj, impl);\n\t\t\timpl.ejbPostCreate(n);\n\t\t}\n"
        "\t\tcatch (javax.ejb.CreateException ex)\n\t\t{\n\t\t\tsuper.releaseImpl(impl);\n\t\t\tthrow ex;\n\t\t}\n"
        "\t\tcatch (java.lang.Throwable ex)\n\t\t{\n\t\t\tjava.rmi.RemoteException subex = new com.brevanta.server.eb.UncheckedException(\"unchecked exception thrown by the implementation\", ex);\n\t\t\tsuper.invalidateImpl(impl);\n\t\t\tthrow subex;\n\t\t}\n\n"
        "\t\tebObj.releaseEntityImpl(impl);\n\t\tretVal = (shop.Cart)ebObj.getStub();\n"},
       {}},
      {"a finder returning the remote: one stub; clauses for what the bean's finder throws", EntityCart(), kNone, {},
       home,
       {"\t\tjava.lang.Object primaryKey = null;\n\n\t\ttry\n\t\t{\n\t\t\tprimaryKey = impl.ejbFindByPrimaryKey(k);\n\t\t}\n"
        "\t\tcatch (javax.ejb.FinderException ex)\n\t\t{\n\t\t\tsuper.releaseImpl(impl);\n\t\t\tthrow ex;\n\t\t}\n"
        "\t\tcatch (java.rmi.RemoteException ex)\n",
        "\t\tretVal = (shop.Cart)super.getEntityBeanStub(primaryKey);\n\t\tsuper.releaseImpl(impl);\n\t\treturn retVal;\n"},
       {}},
      {"a finder returning anything else: a stub per key; exceptions only the home declares get no clause",
       EntityCart(), kNone, {}, home,
       {"\t\tjava.util.Enumeration primaryKeys = null;\n\n\t\ttry\n\t\t{\n\t\t\tprimaryKeys = impl.ejbFindAll();\n\t\t}\n\t\tcatch (java.lang.Throwable ex)\n",
        "\t\twhile (primaryKeys.hasMoreElements())\n", "\t\treturn stubs.elements();\n"},
       {"catch (javax.ejb.FinderException ex)\n\t\t{\n\t\t\tsuper.releaseImpl(impl);\n\t\t\tthrow ex;\n\t\t}\n\t\tcatch (java.lang.Throwable ex)\n\t\t{\n\t\t\tjava.rmi.RemoteException subex = new com.brevanta.server.eb.UncheckedException(\"unchecked exception thrown by the implementation\", ex);\n\t\t\tsuper.invalidateImpl(impl);\n\t\t\tthrow subex;\n\t\t}\n\n\t\tjava.util.Vector"}},
      {"a method named find calls ejbFind",
       with(EntityCart(), [](Bean& b) {
         b.home += " Enumeration* find() raises(FinderException, RemoteException);";
         b.bean += " Enumeration* ejbFind();";
       }),
       kNone, {}, home, {"primaryKeys = impl.ejbFind();\n"}, {}},
      {"Throwable declared first in a finder: its wrapping clause first, the others after it, no fallback", EntityCart(), kNone,
       AlsoRaises("CartHome", "findByPrimaryKey", "Throwable", true), home,
       {"primaryKey = impl.ejbFindByPrimaryKey(k);\n\t\t}\n\t\tcatch (java.lang.Throwable ex)\n\t\t{\n"
        "\t\t\tjava.rmi.RemoteException subex = new com.brevanta.server.eb.UncheckedException(\"unchecked exception "
        "thrown by the implementation\", ex);\n\t\t\tsuper.invalidateImpl(impl);\n\t\t\tthrow subex;\n\t\t}\n\n"
        "\t\tcatch (javax.ejb.FinderException ex)\n",
        "\t\tcatch (java.rmi.RemoteException ex)\n\t\t{\n\t\t\tsuper.releaseImpl(impl);\n\t\t\tthrow ex;\n\t\t}\n"
        "\t\tretVal = (shop.Cart)super.getEntityBeanStub(primaryKey);\n"},
       {}},
      {"the methods javax.ejb.EJBHome and EJBObject have are skipped (the stub writes them)", SessionCart(), kStateful,
       {}, home, {"public final shop.Cart create()"}, {"remove"}},
      {"a method the flat list holds twice is written twice", EntityCart(), kNone,
       [](FedParser& parser) {
         C_Interface* cart = BeanInterface(parser, "CartHome");
         C_Method* last = nullptr;
         for (C_Method* method : cart->m_flatMethods) last = method;
         cart->AddFlatMethod(last->FlatCopy(cart, nullptr));
       },
       home, {"public final int count()", "public final int count()"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EjbRun run = RunEjb(c.bean.Text(), c.statefulness, kAll, c.more);
    ASSERT_FALSE(run.failed) << run.printed;
    const std::string& text = run.files[c.file];
    size_t at = 0;
    for (const std::string& part : c.present) {
      size_t found = text.find(part, at);
      EXPECT_NE(found, std::string::npos) << part << "\nin\n" << text;
      if (found != std::string::npos) at = found + part.size();
    }
    for (const std::string& part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
}

// The frame: the package rules, the decorations that keep a kind out, the
// slots in the order the files are written, the announcement.
TEST(EjbFiles, Frame) {
  auto packaged = [](const char* package, const char* decorations = "") {
    Bean b = SessionCart();
    b.package = package;
    b.decorations = decorations;
    return b;
  };
  auto flag = [](const char* interface, int decoration) {
    return [=](FedParser& parser) { BeanInterface(parser, interface)->GetDecorations()->SetFlag(decoration, 1); };
  };
  struct Case {
    const char* what;
    Bean bean;
    Switches switches;
    std::function<void(FedParser&)> more;
    std::vector<std::string> files;
    std::map<std::string, std::vector<std::string>> present;
    std::string printed;
    int statefulness = kStateful;
  };
  const std::vector<Case> cases = {
      {"no package: no package line, unqualified sibling names", packaged(""), kAll, {},
       {"ejb_fac_CartEJB.java", "ejb_home_CartEJB.java", "ejb_skel_CartEJB.java", "ejb_stub_Cart.java",
        "ejb_stub_CartHome.java"},
       {{"ejb_stub_Cart.java", {"//\n\npublic class ejb_stub_Cart\n", "names[0] = \"ejb_qcp_stub_Cart\";"}},
        {"ejb_skel_CartEJB.java",
         {"m_stubClassName = \"ejb_stub_Cart\";", "m_implClassName = \"CartEJB\";", "m_xInfo[0] = \"ejb_qcp_skel_Cart\";"}},
        {"ejb_home_CartEJB.java",
         {"//\n\npublic class ejb_home_CartEJB\n", "super(\"ejb_skel_CartEJB\",\n\t\t\t\"ejb_stub_Cart\",\n",
          "m_xInfo[0] = \"ejb_qcp_skel_CartHome\";", "return \"ejb_stub_CartHome\";", "return \"ejb_home_CartEJB\";"}},
        {"ejb_fac_CartEJB.java", {"super(\"ejb_home_CartEJB\");"}}},
       ""},
      {"the system's package is written as its types package", packaged("com.tavoware"), kAll, {},
       {"ejb_fac_com_tavoware_CartEJB.java", "ejb_home_com_tavoware_CartEJB.java", "ejb_skel_com_tavoware_CartEJB.java",
        "ejb_stub_Cart.java", "ejb_stub_CartHome.java"},
       {{"ejb_stub_Cart.java", {"package com.tavoware.types;\n", "com.tavoware.types.ejb_qcp_stub_Cart"}},
        {"ejb_home_com_tavoware_CartEJB.java",
         {"package com.tavoware.types;\n", "super(\"com.tavoware.types.ejb_skel_com_tavoware_CartEJB\",\n\t\t\t\"com.tavoware.types.ejb_stub_Cart\",",
          "\"com.tavoware.types.ejb_qcp_skel_CartHome\"", "return \"com.tavoware.types.ejb_stub_CartHome\";",
          "return \"com.tavoware.types.ejb_home_com_tavoware_CartEJB\";", "return \"com.tavoware.CartHome\";",
          "return \"com.tavoware.Cart\";"}},
        {"ejb_fac_com_tavoware_CartEJB.java",
         {"public class ejb_fac_com_tavoware_CartEJB\n", "super(\"com.tavoware.types.ejb_home_com_tavoware_CartEJB\");"}}},
       ""},
      {"a package below it stays", packaged("com.tavoware.x"), {&S::genEJBStub, &S::quiet}, {},
       {"ejb_stub_Cart.java", "ejb_stub_CartHome.java"},
       {{"ejb_stub_Cart.java", {"package com.tavoware.x;\n", "\timplements com.tavoware.x.Cart\n"}}},
       ""},
      {"a bean of a dotted package", packaged("a.b"), {&S::genEJBHomeFac, &S::quiet}, {},
       {"ejb_fac_a_b_CartEJB.java"},
       {{"ejb_fac_a_b_CartEJB.java", {"public class ejb_fac_a_b_CartEJB\n", "super(\"a.b.ejb_home_a_b_CartEJB\");"}}}, ""},
      {"no_ejb_stub_gen keeps the stubs out", packaged("shop", ", no_ejb_stub_gen"), kAll, {},
       {"ejb_fac_shop_CartEJB.java", "ejb_home_shop_CartEJB.java", "ejb_skel_shop_CartEJB.java"}, {}, ""},
      {"the stub's decoration through the model", SessionCart(), kAll, flag("Cart", DEC_no_ejb_stub_gen),
       {"ejb_fac_shop_CartEJB.java", "ejb_home_shop_CartEJB.java", "ejb_skel_shop_CartEJB.java", "ejb_stub_CartHome.java"},
       {}, ""},
      {"the skeleton's decoration through the model", SessionCart(), kAll, flag("Cart", DEC_no_ejb_ref_gen),
       {"ejb_fac_shop_CartEJB.java", "ejb_home_shop_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {},
       ""},
      {"the home implementation's decoration through the model", SessionCart(), kAll,
       flag("CartHome", DEC_no_ejb_home_impl_gen),
       {"ejb_fac_shop_CartEJB.java", "ejb_skel_shop_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {},
       ""},
      {"the factory's decoration (no keyword) through the model", SessionCart(), kAll,
       flag("CartHome", DEC_no_ejb_home_fac_gen),
       {"ejb_home_shop_CartEJB.java", "ejb_skel_shop_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {},
       ""},
      {"a remote interface gets no home files, a home no skeleton", SessionCart(),
       {&S::genEJBRef, &S::genEJBHomeImpl, &S::genEJBHomeFac, &S::quiet},
       [](FedParser& parser) { BeanInterface(parser, "CartHome")->GetDecorations()->SetFlag(DEC_ejb_home_interface, 0); },
       {"ejb_skel_shop_CartEJB.java"}, {}, ""},
      {"a stateful session bean's ejbCreate", SessionCart(), {&S::genEJBRef, &S::quiet}, {},
       {"ejb_skel_shop_CartEJB.java"},
       {{"ejb_skel_shop_CartEJB.java", {"\tthrow new java.rmi.RemoteException(\"System called ejbCreate on a stateful session bean.\");\n"}}},
       ""},
      {"a stateless session bean's ejbCreate calls the bean", SessionCart(), {&S::genEJBRef, &S::quiet}, {},
       {"ejb_skel_shop_CartEJB.java"},
       {{"ejb_skel_shop_CartEJB.java",
         {"\t\tshop.CartEJB delegate = (shop.CartEJB)untypedDelegate;\n\n\t\t\tdelegate.ejbCreate();\n",
          "\tcatch (java.lang.Exception ex)\n"}}},
       "", kStateless},
      {"an entity bean's ejbCreate", EntityCart(), {&S::genEJBRef, &S::quiet}, {}, {"ejb_skel_shop_CartEJB.java"},
       {{"ejb_skel_shop_CartEJB.java", {"\tthrow new java.rmi.RemoteException(\"System called ejbCreate on an entity bean.\");\n"}}},
       "", kNone},
      {"an existing file is replaced", SessionCart(), {&S::genEJBHomeFac, &S::quiet},
       [](FedParser&) { std::ofstream("ejb_fac_shop_CartEJB.java") << "old text\n"; }, {"ejb_fac_shop_CartEJB.java"},
       {{"ejb_fac_shop_CartEJB.java", {"//\n//\tThis file is generated by TIDL - do not edit\n"}}}, ""},
      {"announced with the switch, without -Q", SessionCart(),
       {&S::genEJBStub, &S::genEJBHomeImpl, &S::genEJBHomeFac, &S::creatingToStdout}, {},
       {"ejb_fac_shop_CartEJB.java", "ejb_home_shop_CartEJB.java", "ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {},
       "Creating: ejb_stub_Cart.java\nCreating: ejb_stub_CartHome.java\nCreating: ejb_home_shop_CartEJB.java\n"
       "Creating: ejb_fac_shop_CartEJB.java\n"},
      {"not announced under -Q", SessionCart(), {&S::genEJBStub, &S::creatingToStdout, &S::quiet}, {},
       {"ejb_stub_Cart.java", "ejb_stub_CartHome.java"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EjbRun run = RunEjb(c.bean.Text(), c.statefulness, c.switches, c.more);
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
  EjbRun run = RunEjb(SessionCart().Text(), kStateful, kAll);
  EXPECT_EQ(run.slots, (std::vector<std::string>{"ejb_stub_Cart.java", "ejb_skel_shop_CartEJB.java",
                                                 "ejb_stub_CartHome.java", "ejb_home_shop_CartEJB.java",
                                                 "ejb_fac_shop_CartEJB.java"}));
}

// A name that is no plain identifier (0x80390037); without its bean the
// skeleton, home implementation and factory have no name (0x8039003A); a home without its remote (0x8039003B); the skeleton's
// and the home implementation's walks need javax.ejb.EJBObject and EJBHome
// defined; two interfaces writing one stub (0x80390046). Each: status 1, no
// file kept (those written before it dropped too), the failing file not
// announced.
TEST(EjbFiles, ErrorsLeaveNoFile) {
  auto unlink = [](const char* interface) {
    return [=](FedParser& parser) { BeanInterface(parser, interface)->m_ejb = nullptr; };
  };
  struct Case {
    const char* what;
    Bean bean;
    Switches switches;
    std::function<void(FedParser&)> more;
    std::string ending;
  };
  const std::vector<Case> cases = {
      {"a skeleton without its bean", SessionCart(), {&S::genEJBStub, &S::genEJBRef, &S::creatingToStdout},
       unlink("Cart"), "error: interface Cart belongs to no bean coclass\n"},
      {"a factory without its bean", SessionCart(), {&S::genEJBHomeFac, &S::quiet}, unlink("CartHome"),
       "error: interface CartHome belongs to no bean coclass\n"},
      {"a home implementation without its bean", SessionCart(), {&S::genEJBHomeImpl, &S::quiet}, unlink("CartHome"),
       "error: interface CartHome belongs to no bean coclass\n"},
      {"a home implementation whose remote has no bean", SessionCart(), {&S::genEJBHomeImpl, &S::quiet},
       unlink("Cart"), "error: interface Cart belongs to no bean coclass\n"},
      {"a home implementation without its remote", SessionCart(), {&S::genEJBHomeImpl, &S::quiet},
       [](FedParser& parser) { BeanInterface(parser, "CartHome")->m_siblingEJB = nullptr; },
       "error: home interface CartHome has no remote interface beside it\n"},
      {"a bean name that cannot name a file", SessionCart(), {&S::genEJBRef, &S::quiet},
       [](FedParser& parser) { BeanInterface(parser, "Cart")->m_mangledEJBName = std::make_unique<GXString>("a/../b"); },
       "error: ejb_skel_a/../b cannot name an output file: it must be a plain identifier\n"},
      {"the skeleton without javax.ejb.EJBObject", SessionCart(), {&S::genEJBRef, &S::quiet}, Undefine("EJBObject"),
       "Error: javax.ejb.EJBObject not defined\n"},
      {"the home implementation without javax.ejb.EJBHome", SessionCart(), {&S::genEJBHomeImpl, &S::quiet},
       Undefine("EJBHome"), "Error: javax.ejb.EJBHome not defined\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EjbRun run = RunEjb(c.bean.Text(), kStateful, c.switches, c.more);
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.printed.ends_with(c.ending)) << run.printed;
    for (const char* failing : {"Creating: ejb_skel_", "Creating: ejb_home_", "Creating: ejb_fac_"})
      EXPECT_EQ(run.printed.find(failing), std::string::npos) << run.printed;
    EXPECT_TRUE(run.files.empty());
  }

  // A remote interface of another package with the same Java base name
  // writes the same stub.
  const std::string twice =
      SessionCart().Text() + "[package(other)] module other { [ejb_remote_interface] interface Cart { }; };\n";
  EjbRun run = RunEjb(twice, kStateful, {&S::genEJBStub, &S::quiet});
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.printed.find("ejb_stub_Cart.java would be written a second time"), std::string::npos) << run.printed;
  EXPECT_TRUE(run.files.empty());
}

}  // namespace
