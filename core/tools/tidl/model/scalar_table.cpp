#include "model/scalar_table.h"

#include "base/names.h"

namespace tidl {

namespace {

// How one language names a scalar from the column argument n (d, L or k)
// and the use.
enum class Rule {
  None,              // no name in this language
  Fixed,             // a
  Dims,              // a, a[], a[][] for n = 0, 1, 2
  Column,            // a's spelling in column n + shift (T, T*, T**, T[], T[][])
  ZeroElse,          // n = 0: a, otherwise b
  ZeroElseColumn,    // n = 0: a, otherwise b's spelling in column n
  ZeroElseArrayDim,  // n = 0: a, otherwise a and the use's array dimension
  CharString,        // n = 1: a, n = 2: a[], otherwise b
  UseLevelElse,      // the use's own level not 0: a, otherwise b
  UseLevelOnly,      // the use's own level not 0: a, otherwise none
  NonZeroOnly,       // n not 0: a, otherwise none
  OneOrTwo,          // n = 1 or 2: a, otherwise b
  OneTwoOnly,        // n = 1: a, n = 2: b, otherwise none
  ByUseLevel,        // the use's own level 0, 1, 2: a, b, c; above: none
  BelowTwo,          // n = 1: a, n = 0: b, above: none
};

struct Name {
  Rule rule = Rule::None;
  const char* a = nullptr;
  const char* b = nullptr;
  const char* c = nullptr;
  int shift = 0;
};

struct Names {
  Name java, orbixJava, holder, corba, corbaCpp, nativeC;
  const char* qcpStream;  // null: none
  const char* javaNull;
  const char* corbaNull;
};

enum Set : unsigned {
  kChar = 1,
  kAlwaysString = 2,
  kStringIndirect = 4,
  kUnsigned = 8,
  kJavaShort = 16,
  kByte = 32,
  kPointerTypedef = 64,
};

struct Row {
  const char* spelling;
  unsigned sets;
  const Names& names;
};

const char* const kColumnSuffix[5] = {"", "*", "**", "[]", "[][]"};

Name Fixed(const char* a) { return {Rule::Fixed, a}; }
Name Dims(const char* a) { return {Rule::Dims, a}; }
Name Column(const char* a, int shift = 0) { return {Rule::Column, a, nullptr, nullptr, shift}; }
Name ZeroElse(const char* a, const char* b) { return {Rule::ZeroElse, a, b}; }
Name None() { return {}; }

// The families of scalars that share every name.
const Names kChar_ = {
    {Rule::CharString, JavaString, "char"}, {Rule::UseLevelElse, JavaString, "char"},
    {Rule::UseLevelOnly, JavaStringHolder}, ZeroElse("char", CorbaString), ZeroElse("char", "string"),
    {Rule::ByUseLevel, NativeCUnicode, NativeCString, NativeCStringArray}, StreamChar, "0", "0"};
const Names kShort_ = {Dims("short"), Column("short"), {Rule::NonZeroOnly, JavaShortHolder}, Fixed("short"),
                       Fixed("short"), Column("short"), StreamShort, "0", "0"};
const Names kUShort_ = {Dims("short"), Column("short"), {Rule::NonZeroOnly, JavaShortHolder},
                        Fixed("unsigned short"), Fixed("unsigned short"), Column("short"), StreamShort, "0", "0"};
const Names kBool_ = {Dims(JavaBoolean), {Rule::ZeroElseArrayDim, "boolean"},
                      {Rule::NonZeroOnly, JavaBooleanHolder}, Fixed(CorbaBoolean), Fixed(CorbaCppBoolean),
                      Column("long"), StreamBoolean, "false", "FALSE"};
const Names kInt_ = {Dims("int"), Column("int"), Fixed(JavaIntHolder), Fixed("long"), Fixed(CorbaCppLong),
                     Column("long"), StreamInt, "0", "0"};
const Names kULong_ = {Dims("int"), Column("int"), Fixed(JavaIntHolder), Fixed("unsigned long"),
                       Fixed(CorbaCppULong), Column("long"), StreamInt, "0", "0"};
const Names kVoid_ = {ZeroElse("void", "int"), {Rule::ZeroElseColumn, "void", "int"}, Fixed(JavaIntHolder),
                      ZeroElse("void", "long"), Fixed(CorbaCppLong), ZeroElse("void", "long"), nullptr, "0", ""};
const Names kLPVoid_ = {Fixed("int"), Column("int", 1), Fixed(JavaIntHolder), Fixed("long"), Fixed(CorbaCppLong),
                        Fixed("long"), nullptr, "0", "null"};
const Names kWord32_ = {None(), None(), None(), None(), None(), None(), nullptr, "null", "null"};
const Names kLongLong_ = {Dims("long"), None(), Fixed(JavaIntHolder), None(), None(), None(), StreamLong, "0", "null"};
const Names kLPStr_ = {Dims(JavaString), {Rule::ZeroElseArrayDim, JavaString}, Fixed(JavaStringHolder),
                       Fixed(CorbaString), Fixed(CorbaCppString), {Rule::BelowTwo, NativeCStringArray, NativeCString},
                       nullptr, "null", "null"};
const Names kUChar_ = {Dims(JavaByte), {Rule::OneOrTwo, Orbix_SequenceOctet, "byte"},
                       {Rule::OneTwoOnly, Orbix_SequenceOctet, JavaIntHolder}, ZeroElse("octet", "sequence_octet"),
                       ZeroElse("octet", "sequence_octet"), ZeroElse("char", NativeCByteArray), StreamChar, "0", "0"};
const Names kByte_ = {Dims(JavaByte), {Rule::OneOrTwo, Orbix_SequenceOctet, "byte"},
                      {Rule::OneTwoOnly, Orbix_SequenceOctet, JavaIntHolder}, ZeroElse("octet", "sequence_octet"),
                      ZeroElse("octet", "sequence_octet"), ZeroElse("char", NativeCByteArray), StreamByte, "0", "0"};
const Names kLPByte_ = {Fixed("byte[]"), Fixed(Orbix_SequenceOctet), Fixed(Orbix_SequenceOctet),
                        Fixed("sequence_octet"), Fixed("sequence_octet"), Fixed(NativeCByteArray), nullptr, "null", "0"};
const Names kFloat_ = {Dims("float"), Column("float"), Fixed(JavaFloatHolder), Fixed("float"), Fixed("float"),
                       Column("float"), StreamFloat, "0", "0"};
const Names kDouble_ = {Dims("double"), Column("double"), Fixed(JavaDoubleHolder), Fixed("double"),
                        Fixed("double"), Column("double"), StreamDouble, "0", "0"};

const Row kRows[TD_scalarRows] = {
    {"char", kChar | kStringIndirect, kChar_},
    {"short", kJavaShort, kShort_},
    {"BOOL", 0, kBool_},
    {"int", 0, kInt_},
    {"void", 0, kVoid_},
    {"LPVOID", kPointerTypedef, kLPVoid_},
    {"WORD", kUnsigned | kJavaShort, kUShort_},
    {"DWORD", kUnsigned, kULong_},
    {"WORD32", 0, kWord32_},
    {"LongLong", 0, kLongLong_},
    {"ULongLong", kUnsigned, kLongLong_},
    {"long", 0, kInt_},
    {"LPSTR", kAlwaysString | kPointerTypedef, kLPStr_},
    {"unsigned char", kChar | kUnsigned, kUChar_},
    {"unsigned short", kUnsigned | kJavaShort, kUShort_},
    {"unsigned int", kUnsigned, kULong_},
    {"unsigned long", kUnsigned, kULong_},
    {"HRESULT", 0, kULong_},
    {"BYTE", kByte, kByte_},
    {"LPBYTE", kPointerTypedef, kLPByte_},
    {"float", 0, kFloat_},
    {"double", 0, kDouble_},
    {"octet", kByte, kByte_},
    {"const char", kChar | kStringIndirect, kChar_},
    {"const short", kJavaShort, kShort_},
    {"const int", 0, kInt_},
    {"const WORD", kJavaShort, kUShort_},
    {"const DWORD", 0, kULong_},
    {"const long", 0, kInt_},
    {"LPCSTR", kAlwaysString | kPointerTypedef, kLPStr_},
    {"const unsigned char", kChar | kUnsigned, kUChar_},
    {"const unsigned short", kUnsigned | kJavaShort, kUShort_},
    {"const unsigned int", kUnsigned, kULong_},
    {"const unsigned long", kUnsigned, kULong_},
    {"const HRESULT", 0, kULong_},
    {"const BYTE", kByte, kByte_},
    {"const float", 0, kFloat_},
    {"const double", 0, kDouble_},
    {"const octet", kByte, kByte_},
};

const Row* RowOf(ScalarIndex index) {
  return index >= 0 && index < TD_scalarRows ? &kRows[index] : nullptr;
}

bool InSet(ScalarIndex index, unsigned set) {
  const Row* row = RowOf(index);
  return row && (row->sets & set) != 0;
}

std::optional<std::string> InColumn(const char* spelling, int column) {
  if (column < 0 || column > 4) return std::nullopt;
  return std::string(spelling) + kColumnSuffix[column];
}

std::optional<std::string> Evaluate(const Name& name, int n, const ScalarUse& use) {
  switch (name.rule) {
    case Rule::None:
      return std::nullopt;
    case Rule::Fixed:
      return name.a;
    case Rule::Dims:
      if (n < 0 || n > 2) return std::nullopt;
      return InColumn(name.a, n == 0 ? 0 : n + 2);
    case Rule::Column:
      return InColumn(name.a, n + name.shift);
    case Rule::ZeroElse:
      return n == 0 ? name.a : name.b;
    case Rule::ZeroElseColumn:
      return n == 0 ? std::optional<std::string>(name.a) : InColumn(name.b, n);
    case Rule::ZeroElseArrayDim:
      return n == 0 ? std::string(name.a) : std::string(name.a) + use.arrayDimension;
    case Rule::CharString:
      if (n == 1) return name.a;
      if (n == 2) return std::string(name.a) + "[]";
      return name.b;
    case Rule::UseLevelElse:
      return use.level != 0 ? name.a : name.b;
    case Rule::UseLevelOnly:
      return use.level != 0 ? std::optional<std::string>(name.a) : std::nullopt;
    case Rule::NonZeroOnly:
      return n != 0 ? std::optional<std::string>(name.a) : std::nullopt;
    case Rule::OneOrTwo:
      return n == 1 || n == 2 ? name.a : name.b;
    case Rule::OneTwoOnly:
      if (n == 1) return name.a;
      if (n == 2) return name.b;
      return std::nullopt;
    case Rule::ByUseLevel:
      if (use.level == 0) return name.a;
      if (use.level == 1) return name.b;
      if (use.level == 2) return name.c;
      return std::nullopt;
    case Rule::BelowTwo:
      if (n == 1) return name.a;
      if (n == 0) return name.b;
      return std::nullopt;
  }
  return std::nullopt;
}

template <class Field>
std::optional<std::string> NameOf(ScalarIndex index, Field field, int n, const ScalarUse& use = {}) {
  const Row* row = RowOf(index);
  if (!row) return std::nullopt;
  return Evaluate(row->names.*field, n, use);
}

}  // namespace

GXString ScalarTypes[TD_scalarRows][5];

void gxinit() {
  for (int r = 0; r < TD_scalarRows; ++r)
    for (int c = 0; c < 5; ++c) ScalarTypes[r][c] = *InColumn(kRows[r].spelling, c);
}

namespace {
// The table is also filled at start-up, so that code running without the
// driver (the object-model module, tests) finds it ready; gxinit only
// writes the same texts again.
[[maybe_unused]] const bool kScalarTypesFilled = (gxinit(), true);
}  // namespace

int FindScalar(std::string_view spelling) {
  for (int r = 0; r < TD_numScalars; ++r)
    if (spelling == kRows[r].spelling) return r;
  return -1;
}

bool ScalarIsChar(ScalarIndex index) { return InSet(index, kChar); }
bool ScalarIsAlwaysString(ScalarIndex index) { return InSet(index, kAlwaysString); }
bool ScalarIsStringWhenIndirect(ScalarIndex index) { return InSet(index, kStringIndirect); }
bool ScalarIsUnsigned(ScalarIndex index) { return InSet(index, kUnsigned); }
bool ScalarIsJavaShort(ScalarIndex index) { return InSet(index, kJavaShort); }
bool ScalarIsByte(ScalarIndex index) { return InSet(index, kByte); }
bool ScalarIsPointerTypedef(ScalarIndex index) { return InSet(index, kPointerTypedef); }

std::optional<std::string> ScalarJavaName(ScalarIndex index, int d) { return NameOf(index, &Names::java, d); }
std::optional<std::string> ScalarOrbixJavaName(ScalarIndex index, int L, const ScalarUse& use) {
  return NameOf(index, &Names::orbixJava, L, use);
}
std::optional<std::string> ScalarJavaHolder(ScalarIndex index, int L, const ScalarUse& use) {
  return NameOf(index, &Names::holder, L, use);
}
std::optional<std::string> ScalarCorbaName(ScalarIndex index, int L) { return NameOf(index, &Names::corba, L); }
std::optional<std::string> ScalarCorbaCppName(ScalarIndex index, int L) {
  return NameOf(index, &Names::corbaCpp, L);
}
std::optional<std::string> ScalarNativeCName(ScalarIndex index, int k, const ScalarUse& use) {
  return NameOf(index, &Names::nativeC, k, use);
}

std::optional<std::string> ScalarQCPStreamName(ScalarIndex index) {
  const Row* row = RowOf(index);
  if (!row || !row->names.qcpStream) return std::nullopt;
  return row->names.qcpStream;
}

const char* ScalarJavaNull(ScalarIndex index) {
  const Row* row = RowOf(index);
  return row ? row->names.javaNull : nullptr;
}

const char* ScalarCorbaNull(ScalarIndex index) {
  const Row* row = RowOf(index);
  return row ? row->names.corbaNull : nullptr;
}

}  // namespace tidl
