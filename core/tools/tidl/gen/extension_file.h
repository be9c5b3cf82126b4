// One generated file of an extension coclass (the user class header and
// source, the base class source) with what its writers hand on to the
// per-entry and per-method writers they walk: the coclass whose file it is
// (set before the walk over its entries, when it has any), the
// introspection dispatch text collected for a later method of the same
// file (none until a writer first appends to it), and the indentation of
// the lines those writers write.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/gx_string.h"
#include "gen/output_file.h"

namespace tidl {

class C_Class;

// A decoration's text as a C string literal: a text written in quotes
// stands as it was written, any other is quoted (its backslashes and
// quotes escaped).
inline std::string CString(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text;
  std::string literal = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') literal += '\\';
    literal += c;
  }
  return literal + '"';
}

// The lines of the per-method writers are gathered in a string and go to
// the stream in one write when the stream is next asked for (a body is
// thousands of small pieces; each stream insertion costs far more than an
// append).
struct ExtensionFile {
  // Room for a few methods' lines from the start: growing the text copies
  // what it holds.
  explicit ExtensionFile(std::unique_ptr<OutputFile> opened) : file(std::move(opened)) { lines.reserve(1 << 15); }
  // The stream, with the gathered lines written first.
  std::ostream& stream() {
    Flush();
    return file->stream();
  }
  void Flush() {
    if (lines.empty()) return;
    file->stream().write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
  }

  // A line: the indentation, the pieces, a line end.
  template <class... Pieces>
  void Line(const Pieces&... pieces) {
    lines += tabs;
    (Append(pieces), ...);
    lines += '\n';
  }
  // A line end alone.
  void Bare() { lines += '\n'; }
  void Append(const std::string& text) { lines += text; }
  void Append(const char* text) { lines += text; }
  void Append(const GXString& text) { lines += text.str(); }
  void Append(size_t n) { lines += std::to_string(n); }

  void Raise(int levels = 1) { tabs.append(static_cast<size_t>(levels), '\t'); }
  void Lower(int levels = 1) { tabs.resize(tabs.size() > static_cast<size_t>(levels) ? tabs.size() - levels : 0); }

  std::unique_ptr<OutputFile> file;
  std::string lines;
  C_Class* owner = nullptr;
  std::optional<std::string> dispatch;
  std::string tabs;
};

}  // namespace tidl
