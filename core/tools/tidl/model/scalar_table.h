// The 39 built-in scalar types: their five C++ spellings (T, T*, T**, T[],
// T[][]), the sets they belong to and their names and default texts in every
// target language, all in one constant table addressed by ScalarIndex.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/gx_string.h"

namespace tidl {

enum ScalarIndex : int {
  Scalar_char = 0, Scalar_short = 1, Scalar_BOOL = 2, Scalar_int = 3, Scalar_void = 4,
  Scalar_LPVOID = 5, Scalar_WORD = 6, Scalar_DWORD = 7, Scalar_WORD32 = 8, Scalar_LongLong = 9,
  Scalar_ULongLong = 10, Scalar_long = 11, Scalar_LPSTR = 12, Scalar_unsigned_char = 13,
  Scalar_unsigned_short = 14, Scalar_unsigned_int = 15, Scalar_unsigned_long = 16,
  Scalar_HRESULT = 17, Scalar_BYTE = 18, Scalar_LPBYTE = 19, Scalar_float = 20, Scalar_double = 21,
  Scalar_octet = 22, Scalar_const_char = 23, Scalar_const_short = 24, Scalar_const_int = 25,
  Scalar_const_WORD = 26, Scalar_const_DWORD = 27, Scalar_const_long = 28, Scalar_LPCSTR = 29,
  Scalar_const_unsigned_char = 30, Scalar_const_unsigned_short = 31, Scalar_const_unsigned_int = 32,
  Scalar_const_unsigned_long = 33, Scalar_const_HRESULT = 34, Scalar_const_BYTE = 35,
  Scalar_const_float = 36, Scalar_const_double = 37, Scalar_const_octet = 38,
};
inline constexpr int TD_scalarRows = 39;
// A search by plain spelling looks at the first 38 rows: "const octet" is
// reachable only by its index.
inline constexpr int TD_numScalars = 38;

// The spellings, filled by gxinit: [row][0] T, [1] T*, [2] T**, [3] T[],
// [4] T[][]. Nothing but gxinit writes them.
extern GXString ScalarTypes[TD_scalarRows][5];
void gxinit();

// The row of a plain spelling among the first TD_numScalars rows, or -1.
int FindScalar(std::string_view spelling);

// Membership of the kind sets.
bool ScalarIsChar(ScalarIndex index);            // char, unsigned char and their const forms
bool ScalarIsAlwaysString(ScalarIndex index);    // LPSTR, LPCSTR
bool ScalarIsStringWhenIndirect(ScalarIndex index);  // char, const char behind a pointer
bool ScalarIsUnsigned(ScalarIndex index);
bool ScalarIsJavaShort(ScalarIndex index);
bool ScalarIsByte(ScalarIndex index);            // candidates of an array of bytes
bool ScalarIsPointerTypedef(ScalarIndex index);  // one more logical indirection level

// What a use of the scalar supplies to the per-language names besides the
// column argument: its own indirection level and its unindexed array
// dimension string.
struct ScalarUse {
  int level = 0;
  std::string arrayDimension;
};

// The per-language names. Each answers nothing where the type has no name
// in that language (the caller's internal error). d is the Java array
// dimension (0-2), L an indirection level (0-2), k a native column (0-4).
std::optional<std::string> ScalarJavaName(ScalarIndex index, int d);
std::optional<std::string> ScalarOrbixJavaName(ScalarIndex index, int L, const ScalarUse& use);
std::optional<std::string> ScalarJavaHolder(ScalarIndex index, int L, const ScalarUse& use);
std::optional<std::string> ScalarCorbaName(ScalarIndex index, int L);
std::optional<std::string> ScalarCorbaCppName(ScalarIndex index, int L);
std::optional<std::string> ScalarNativeCName(ScalarIndex index, int k, const ScalarUse& use);
std::optional<std::string> ScalarQCPStreamName(ScalarIndex index);
// The default texts of a scalar that is not an array.
const char* ScalarJavaNull(ScalarIndex index);
const char* ScalarCorbaNull(ScalarIndex index);

}  // namespace tidl
