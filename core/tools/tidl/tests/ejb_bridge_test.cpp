// The RMI/CORBA bridges of the cart's remote and home interfaces (the
// shared bean of bean_fixture.h, its remote on bases A and B that both
// extend C) and of interfaces marked by their decorations alone: golden
// files, the switches that announce, compile and keep them, javac through
// the generator's own run against stand-ins, and the failures that leave
// nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ejb_run.h"
#include "elements/coclass.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

Bean BridgeCart() {
  Bean b;
  b.modules =
      "module loose { [ejb_remote_interface] interface Plain : EJBObject { void quiet([in] long n); }; };\n"
      "[package(Com.Tavoware)] module upper { [ejb_home_interface] interface Loud : EJBHome { }; };\n";
  b.more =
      "  interface C : EJBObject { HRESULT c1() raises(RemoteException); };\n"
      "  interface A : C { HRESULT a1([in] long x) raises(RemoteException); };\n"
      "  interface B : C { void b1([in, hide] long h, [in] long x) raises(RemoteException); };\n";
  b.remoteBases = "A, B";
  b.remote = "HRESULT add([in] long item) raises(RemoteException); [hide] HRESULT secret() raises(RemoteException);";
  b.bean =
      "void ejbCreate(); HRESULT c1(); HRESULT a1([in] long x); void b1([in, hide] long h, [in] long x); "
      "HRESULT add([in] long item); [hide] HRESULT secret();";
  return b;
}

fs::path BridgeData() { return EjbData() / "bridge"; }

// The class path of the generator's javac: the stand-ins and the cart's
// interfaces by hand.
std::function<void(FedParser&)> ClassPath(bool fixture = true) {
  return [=](FedParser&) {
    std::string path = (SourceDir() / "core/tools/tidl/tests/standin/java").string();
    if (fixture) path += ":" + (BridgeData() / "java").string();
    theSwitches()->classPath = GXString(path);
  };
}

TEST(EjbBridge, GoldenFiles) {
  EjbRun run = RunEjb(BridgeCart().Text(), kStateful, {&S::genEJBRMICorbaBridge, &S::creatingToStdout, &S::quiet});
  ASSERT_FALSE(run.failed) << run.printed;
  CheckGolden(run.files, BridgeData() / "expected");
}

// The walk stops at a base named like javax.ejb.EJBObject in any letter
// case, from any module.
TEST(EjbBridge, StopBaseInAnyLetterCase) {
  Bean cart = BridgeCart();
  cart.modules =
      "module odd { interface ejbOBJECT : IGXObject { HRESULT inherited() raises(RemoteException); };\n"
      "  [ejb_remote_interface] interface Odd : ejbOBJECT { void own(); }; };\n";
  EjbRun run = RunEjb(cart.Text(), kStateful, {&S::genEJBRMICorbaBridge, &S::creatingToStdout, &S::quiet});
  ASSERT_FALSE(run.failed) << run.printed;
  const std::string& odd = run.files["ejb_RmiCorbaBridge_Odd.java"];
  EXPECT_NE(odd.find("public void own()"), std::string::npos) << odd;
  EXPECT_EQ(odd.find("inherited"), std::string::npos) << odd;
}

// Quiet, keep sources and compile: what is announced and what is left. The
// generator's javac compiles each bridge of the cart against the stand-ins.
TEST(EjbBridge, SwitchesAnnounceCompileAndKeep) {
  struct Case {
    Switches switches;
    std::string printed;
    std::vector<std::string> files;
  };
  const std::string remote = "ejb_RmiCorbaBridge_Cart.java", home = "ejb_RmiCorbaBridge_CartHome.java";
  const std::string remoteClass = "shop/ejb_RmiCorbaBridge_Cart.class", homeClass = "shop/ejb_RmiCorbaBridge_CartHome.class";
  const std::vector<Case> cases = {
      {{}, "", {}},
      {{&S::quiet}, "", {}},
      {{&S::creatingToStdout}, "Creating: " + remote + "\nCreating: " + home + "\n", {home, remote}},
      {{&S::creatingToStdout, &S::quiet}, "", {home, remote}},
      {{&S::compileJava}, "Creating: " + remoteClass + "\nCreating: " + homeClass + "\n", {homeClass, remoteClass}},
      {{&S::compileJava, &S::quiet}, "", {homeClass, remoteClass}},
      {{&S::compileJava, &S::creatingToStdout},
       "Creating: " + remote + "\nCreating: " + remoteClass + "\nCreating: " + home + "\nCreating: " + homeClass + "\n",
       {home, remote, homeClass, remoteClass}},
      {{&S::compileJava, &S::creatingToStdout, &S::quiet}, "", {home, remote, homeClass, remoteClass}},
  };
  Bean cart = BridgeCart();
  cart.modules.clear();
  for (const Case& c : cases) {
    Switches switches = c.switches;
    switches.push_back(&S::genEJBRMICorbaBridge);
    SCOPED_TRACE(c.printed + std::to_string(switches.size()));
    EjbRun run = RunEjb(cart.Text(), kStateful, switches, ClassPath());
    ASSERT_FALSE(run.failed) << run.printed;
    std::vector<std::string> names;
    for (const auto& file : run.files) names.push_back(file.first);
    std::vector<std::string> expected = c.files;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(run.printed, c.printed);
  }
}

// javac failing, the stop base undefined, one interface writing both
// bridges: the message, status 1, nothing left (no source, class file or
// private directory).
TEST(EjbBridge, FailuresLeaveNothing) {
  Bean cart = BridgeCart();
  cart.modules.clear();
  Bean both = cart;
  both.modules = "module loose { [ejb_remote_interface, ejb_home_interface] interface Twice : EJBObject { }; };\n";
  struct Case {
    const char* what;
    Bean bean;
    Switches switches;
    std::function<void(FedParser&)> more;
    std::string ending;
  };
  const std::vector<Case> cases = {
      {"javac fails", cart, {&S::genEJBRMICorbaBridge, &S::compileJava, &S::creatingToStdout, &S::quiet},
       ClassPath(false), "Warning: failure in javac invocation; not creating shop/ejb_RmiCorbaBridge_Cart.class\n"},
      {"javax.ejb.EJBObject undefined", cart, {&S::genEJBRMICorbaBridge, &S::creatingToStdout, &S::quiet}, Undefine("EJBObject"),
       "Error: javax.ejb.EJBObject not defined\n"},
      {"both bridges of one interface", both, {&S::genEJBRMICorbaBridge, &S::creatingToStdout, &S::quiet}, {},
       "ejb_RmiCorbaBridge_Twice.java would be written a second time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EjbRun run = RunEjb(c.bean.Text(), kStateful, c.switches, c.more);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.printed.find(c.ending), std::string::npos) << run.printed;
    EXPECT_TRUE(run.entries.empty()) << run.entries.front();
  }
}

}  // namespace
