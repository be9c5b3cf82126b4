/*
 * Parses the text line by line into a tree and goes on after a bad line, so one pass gathers the
 * problems with their line numbers. The parser carries two things from line to line: the key that
 * values go to, and the comment lines not yet claimed. The next accepted header or value takes
 * those comments; what is left at the end becomes the trailing notes.
 */
#include <unordered_map>

#include "conf_text.h"
#include "gx/text.h"

namespace gx::gds {
namespace {

// Blanks around names and values; a line's CR of a CRLF file among them.
std::string_view Trim(std::string_view s) { return gx::text::Trim(s, " \t\r"); }

// Key names in a header's text.
size_t Depth(std::string_view header) {
  // One more than the backslashes: A\B\C has two and gives 3.
  size_t names = 1;
  for (char c : header) names += c == '\\';
  return names;
}

// A line as a message shows it: a hostile line may be megabytes long.
std::string Shown(std::string_view line) {
  constexpr size_t kShownMax = 200;
  return line.size() <= kShownMax ? std::string(line) : std::string(line.substr(0, kShownMax)) + "...";
}

// The first character decides the type: 64 is a number, "64" in quotes a text.
bool ParseValue(std::string_view text, ConfValue* value, std::string* why) {
  if (!text.empty() && text.front() == '"') {
    value->type = kTypeText;
    return UnquoteText(text, &value->text, why);
  }
  value->type = kTypeNumber;
  if (gx::text::ParseDecimal(text, UINT32_MAX, &value->number)) return true;
  *why = "a value must be an unsigned 32-bit number or a quoted text";
  return false;
}

class Parser {
 public:
  ConfParse Run(std::string_view text) {
    int line = 0;
    while (!text.empty()) {
      size_t end = text.find('\n');
      ++line;
      // A last line without its line end is where a writer was cut off
      // (a number cut short still reads as a number): the file is damaged.
      if (end == std::string_view::npos && !Trim(text).empty()) {
        Problem(line, "the last line has no line end: the file was caught while being written");
        break;
      }
      Line(line, Trim(text.substr(0, end)));
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    m_out.tree.trailingNotes = std::move(m_notes);
    return std::move(m_out);
  }

 private:
  void Line(int line, std::string_view s) {
    if (s.empty()) return;
    if (s.front() == '#') {
      m_notes.emplace_back(s);
    } else if (s.front() == '[') {
      Header(line, s);
    } else {
      Value(line, s);
    }
  }

  void Header(int line, std::string_view s) {
    // The section counts as bad until its header has passed every test, so both early returns
    // below leave its values skipped instead of adding them to the key before.
    m_key = nullptr;
    m_badSection = true;
    KeyPath path;
    // The shortest header that passes is like [A]. A backslash next to either bracket would mean
    // an empty name at that end of the path.
    if (s.back() != ']' || s.size() < 3 || s[1] == '\\' || s[s.size() - 2] == '\\' ||
        !SplitKeyPath(s.substr(1, s.size() - 2), &path)) {
      Problem(line, Depth(s) > kKeyDepthMax
                        ? "key nested deeper than " + std::to_string(kKeyDepthMax) + " levels"
                        : "bad key header " + Shown(s));
      return;
    }
    ConfKey& key = m_out.tree.Create(path);
    // Keyed by the address of the key, which stays put while the tree grows. Only keys with a
    // header of their own are entered, so [A\B] followed by [A] is accepted although the first
    // header already created A.
    auto [it, fresh] = m_headerLines.emplace(&key, line);
    if (!fresh) {
      Problem(line, "key [" + JoinKeyPath(path) + "] appears twice (first at line " +
                        std::to_string(it->second) + ")");
      return;
    }
    key.declared = true;
    MoveNotes(key.notes);
    m_key = &key;
    m_badSection = false;
  }

  void Value(int line, std::string_view s) {
    if (m_badSection) return;  // reported with its header
    if (!m_key) return Problem(line, "value outside of any key");
    // The first '=' splits the line, so a quoted text may contain more of them.
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) return Problem(line, "expected 'name = value'");
    std::string_view name = Trim(s.substr(0, eq));
    if (!IsValidValueName(name)) return Problem(line, "bad value name");
    // Must come before AddValue, which appends without looking for the name.
    if (m_key->Value(name)) {
      return Problem(line, "value '" + std::string(name) + "' appears twice in its key");
    }
    ConfValue value;
    std::string why;
    if (!ParseValue(Trim(s.substr(eq + 1)), &value, &why)) return Problem(line, why);
    // Comments are claimed only once the value has parsed; those above a rejected line pass to the
    // next accepted one.
    MoveNotes(m_key->AddValue(name, std::move(value)).notes);
  }

  void MoveNotes(std::vector<std::string>& to) {
    to = std::move(m_notes);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_notes.clear();
  }

  void Problem(int line, std::string what) {
    m_out.problems.push_back(ConfProblem{line, std::move(what)});
  }

  ConfParse m_out;
  ConfKey* m_key = nullptr;
  bool m_badSection = false;
  std::vector<std::string> m_notes;
  std::unordered_map<const ConfKey*, int> m_headerLines;
};

}  // namespace

ConfParse ParseConfText(std::string_view text) { return Parser().Run(text); }

}  // namespace gx::gds
