/*
 * Writes the tree depth first: a key's values come before its children, and each header carries
 * the full path. Notes precede the line they belong to, which is where the parser looks for them
 * when it reads the text back.
 */
#include "conf_text.h"

namespace gx::gds {
namespace {

void Notes(const std::vector<std::string>& notes, std::string* out) {
  for (const std::string& note : notes) {
    *out += note;
    *out += '\n';
  }
}

void Entry(const ConfEntry& entry, std::string* out) {
  Notes(entry.notes, out);
  *out += entry.name;
  *out += " = ";
  *out += entry.value.type == kTypeText ? QuoteText(entry.value.text)
                                        : std::to_string(entry.value.number);
  *out += '\n';
}

// A key left without a header is not lost: its name stands in the header path of its descendants,
// and parsing those creates it again.
bool NeedsHeader(const ConfKey& key) {
  return key.declared || !key.Values().empty() || !key.notes.empty() || key.Children().empty();
}

void Key(const ConfKey& key, const std::string& path, std::string* out) {
  if (NeedsHeader(key)) {
    // Separates sections, with no blank line at the top.
    if (!out->empty()) *out += '\n';
    Notes(key.notes, out);
    *out += '[' + path + "]\n";
    for (const ConfEntry& entry : key.Values()) Entry(entry, out);
  }
  for (const auto& child : key.Children()) Key(*child, path + '\\' + child->Name(), out);
}

}  // namespace

std::string FormatConfText(const ConfTree& tree) {
  std::string out;
  for (const auto& child : tree.root.Children()) Key(*child, child->Name(), &out);
  if (!tree.trailingNotes.empty() && !out.empty()) out += '\n';
  Notes(tree.trailingNotes, &out);
  return out;
}

}  // namespace gx::gds
