// Type references and type uses in the other languages: Java, CORBA and
// remote-call names with their package rules, the indirection each language
// writes, the C++ declaration text, and resolution through the unit's table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/session.h"
#include "elements/name_space.h"
#include "model/type_decl.h"
#include "unit_fixture.h"

namespace {

using tidl::C_Decorations;
using tidl::C_TypeDecl;
using tidl::C_TypeSpec;
using tidl::GXString;
using tidl::TypeTag;

using tidltest::Owned;
// Turns a null string into the text "(null)", so the tables below can expect null in the same
// column as real names. Without it the comparison would dereference a null pointer.
std::string Str(const GXString* s) { return s ? s->str() : "(null)"; }

// A named type of a given kind and class name, as the table holds them.
struct Named : C_TypeSpec {
  // The tag and the class name are given separately. Interfaces in these tests pass "C_Interface"
  // along with TT_Interface, so the entry looks like an interface whichever of the two is asked
  // for.
  Named(TypeTag tag, const char* name, const char* className = "C_TypeSpec")
      : C_TypeSpec(tag, Owned(name)), m_kind(className) {}
  // Hands out the address of a member, so the result is valid only as long as this object.
  GXString* GetClassName() override { return &m_kind; }
  GXString m_kind;
};

// A parser with a unit, as during the syntax and semantic phases.
class WithUnit : public tidltest::UnitFixture {
 protected:
  // Decorations with the given flags and values.
  static std::unique_ptr<C_Decorations> Decorated(const char* package, const char* javaClass = nullptr,
                                                  std::initializer_list<int> flags = {}) {
    // Each value goes in together with its flag, and a null argument leaves both unset.
    // Decorated(nullptr) therefore yields an empty set of decorations, not a null pointer.
    auto d = std::make_unique<C_Decorations>();
    if (package) {
      d->SetFlag(tidl::DEC_package, 1);
      d->package = Owned(package);
    }
    if (javaClass) {
      d->SetFlag(tidl::DEC_java_class, 1);
      d->SetJavaImpl(Owned(javaClass));
    }
    // These get the flag alone. For one that also carries a value, such as DEC_java_type or
    // DEC_size_is, the caller fills in the field afterwards.
    for (int f : flags) d->SetFlag(f, 1);
    return d;
  }
  std::unique_ptr<C_TypeDecl> Use(const char* name, uint32_t code, std::initializer_list<int> flags = {}) {
    auto d = std::make_unique<C_TypeDecl>(code);
    d->SetName(Owned(name));
    // With no flags the use gets no decorations at all. A test that wants to write into them has
    // to attach a set first.
    if (flags.size()) d->SetDecorations(Decorated(nullptr, nullptr, flags));
    return d;
  }
};

using TypeNames = WithUnit;

TEST_F(TypeNames, JavaCorbaAndMangledNamesOfAReference) {
  struct Case {
    const char* name;
    const char* unitPackage;
    const char* scopePackage;  // a module of the unit with this package
    const char* decoPackage;
    const char* javaClass;
    const char* base;
    const char* java;
    const char* impl;
    const char* implBase;
    const char* qualified;
    const char* mangled;
  };
  const Case cases[] = {
      {"String", nullptr, nullptr, nullptr, nullptr, "java.lang.String", "java.lang.String", "java/lang/String",
       "java.lang.String", "java.lang.String", "java.lang.String"},
      {"STRING", "u", nullptr, "p.q", nullptr, "STRING", "p.q.STRING", "p/q/STRING", "STRING", "p.q.STRING",
       "p_q_STRING"},
      {"date", "u", nullptr, nullptr, nullptr, "java.util.Date", "u.java.util.Date", "u/java/util/Date",
       "java.util.Date", "u.java.util.Date", "java.util.Date"},
      {"VALLIST", nullptr, nullptr, nullptr, nullptr, "gx.val.ValList", "gx.val.ValList", "gx/val/ValList",
       "gx.val.ValList", "gx.val.ValList", "gx.val.ValList"},
      {"T", "u", "a.b", nullptr, "a.b.TImpl", "T", "a.b.T", "a/b/TImpl", "TImpl", "a.b.T", "T"},
      {"Strings", "u", nullptr, nullptr, nullptr, "Strings", "u.Strings", "u/Strings", "Strings", "u.Strings",
       "Strings"},
      {"Plain", nullptr, nullptr, nullptr, nullptr, "Plain", "Plain", "Plain", "Plain", "Plain", "Plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unit is shared by all rows, so this also runs for a null package: it clears what the row
    // before had set.
    unit->SetPackage(Owned(c.unitPackage));
    // Declared before the type that may point to it, so that it is destroyed after it. It hangs
    // below the unit but has an effect only when the row gives a scope package.
    tidl::C_Module module;
    module.m_outerScope = unit;
    module.SetPackage(Owned(c.scopePackage));
    Named type(tidl::TT_Struct, c.name);
    if (c.scopePackage) type.SetNameSpace(&module);
    if (c.decoPackage || c.javaClass) type.SetDecorations(Decorated(c.decoPackage, c.javaClass));
    EXPECT_EQ(Str(type.GetJavaNameBase()), c.base);
    EXPECT_EQ(Str(type.GetJavaName()), c.java);
    EXPECT_EQ(Str(type.GetJavaImpl()), c.impl);
    EXPECT_EQ(Str(type.GetJavaImplBase()), c.implBase);
    EXPECT_EQ(Str(type.GetQualifiedName()), c.qualified);
    // This getter returns an owning pointer, unlike the others here; the temporary lives until the
    // comparison is done.
    EXPECT_EQ(Str(type.GetQCPMangledName().get()), c.mangled);
    // The CORBA name takes the name as written, with neither package nor Java mapping: date gives
    // corba_date, although its Java name is built from java.util.Date.
    EXPECT_EQ(Str(type.GetCorbaName()), std::string("corba_") + c.name);
    EXPECT_EQ(Str(type.GetCorbaCppName()), std::string("corba_") + c.name);
  }
}

TEST_F(TypeNames, NamesAreComputedOnceAndMangledNamesAreTheCallersOwn) {
  Named type(tidl::TT_Struct, "T");
  type.SetDecorations(Decorated("a.b"));
  GXString* corba = type.GetCorbaName();
  auto first = type.GetQCPMangledName();
  // Renaming comes after both names were asked for, and neither follows it: the results below
  // still end in T. A name has to be final before the first question.
  type.SetName(Owned("U"));
  EXPECT_EQ(type.GetCorbaName(), corba);
  EXPECT_EQ(Str(type.GetCorbaName()), "corba_T");
  auto second = type.GetQCPMangledName();
  ASSERT_NE(first.get(), second.get());
  // Changes the caller's string only. The next call still yields a_b_T, so no caller can spoil the
  // name for another.
  first->concat("changed");
  EXPECT_EQ(Str(type.GetQCPMangledName().get()), "a_b_T");
  // Without any package, the unit's package is asked: a parser and a unit
  // must exist.
  Named lone(tidl::TT_Struct, "L");
  // Takes away the parser the fixture set up, so this has to stay at the end: the fixture's unit
  // is not to be used after it.
  scope.session().parser.reset();
  EXPECT_THROW(lone.GetJavaName(), tidl::C_YaccToken*);
  EXPECT_EQ(lone.GetTranslationUnit(), nullptr);
}

// A dotted name loses all before its last dot and the corba_ prefix with it, so a.b.string is
// written as .string. The glue and proxy writers put their fixed prefix before that same result.
TEST_F(TypeNames, CorbaAndVisibrokerWriters) {
  struct Case {
    const char* name;
    const char* corba;  // GenCorbaName
    const char* glue;
    const char* proxy;
  };
  const Case cases[] = {
      {"T", "corba_T", "gx.orb.visibroker.glue_corba_T", "gx.orb.visibroker.proxy_corba_T"},
      {"a.T", ".T", "gx.orb.visibroker.glue_.T", "gx.orb.visibroker.proxy_.T"},
      {"a.b.string", ".string", "gx.orb.visibroker.glue_.string", "gx.orb.visibroker.proxy_.string"},
  };
  for (const Case& c : cases) {
    Named type(tidl::TT_Struct, c.name);
    std::ostringstream corba, glue, proxy;
    type.GenCorbaName(corba);
    type.GenCorbaCppGlueName(glue);
    type.GenCorbaCppProxyName(proxy);
    EXPECT_EQ(corba.str(), c.corba) << c.name;
    EXPECT_EQ(glue.str(), c.glue) << c.name;
    EXPECT_EQ(proxy.str(), c.proxy) << c.name;
  }
  Named type(tidl::TT_Struct, "T");
  std::ostringstream out;
  // The overload with a text writes that text instead of the type's own name. STRING and string
  // both come out as string, Strings is left alone, and the bars keep the results apart in the one
  // stream.
  for (const char* text : {"STRING", "|", "Strings", "|", "string"}) type.GenCorbaName(out, text);
  type.GenCorbaSequence(out);
  EXPECT_EQ(out.str(), "string|Strings|stringsequence_T");
}

TEST_F(TypeNames, IndirectionInEachLanguage) {
  Named strct(tidl::TT_Struct, "S");
  // The table refers to these local objects and does not copy them, so they must outlive every
  // lookup made in this test.
  unit->m_symbolTable.Add(&strct);
  Named iface(tidl::TT_Interface, "I", "C_Interface");
  unit->m_symbolTable.Add(&iface);
  struct Case {
    const char* name;  // S a struct, I an interface, X nothing known
    uint32_t code;
    std::initializer_list<int> flags;
    const char* cpp;
    const char* java;
    const char* corba;
    const char* corbaCpp;
    // Not a count of the brackets in the Java text: a plain reference writes none but has
    // dimension 1, and IND_PointerPointer has 2.
    int javaDimension;
    // "(null)" means no prefix at all. An array of String joins two parts, seq_ and indir_.
    const char* qcpPrefix;
  };
  using namespace tidl;
  const Case cases[] = {
      {"X", IND_FixedArray + 5, {}, "[]", "[]", "[5]", "_ptr", 1, "seq_"},
      {"X", IND_None, {}, "", "", "", "_ptr", 0, "(null)"},
      {"X", IND_Reference, {}, "&", "", "", "_ptr", 1, "seq_"},
      {"X", IND_Reference, {DEC_inout}, "&", "", "", "_ptr&", 0, "(null)"},
      {"X", IND_PointerArray, {DEC_inout}, "*[]", "", "", "_ptr&", 1, "(null)"},
      {"X", IND_ArrayArray, {DEC_inout}, "[][]", "[][]", "[][]", "_ptr", 1, "seq_"},
      {"X", IND_None, {DEC_inout}, "", "", "", "_ptr", 0, "(null)"},
      {"X", IND_Pointer, {}, "*", "", "", "_ptr", 1, "(null)"},
      {"X", IND_Array, {}, "[]", "[]", "[]", "_ptr", 1, "seq_"},
      {"X", IND_PointerPointer, {}, "**", "", "", "_ptr", 2, "seq_"},
      {"X", IND_ArrayPointer, {}, "[]*", "[]*", "[]*", "_ptr", 2, "seq_"},
      {"X", 2, {}, "", "", "", "_ptr", 2, "seq_"},
      {"X", 3, {}, "", "", "", "_ptr", 1, "seq_"},
      {"I", IND_Pointer, {DEC_out}, "*", "", "", "_ptr&", 1, "(null)"},
      {"I", IND_Pointer, {}, "*", "", "", "_ptr", 1, "(null)"},
      {"S", IND_Pointer, {DEC_out}, "*", "", "", "*&", 1, "(null)"},
      {"S", IND_Pointer, {}, "*", "", "", "&", 1, "(null)"},
      {"S", IND_None, {DEC_out}, "*", "", "", "&", 0, "(null)"},
      {"S", IND_Array, {}, "*", "[]", "[]", "&", 1, "seq_"},
      {"string", IND_None, {}, "", "", "", "_ptr", 0, "indir_"},
      {"String", IND_Array, {}, "[]", "[]", "[]", "_ptr", 1, "seq_indir_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.code));
    auto use = Use(c.name, c.code, c.flags);
    EXPECT_EQ(use->GetIndirectionString().str(), c.cpp);
    EXPECT_EQ(use->GetJavaIndirectionString().str(), c.java);
    EXPECT_EQ(use->GetCorbaIndirectionString().str(), c.corba);
    EXPECT_EQ(use->GetCorbaCppIndirectionString().str(), c.corbaCpp);
    EXPECT_EQ(use->GetJavaArrayDimension(), c.javaDimension);
    EXPECT_EQ(Str(use->GetQCPMangledPrefix().get()), c.qcpPrefix);
  }
  // A struct behind a pointer with a size_is value is a Java array.
  auto sized = Use("S", IND_Pointer);
  // Use attached no decorations, as it was given no flags, and the next lines write into them. The
  // same struct pointer without a size has an empty Java text in the table above.
  sized->SetDecorations(Decorated(nullptr));
  sized->GetDecorations()->SetFlag(DEC_size_is, 1);
  sized->GetDecorations()->sizeIs = Owned("n");
  EXPECT_EQ(sized->GetJavaIndirectionString().str(), "[]");
}

TEST_F(TypeNames, UsesResolveLazilyAndDeclareThemselvesOnce) {
  using namespace tidl;
  Named point(TT_Struct, "Point");
  unit->m_symbolTable.Add(&point);
  auto use = Use("Point", IND_None);
  use->SetConst(1);
  // Asking for the tag does not start a lookup; only the explicit ResolveType below does.
  EXPECT_EQ(use->GetTypeTag(), TT_Unresolved);
  use->ResolveType();
  EXPECT_EQ(use->GetTypeTag(), TT_Struct);
  // The star comes from the kind, not the code: with IND_None a struct is still declared through a
  // pointer.
  EXPECT_EQ(Str(use->GetTypeDeclString()), "const struct Point*");
  EXPECT_EQ(use->UnresolvedGetRealType(), &point);
  // The text was built by the first call and is not rebuilt, so an indirection set later does not
  // show in it.
  use->SetIndirection(IND_PointerPointer);
  EXPECT_EQ(Str(use->GetTypeDeclString()), "const struct Point*");  // kept

  auto unknown = Use("IFoo", IND_PointerPointer);
  // A name the table does not know is still written, bare and with its indirection, and the lookup
  // fails without throwing.
  EXPECT_EQ(Str(unknown->GetTypeDeclString()), "IFoo**");
  EXPECT_EQ(unknown->GetTypeTag(), TT_Unresolved);
  EXPECT_EQ(unknown->GetDS(), nullptr);
  EXPECT_EQ(unknown->IsScalar(), 0);
  std::ostringstream native;
  unknown->GenNativeCName(native);
  unknown->GenCOMNativeCTypeDecl(native);
  EXPECT_EQ(native.str(), "IFooIFoo**");
  // These two cannot do without the real type, so here the missing name is an error.
  EXPECT_THROW(unknown->GetJavaOutParam(), C_YaccToken*);
  EXPECT_THROW(unknown->GenForward(native), C_YaccToken*);
  // Entered after several failed lookups, to show that a failure is not remembered.
  Named ifoo(TT_Interface, "IFoo", "C_Interface");
  unit->m_symbolTable.Add(&ifoo);
  EXPECT_EQ(unknown->IsType(TT_Interface), 1);  // found on the next question

  // A forward declaration entered under its own name answers by its tag.
  auto forward = std::make_unique<C_TypeDecl>(IND_None);
  forward->SetName(Owned("Later"));
  // Set by hand, since there is no other entry to take it from: looking up Later finds this very
  // object, which must not take itself for its real type.
  forward->SetTypeTag(TT_Struct);
  unit->m_symbolTable.Add(forward.get());
  auto later = Use("Later", IND_Pointer);
  EXPECT_EQ(later->IsType(TT_Struct), 1);
  EXPECT_EQ(forward->IsType(TT_Struct), 1);
  EXPECT_EQ(forward->UnresolvedGetRealType(), nullptr);

  // A plain copy keeps the link to the resolved type, while a deep clone starts without it and has
  // to resolve again.
  C_TypeDecl plain(*use);
  EXPECT_EQ(plain.UnresolvedGetRealType(), &point);
  DeepContext context;
  auto deep = use->DeepClone(context);
  EXPECT_EQ(static_cast<C_TypeDecl&>(*deep).UnresolvedGetRealType(), nullptr);
}

TEST_F(TypeNames, UsesTakeTheirNamesFromTheJavaTypeOrTheRealType) {
  using namespace tidl;
  Named point(TT_Struct, "Point");
  point.SetDecorations(Decorated("geo", "geo.impl.PointImpl"));
  unit->m_symbolTable.Add(&point);
  unit->SetPackage(Owned("u"));
  struct Case {
    const char* name;
    const char* javaType;
    const char* java;
    const char* base;
    const char* impl;
    const char* implBase;
    const char* corbaCpp;
  };
  // A Java type on the use replaces the Java name and its base, but the implementation still comes
  // from the real type when there is one: a.b.Cls keeps geo/impl/PointImpl. With no real type, as
  // for Flat, the Java type supplies the implementation too. The CORBA name ignores it in both
  // cases.
  const Case cases[] = {
      {"Point", nullptr, "geo.Point", "Point", "geo/impl/PointImpl", "PointImpl", "corba_Point"},
      {"Point", "a.b.Cls", "a.b.Cls", "Cls", "geo/impl/PointImpl", "PointImpl", "corba_Point"},
      {"Nowhere", nullptr, "u.Nowhere", "Nowhere", "u/Nowhere", "Nowhere", "corba_Nowhere"},
      {"Nowhere", "Flat", "Flat", "Flat", "Flat", "Flat", "corba_Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.javaType ? c.javaType : "-"));
    auto use = Use(c.name, IND_None);
    if (c.javaType) {
      use->SetDecorations(Decorated(nullptr, nullptr, {DEC_java_type}));
      use->GetDecorations()->javaType = Owned(c.javaType);
    }
    EXPECT_EQ(Str(use->GetJavaName()), c.java);
    EXPECT_EQ(Str(use->GetJavaNameBase()), c.base);
    EXPECT_EQ(Str(use->GetJavaImpl()), c.impl);
    EXPECT_EQ(Str(use->GetJavaImplBase()), c.implBase);
    EXPECT_EQ(Str(use->GetCorbaCppName()), c.corbaCpp);
    std::ostringstream out;
    use->GenJavaTypeDecl(out);
    EXPECT_EQ(out.str(), c.java);
  }
}

TEST_F(TypeNames, ReferencesResolveTheirKind) {
  using namespace tidl;
  Named iface(TT_Interface, "IFoo", "C_Interface");
  unit->m_symbolTable.Add(&iface);
  Named byName(TT_Unresolved, "IFoo");
  EXPECT_EQ(byName.IsType(TT_Interface), 1);
  EXPECT_EQ(byName.GetTypeTag(), TT_Interface);
  Named packaged(TT_Unresolved, "IFoo");
  packaged.SetDecorations(Decorated("m"));  // looked up as m.IFoo, found as IFoo
  // The answer is no, but the question alone resolves the reference, as the tag below shows.
  EXPECT_EQ(packaged.IsType(TT_Struct), 0);
  EXPECT_EQ(packaged.GetTypeTag(), TT_Interface);
  Named missing(TT_Unresolved, "Nope");
  EXPECT_THROW(missing.ResolveType(), C_YaccToken*);
  Named stored(TT_Enum, "E");  // a kind already known is not looked up
  // E was never entered in the table, so a lookup could not have found it.
  EXPECT_EQ(stored.IsType(TT_Enum), 1);
}

}  // namespace
