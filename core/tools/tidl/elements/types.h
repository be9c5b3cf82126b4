// The constructed types of the model beside interfaces and coclasses:
// C_Type (the base with the two name caches of every constructed type),
// structs, unions, enums, exceptions, sequences and typedefs (the use of a
// built-in scalar, C_ScalarTypeDecl, is the model's). The parser builds
// them; each owns what it holds as said at its field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/list.h"
#include "model/symbol.h"
#include "model/scalar_type_decl.h"
#include "model/type_decl.h"
#include "model/type_spec.h"

namespace tidl {

class C_Type : public C_TypeSpec {
 public:
  explicit C_Type(TypeTag tag, Text name = nullptr) : C_TypeSpec(tag, std::move(name)) {}
  // Deep copy: the reference's deep copy and the two caches.
  C_Type(const C_Type& other, DeepContext& context);
  ~C_Type() override;

  // Names (type_names.cpp): the Java base name is the naming typedef's name
  // when there is one; the native C name is "H", the package with '_' and
  // "_" base (the name alone without a package); the out-parameter holder
  // is "<package>.corba_<name>" (the Orbix support package for the maker's
  // own packages, "corba_<name>" without a package).
  GXString* GetJavaNameBase() override;
  GXString* GetJavaName() override;
  GXString* GetJavaOutParam() override;
  virtual GXString* GetNativeCName();
  // A bare constructed type cannot be copied: each kind copies itself.
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;

  void GenNativeCName(std::ostream& out) override;
  void GenCOMNativeCName(std::ostream& out) override;
  void GenJavaOutParam(std::ostream& out) override;
  void GenOrbixJavaTypeDecl(std::ostream& out) override;
  void GenOrbixJavaProxyTypeDecl(std::ostream& out) override;
  void GenNativeCForward(std::ostream& out) override;
  void GenInclude(std::ostream& out) override;
  void GenCorbaInclude(std::ostream& out) override;
  // The body of the C++ definition, each kind's own; GenDefinition writes it
  // after the indentation, with ";" and a line end.
  virtual void GenBaseDefinition(std::ostream& out);
  virtual void GenDefinition(std::ostream& out);

 protected:
  Text m_nativeCName;   // computed on first request
  Text m_javaOutParam;  // computed on first request
};

class C_Union;

class C_Struct : public C_Type {
 public:
  explicit C_Struct(Text name = nullptr) : C_Type(TT_Struct, std::move(name)) {}
  // Deep copy (types_clone.cpp): members cloned; the inner unions are
  // references (to their copies within a unit's copy).
  C_Struct(const C_Struct& other, DeepContext& context);
  ~C_Struct() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  const char* GetDS() override { return "struct"; }

  // Makes `type` a member named `memberName`: the union is listed among the
  // struct's unions (not owned: its scope or, when it has no name, the unit
  // holds it; an anonymous one is named tag_ and the struct's name, once the
  // struct has one: NameInnerUnions, which a typedef naming the struct calls).
  void Add(C_Union* type, Text memberName);
  void NameInnerUnions();

  // The GUID record the unit adds is the struct named _GUID.
  char IsGUID() override;
  GXString* GetCorbaCppName() override;  // "corba_" and the name
  // CORBA IDL (corba_forms.cpp): the includes of the non-scalar members'
  // files, the struct with its members (size_is members as sequences) and
  // its sequence typedef; the guarded form around it.
  void GenCorbaDefinition(std::ostream& out);
  void GenCorbaForward(std::ostream& out) override;
  // "struct <name>;" for C++ and the interface languages, "class <name>;"
  // for Java.
  void GenCppForward(std::ostream& out) override;
  void GenForward(std::ostream& out) override;
  void GenJavaForward(std::ostream& out) override;
  // Appends the types the members need declared first (non-scalar, found,
  // not no_gen; repeats kept), then each inner union and what it needs.
  void PopulateForwards(C_List<C_TypeSpec>& forwards);
  // Into the run's outputs (gen/element_generation.cpp): the C++ definition
  // into the open module files unless java_gen_only or no_cpp_gen.
  void Generate();
  // "struct <name>", the braces, the inner unions indented one more tab,
  // then each member.
  void GenBaseDefinition(std::ostream& out) override;

  C_List<C_Symbol> m_members{1};
  C_List<C_Union> m_unions{0};

 private:
  struct UnnamedUnion {
    C_Union* type;
    C_TypeDecl* member;  // the use of it among the members
  };
  std::vector<UnnamedUnion> m_unnamedUnions;
};

class C_Union : public C_Type {
 public:
  explicit C_Union(Text name = nullptr) : C_Type(TT_Union, std::move(name)) {}
  C_Union(const C_Union& other, DeepContext& context);
  ~C_Union() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  const char* GetDS() override { return "union"; }

  // CORBA IDL: a union switching on a long, the cases numbered from 1 in
  // member order; the guarded form around it.
  void GenCorbaDefinition(std::ostream& out);
  void GenCorbaForward(std::ostream& out) override;
  void GenCppForward(std::ostream& out) override;
  void GenForward(std::ostream& out) override;
  void GenJavaForward(std::ostream& out) override;
  // Appends the types the members need declared first.
  void PopulateForwards(C_List<C_TypeSpec>& forwards);
  // A union writes its C++ text inside the struct that holds it; on its own
  // it only has a CORBA file, which this build does not write.
  void Generate();
  // "union <name>", then, with members, the braces and each member.
  void GenBaseDefinition(std::ostream& out) override;

  C_List<C_Symbol> m_members{1};
};

class C_Enum : public C_Type {
 public:
  explicit C_Enum(Text name = nullptr) : C_Type(TT_Enum, std::move(name)) {}
  C_Enum(const C_Enum& other, DeepContext& context);
  ~C_Enum() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  const char* GetDS() override { return "enum"; }

  // CORBA IDL: the enumerators without values; the guarded form around it.
  void GenCorbaDefinition(std::ostream& out);
  void GenCorbaForward(std::ostream& out) override;
  // C++ cannot declare an enum ahead of its definition, so its C++ forward
  // is the definition, guarded as every C++ definition of an enum is
  // (type_generate.cpp): a header that names the enum compiles alone and
  // beside the module header that defines it.
  void GenCppForward(std::ostream& out) override { GenDefinition(out); }
  void GenForward(std::ostream& out) override;
  void GenJavaForward(std::ostream& out) override;
  // The C++ definition into the open module files unless java_gen_only or
  // no_cpp_gen (gen/element_generation.cpp).
  void Generate();
  // "enum <name>", then, with enumerators, the braces and "name = value"
  // lines separated by ",".
  void GenBaseDefinition(std::ostream& out) override;
  // The definition between "#ifndef _<name>_ENUM" and "#endif".
  void GenDefinition(std::ostream& out) override;

  C_List<C_Symbol> m_members{1};
};

class C_Exception : public C_Type {
 public:
  explicit C_Exception(Text name = nullptr) : C_Type(TT_Exception, std::move(name)) {}
  C_Exception(const C_Exception& other, DeepContext& context);
  ~C_Exception() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  const char* GetDS() override { return "exception"; }
  void GenBaseDefinition(std::ostream& out) override;

  C_List<C_Symbol> m_members{1};
};

class C_Sequence : public C_Type {
 public:
  // The element type is a use the scope's type-decl list owns. The name is
  // "sequence<", the element's name in the portable interface language, ">".
  C_Sequence(C_TypeDecl* element, int32_t bound);
  // Deep copy: the element type stays a reference.
  C_Sequence(const C_Sequence& other, DeepContext& context);
  ~C_Sequence() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;
  const char* GetDS() override { return "sequence"; }

  C_TypeDecl* GetElementType() { return m_elementType; }
  int32_t GetBound() const { return m_bound; }
  // The CORBA form: "sequence<" element [", " bound] ">".
  void GenTypeDecl(std::ostream& out);
  // A sequence has no definition of its own ahead of the typedef that
  // names it: nothing (the typedef's line carries the sequence).
  void GenCorbaForward(std::ostream&) override {}

 private:
  C_TypeDecl* m_elementType;
  int32_t m_bound;
};

// The declarator parts of a C++ declaration for the indirection a use was
// written with: the pointer text after the type's name, the array text
// after the declared name ("typedef long* P;", "typedef long A[4];"). None
// for anything but a type use.
struct Declarator {
  const char* pointer = "";
  std::string array;
};
Declarator DeclaratorOf(C_TypeSpec* use);

// The type a use names once resolved; null for a built-in scalar or a
// name the unit does not define (elements/type_generate.cpp).
C_TypeSpec* NamedType(C_TypeSpec* use);

class C_TypeDef : public C_TypeSpec {
 public:
  // `declaration` is what the new name stands for, `target` the type the
  // typedef was written with. Each is deleted with the typedef only when
  // its flag says so: a type its scope holds (a sequence, a struct) is not.
  C_TypeDef(Text name, C_TypeSpec* declaration, bool ownsDeclaration, C_TypeSpec* target, bool ownsTarget);
  // Deep copy: what the other owns is cloned, what it refers to referred to.
  C_TypeDef(const C_TypeDef& other, DeepContext& context);
  ~C_TypeDef() override;
  std::unique_ptr<C_TypeSpec> DeepClone(DeepContext& context) override;

  C_TypeSpec* GetDeclaration() { return m_declaration; }
  C_TypeSpec* GetTargetType() { return m_targetType; }

  // The questions a typedef answers for the type it names (corba_forms.cpp):
  // the target's answers, else the declaration's names, else false.
  GXString* GetJavaName() override;
  GXString* GetJavaImpl() override;
  GXString* GetJavaImplBase() override;
  char IsType(TypeTag tag) override;
  char IsScalar(ScalarIndex index) override;
  char IsScalar() override;
  char IsGUID() override;
  char IsString() override;
  char IsUnsigned() override;
  char IsArrayOfByte() override;
  char IsArray() override;
  GXString* GetJavaOutParam() override;
  void GenNativeCName(std::ostream& out) override;
  void GenCOMNativeCName(std::ostream& out) override;
  void GenJavaOutParam(std::ostream& out) override;
  void GenOrbixJavaTypeDecl(std::ostream& out) override;
  void GenOrbixJavaProxyTypeDecl(std::ostream& out) override;
  void GenNativeCForward(std::ostream&) override {}
  void GenInclude(std::ostream&) override {}
  void GenCorbaInclude(std::ostream&) override {}
  // "typedef ", the declaration's keyword and " ", " ", its name and its
  // pointer text, " ", the new name and its array text, ";": the typedef
  // line of the C++ and interface-language files.
  // A typedef of a sequence: "typedef sequence<" element [", " bound] "> "
  // name ";".
  void GenForward(std::ostream& out) override;
  // The MIDL line: the typedef line, or for a sequence the struct of its
  // C++ form (room, length and the sized buffer).
  void GenMidlForward(std::ostream& out);
  // The line a C++ header declares the typedef with: the C++ forward of the
  // type it names first (a header may know it by the typedef alone), then
  // the typedef line; a typedef of a sequence names the platform's
  // sequence template with the element's C++ type.
  void GenCppForward(std::ostream& out) override;
  // The same within one file that records the typedefs it has declared:
  // the typedef's own line comes each time, the chain it names stops at a
  // typedef written before.
  void GenCppForward(std::ostream& out, std::unordered_set<C_TypeDef*>& declared);
  // The sequence the typedef names, or null.
  C_Sequence* GetSequence();
  // The target's own guarded form first, then the guarded CORBA typedef.
  void GenCorbaForward(std::ostream& out) override;
  // The guarded CORBA typedef line alone.
  void GenCorbaTypedef(std::ostream& out);
  // The typedef line into the MIDL and interface-language files (asserted
  // open) and the open module files (gen/element_generation.cpp).
  void Generate();

 private:
  // The type that answers the questions of a chain of typedefs: the first
  // one the chain reaches that is no typedef (null when it ends without
  // one, or comes back to itself); kept once it cannot change.
  C_TypeSpec* Answerer();
  C_TypeSpec* m_answerer = nullptr;
  // Runs `answer` for the target or declaration; a typedef asked again
  // while it is answering (a name that comes back to itself) is an
  // internal error instead of an endless descent.
  template <class Answer>
  auto Delegate(Answer answer);

  bool m_delegating = false;
  C_TypeSpec* m_declaration;
  bool m_ownsDeclaration;
  C_TypeSpec* m_targetType;
  bool m_ownsTarget;
};

}  // namespace tidl
