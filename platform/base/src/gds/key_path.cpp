/*
 * Turns backslash paths into lists of key names and back, and checks which names may stand in
 * them. Splitting checks each name before storing it, so its result joins back to the same text,
 * less one backslash at either end. Joining and concatenating check nothing and take their input
 * as already valid.
 */
#include "key_path.h"

namespace gx::gds {
namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasControl(std::string_view s) {
  // Read as unsigned: where char is signed, bytes above 0x7F would be negative and count as
  // control characters.
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool SpaceAtEnds(std::string_view s) { return !s.empty() && (s.front() == ' ' || s.back() == ' '); }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

bool IsValidKeyName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos && !HasControl(name) &&
         !SpaceAtEnds(name);
}

bool IsValidValueName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos && !HasControl(name) &&
         !SpaceAtEnds(name) && name.front() != '[' && name.front() != '#';
}

bool SplitKeyPath(std::string_view path, KeyPath* out) {
  out->clear();
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  // A lone backslash is used up by the line before, so emptiness is tested again ahead of back().
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
    // The count is tested before the append: a 64th name still goes in, a 65th fails. The list is
    // emptied so that no half path is left.
    if (!IsValidKeyName(name) || out->size() == kKeyDepthMax) {
      out->clear();
      return false;
    }
    out->emplace_back(name);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string JoinKeyPath(const KeyPath& path) {
  std::string text;
  for (const std::string& name : path) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  return text;
}

KeyPath Concat(const KeyPath& base, const KeyPath& tail) {
  KeyPath path = base;
  path.insert(path.end(), tail.begin(), tail.end());
  return path;
}

}  // namespace gx::gds
