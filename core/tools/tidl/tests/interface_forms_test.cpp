// Interfaces and coclasses as the other languages name them, their short
// texts (forwards, include, IID and CLSID definitions, interface lists) and
// the interface's conversion between enums and prefixed constants.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "elements/coclass.h"
#include "elements/name_space.h"
#include "unit_fixture.h"

namespace {

using namespace tidl;
using tidltest::Owned;

// Runs the writer on a fresh stream. Calls made in one lambda land in the same text, so the
// expected strings also fix their order, line ends and separators.
std::string Written(const std::function<void(std::ostream&)>& write) {
  std::ostringstream out;
  write(out);
  return out.str();
}

// A scope with `package` (none for null).
std::unique_ptr<C_Module> Scope(const char* package) {
  // The caller keeps the module: types get only its raw pointer through SetNameSpace, so each test
  // declares the scope before the type and destroys it after.
  auto module = std::make_unique<C_Module>();
  module->SetPackage(Owned(package));
  return module;
}

// The flag and the text are set separately; the definitions below need decorations to write
// anything. The text is in the usual dashed form, which the writers must split into the fields of
// a GUID initializer.
std::unique_ptr<C_Decorations> Uuid() {
  auto d = std::make_unique<C_Decorations>();
  d->SetFlag(DEC_uuid, 1);
  d->uuid = Owned("2cb7f1a0-d852-11d0-a64f-006097056c40");
  return d;
}

class InterfaceForms : public tidltest::UnitFixture {};

TEST_F(InterfaceForms, InterfaceNames) {
  struct Case {
    const char* package;
    const char* name;
    const char* base;
    const char* java;
    const char* nativeC;
  };
  const Case cases[] = {
      {"com.tavoware.types", "IGXFoo", "IFoo", "com.tavoware.types.IFoo", "Hcom_tavoware_types_IFoo"},
      {"com.tavoware", "IGXValList", "IValList", "com.tavoware.IValList", "Hcom_tavoware_IValList"},
      {"com.tavoware", "IUnknown", "IUnknown", "com.tavoware.IUnknown", "Hcom_tavoware_IUnknown"},
      {"com.tavoware", "IGX", "I", "com.tavoware.I", "Hcom_tavoware_I"},
      {"com.tavoware", "IFoo", "IFoo", "com.tavoware.IFoo", "Hcom_tavoware_IFoo"},
      {"a.b", "IGXFoo", "IGXFoo", "a.b.IGXFoo", "Ha_b_IGXFoo"},
      {nullptr, "IGXFoo", "IGXFoo", "IGXFoo", "IGXFoo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto scope = Scope(c.package);
    C_Interface type;
    type.SetName(Owned(c.name));
    type.SetNameSpace(scope.get());
    EXPECT_EQ(type.GetJavaNameBase()->str(), c.base);
    EXPECT_EQ(type.GetJavaName()->str(), c.java);
    EXPECT_EQ(type.GetNativeCName()->str(), c.nativeC);
    // The holder and Ref names are built from the IDL name, the proxy name from the shortened one:
    // IGXFoo gives _corba_IGXFooHolder but orbix_proxy_IFoo. Rows whose two names differ would
    // catch a mix-up.
    EXPECT_EQ(type.GetJavaOutParam()->str(), std::string("com.tavoware.orb.orbix._corba_") + c.name + "Holder");
    EXPECT_EQ(Written([&](std::ostream& o) { type.GenOrbixJavaTypeDecl(o); }),
              std::string("com.tavoware.orb.orbix._corba_") + c.name + "Ref");
    EXPECT_EQ(Written([&](std::ostream& o) { type.GenOrbixJavaProxyTypeDecl(o); }),
              std::string("com.tavoware.orb.orbix.orbix_proxy_") + c.base);
    EXPECT_EQ(type.GetJavaName(), type.GetJavaName());  // kept
  }
}

TEST_F(InterfaceForms, InterfaceTexts) {
  auto scope = Scope("a.b");
  C_Interface type;
  type.SetName(Owned("IShape"));
  type.SetNameSpace(scope.get());
  // Only the Java forward uses the qualified name. The last two calls write no line end, hence the
  // space put between them, and the COM native name does not depend on this interface or its
  // package.
  EXPECT_EQ(Written([&](std::ostream& o) {
              type.GenCppForward(o);
              type.GenForward(o);
              type.GenJavaForward(o);
              type.GenCorbaForward(o);
              type.GenInclude(o);
              type.GenCOMNativeCName(o);
              o << ' ';
              type.GenJavaNativeName(o);
            }),
            "struct IShape;\ninterface IShape;\ninterface a.b.IShape;\ninterface corba_IShape;\n"
            "#include \"IShape.h\"\nHcom_tavoware_types_COM COM");
  // Both throws must be checked before SetDecorations below, because the same object then has a
  // uuid. The exception is thrown as a pointer, so the expected type is the pointer too.
  EXPECT_THROW(type.GenIIDDefinition(std::cout), C_YaccToken*);  // no decorations
  EXPECT_THROW(type.GenDefinition(std::cout), C_YaccToken*);
  type.SetDecorations(Uuid());
  // The last two groups of the uuid, a64f and 006097056c40, become the eight single bytes
  // 0xa6,0x4f,0x00 to 0x40; the first three stay whole numbers.
  EXPECT_EQ(Written([&](std::ostream& o) { type.GenIIDDefinition(o); }),
            "#ifdef __cplusplus\nextern \"C\"\n#endif\n"
            "const IID IID_IShape = { 0x2cb7f1a0,0xd852,0x11d0,{0xa6,0x4f,0x00,0x60,0x97,0x05,0x6c,0x40} };\n");
}

TEST_F(InterfaceForms, CoclassNames) {
  struct Case {
    const char* package;
    const char* name;
    const char* base;
    const char* java;
    const char* wrapBase;
    const char* wrap;
    const char* implWrap;
    const char* nativeC;  // null: asking is an internal error
    const char* nativePath;
  };
  // GX is dropped only in the system's package and below. The wrapper puts an underscore before
  // the last package part and before the class: com._tavoware._Pool. The wrapper's path does the
  // same with slashes, except that a package of one part keeps its plain name: _foo._GXFoo but
  // foo/_GXFoo. Directly in the system's package the native name gains a types part that the Java
  // name and path do not have.
  const Case cases[] = {
      {"com.tavoware.foo", "GXFoo", "Foo", "com.tavoware.foo.Foo", "_Foo", "com.tavoware._foo._Foo",
       "com/tavoware/_foo/_Foo", "com_tavoware_foo_Foo", "com/tavoware/foo/Foo"},
      {"foo", "GXFoo", "GXFoo", "foo.GXFoo", "_GXFoo", "_foo._GXFoo", "foo/_GXFoo", "foo_GXFoo", "foo/GXFoo"},
      {"com.tavoware", "Pool", "Pool", "com.tavoware.Pool", "_Pool", "com._tavoware._Pool", "com/_tavoware/_Pool",
       "com_tavoware_types_Pool", "com/tavoware/Pool"},
      {nullptr, "GXFoo", "GXFoo", "GXFoo", "_GXFoo", "_GXFoo", "_GXFoo", nullptr, "GXFoo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" in ") + (c.package ? c.package : "no package"));
    auto scope = Scope(c.package);
    C_Class type;
    type.SetName(Owned(c.name));
    type.SetNameSpace(scope.get());
    EXPECT_EQ(type.GetJavaNameBase()->str(), c.base);
    EXPECT_EQ(type.GetJavaName()->str(), c.java);
    EXPECT_EQ(type.GetJavaNameWrapBase()->str(), c.wrapBase);
    EXPECT_EQ(type.GetJavaNameWrap()->str(), c.wrap);
    EXPECT_EQ(type.GetJavaImplWrap()->str(), c.implWrap);
    EXPECT_EQ(type.GetNativeCPath()->str(), c.nativePath);
    // The null has to be branched on first, since comparing a std::string with a null char pointer
    // is undefined.
    if (c.nativeC) {
      EXPECT_EQ(type.GetNativeCName()->str(), c.nativeC);
    } else {
      EXPECT_THROW(type.GetNativeCName(), C_YaccToken*);
    }
    EXPECT_EQ(type.GetJavaName(), type.GetJavaName());  // kept
  }
}

TEST_F(InterfaceForms, CoclassTextsAndInterfaceLists) {
  auto scope = Scope("a.b");
  C_Class type;
  type.SetName(Owned("Shapes"));
  type.SetNameSpace(scope.get());
  EXPECT_EQ(Written([&](std::ostream& o) {
              type.GenCLSIDDefinition(o);
              type.GenCLSIDExtern(o);
              type.GenJavaInterfaceList(o, 0);
              type.GenNoIUnknownInterfaceList(o);
            }),
            "");  // no uuid, no entries: nothing, not even a separator
  EXPECT_THROW(type.GenCorbaForward(std::cout), C_YaccToken*);
  EXPECT_EQ(Written([&](std::ostream& o) {
              type.GenCppForward(o);
              type.GenJavaForward(o);
            }),
            "class Shapes;\nclass a.b.Shapes;\n");
  type.SetDecorations(Uuid());
  // The extern declares the constant as IID although the definition says CLSID. Both are names for
  // GUID in the Windows headers, so the two declarations agree.
  EXPECT_EQ(Written([&](std::ostream& o) {
              type.GenCLSIDDefinition(o);
              type.GenCLSIDExtern(o);
            }),
            "\n#ifdef __cplusplus\nextern \"C\"\n#endif\n"
            "const CLSID CLSID_Shapes = { 0x2cb7f1a0,0xd852,0x11d0,{0xa6,0x4f,0x00,0x60,0x97,0x05,0x6c,0x40} };\n\n"
            "\nEXTERN_C const IID CLSID_Shapes;\n\n");

  // The vector owns the interfaces and the specs only point at them. Holding them by unique_ptr
  // keeps those addresses valid while the vector grows.
  std::vector<std::unique_ptr<C_Interface>> interfaces;
  for (const char* name : {"IUnknown", "IA", "IB"}) {
    auto spec = std::make_unique<C_InterfaceSpec>(Owned(name), nullptr);
    // IA alone is marked, so the lists that leave out such entries differ from those that keep
    // them.
    if (std::string(name) == "IA") {
      spec->m_decorations = new C_Decorations;
      spec->m_decorations->SetFlag(DEC_no_java_wrapper_gen, 1);
    }
    interfaces.push_back(std::make_unique<C_Interface>());
    interfaces.back()->SetName(Owned(name));
    interfaces.back()->SetNameSpace(scope.get());
    spec->m_interface = interfaces.back().get();
    type.AppendInterfaceSpec(spec.release());
  }
  // With 0 the list continues an earlier one and starts with a separator; with 1 it starts bare.
  // The skipped IA leaves no doubled comma behind. The DLM list ignores the mark and keeps IA, as
  // does the list that drops IUnknown.
  EXPECT_EQ(Written([&](std::ostream& o) { type.GenJavaInterfaceList(o, 0); }), ", a.b.IUnknown, a.b.IB");
  EXPECT_EQ(Written([&](std::ostream& o) { type.GenJavaInterfaceList(o, 1); }), "a.b.IUnknown, a.b.IB");
  EXPECT_EQ(Written([&](std::ostream& o) { type.GenJavaDLMInterfaceList(o, 1); }), "a.b.IUnknown, a.b.IA, a.b.IB");
  EXPECT_EQ(Written([&](std::ostream& o) { type.GenNoIUnknownInterfaceList(o); }), "a.b.IA, a.b.IB");
}

// The default modifier is the one JavaToIDL accepts; a test passes another to be refused.
std::unique_ptr<C_Symbol> IntConstant(const char* name, Modifier modifier = MOD_static_final) {
  return std::make_unique<C_Symbol>(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Owned(name), Owned("0"), modifier);
}

// Gives each enum as its name, a colon and its members, with a space after a MOD_final member and
// "! " after one with another modifier. The expected strings therefore check modifiers as well as
// grouping, and end in a space.
std::vector<std::string> Enums(C_Interface& type) {
  std::vector<std::string> enums;
  for (C_Enum* e : type.m_enums) {
    std::string text = e->GetName()->str() + ":";
    for (C_Symbol* m : e->m_members) text += m->GetIdentifier()->str() + (m->GetModifier() == MOD_final ? " " : "! ");
    enums.push_back(text);
  }
  return enums;
}

TEST_F(InterfaceForms, EnumsAndPrefixedConstants) {
  C_Interface none;
  EXPECT_EQ(none.IDLToJava(), 0);
  none.JavaToIDL();
  EXPECT_TRUE(none.m_variables.empty());
  EXPECT_TRUE(none.m_enums.empty());

  // The enum is appended by address to two interfaces, so it is declared before both and outlives
  // them.
  C_Enum color(Owned("Color"));
  color.m_members.Append(std::make_unique<C_Symbol>(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Owned("A")));
  color.m_members.Append(std::make_unique<C_Symbol>(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Owned("B")));
  C_Interface withEnum;
  withEnum.m_enums.Append(&color);
  // The result is 1 for an enum of two members, so it is not a count of constants; the empty
  // interface above gives 0.
  EXPECT_EQ(withEnum.IDLToJava(), 1);
  EXPECT_EQ(withEnum.IDLToJava(), 1);
  ASSERT_EQ(withEnum.m_variables.Count(), 4);  // twice: each call appends again
  EXPECT_EQ(withEnum.m_variables.GetNode(3)->GetIdentifier()->str(), "B");
  EXPECT_EQ(withEnum.m_variables.GetNode(3)->GetModifier(), MOD_static_final);
  EXPECT_NE(withEnum.m_variables.GetNode(0), color.m_members.GetNode(0));  // copies

  C_Interface prefixed;
  prefixed.m_enums.Append(&color);
  // COLOR_X follows SIZE_BIG on purpose: only neighbours with the same text before the underscore
  // share an enum, so it opens a second COLOR instead of joining the first. Members keep their
  // full names, the enum already there stays in front, and the variables are not removed.
  for (const char* name : {"COLOR_RED", "COLOR_BLUE", "SIZE_BIG", "COLOR_X"}) prefixed.m_variables.Append(IntConstant(name));
  prefixed.JavaToIDL();
  EXPECT_EQ(Enums(prefixed), (std::vector<std::string>{"Color:A B ", "COLOR:COLOR_RED COLOR_BLUE ", "SIZE:SIZE_BIG ",
                                                       "COLOR:COLOR_X "}));
  EXPECT_EQ(prefixed.m_variables.Count(), 4);

  // The first variable that is not a prefixed static final int stops it;
  // the enums completed before it stay.
  C_Interface stops;
  // A is complete once B_Y brings a new prefix. B is still open when NOPREFIX throws, so it is
  // never added.
  stops.m_variables.Append(IntConstant("A_X"));
  stops.m_variables.Append(IntConstant("B_Y"));
  stops.m_variables.Append(IntConstant("NOPREFIX"));
  EXPECT_THROW(stops.JavaToIDL(), C_YaccToken*);
  EXPECT_EQ(Enums(stops), (std::vector<std::string>{"A:A_X "}));
  C_Interface final;
  // The name has a valid prefix, so only the modifier can cause the refusal.
  final.m_variables.Append(IntConstant("A_B", MOD_final));
  EXPECT_THROW(final.JavaToIDL(), C_YaccToken*);
}

}  // namespace
