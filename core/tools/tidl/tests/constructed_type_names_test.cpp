// What every constructed type answers by itself: its Java, native-bridge
// and holder names under the package rules, and its include, forward and
// definition frames.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/session.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "unit_fixture.h"

namespace {

using namespace tidl;
using tidltest::Owned;

// Hangs a module below the fixture's unit, so that a type placed in the module finds its package
// through its name space.
class ConstructedTypeNames : public tidltest::UnitFixture {
 protected:
  ConstructedTypeNames() { module.m_outerScope = unit; }
  C_Module module;
};

TEST_F(ConstructedTypeNames, NamesUnderThePackageRules) {
  struct Case {
    const char* package;  // the module's, null: no package anywhere
    const char* typedefName;
    const char* java;
    const char* nativeC;
    const char* holder;
    const char* proxy;
  };
  // The Java name joins package and name with dots, the native one puts H in front and uses
  // underscores: a.b and T give a.b.T and Ha_b_T. The third row shows that the system's package
  // inside a longer one moves only the holder. A typedef's name replaces T in the Java and proxy
  // names but never in the holder, and in the native name only when there is a package.
  const Case cases[] = {
      {nullptr, nullptr, "T", "T", "corba_T", "com.tavoware.orb.orbix.orbix_proxy_T"},
      {"a.b", nullptr, "a.b.T", "Ha_b_T", "a.b.corba_T", "com.tavoware.orb.orbix.orbix_proxy_T"},
      {"x.com.tavoware.sub", nullptr, "x.com.tavoware.sub.T", "Hx_com_tavoware_sub_T",
       "com.tavoware.orb.orbix.corba_T", "com.tavoware.orb.orbix.orbix_proxy_T"},
      {"a.b", "Name", "a.b.Name", "Ha_b_Name", "a.b.corba_T", "com.tavoware.orb.orbix.orbix_proxy_Name"},
      {nullptr, "Name", "Name", "T", "corba_T", "com.tavoware.orb.orbix.orbix_proxy_Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.package ? c.package : "-") + " " + (c.typedefName ? c.typedefName : "-"));
    // The module serves all the cases, so the package is set each time, null included, to replace
    // the one before.
    module.SetPackage(Owned(c.package));
    C_Struct type(Owned("T"));
    type.SetNameSpace(&module);
    std::unique_ptr<C_TypeDef> typeDef;
    if (c.typedefName) {
      typeDef = std::make_unique<C_TypeDef>(Owned(c.typedefName), &type, false, &type, false);
      // The link must be set both ways: the typedef is built on the struct, and the struct learns
      // here which typedef renames it.
      type.SetTypeDef(typeDef.get());
    }
    EXPECT_EQ(type.GetJavaName()->str(), c.java);
    EXPECT_EQ(type.GetNativeCName()->str(), c.nativeC);
    EXPECT_EQ(type.GetJavaOutParam()->str(), c.holder);
    std::ostringstream native, comNative, proxy, orbix, includes;
    type.GenNativeCName(native);
    type.GenCOMNativeCName(comNative);
    type.GenOrbixJavaProxyTypeDecl(proxy);
    type.GenOrbixJavaTypeDecl(orbix);
    type.GenInclude(includes);
    type.GenCorbaInclude(includes);
    EXPECT_EQ(native.str(), c.nativeC);
    EXPECT_EQ(comNative.str(), c.nativeC);
    EXPECT_EQ(proxy.str(), c.proxy);
    // This form stays the same in every case, whereas the holder name above follows the package.
    EXPECT_EQ(orbix.str(), "com.tavoware.orb.orbix.corba_T");
    EXPECT_EQ(includes.str(), "#include \"T.h\"\n#include \"corba_T.hh\"\n");  // the struct's own name
  }
}

TEST_F(ConstructedTypeNames, ForwardAndDefinitionFrames) {
  // Only the base definition is overridden, so the closing semicolon and line end in the expected
  // text come from GenDefinition.
  struct Body : C_Struct {
    Body() : C_Struct(Owned("S")) {}
    void GenBaseDefinition(std::ostream& out) override { out << "struct S { int a; }"; }
  };
  Body body;
  std::ostringstream out;
  body.GenNativeCForward(out);
  body.GenDefinition(out);
  EXPECT_EQ(out.str(), "struct S;\nstruct S { int a; };\n");
  // A bare C_Type has neither a definition nor a clone of its own, and both requests throw. The
  // qualified call below names the base version directly, without virtual dispatch.
  C_Type bare(TT_Struct, Owned("B"));
  DeepContext context;
  EXPECT_THROW(bare.GenDefinition(out), C_YaccToken*);
  EXPECT_THROW(bare.C_Type::DeepClone(context), C_YaccToken*);
}

}  // namespace
