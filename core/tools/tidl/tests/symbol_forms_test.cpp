// A symbol's own forms: C++ declaration, macro and extern, CORBA IDL and
// CORBA C++ with their reference marks, Java members and constants.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "elements/name_space.h"
#include "model/scalar_type_decl.h"
#include "model/symbol.h"
#include "unit_fixture.h"

namespace {

using namespace tidl;

using tidltest::Owned;

// Builds a symbol from a type, an identifier, a value and a modifier, runs one C_Symbol writer on
// it, and compares the whole text written, tabs and newlines included. Most rows get their symbol
// from the fixture's Scalar helper and their text from Written; the last row builds a named type
// by hand. The fixture puts a struct called Point in the unit's symbol table before each test, and
// that row uses the name. A final loop gives a symbol without a type to five writers and expects
// each to throw.
struct NamedStruct : C_TypeSpec {
  explicit NamedStruct(const char* name) : C_TypeSpec(TT_Struct, Owned(name)) {}
};

class SymbolForms : public tidltest::UnitFixture {
 protected:
  // `point` is declared further down but is already constructed here, since members are
  // initialized before the constructor's body runs.
  SymbolForms() { unit->m_symbolTable.Add(&point); }
  // A null identifier or value stands for a symbol without one. `code` is the indirection and can
  // carry an array size: IND_FixedArray + 4 is written as "[4]". The default modifier, MOD_final,
  // is why a plain row of GenCorbaVariable expects "const" while the MOD_static row does not.
  static std::unique_ptr<C_Symbol> Scalar(ScalarIndex index, const char* identifier, const char* value,
                                          uint32_t code = IND_None, std::initializer_list<int> flags = {},
                                          Modifier modifier = MOD_final) {
    auto type = std::make_unique<C_ScalarTypeDecl>(index);
    type->SetIndirection(code);
    // Without flags the type gets no decorations object at all, so the plain rows also cover
    // writers meeting an undecorated type.
    if (flags.size()) {
      auto d = std::make_unique<C_Decorations>();
      for (int f : flags) d->SetFlag(f, 1);
      type->SetDecorations(std::move(d));
    }
    return std::make_unique<C_Symbol>(std::move(type), Owned(identifier), Owned(value), modifier);
  }
  // Takes the writer as a member pointer, so a single table can cover every form that shares this
  // signature.
  static std::string Written(C_Symbol& symbol, void (C_Symbol::*writer)(std::ostream&)) {
    std::ostringstream out;
    (symbol.*writer)(out);
    return out.str();
  }

  NamedStruct point{"Point"};
};

TEST_F(SymbolForms, EachWriterOfASymbol) {
  using W = void (C_Symbol::*)(std::ostream&);
  struct Case {
    // A factory, not a finished symbol: each row's symbol is built only when its turn comes and is
    // destroyed before the next.
    std::function<std::unique_ptr<C_Symbol>()> make;
    W writer;
    const char* expected;
  };
  // Some rows mark limits. GenMacro writes nothing without a value, and GenSymbol without an
  // identifier writes the type alone, dropping the value. GenJavaConst keeps short for -32768 and
  // 32767 but widens to int for 40000 and -40000; a number too long for any integer type is still
  // copied digit for digit, as int. Either no-Java decoration suppresses the constant entirely. In
  // the CORBA C++ rows, DEC_out adds a reference to the pointer, "*&", where a DEC_in byte array
  // or sequence has "&" alone.
  const Case cases[] = {
      {[] { return Scalar(Scalar_long, "X", "5"); }, &C_Symbol::GenMacro,
       "#ifndef _X_\n#define _X_\n#define\tX\t5\n#endif\n"},
      {[] { return Scalar(Scalar_long, "X", nullptr); }, &C_Symbol::GenMacro, ""},
      {[] { return Scalar(Scalar_long, "X", "5"); }, &C_Symbol::GenSymbol, "long X = 5"},
      {[] { return Scalar(Scalar_long, nullptr, "5"); }, &C_Symbol::GenSymbol, "long"},
      {[] { return Scalar(Scalar_long, "a", nullptr, IND_FixedArray + 4); }, &C_Symbol::GenDecl, "long a[4]"},
      {[] { return Scalar(Scalar_char, "s", "\"x\"", IND_Pointer); }, &C_Symbol::GenCorbaSymbol, "string s = \"x\""},
      {[] { return Scalar(Scalar_long, "a", "1", IND_Array); }, &C_Symbol::GenCorbaSymbol, "long a[] = 1"},
      {[] { return Scalar(Scalar_long, "X", "5"); }, &C_Symbol::GenCorbaVariable, "const long X = 5;\n"},
      {[] { return Scalar(Scalar_long, "X", "5", IND_None, {}, MOD_static); }, &C_Symbol::GenCorbaVariable,
       "long X = 5;\n"},
      {[] { return Scalar(Scalar_long, "X", "5", IND_None, {}, MOD_static_final); }, &C_Symbol::GenCorbaVariable,
       "const long X = 5;\n"},
      {[] { return Scalar(Scalar_LPSTR, "s", nullptr, IND_None, {DEC_in}); }, &C_Symbol::GenCorbaCppSymbol,
       "char * s"},
      {[] { return Scalar(Scalar_LPSTR, "s", nullptr, IND_None, {DEC_out}); }, &C_Symbol::GenCorbaCppSymbol,
       "char *& s"},
      {[] { return Scalar(Scalar_LPSTR, "s", nullptr, IND_Pointer, {DEC_out}); }, &C_Symbol::GenCorbaCppSymbol,
       "char *& s"},  // the "&" of the out pointer, no mark
      {[] { return Scalar(Scalar_BYTE, "b", nullptr, IND_Array, {DEC_in}); }, &C_Symbol::GenCorbaCppSymbol,
       "octet& b"},
      {[] { return Scalar(Scalar_BYTE, "b", nullptr, IND_Array, {DEC_out}); }, &C_Symbol::GenCorbaCppSymbol,
       "octet*& b"},
      {[] { return Scalar(Scalar_BYTE, "b", nullptr, IND_Pointer, {DEC_in}); }, &C_Symbol::GenCorbaCppSymbol,
       "sequence_octet& b"},
      {[] { return Scalar(Scalar_LPBYTE, "b", nullptr, IND_Pointer, {DEC_out}); }, &C_Symbol::GenCorbaCppSymbol,
       "sequence_octet*& b"},  // the sequence's marks, not the out pointer's "&" before them
      {[] { return Scalar(Scalar_long, "X", nullptr); }, &C_Symbol::GenExtern, "EXTERN_C long X;\n"},
      {[] { return Scalar(Scalar_long, "X", "5"); }, &C_Symbol::GenDefinition,
       "#ifdef __cplusplus\nextern \"C\"\n#endif\nlong X = 5;\n"},
      {[] { return Scalar(Scalar_int, "N", "3", IND_None, {}, MOD_static_final); }, &C_Symbol::GenJavaSymbol,
       "static final int N = 3;\n"},
      {[] { return Scalar(Scalar_int, "N", "3"); }, &C_Symbol::GenJavaSymbol, "int N = 3"},
      {[] { return Scalar(Scalar_short, "X", "40000"); }, &C_Symbol::GenJavaConst,
       "\tstatic final public int X = 40000;\n"},
      {[] { return Scalar(Scalar_WORD, "X", "99999999999999999999999"); }, &C_Symbol::GenJavaConst,
       "\tstatic final public int X = 99999999999999999999999;\n"},
      {[] { return Scalar(Scalar_short, "X", "32767"); }, &C_Symbol::GenJavaConst,
       "\tstatic final public short X = 32767;\n"},
      {[] { return Scalar(Scalar_short, "X", "-40000"); }, &C_Symbol::GenJavaConst,
       "\tstatic final public int X = -40000;\n"},
      {[] { return Scalar(Scalar_short, "X", "-32768"); }, &C_Symbol::GenJavaConst,
       "\tstatic final public short X = -32768;\n"},
      {[] { return Scalar(Scalar_LPSTR, "S", "\"a b\""); }, &C_Symbol::GenJavaConst,
       "\tstatic final public java.lang.String S = \"a b\";\n"},
      {[] { return Scalar(Scalar_long, "X", "5", IND_None, {DEC_no_java_gen}); }, &C_Symbol::GenJavaConst, ""},
      {[] { return Scalar(Scalar_long, "X", "5", IND_None, {DEC_no_java_wrapper_gen}); }, &C_Symbol::GenJavaConst,
       ""},
      {[] {
         // A named type instead of a scalar: its Java constant is an object, so the value "1, 2"
         // becomes the argument list of `new Point(1, 2)`.
         auto type = std::make_unique<C_TypeDecl>();
         type->SetName(Owned("Point"));
         return std::make_unique<C_Symbol>(std::move(type), Owned("P"), Owned("1, 2"));
       },
       &C_Symbol::GenJavaConst, "\tstatic final public Point P = new Point(1, 2);\n"},
  };
  for (const Case& c : cases) {
    auto symbol = c.make();
    // No label is added, so a failing row has to be found by its expected text.
    EXPECT_EQ(Written(*symbol, c.writer), c.expected);
  }
  // The type is null while the identifier and value are present, so the missing type is the only
  // thing the writers below can object to.
  C_Symbol bare(nullptr, Owned("X"), Owned("5"));
  // Shared by all five calls, as only the exception matters and the text is not examined.
  std::ostringstream out;
  // The loop covers just these five writers, so it says nothing about how the others treat a
  // missing type. What is thrown is a pointer, C_YaccToken*, and a handler has to catch that
  // pointer type.
  for (auto writer : {&C_Symbol::GenMacro, &C_Symbol::GenSymbol, &C_Symbol::GenCorbaSymbol,
                      &C_Symbol::GenCorbaCppSymbol, &C_Symbol::GenJavaSymbol})
    EXPECT_THROW((bare.*writer)(out), C_YaccToken*);
}

}  // namespace
