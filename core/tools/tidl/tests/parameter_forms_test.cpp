// A method's parameter list in each language's signature form.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "elements/interface.h"
#include "model/scalar_type_decl.h"
#include "unit_fixture.h"

namespace {

using namespace tidl;
using tidltest::Owned;

// Builds parameter lists by hand and compares the text that each signature writer gives with an
// exact string. The fixture registers a struct named Point and raises the indent, and its static
// helpers make decorated parameters. The tests then pass lambdas to Written, which captures what
// the list prints. The struct has to be registered and the indent raised before a list is written,
// so both happen in the fixture's constructor.
struct NamedStruct : C_TypeSpec {
  explicit NamedStruct(const char* name) : C_TypeSpec(TT_Struct, Owned(name)) {}
};

class ParameterForms : public tidltest::UnitFixture {
 protected:
  // The level raised here supplies one of the two tabs before each parameter in the expected
  // texts; the destructor takes it back.
  ParameterForms() {
    unit->m_symbolTable.Add(&point);
    indent().Raise();  // written inside an interface: one tab
  }
  ~ParameterForms() override { indent().Lower(); }

  // A parameter of `type` with the given decorations.
  static C_Parameter* Parameter(std::unique_ptr<C_TypeDecl> type, const char* identifier,
                                std::initializer_list<int> flags) {
    // The flags go on the type, not on the parameter, and must be set before the type is moved
    // into the symbol, which leaves the pointer null.
    auto d = std::make_unique<C_Decorations>();
    for (int f : flags) d->SetFlag(f, 1);
    type->SetDecorations(std::move(d));
    return new C_Parameter(C_Symbol(std::move(type), Owned(identifier)));
  }
  static C_Parameter* Scalar(ScalarIndex index, uint32_t code, const char* identifier,
                             std::initializer_list<int> flags) {
    auto type = std::make_unique<C_ScalarTypeDecl>(index);
    type->SetIndirection(code);
    return Parameter(std::move(type), identifier, flags);
  }
  // The stream is new on each call, so a lambda that calls several writers gets their texts joined
  // in call order.
  static std::string Written(const std::function<void(std::ostream&)>& write) {
    std::ostringstream out;
    write(out);
    return out.str();
  }

  NamedStruct point{"Point"};
};

TEST_F(ParameterForms, EachLanguageForm) {
  C_ParameterList list;
  list.m_parameters.Append(Scalar(Scalar_long, IND_None, "a", {DEC_in}));
  list.m_parameters.Append(Scalar(Scalar_LPSTR, IND_Pointer, "b", {DEC_out}));
  // This type carries just a name, the one the fixture put in the symbol table as a struct.
  auto pointUse = std::make_unique<C_TypeDecl>();
  pointUse->SetName(Owned("Point"));
  list.m_parameters.Append(Parameter(std::move(pointUse), "p", {DEC_in}));
  C_ParameterList::ParameterWriter java = &C_Symbol::GenJavaTypeDecl;
  struct Case {
    std::function<void(std::ostream&)> write;
    const char* expected;
  };
  // The pointer to LPSTR shows the differences best: GenCpp drops the indirection and the name,
  // MIDL writes LPSTR*, CORBA C++ a reference to char *, and Java an array. GenList's last
  // argument is a flag whose parameters are left out: 0 keeps all three, DEC_out drops b.
  const Case cases[] = {
      {[&](std::ostream& o) { list.GenCpp(o); }, "\n\t\tlong,\n\t\tLPSTR,\n\t\tPoint"},
      {[&](std::ostream& o) { list.GenMIDL(o); }, "\n\t\t[in] long a,\n\t\t[out] LPSTR* b,\n\t\t[in] Point* p"},
      {[&](std::ostream& o) { list.GenCorbaIDL(o); }, "\n\t\tin long a,\n\t\tout string b,\n\t\tin corba_Point p"},
      {[&](std::ostream& o) { list.GenCorbaCpp(o); },
       "\n\t\t CORBA::Long a,\n\t\t char *& b,\n\t\tconst corba_Point& p"},
      {[&](std::ostream& o) { list.GenList(o, java, 0); },
       "\n\t\tint a,\n\t\tjava.lang.String[] b,\n\t\tPoint p"},
      {[&](std::ostream& o) { list.GenList(o, java, DEC_out); }, "\n\t\tint a,\n\t\tPoint p"},
      {[&](std::ostream& o) { list.GenIdentifiers(o); }, "a, b, p"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected);
}

TEST_F(ParameterForms, EmptyHiddenAndUnnamedParameters) {
  C_ParameterList none;
  C_ParameterList::ParameterWriter java = &C_Symbol::GenJavaTypeDecl;
  // The bars show who wrote what: GenCpp and GenMIDL each write void for an empty list, with no
  // newline before it, and the five calls after the second bar write nothing.
  EXPECT_EQ(Written([&](std::ostream& o) {
              none.GenCpp(o);
              o << '|';
              none.GenMIDL(o);
              o << '|';
              none.GenCorbaIDL(o);
              none.GenCorbaCpp(o);
              none.GenList(o, java, 0);
              none.GenJavaList(o, java);
              none.GenIdentifiers(o);
            }),
            "\t\tvoid|\t\tvoid|");

  C_ParameterList hidden;
  hidden.m_parameters.Append(Scalar(Scalar_int, IND_None, "h", {DEC_in, DEC_hide}));
  hidden.m_parameters.Append(Scalar(Scalar_int, IND_None, "v", {DEC_in}));
  // With no identifier, the type and its trailing space are still written, and GenIdentifiers
  // still adds its separator, giving "h, v, ".
  hidden.m_parameters.Append(Scalar(Scalar_int, IND_None, nullptr, {}));
  // DEC_hide matters to GenJavaList alone here: h vanishes without leaving a comma, while
  // GenIdentifiers below still names it.
  EXPECT_EQ(Written([&](std::ostream& o) { hidden.GenJavaList(o, java); }), "\n\t\tint v,\n\t\tint ");
  EXPECT_EQ(Written([&](std::ostream& o) { hidden.GenIdentifiers(o); }), "h, v, ");
  C_ParameterList allHidden;
  allHidden.m_parameters.Append(Scalar(Scalar_int, IND_None, "h", {DEC_hide}));
  // A list whose parameters are all hidden gives empty text, not void.
  EXPECT_EQ(Written([&](std::ostream& o) { allHidden.GenJavaList(o, java); }), "");
}

}  // namespace
