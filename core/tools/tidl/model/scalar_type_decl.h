// C_ScalarTypeDecl: one use of a built-in scalar type. It never resolves:
// its name, kind and every per-language name come from the scalar table
// (scalar_table.h), combined with the use's own indirection, its Java array
// dimension and its java_type, out and inout decorations.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "model/scalar_table.h"
#include "model/type_decl.h"

namespace tidl {

class C_ScalarTypeDecl : public C_TypeDecl {
 public:
  explicit C_ScalarTypeDecl(ScalarIndex index, uint32_t indirection = IND_None);
  // Plain copy: the type declaration's plain copy, the same row.
  C_ScalarTypeDecl(const C_ScalarTypeDecl& other) : C_TypeDecl(other), m_scalarIndex(other.m_scalarIndex) {}
  C_ScalarTypeDecl(const C_ScalarTypeDecl& other, DeepContext& context);
  ~C_ScalarTypeDecl() override;

  ScalarIndex GetScalarIndex() const { return m_scalarIndex; }
  // The plain spelling (column 0 of the row).
  GXString* GetName() override;
  TypeTag GetTypeTag() override { return TT_Scalar; }
  std::unique_ptr<C_TypeDecl> Clone() override { return std::make_unique<C_ScalarTypeDecl>(*this); }
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;

  char IsScalar() override { return 1; }
  char IsScalar(ScalarIndex index) override { return index == m_scalarIndex ? 1 : 0; }
  char IsUnsigned() override { return ScalarIsUnsigned(m_scalarIndex) ? 1 : 0; }
  char IsChar() override { return ScalarIsChar(m_scalarIndex) ? 1 : 0; }
  char IsJavaShort() override { return ScalarIsJavaShort(m_scalarIndex) ? 1 : 0; }
  // LPSTR, LPCSTR; char and const char behind a pointer or reference.
  char IsString() override;
  // LPBYTE; BYTE, octet and their const forms at a byte level above 0.
  char IsArrayOfByte() override;
  // One more for the pointer typedefs (LPVOID, LPSTR, LPBYTE, LPCSTR).
  int GetLogicalIndirectionLevel() override;
  // The row's entry in the column of the indirection level: no const, no
  // cache (a const scalar is a row of its own).
  GXString* GetTypeDeclString() override;

  // The names, each read from the table for this use.
  GXString* GetQualifiedName() override;  // the Java type with the use's dimensions
  GXString* GetJavaName() override;       // the Java element type, cached
  GXString* GetJavaNameBase() override;
  GXString* GetJavaImpl() override;
  GXString* GetJavaImplBase() override;
  GXString* GetCorbaName() override;
  GXString* GetCorbaCppName() override;
  GXString* GetJavaOutParam() override;
  // "seq_" per Java dimension, "indir_" for a string, then "wstring" for
  // strings and characters or the Java element type.
  OwnedText GetQCPMangledName() override;

  // The lookups: the Java type at Java dimension d (-1: the use's own; the
  // java_type decoration wins), the Orbix Java type, the holder, the CORBA
  // IDL and CORBA C++ types at level L (CORBA C++ gains "&" for an out or
  // inout use behind a pointer), the native C type in column k and the
  // stream type at stream level n (java_type wins, "Object" above 0).
  std::string GetJavaTypeDeclHelper(int d);
  std::string GetOrbixJavaTypeDeclHelper(int level);
  std::string GetJavaOutParamHelper(int level);
  std::string GetCorbaTypeDeclHelper(int level);
  std::string GetCorbaCppTypeDeclHelper(int level);
  std::string GetNativeCTypeDeclHelper(int column);
  std::string GetQCPStreamTypeDeclHelper(int level);
  // The native C type in the use's own column, the stream type at its own
  // level.
  std::string GetNativeCTypeDecl();
  std::string GetQCPStreamTypeDecl();
  // Row `index` at Java dimension d (-1: the use's own): column 0 or d + 2.
  std::string GetJavaArrayString(ScalarIndex index, int d);
  // "[]" for 1, "[][]" for 2, else empty (-1: the use's own dimension).
  std::string GetJavaArrayDimensionString(int d);

  void GenName(std::ostream& out) override;
  void GenTypeDecl(std::ostream& out) override;
  void GenJavaName(std::ostream& out) override;
  void GenJavaNativeName(std::ostream& out) override { GenJavaName(out); }
  void GenJavaTypeDecl(std::ostream& out) override;
  void GenJavaNativeTypeDecl(std::ostream& out) override { GenJavaTypeDecl(out); }
  void GenOrbixJavaTypeDecl(std::ostream& out) override;
  void GenJavaOutParam(std::ostream& out) override;
  void GenCorbaName(std::ostream& out) override;
  void GenCorbaTypeDecl(std::ostream& out) override;
  void GenCorbaCppName(std::ostream& out) override;
  void GenCorbaCppTypeDecl(std::ostream& out) override;
  void GenCorbaCppMod(std::ostream& out) override;
  void GenNativeCName(std::ostream& out) override;
  void GenCOMNativeCName(std::ostream& out) override { GenNativeCName(out); }
  void GenNativeCTypeDecl(std::ostream& out) override;
  void GenCOMNativeCTypeDecl(std::ostream& out) override { GenNativeCTypeDecl(out); }
  void GenQCPStreamTypeDecl(std::ostream& out) override;
  // "sequence<", the CORBA IDL element type, ">"; only behind a pointer.
  void GenCorbaSequence(std::ostream& out) override;
  // The scalar's default texts; arrays write "null" and "NULL".
  void GenJavaNull(std::ostream& out) override;
  void GenCorbaNull(std::ostream& out) override;

 private:
  // The table's answer, or the internal error of this use when the table
  // has none.
  std::string Checked(const std::optional<std::string>& name);
  // What the lookups take from the use besides their argument.
  ScalarUse Use();
  // The java_type decoration's value when it is set, else null.
  GXString* JavaType();
  // The byte level (array forms count from 3), the native column and the
  // stream level of this use.
  int ByteLevel();
  int NativeColumn();
  int StreamLevel();

  ScalarIndex m_scalarIndex;
  // The texts the getters answer that change with the indirection: valid
  // until the next call.
  OwnedText m_qualifiedText;
  OwnedText m_javaOutParamText;
};

}  // namespace tidl
