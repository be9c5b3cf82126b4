#include "scan/keywords.h"

#include <string>
#include <unordered_map>

namespace tidl {
namespace {

std::string Lowered(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

const Keyword* FindKeyword(std::string_view text) {
  static const std::unordered_map<std::string, const Keyword*> index = [] {
    std::unordered_map<std::string, const Keyword*> map;
    for (const Keyword& k : KeyWordTable()) map.emplace(k.text, &k);
    return map;
  }();
  // No keyword is longer than this; longer names need no lowered copy.
  constexpr size_t kLongestKeyword = 32;
  if (text.size() > kLongestKeyword) return nullptr;
  auto it = index.find(Lowered(text));
  return it == index.end() ? nullptr : it->second;
}

}  // namespace tidl
