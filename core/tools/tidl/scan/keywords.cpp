#include "scan/keywords.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tidl {
namespace {

// No keyword is longer than this; longer names are never looked up.
constexpr size_t kLongestKeyword = 32;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The keywords by the hash of their lowered text, in a table a quarter full
// that probes to the next slot: every name the scanner reads is looked up,
// so this costs a few instructions a character and no copy.
class KeywordIndex {
 public:
  KeywordIndex() {
    for (const Keyword& k : KeyWordTable()) {
      size_t length = std::strlen(k.text);
      char lowered[kLongestKeyword];
      if (length > kLongestKeyword) continue;
      for (size_t i = 0; i < length; ++i) lowered[i] = Lower(k.text[i]);
      size_t at = Hash(lowered, length) & (kSlots - 1);
      bool known = false;
      for (; m_slots[at].keyword; at = (at + 1) & (kSlots - 1)) {
        if (Matches(m_slots[at], lowered, length)) known = true;
      }
      if (!known) m_slots[at] = {&k, length};  // the first of equal spellings answers
    }
  }

  const Keyword* Find(std::string_view text) const {
    if (text.size() > kLongestKeyword) return nullptr;
    char lowered[kLongestKeyword];
    uint32_t hash = kHashStart;
    for (size_t i = 0; i < text.size(); ++i) {
      lowered[i] = Lower(text[i]);
      hash = Step(hash, lowered[i]);
    }
    for (size_t at = hash & (kSlots - 1); m_slots[at].keyword; at = (at + 1) & (kSlots - 1)) {
      if (Matches(m_slots[at], lowered, text.size())) return m_slots[at].keyword;
    }
    return nullptr;
  }

 private:
  struct Slot {
    const Keyword* keyword = nullptr;
    size_t length = 0;
  };
  static constexpr size_t kSlots = 1024;  // a power of two, above four times the keywords

  static constexpr uint32_t kHashStart = 2166136261u;
  static uint32_t Step(uint32_t hash, char c) { return (hash ^ static_cast<unsigned char>(c)) * 16777619u; }
  static uint32_t Hash(const char* text, size_t length) {
    uint32_t hash = kHashStart;
    for (size_t i = 0; i < length; ++i) hash = Step(hash, text[i]);
    return hash;
  }
  static bool Matches(const Slot& slot, const char* lowered, size_t length) {
    if (slot.length != length) return false;
    for (size_t i = 0; i < length; ++i) {
      if (Lower(slot.keyword->text[i]) != lowered[i]) return false;
    }
    return true;
  }

  Slot m_slots[kSlots];
};

}  // namespace

const Keyword* FindKeyword(std::string_view text) {
  static const KeywordIndex index;
  return index.Find(text);
}

}  // namespace tidl
