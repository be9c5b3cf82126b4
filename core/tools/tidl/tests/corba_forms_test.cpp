// The CORBA IDL forms of structs, unions, enums, sequences and typedefs,
// their forward declarations, and what a typedef answers for its type.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "gen/file_names.h"
#include "unit_fixture.h"

namespace {

using namespace tidl;

using tidltest::Owned;

// A member of a named type, or of a scalar.
C_Symbol* Member(const char* type, const char* identifier, bool sized = false) {
  // The declaration carries only a name and is not resolved to a type. With `sized`, both the flag
  // and the size text are set, which turns the member into a sequence: Item becomes
  // sequence_corba_Item in a struct and sequence<corba_Item> in a union.
  auto decl = std::make_unique<C_TypeDecl>();
  decl->SetName(Owned(type));
  if (sized) {
    auto d = std::make_unique<C_Decorations>();
    d->SetFlag(DEC_size_is, 1);
    d->sizeIs = Owned("n");
    decl->SetDecorations(std::move(d));
  }
  return new C_Symbol(std::move(decl), Owned(identifier));
}
// `value` is given only for an enumerator; other members leave it null.
C_Symbol* Scalar(ScalarIndex index, const char* identifier, const char* value = nullptr) {
  return new C_Symbol(std::make_unique<C_ScalarTypeDecl>(index), Owned(identifier), Owned(value));
}

// Each call writes to a fresh stream, so an expectation sees only the text of its own writers.
std::string Written(const std::function<void(std::ostream&)>& write) {
  std::ostringstream out;
  write(out);
  return out.str();
}

using CorbaForms = tidltest::UnitFixture;

TEST_F(CorbaForms, StructsAndUnions) {
  C_Struct s(Owned("S"));
  s.m_members.Append(Scalar(Scalar_long, "x"));
  s.m_members.Append(Member("Point", "p"));
  s.m_members.Append(Member("Point", "q"));
  s.m_members.Append(Member("Item", "items", true));
  // Each member of a named type brings its own include, repeats too: p and q give corba_Point.idl
  // twice, while the scalar x gives none. Repeating is harmless where the included form has a
  // guard like the one written here.
  EXPECT_EQ(Written([&](std::ostream& o) { s.GenCorbaForward(o); }),
            "#ifndef _corba_S_STRUCT\n#define _corba_S_STRUCT\n"
            "#include \"corba_Point.idl\"\n#include \"corba_Point.idl\"\n#include \"corba_Item.idl\"\n"
            "struct corba_S\n{\n\tlong x;\n\tcorba_Point p;\n\tcorba_Point q;\n\tsequence_corba_Item items;\n};\n\n"
            "typedef sequence<corba_S> sequence_corba_S;\n\n#endif\n");
  // No member is added, yet the body holds one `any`: the struct's name selects this form. An
  // ordinary struct without members gets empty braces, as the typedef test below shows.
  C_Struct proxy(Owned("GXOCLPROXYDATA_X"));
  EXPECT_EQ(Written([&](std::ostream& o) { proxy.GenCorbaDefinition(o); }),
            "struct corba_GXOCLPROXYDATA_X\n{\n\tany dataAny;\n};\n\n"
            "typedef sequence<corba_GXOCLPROXYDATA_X> sequence_corba_GXOCLPROXYDATA_X;\n\n");

  // Without members the union is a single line with no braces.
  C_Union empty(Owned("U"));
  EXPECT_EQ(Written([&](std::ostream& o) { empty.GenCorbaDefinition(o); }), "union corba_U switch(long);\n");
  // Case labels count from 1 in member order, so a, b and items get 1, 2 and 3. Unlike a struct, a
  // union spells the sequence out in place and has no sequence typedef after it.
  C_Union v(Owned("V"));
  v.m_members.Append(Scalar(Scalar_long, "a"));
  v.m_members.Append(Scalar(Scalar_short, "b"));
  v.m_members.Append(Member("Item", "items", true));
  EXPECT_EQ(Written([&](std::ostream& o) { v.GenCorbaForward(o); }),
            "#ifndef _corba_V_UNION\n#define _corba_V_UNION\n#include \"corba_Item.idl\"\n"
            "union corba_V switch(long)\n{\n\tcase 1: long a;\n\tcase 2: short b;\n"
            "\tcase 3: sequence<corba_Item> items;\n};\n#endif\n");

  // The indentation is shared by the writers, so Raise needs its Lower; otherwise the texts
  // expected further down would start with a tab.
  indent().Raise();  // nested one level: the definition starts after the tab
  EXPECT_EQ(Written([&](std::ostream& o) { empty.GenCorbaDefinition(o); }), "\tunion corba_U switch(long);\n");
  indent().Lower();

  // The plain and the C++ forward of a struct are the same line, and the Java one says class for
  // structs and unions alike.
  EXPECT_EQ(Written([&](std::ostream& o) {
              s.GenForward(o);
              s.GenCppForward(o);
              s.GenJavaForward(o);
              v.GenForward(o);
              v.GenJavaForward(o);
            }),
            "struct S;\nstruct S;\nclass S;\nunion V;\nclass V;\n");
  // An exception has no plain forward declaration, and asking for one throws.
  C_Exception failure(Owned("F"));
  std::ostringstream out;
  EXPECT_THROW(failure.GenForward(out), C_YaccToken*);

  struct Guid {
    const char* name;
    char isGuid;
  };
  // The name must match exactly, including the leading underscore and the case.
  for (Guid g : {Guid{"_GUID", 1}, Guid{"_guid", 0}, Guid{"GUID", 0}}) EXPECT_EQ(C_Struct(Owned(g.name)).IsGUID(), g.isGuid);
  EXPECT_EQ(s.GetCorbaCppName()->str(), "corba_S");
}

TEST_F(CorbaForms, EnumsAndSequences) {
  // The value "1" of red does not reach the CORBA form, which lists the names only and puts no
  // comma after the last.
  C_Enum color(Owned("Color"));
  color.m_members.Append(Scalar(Scalar_int, "red", "1"));
  color.m_members.Append(Scalar(Scalar_int, "green"));
  EXPECT_EQ(Written([&](std::ostream& o) { color.GenCorbaForward(o); }),
            "#ifndef _corba_Color_ENUM\n#define _corba_Color_ENUM\nenum corba_Color\n{\n\tred,\n\tgreen\n};\n#endif\n");
  C_Enum none(Owned("E"));
  EXPECT_EQ(Written([&](std::ostream& o) {
              none.GenCorbaDefinition(o);
              none.GenForward(o);
              none.GenCppForward(o);  // C++ has no enum forward: the guarded definition
              none.GenJavaForward(o);
            }),
            "enum corba_E;\nenum E;\n#ifndef _E_ENUM\n#define _E_ENUM\nenum E;\n#endif\nclass E;\n");

  // Both sequences below use this one element through a plain pointer, so it has to outlive them.
  auto element = std::make_unique<C_ScalarTypeDecl>(Scalar_long);
  struct Bound {
    int32_t bound;
    const char* text;
  };
  // A bound of 0 means unbounded and is left out of the text.
  for (Bound b : {Bound{10, "sequence<long, 10>"}, Bound{0, "sequence<long>"}}) {
    C_Sequence sequence(element.get(), b.bound);
    EXPECT_EQ(Written([&](std::ostream& o) { sequence.GenTypeDecl(o); }), b.text);
  }
}

TEST_F(CorbaForms, TypedefsWriteTheirLineAndAnswerForTheirType) {
  // An unresolved name: no keyword, two blanks.
  auto foo = std::make_unique<C_TypeDecl>();
  foo->SetName(Owned("Foo"));
  C_TypeDef plain(Owned("Bar"), foo.get(), false, foo.get(), false);
  EXPECT_EQ(Written([&](std::ostream& o) { plain.GenForward(o); }), "typedef  Foo Bar;\n");

  // A struct defined in the typedef: its own guarded form comes first.
  C_Struct s(Owned("S"));
  // The tag supplies the keyword in "typedef struct  S T;". The typedef gets this use as its
  // declaration and the struct itself as its type, so the CORBA form can write S in full before T.
  auto use = std::make_unique<C_TypeDecl>();
  use->SetName(Owned("S"));
  use->SetTypeTag(TT_Struct);
  C_TypeDef named(Owned("T"), use.get(), false, &s, false);
  EXPECT_EQ(Written([&](std::ostream& o) { named.GenForward(o); }), "typedef struct  S T;\n");
  EXPECT_EQ(Written([&](std::ostream& o) { named.GenCorbaForward(o); }),
            "#ifndef _corba_S_STRUCT\n#define _corba_S_STRUCT\nstruct corba_S\n{\n};\n\n"
            "typedef sequence<corba_S> sequence_corba_S;\n\n#endif\n"
            "#ifndef _corba_T_TYPEDEF\n#define _corba_T_TYPEDEF\ntypedef corba_S corba_T;\n#endif\n");
  // The typedef passes the question on to its type, so T answers as the struct S does.
  EXPECT_EQ(named.IsType(TT_Struct), 1);
  EXPECT_EQ(named.IsScalar(), 0);

  // Asked without an index, IsScalar accepts any scalar; with one, it asks for that scalar. The
  // definition language's long is Java's int.
  auto longUse = std::make_unique<C_ScalarTypeDecl>(Scalar_long);
  C_TypeDef count(Owned("Count"), longUse.get(), false, longUse.get(), false);
  EXPECT_EQ(count.IsScalar(), 1);
  EXPECT_EQ(count.IsScalar(Scalar_long), 1);
  EXPECT_EQ(count.GetJavaName()->str(), "int");
  // This typedef has a declaration but a null type. Questions about the type answer no or throw,
  // and only the Java name can fall back on the declaration.
  C_TypeDef bare(Owned("Bare"), longUse.get(), false, nullptr, false);
  EXPECT_EQ(bare.IsScalar(), 0);
  EXPECT_EQ(bare.GetJavaName()->str(), "int");  // the declaration's name
  EXPECT_THROW(bare.GetJavaOutParam(), C_YaccToken*);
  // The stream is shared with the throwing call, so the empty text at the end also shows that
  // GenJavaForward wrote nothing before it threw. The three calls after it neither throw nor
  // write.
  std::ostringstream out;
  EXPECT_THROW(bare.GenJavaForward(out), C_YaccToken*);
  bare.GenInclude(out);
  bare.GenCorbaInclude(out);
  bare.GenNativeCForward(out);
  EXPECT_EQ(out.str(), "");

  // A typedef whose target names the typedef itself comes back to it (the
  // semantic phase reports such a cycle): an internal error, or for the
  // questions the chain's end answers no end and so false; never an
  // endless descent.
  auto self = std::make_unique<C_TypeDecl>();
  self->SetName(Owned("Loop"));
  C_TypeDef loop(Owned("Loop"), self.get(), false, self.get(), false);
  // The loop closes by name: the declaration says Loop, and this entry lets the lookup in the unit
  // find the typedef again. Without it the name would stay unresolved, as Foo does above.
  unit->m_symbolTable.Add(&loop);
  EXPECT_THROW(loop.IsType(TT_Struct), C_YaccToken*);
  EXPECT_EQ(loop.IsScalar(), 0);  // every later question meets the same loop
  EXPECT_EQ(loop.IsGUID(), 0);
}

}  // namespace
