/*
 * Tells whether a name is reserved in C++, in Java or in both, by looking it up in two sorted
 * tables fixed at compile time. The answer is a phrase naming the languages, or null when the name
 * is free in both.
 */
#include "base/reserved_words.h"

#include <algorithm>
#include <iterator>

namespace tidl {
namespace {

// Sorted, for the binary search.
constexpr std::string_view kCpp[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return", "co_yield", "compl", "concept",
    "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete", "do",
    "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend",
    "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires",
    "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
// Keep byte order when adding a word, or the search may miss entries. The literals true, false and
// null are listed as well, since they cannot serve as names either.
constexpr std::string_view kJava[] = {
    "abstract", "assert", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
    "default", "do", "double", "else", "enum", "extends", "false", "final", "finally", "float", "for", "goto",
    "if", "implements", "import", "instanceof", "int", "interface", "long", "native", "new", "null", "package",
    "private", "protected", "public", "return", "short", "static", "strictfp", "super", "switch", "synchronized",
    "this", "throw", "throws", "transient", "true", "try", "void", "volatile", "while"};

// Taking the array by reference deduces N, so a longer table needs no count updated.
template <size_t N>
bool In(const std::string_view (&words)[N], std::string_view word) {
  // The match is exact and case-sensitive: "class" is found, "Class" is not.
  return std::binary_search(std::begin(words), std::end(words), word);
}

}  // namespace

// For example, "class" gives "C++ and Java", "delete" gives "C++" and "final" gives "Java". The
// results are string literals, so the caller never frees them.
const char* ReservedIn(std::string_view word) {
  bool cpp = In(kCpp, word);
  bool java = In(kJava, word);
  if (cpp && java) return "C++ and Java";
  if (cpp) return "C++";
  if (java) return "Java";
  return nullptr;
}

}  // namespace tidl
