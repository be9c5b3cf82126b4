// Type references, type declarations and symbols: import files, shared and
// owned decorations, both copies, the indirection codes and the symbol's
// hand-over of type questions to its declaration.
#include <gtest/gtest.h>

#include <sstream>

#include "driver/session.h"
#include "model/symbol.h"
#include "scripted_parser.h"

namespace {

using tidl::C_Decorations;
using tidl::C_Symbol;
using tidl::C_TypeDecl;
using tidl::GXString;

std::unique_ptr<GXString> Text(const char* s) { return std::make_unique<GXString>(s); }

// Decorations that report their destruction.
struct WatchedDecorations : C_Decorations {
  explicit WatchedDecorations(bool* gone) : gone(gone) {}
  ~WatchedDecorations() override { *gone = true; }
  bool* gone;
};

// A declaration that reports its destruction.
struct WatchedDecl : C_TypeDecl {
  explicit WatchedDecl(int* count) : count(count) {}
  ~WatchedDecl() override { ++*count; }
  int* count;
};

TEST(TypeSpec, TakesTheImportFileThatIsBeingRead) {
  tidl::SessionScope scope;
  auto parser = std::make_unique<tidltest::ScriptedParser>();
  auto* p = parser.get();
  scope.session().parser = std::move(parser);
  C_TypeDecl mainFile;
  EXPECT_FALSE(mainFile.IsImported());
  EXPECT_EQ(mainFile.GetImportFileName(), nullptr);
  // A declaration takes the file name when it is constructed, so the name is set between the two:
  // mainFile, built earlier, has none. The quotes around the name are dropped in the answer.
  p->SetImportFileName("\"base.idl\"");
  C_TypeDecl imported;
  ASSERT_TRUE(imported.IsImported());
  EXPECT_EQ(imported.GetImportFileName()->str(), "base.idl");
  C_TypeDecl copy(imported);
  EXPECT_EQ(copy.GetImportFileName()->str(), "base.idl");
}

TEST(TypeSpec, DecorationsDieWithTheirOwnerOnly) {
  tidl::SessionScope scope;
  bool gone = false;
  auto* shared = new WatchedDecorations(&gone);
  {
    C_TypeDecl owner;
    // Passing a unique_ptr makes owner the one that deletes; the overload with 0 as its second
    // argument only borrows.
    owner.SetDecorations(std::unique_ptr<C_Decorations>(shared));
    {
      C_TypeDecl typedefLike;
      typedefLike.SetDecorations(shared, 0);
      EXPECT_EQ(typedefLike.IsSet(tidl::DEC_no_gen), 0);
      shared->SetFlag(tidl::DEC_no_gen, 1);
      EXPECT_EQ(typedefLike.IsSet(tidl::DEC_no_gen), 1);
    }
    EXPECT_FALSE(gone);
    C_TypeDecl clone;
    clone.SetDecorations(new C_Decorations, 0);
    clone.SetCloned(1);  // a clone deletes even decorations it does not own
    // Setting the object already held must not delete it first, or owner would keep a dead
    // pointer.
    owner.SetDecorations(shared, 1);  // the same object again: kept
    EXPECT_FALSE(gone);
  }
  EXPECT_TRUE(gone);

  C_TypeDecl bare;
  // Without decorations a question is answered 0, but writing has nothing to work from, so each
  // Gen call below throws.
  EXPECT_EQ(bare.IsSet(tidl::DEC_in), 0);
  std::ostringstream out;
  EXPECT_THROW(bare.GenDecorations(out, tidl::DB_InLine), tidl::C_YaccToken*);
  EXPECT_THROW(bare.GenMSMod(out), tidl::C_YaccToken*);
  EXPECT_THROW(bare.GenName(out), tidl::C_YaccToken*);
  EXPECT_THROW(bare.GenJavaTypeDecl(out), tidl::C_YaccToken*);
}

TEST(TypeSpec, PlainAndDeepCopies) {
  tidl::SessionScope scope;
  C_TypeDecl source(tidl::IND_Pointer);
  source.SetName(Text("T"));
  source.SetJavaNameBase(Text("JT"));
  source.SetDecorations(std::make_unique<C_Decorations>());
  source.GetDecorations()->SetFlag(tidl::DEC_in, 1);
  source.SetConst(1);
  // The cast only makes a pointer value that can be recognised; it is compared and must not be
  // followed, as no C_NameSpace stands there.
  auto* scopeMark = reinterpret_cast<tidl::C_NameSpace*>(&source);
  source.SetNameSpace(scopeMark);

  C_TypeDecl plain(source);
  EXPECT_EQ(plain.GetName()->str(), "T");
  // Name and decorations are new objects with equal content, so a copy can be changed or destroyed
  // alone; the name space is the same pointer in both.
  EXPECT_NE(plain.GetName(), source.GetName());
  EXPECT_EQ(plain.GetUnresolvedJavaNameBase()->str(), "JT");
  EXPECT_NE(plain.GetDecorations(), source.GetDecorations());
  EXPECT_EQ(plain.IsSet(tidl::DEC_in), 1);
  EXPECT_EQ(plain.GetNameSpace(), scopeMark);  // shared
  EXPECT_EQ(plain.GetIndirection(), tidl::IND_Pointer);
  EXPECT_EQ(plain.IsConst(), 1);
  EXPECT_EQ(source.Clone()->GetName()->str(), "T");

  tidl::DeepContext context;
  auto deep = source.DeepClone(context);
  EXPECT_EQ(deep->GetName()->str(), "T");
  EXPECT_EQ(deep->GetNameSpace(), nullptr);  // the context's scope
  EXPECT_EQ(deep->IsSet(tidl::DEC_in), 1);
  EXPECT_EQ(deep->GetTypeTag(), tidl::TT_Unresolved);

  source.SetTypeTag(tidl::TT_Scalar);  // a scalar use names itself
  C_TypeDecl scalarCopy(source);
  EXPECT_EQ(scalarCopy.GetName(), nullptr);
  EXPECT_EQ(scalarCopy.GetTypeTag(), tidl::TT_Scalar);
}

TEST(TypeDecl, IndirectionCodes) {
  tidl::SessionScope scope;
  struct Case {
    uint32_t code;
    int level;
    int dimension;
    const char* dims;
    const char* unindexed;
    uint32_t size;
  };
  // Level counts pointers and references, dimension counts arrays, and none of these codes has
  // both. A fixed array carries its size in the code: IND_FixedArray + 12 gives "[12]" and size
  // 12, while the unindexed form drops the number. IND_ArrayPointer counts as two dimensions
  // though it is written "[]*". The codes 3 and 0x12345678 answer like IND_None.
  const Case cases[] = {
      {tidl::IND_None, 0, 0, "", "", 0},
      {tidl::IND_Reference, 1, 0, "", "", 0},
      {tidl::IND_Pointer, 1, 0, "", "", 0},
      {tidl::IND_PointerPointer, 2, 0, "", "", 0},
      {tidl::IND_PointerReference, 2, 0, "", "", 0},
      {tidl::IND_PointerArray, 2, 0, "", "", 0},
      {tidl::IND_Array, 0, 1, "[]", "[]", 0},
      {tidl::IND_ArrayArray, 0, 2, "[][]", "[][]", 0},
      {tidl::IND_ArrayPointer, 0, 2, "[]*", "[]*", 0},
      {tidl::IND_FixedArray + 12, 0, 1, "[12]", "[]", 12},
      {3, 0, 0, "", "", 0},
      {0x12345678, 0, 0, "", "", 0},
  };
  for (const Case& c : cases) {
    C_TypeDecl d(c.code, tidl::TT_Struct);
    // TT_Struct is passed in, yet the tag stays TT_Unresolved: the constructor's second argument
    // does not set what GetTypeTag answers.
    EXPECT_EQ(d.GetTypeTag(), tidl::TT_Unresolved);
    EXPECT_EQ(d.GetIndirectionLevel(), c.level) << std::hex << c.code;
    EXPECT_EQ(d.GetArrayDimension(), c.dimension) << std::hex << c.code;
    EXPECT_EQ(d.IsArray(), c.dimension > 0);
    EXPECT_EQ(d.GetArrayDimensionString().str(), c.dims) << std::hex << c.code;
    EXPECT_EQ(d.GetNonindexedArrayDimensionString().str(), c.unindexed) << std::hex << c.code;
    EXPECT_EQ(d.GetArraySize(), c.size);
  }
  C_TypeDecl d(tidl::IND_PointerPointer);
  d.DecrementIndirectionLevel();
  EXPECT_EQ(d.GetIndirection(), tidl::IND_Pointer);
  d.DecrementIndirectionLevel();
  // This third step finds no level left and changes nothing, so stepping down too often stops at
  // IND_None.
  d.DecrementIndirectionLevel();
  EXPECT_EQ(d.GetIndirection(), tidl::IND_None);
  d.SetIndirection(tidl::IND_Reference);
  // A reference has level 1 but cannot be lowered; the failed call must leave the code as it was.
  EXPECT_THROW(d.DecrementIndirectionLevel(), tidl::C_YaccToken*);
  EXPECT_EQ(d.GetIndirection(), tidl::IND_Reference);
}

TEST(TypeDecl, UnresolvedQuestions) {
  tidl::SessionScope scope;
  struct Case {
    const char* name;
    char isString;
  };
  // The name alone decides while the type is unresolved: case is ignored and the whole name must
  // match, so "strings" is not a string, while java.lang.string is one.
  for (Case c : {Case{"string", 1}, Case{"STRING", 1}, Case{"java.lang.string", 1}, Case{"strings", 0},
                 Case{"IFoo", 0}}) {
    C_TypeDecl d;
    d.SetName(Text(c.name));
    EXPECT_EQ(d.IsString(), c.isString) << c.name;
    EXPECT_EQ(d.IsChar(), 0);
    EXPECT_EQ(d.IsScalar(), 0);
  }
  C_TypeDecl d;
  struct Tag {
    tidl::TypeTag tag;
    const char* ds;
  };
  for (Tag t : {Tag{tidl::TT_Struct, "struct"}, Tag{tidl::TT_Union, "union"}, Tag{tidl::TT_Enum, "enum"},
                Tag{tidl::TT_Exception, "exception"}, Tag{tidl::TT_Class, "class"}, Tag{tidl::TT_Interface, nullptr},
                Tag{tidl::TT_Unresolved, nullptr}}) {
    d.SetTypeTag(t.tag);
    // Null is the answer for an interface and for an unresolved type, so a caller must test it
    // before printing.
    EXPECT_STREQ(d.GetDS(), t.ds);
  }
  std::ostringstream out;
  d.SetName(Text("T"));
  d.GenCorbaSequence(out);
  d.GenJavaNull(out);
  EXPECT_EQ(out.str(), "sequence_Tnull");
}

TEST(Symbol, HandsTypeQuestionsToItsDeclarationAndOwnsIt) {
  tidl::SessionScope scope;
  int deleted = 0;
  auto* first = new WatchedDecl(&deleted);
  first->SetName(Text("long"));
  // The symbol owns the declaration from here; first is kept to watch it and may be used until the
  // declaration is replaced below.
  C_Symbol symbol(std::unique_ptr<C_TypeDecl>(first), Text("count"), Text("3"));
  EXPECT_EQ(symbol.GetClassName()->str(), "C_Symbol");
  EXPECT_EQ(symbol.GetName()->str(), "long");  // the type's name
  EXPECT_EQ(symbol.GetIdentifier()->str(), "count");
  EXPECT_EQ(symbol.GetModifier(), tidl::MOD_final);
  // Name and identifier differ: the name belongs to the type and is passed on to the declaration,
  // while the identifier count stays in the symbol.
  symbol.SetName(Text("short"));
  EXPECT_EQ(first->GetName()->str(), "short");
  symbol.SetIndirection(tidl::IND_ArrayArray);
  EXPECT_EQ(symbol.GetArrayDimension(), 2);
  EXPECT_EQ(symbol.IsArray(), 1);
  symbol.SetTypeTag(tidl::TT_Enum);
  EXPECT_EQ(symbol.GetTypeTag(), tidl::TT_Enum);

  symbol.SetTypeDecl(first);  // the same declaration: nothing happens
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(symbol.GetTypeDecl()->GetName()->str(), "short");

  C_Symbol copy(symbol);
  EXPECT_NE(copy.GetTypeDecl(), first);
  EXPECT_EQ(copy.GetName()->str(), "short");
  EXPECT_EQ(copy.GetValue()->str(), "3");
  tidl::DeepContext context;
  auto deep = symbol.DeepClone(context);
  EXPECT_EQ(deep->GetIdentifier()->str(), "count");
  EXPECT_EQ(deep->GetTypeDecl()->GetIndirection(), tidl::IND_ArrayArray);

  // Replacing deletes the old declaration once, so first must not be used after this line.
  symbol.SetTypeDecl(std::make_unique<C_TypeDecl>());
  EXPECT_EQ(deleted, 1);
  symbol.SetValue(nullptr);
  EXPECT_EQ(symbol.GetValue(), nullptr);
  // The cast picks the overload for a plain pointer, since a bare nullptr would also fit the one
  // for unique_ptr.
  symbol.SetTypeDecl(static_cast<C_TypeDecl*>(nullptr));
  EXPECT_THROW(symbol.GetTypeDecl(), tidl::C_YaccToken*);
  // GetName answers null without a declaration where GetTypeDecl throws; if it threw as well,
  // building the report would fail in turn.
  EXPECT_EQ(symbol.GetName(), nullptr);  // asked by the error report itself
  std::ostringstream out;
  EXPECT_THROW(symbol.GenName(out), tidl::C_YaccToken*);
}

}  // namespace
