// Reading the text form of a message database: "0x<hex id><TAB><format>"
// lines, blank lines and '#' comments. A bad line is reported with its number
// and skipped, so one typo does not take every message of a module with it.
#include <cstdio>
#include <string>
#include <string_view>

#include "gx/msgdb.h"

namespace gx {
namespace {

constexpr size_t kMaxIdDigits = 8;

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\f\v") == std::string_view::npos;
}

bool IsComment(std::string_view line) {
  size_t first = line.find_first_not_of(" \t");
  return first != std::string_view::npos && line[first] == '#';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "0x" and 1 to 8 hex digits; the reason is set on failure.
bool ParseId(std::string_view text, uint32_t& id, std::string& reason) {
  // "0x" alone has only two characters and is refused here, so the digits below are never empty.
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    reason = "the id must be written 0x followed by hex digits";
    return false;
  }
  std::string_view digits = text.substr(2);
  // Eight hex digits fill 32 bits, so the shift below cannot push a set bit out. Leading zeros
  // count as well: 0x000000001 is refused.
  if (digits.size() > kMaxIdDigits) {
    reason = "the id has more than 8 hex digits";
    return false;
  }
  uint32_t value = 0;
  for (char c : digits) {
    int v = HexValue(c);
    if (v < 0) {
      reason = "the id holds a character that is not a hex digit";
      return false;
    }
    // "1F" gives 1 after the first digit, then 1 * 16 + 15 = 31.
    value = value << 4 | static_cast<uint32_t>(v);
  }
  id = value;
  return true;
}

std::string IdText(uint32_t id) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", id);
  return buf;
}

// Good for a single Run, which moves m_out away at its end and leaves the seen ids in m_firstLine;
// ParseMsgDB makes a new one for each text.
class Parser {
 public:
  MsgDBContents Run(std::string_view text) {
    int lineNo = 0;
    size_t pos = 0;
    // A last line without a newline sets pos to size + 1 and ends the loop. After a final newline
    // pos equals size, which yields one more empty line that is skipped as blank.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++lineNo;
      if (!IsBlank(line) && !IsComment(line)) ParseLine(lineNo, line);
      pos = end + 1;
    }
    return std::move(m_out);
  }

 private:
  void ParseLine(int lineNo, std::string_view line) {
    // Only the first TAB separates. The id must touch both the line start and the TAB, as ParseId
    // accepts no spaces around it.
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return Refuse(lineNo, "no TAB between the id and the text");
    uint32_t id = 0;
    std::string reason;
    if (!ParseId(line.substr(0, tab), id, reason)) return Refuse(lineNo, reason);
    // emplace leaves an existing entry alone, so the first text for an id wins and a third use
    // still names the first line.
    auto [it, added] = m_firstLine.emplace(id, lineNo);
    if (!added)
      return Refuse(lineNo, "id " + IdText(id) + " is already given on line " + std::to_string(it->second));
    // The text is kept as written, with further TABs and trailing spaces; it may be empty.
    m_out.messages.emplace(id, std::string(line.substr(tab + 1)));
  }

  void Refuse(int lineNo, std::string reason) { m_out.errors.push_back({lineNo, std::move(reason)}); }

  MsgDBContents m_out;
  std::map<uint32_t, int> m_firstLine;
};

}  // namespace

MsgDBContents ParseMsgDB(std::string_view text) { return Parser().Run(text); }

}  // namespace gx
