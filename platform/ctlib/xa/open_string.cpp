/*
 * Cuts an open string into blank-separated words, then reads the words as options into `out`, a
 * later option overwriting an earlier one with the same letter.
 */
#include "open_string.h"

#include <vector>

namespace gxctxa {

bool ParseOpenString(std::string_view text, OpenString& out, std::string& error) {
  out = OpenString{};
  if (text.size() > kMaxOpenString) {
    error = "the open string is longer than 4095 bytes";
    return false;
  }
  std::vector<std::string_view> words;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  for (size_t w = 0; w < words.size(); ++w) {
    std::string_view word = words[w];
    if (word.size() < 2 || word[0] != '-') continue;
    std::string* target = nullptr;
    switch (word[1]) {
      case 'U': target = &out.user; break;
      case 'P': target = &out.password; break;
      case 'S': target = &out.server; break;
      case 'N': target = &out.name; break;
      default: continue;
    }
    // "-Usa -N db" gives user "sa" from the word itself and name "db" from the following word.
    std::string_view value = word.substr(2);
    if (value.empty()) {
      // A separate value cannot begin with '-': "-P -x" is an error, while "-P-x" gives "-x".
      // Indexing [0] holds because empty words are never stored.
      if (w + 1 >= words.size() || words[w + 1][0] == '-') {
        error = std::string("the option -") + word[1] + " has no value";
        return false;
      }
      value = words[++w];
    }
    *target = std::string(value);
  }
  if (out.user.empty() || out.name.empty()) {
    error = "the open string needs -U<user> and -N<name>";
    return false;
  }
  return true;
}

}  // namespace gxctxa
