// Parser of the row text form. Entries are read character by character so
// that an escaped ';' or '=' never splits an entry.
#include "row_text.h"

#include <algorithm>

#include "gx/template_data.h"
#include "gx/text.h"

namespace gx::templatedata {
namespace {

struct Entry {
  std::string name;
  std::string value;
  bool hasEquals = false;
  bool blank = true;  // nothing but blanks so far
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& s) { return std::string(gx::text::Trim(s, " \t\r\n")); }

void Store(RowColumns& columns, std::string name, std::string value) {
  auto same = [&](const auto& column) { return column.first == name; };
  auto found = std::find_if(columns.begin(), columns.end(), same);
  if (found != columns.end()) {
    found->second = std::move(value);
  } else {
    columns.emplace_back(std::move(name), std::move(value));
  }
}

// Ends one entry: a blank entry is skipped, a valid one stored.
bool Finish(Entry& entry, RowColumns& columns) {
  if (!entry.hasEquals) return entry.blank;
  std::string name = Trimmed(entry.name);
  if (name.empty()) return false;
  Store(columns, std::move(name), std::move(entry.value));
  entry = Entry{};
  return true;
}

void Add(Entry& entry, char c, bool literal) {
  if (!literal && c == '=' && !entry.hasEquals) {
    entry.hasEquals = true;
    entry.blank = false;
    return;
  }
  (entry.hasEquals ? entry.value : entry.name).push_back(c);
  if (literal || !IsBlank(c)) entry.blank = false;
}

}  // namespace

HRESULT ParseRowText(const char* text, RowColumns& out) {
  RowColumns columns;
  Entry entry;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\') {
      if (!p[1]) return GXE_TD_INVALID;
      Add(entry, *++p, true);
    } else if (*p == ';') {
      if (!Finish(entry, columns)) return GXE_TD_INVALID;
      entry = Entry{};
    } else {
      Add(entry, *p, false);
    }
  }
  if (!Finish(entry, columns)) return GXE_TD_INVALID;
  out = std::move(columns);
  return GX_OK;
}

}  // namespace gx::templatedata
