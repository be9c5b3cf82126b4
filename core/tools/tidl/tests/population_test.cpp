// Filling a scope's forward list, and enums turned into Java constants and
// groups of constants back into enums.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/coclass.h"
#include "elements/types.h"
#include "model/scalar_type_decl.h"
#include "unit_fixture.h"

namespace {

using namespace tidl;
using tidltest::Owned;

// Checks two conversions on models built in memory: types gathered into the unit's forward list,
// and enums traded for constants in both directions. The helpers build members, constants and
// flagged types, and Names flattens a type list into strings so that order and repeats can be
// compared at once. The forward test depends on the order of its three Populate calls, since each
// appends to the same list.
C_Symbol* Member(const char* type, const char* identifier) {
  auto decl = std::make_unique<C_TypeDecl>();
  decl->SetName(Owned(type));
  return new C_Symbol(std::move(decl), Owned(identifier));
}
// The default modifier is the one JavaToIDL accepts; the last case of the enum test passes another
// to make it throw.
C_Symbol* IntConstant(const char* identifier, const char* value, Modifier modifier = MOD_static_final) {
  return new C_Symbol(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Owned(identifier), Owned(value), modifier);
}
void NoGen(C_TypeSpec& type) {
  auto d = std::make_unique<C_Decorations>();
  d->SetFlag(DEC_no_gen, 1);
  type.SetDecorations(std::move(d));
}
std::vector<std::string> Names(C_List<C_TypeSpec>& list) {
  std::vector<std::string> names;
  for (C_TypeSpec* t : list) names.push_back(t->GetName() ? t->GetName()->str() : "(null)");
  return names;
}

using Population = tidltest::UnitFixture;

TEST_F(Population, ForwardsListWhatEachTypeNeedsInOrder) {
  auto* point = new C_Struct(Owned("Point"));
  auto* hidden = new C_Struct(Owned("Hidden"));
  NoGen(*hidden);
  auto* shape = new C_Struct(Owned("Shape"));
  shape->m_members.Append(new C_Symbol(std::make_unique<C_ScalarTypeDecl>(Scalar_long), Owned("n")));
  shape->m_members.Append(Member("Point", "a"));
  shape->m_members.Append(Member("Hidden", "h"));
  // No type called Nowhere is in the symbol table, so this member adds no forward and raises no
  // error.
  shape->m_members.Append(Member("Nowhere", "x"));
  shape->m_members.Append(Member("Point", "b"));
  auto* inner = new C_Union(Owned("tag_Shape"));
  inner->m_members.Append(Member("Point", "p"));
  // The same union also goes into the unit's own list below, so it is reached twice: through Shape
  // and by PopulateUnions.
  shape->m_unions.Append(inner);
  auto* u = new C_Union(Owned("U"));
  u->m_members.Append(Member("Point", "q"));
  for (C_Struct* s : {point, hidden, shape}) {
    unit->m_structs.Append(s);
    unit->m_symbolTable.Add(s);
  }
  unit->m_unions.Append(inner);
  unit->m_unions.Append(u);
  auto* coclass = new C_Class();
  coclass->SetName(Owned("K"));
  unit->m_classes.Append(coclass);

  unit->PopulateClasses();
  unit->PopulateStructs();
  unit->PopulateUnions();
  // Classes give K. Structs give Point, then Shape followed by Point for a, Point for b, and
  // tag_Shape with its Point; the scalar n, the no_gen Hidden and the unknown Nowhere add nothing.
  // Unions give tag_Shape, Point, U, Point. Repeats are kept, which makes eleven names.
  EXPECT_EQ(Names(unit->m_forwards),
            (std::vector<std::string>{"K", "Point", "Shape", "Point", "Point", "tag_Shape", "Point", "tag_Shape",
                                      "Point", "U", "Point"}));
}

TEST_F(Population, EnumsBecomeConstantsAndConstantsEnums) {
  auto* color = new C_Enum(Owned("Color"));
  color->m_members.Append(new C_Symbol(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Owned("red"), Owned("1")));
  color->m_members.Append(new C_Symbol(std::make_unique<C_ScalarTypeDecl>(Scalar_int), Owned("green")));
  C_Module empty;
  // Without enums the result is 0 and no variable appears; the unit with one enum returns 1.
  EXPECT_EQ(empty.IDLToJava(), 0);
  EXPECT_EQ(empty.m_variables.Count(), 0);
  unit->m_enums.Append(color);
  EXPECT_EQ(unit->IDLToJava(), 1);
  ASSERT_EQ(unit->m_variables.Count(), 2);
  EXPECT_EQ(unit->m_variables.GetNode(0)->GetIdentifier()->str(), "red");
  EXPECT_EQ(unit->m_variables.GetNode(0)->GetModifier(), MOD_static_final);
  // The enum stays in the unit beside the two constants made from its members.
  EXPECT_EQ(unit->m_enums.Count(), 1);

  C_Module module;
  // The last A_W is set apart from the other A names by B_Z, to show that grouping follows
  // neighbours and not the whole list.
  for (const char* name : {"A_X", "A_Y", "B_Z", "A_W"}) module.m_variables.Append(IntConstant(name, "0"));
  module.JavaToIDL();
  ASSERT_EQ(module.m_enums.Count(), 3);
  std::vector<std::string> enums;
  for (C_Enum* e : module.m_enums) {
    std::string text = e->GetName()->str() + ":";
    // An exclamation mark would flag a member whose modifier is not MOD_final, so the expected
    // texts also prove that static final constants become final members.
    for (C_Symbol* m : e->m_members) text += m->GetIdentifier()->str() + (m->GetModifier() == MOD_final ? "" : "!");
    enums.push_back(text);
  }
  // A new enum starts whenever the part before the underscore changes: A_X and A_Y share one, B_Z
  // gets its own, and A_W opens a second enum named A. Members keep their full names.
  EXPECT_EQ(enums, (std::vector<std::string>{"A:A_XA_Y", "B:B_Z", "A:A_W"}));
  EXPECT_EQ(module.m_variables.Count(), 4);  // the constants stay
  C_TypeSpec* found = nullptr;
  // The module stands alone, yet its new enum B is found in the unit's symbol table.
  EXPECT_EQ(unit->m_symbolTable.Lookup("B", &found, nullptr), 1);

  C_Module bad;
  // With no underscore there is no prefix to name an enum after, so the conversion throws a token
  // pointer.
  bad.m_variables.Append(IntConstant("NOPREFIX", "1"));
  EXPECT_THROW(bad.JavaToIDL(), C_YaccToken*);
  C_Module notStatic;
  // The name has a valid prefix, so the missing static alone causes this throw.
  notStatic.m_variables.Append(IntConstant("A_B", "1", MOD_final));
  EXPECT_THROW(notStatic.JavaToIDL(), C_YaccToken*);
}

}  // namespace
