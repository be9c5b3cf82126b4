// Uses of the built-in scalars: every per-language declaration of a use,
// from its row, its indirection and its out, inout and java_type
// decorations; "-" marks a form the table has no name for (an internal
// error of the use).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "driver/session.h"
#include "model/scalar_type_decl.h"

namespace {

using namespace tidl;

// What a writer writes, or "-" when it raises the internal error.
std::string Written(const std::function<void(std::ostream&)>& write) {
  std::ostringstream out;
  try {
    write(out);
  } catch (C_YaccToken*) {
    return "-";
  }
  return out.str();
}

std::unique_ptr<C_ScalarTypeDecl> Use(ScalarIndex index, uint32_t code, std::initializer_list<int> flags = {},
                                      const char* javaType = nullptr) {
  auto use = std::make_unique<C_ScalarTypeDecl>(index);
  use->SetIndirection(code);
  if (flags.size() || javaType) {
    auto d = std::make_unique<C_Decorations>();
    for (int f : flags) d->SetFlag(f, 1);
    if (javaType) {
      d->SetFlag(DEC_java_type, 1);
      d->javaType = std::make_unique<GXString>(javaType);
    }
    use->SetDecorations(std::move(d));
  }
  return use;
}

TEST(ScalarTypeDecl, EveryLanguageFormOfAUse) {
  tidl::SessionScope scope;
  struct Case {
    ScalarIndex index;
    uint32_t code;
    std::initializer_list<int> flags;
    const char* javaType;
    const char* cpp;
    const char* java;
    const char* corba;
    const char* corbaCpp;
    const char* orbixJava;
    const char* holder;
    const char* nativeC;
    const char* stream;
    const char* mangled;
    bool isString;
    bool bytes;
    const char* javaNull;
    const char* corbaNull;
  };
  const char* kString = "java.lang.String";
  const char* kStringHolder = "IE.Iona.Orbix2.CORBA.StringHolder";
  const char* kIntHolder = "IE.Iona.Orbix2.CORBA.IntHolder";
  const char* kOctets = "com.tavoware.orb.orbix.sequence_octet";
  const Case cases[] = {
      {Scalar_char, IND_Pointer, {}, nullptr, "char*", kString, "string", "string", kString, kStringHolder,
       "struct Hjava_lang_String*", "Object", "seq_indir_wstring", true, false, "0", "0"},
      {Scalar_char, IND_Pointer, {DEC_out}, nullptr, "char*", kString, "string", "string&", kString, kStringHolder,
       "struct Hjava_lang_String*", "Object", "seq_indir_wstring", true, false, "0", "0"},
      {Scalar_char, IND_PointerPointer, {}, nullptr, "char**", "java.lang.String[]", "string", "string", kString,
       kStringHolder, "HArrayOfString*", "Object", "seq_seq_indir_wstring", true, false, "0", "0"},
      {Scalar_char, IND_None, {}, nullptr, "char", "char", "char", "char", "char", "-", "unicode", "Char", "wstring",
       false, false, "0", "0"},
      {Scalar_long, IND_Pointer, {DEC_inout}, nullptr, "long*", "int", "long", "CORBA::Long&", "int*", kIntHolder,
       "long", "Int", "int", false, false, "0", "0"},
      {Scalar_BYTE, IND_Array, {}, nullptr, "BYTE", "byte[]", "octet", "octet", "byte", "-", "HArrayOfByte*", "Byte",
       "seq_byte", false, true, "null", "NULL"},
      {Scalar_BYTE, IND_Pointer, {DEC_inout}, nullptr, "BYTE*", "byte", "sequence_octet", "sequence_octet&", kOctets,
       kOctets, "char", "Byte", "byte", false, false, "0", "0"},
      {Scalar_LPSTR, IND_None, {}, nullptr, "LPSTR", kString, "string", "char *", kString, kStringHolder,
       "struct Hjava_lang_String*", "Object", "indir_wstring", true, false, "null", "null"},
      {Scalar_void, IND_None, {}, nullptr, "void", "void", "void", "CORBA::Long", "void", kIntHolder, "void", "-",
       "void", false, false, "0", ""},
      {Scalar_void, IND_Pointer, {}, nullptr, "void*", "int", "long", "CORBA::Long", "int*", kIntHolder, "long",
       "Object", "seq_void", false, false, "0", ""},
      {Scalar_LPVOID, IND_None, {}, nullptr, "LPVOID", "int", "long", "CORBA::Long", "int*", kIntHolder, "long",
       "Object", "int", false, false, "0", "null"},
      {Scalar_WORD32, IND_None, {}, nullptr, "WORD32", "-", "-", "-", "-", "-", "-", "-", "-", false, false, "null",
       "null"},
      {Scalar_LongLong, IND_Array, {}, nullptr, "LongLong", "long[]", "-", "-", "-", kIntHolder, "-", "Long",
       "seq_long", false, false, "null", "NULL"},
      {Scalar_short, IND_None, {}, nullptr, "short", "short", "short", "short", "short", "-", "short", "Short",
       "short", false, false, "0", "0"},
      {Scalar_WORD, IND_ArrayArray, {}, nullptr, "WORD", "short[][]", "unsigned short", "unsigned short", "short",
       "-", "short[][]", "Short", "seq_seq_short", false, false, "null", "NULL"},
      {Scalar_octet, IND_PointerPointer, {}, "x.Y", "octet**", "x.Y", "sequence_octet", "sequence_octet", kOctets,
       kIntHolder, "HArrayOfByte*", "x.Y", "seq_seq_x.Y", false, true, "0", "0"},
      {Scalar_LPBYTE, IND_None, {}, nullptr, "LPBYTE", "byte[]", "sequence_octet", "sequence_octet", kOctets,
       kOctets, "HArrayOfByte*", "Object", "seq_byte", false, true, "null", "0"},
      {Scalar_BOOL, IND_Array, {}, nullptr, "BOOL", "boolean[]", "boolean", "CORBA::Boolean", "boolean", "-",
       "long[]", "Boolean", "seq_boolean", false, false, "null", "NULL"},
  };
  for (const Case& c : cases) {
    auto use = Use(c.index, c.code, c.flags, c.javaType);
    SCOPED_TRACE(std::string(use->GetName()->str()) + " " + std::to_string(c.code));
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenTypeDecl(o); }), c.cpp);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenJavaTypeDecl(o); }), c.java);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenCorbaTypeDecl(o); }), c.corba);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenCorbaCppTypeDecl(o); }), c.corbaCpp);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenOrbixJavaTypeDecl(o); }), c.orbixJava);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenJavaOutParam(o); }), c.holder);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenNativeCTypeDecl(o); }), c.nativeC);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenQCPStreamTypeDecl(o); }), c.stream);
    EXPECT_EQ(Written([&](std::ostream& o) { o << *use->GetQCPMangledName(); }), c.mangled);
    EXPECT_EQ(use->IsString(), c.isString);
    EXPECT_EQ(use->IsArrayOfByte(), c.bytes);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenJavaNull(o); }), c.javaNull);
    EXPECT_EQ(Written([&](std::ostream& o) { use->GenCorbaNull(o); }), c.corbaNull);
  }
}

TEST(ScalarTypeDecl, KindLevelsCopiesAndSequences) {
  tidl::SessionScope scope;
  struct Level {
    ScalarIndex index;
    uint32_t code;
    int logical;
  };
  for (Level l : {Level{Scalar_int, IND_None, 0}, Level{Scalar_LPVOID, IND_None, 1}, Level{Scalar_LPSTR, IND_Pointer, 2},
                  Level{Scalar_LPBYTE, IND_Array, 1}, Level{Scalar_LPCSTR, IND_Reference, 2}}) {
    EXPECT_EQ(Use(l.index, l.code)->GetLogicalIndirectionLevel(), l.logical) << l.index;
  }
  auto use = Use(Scalar_const_char, IND_Reference);
  EXPECT_EQ(use->GetTypeTag(), TT_Scalar);
  EXPECT_EQ(use->IsType(TT_Scalar), 1);  // no unit needed: nothing is looked up
  EXPECT_EQ(use->IsChar(), 1);
  EXPECT_EQ(use->IsScalar(Scalar_const_char), 1);
  EXPECT_EQ(use->IsScalar(Scalar_char), 0);
  EXPECT_EQ(use->GetTypeDeclString()->str(), "const char*");
  use->SetIndirection(IND_PointerPointer);
  EXPECT_EQ(use->GetTypeDeclString()->str(), "const char**");  // read again, not cached
  auto clone = use->Clone();
  DeepContext context;
  auto deep = use->DeepClone(context);
  for (C_TypeSpec* copy : {static_cast<C_TypeSpec*>(clone.get()), deep.get()}) {
    auto* scalar = dynamic_cast<C_ScalarTypeDecl*>(copy);
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->GetScalarIndex(), Scalar_const_char);
    EXPECT_EQ(scalar->GetTypeDeclString()->str(), "const char**");
  }
  EXPECT_EQ(Written([&](std::ostream& o) { Use(Scalar_long, IND_Pointer)->GenCorbaSequence(o); }), "sequence<long>");
  EXPECT_EQ(Written([&](std::ostream& o) { Use(Scalar_long, IND_None)->GenCorbaSequence(o); }), "-");
  auto ints = Use(Scalar_int, IND_ArrayArray, {DEC_inout});
  EXPECT_EQ(ints->GetJavaArrayString(Scalar_double, -1), "double[]");
  EXPECT_EQ(ints->GetJavaArrayString(Scalar_double, 0), "double");
  EXPECT_EQ(ints->GetJavaArrayDimensionString(-1), "[]");
  EXPECT_EQ(ints->GetJavaArrayDimensionString(2), "[][]");
  EXPECT_EQ(ints->GetQualifiedName()->str(), "int[]");
  EXPECT_EQ(ints->GetJavaName()->str(), "int");
  EXPECT_THROW(C_ScalarTypeDecl(static_cast<ScalarIndex>(39)), InternalError);
}

}  // namespace
