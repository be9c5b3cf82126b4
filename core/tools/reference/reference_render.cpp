/*
 * Builds the expected text of the two reference documents in memory and leaves comparing and
 * writing them to the caller. The settings document is rendered from the compiled-in module rows.
 * The messages document is rendered from what is parsed out of the results header, its advice file
 * and the .msg files found in the source tree. Each rendering then replaces whatever follows a
 * marker in the existing document, so text written by hand above the marker is kept. The output
 * has to be the same on every run over the same sources, because the check mode compares it byte
 * for byte.
 */
#include "reference_render.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

// Text as Markdown shows it as written, in a table cell or a line: the
// characters Markdown would take as markup are escaped.
std::string Cell(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // A bare bar would end the table cell: a|b is written as a\|b.
      case '|': out += "\\|"; break;
      case '\\': out += "\\\\"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '*': out += "\\*"; break;
      // A table row is one line, so a line break inside a text would cut the row in two.
      case '\n': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

std::string Number(int64_t value) { return std::to_string(value); }

// For a text, a null default and an empty one differ: null means the default is worked out at run
// time, "" means the default is the empty text. Flags and numbers print their default value.
std::string DefaultOf(const GXSettingRow& row) {
  if (row.type == GXSettingType::Text) {
    if (!row.defaultText) return "computed (see the description)";
    return row.defaultText[0] ? "`" + std::string(row.defaultText) + "`" : "empty";
  }
  return Number(row.defaultValue);
}

// For a text, `max` is a length in bytes, and the largest 32-bit value stands for no limit.
std::string RangeOf(const GXSettingRow& row) {
  if (row.type == GXSettingType::Text)
    return row.max == std::numeric_limits<int32_t>::max() ? "text" : "text, at most " + Number(row.max) + " bytes";
  if (row.type == GXSettingType::Flag) return "0 or 1";
  // Both bounds must be open to print "any". A row with min 0 and the largest max prints both
  // numbers.
  if (row.min == std::numeric_limits<int32_t>::min() && row.max == std::numeric_limits<int32_t>::max()) return "any";
  return Number(row.min) + " – " + Number(row.max);
}

// Joins two independent facts about a 0. With kZeroDefault and the meaning "no limit" the cell
// reads "the default: no limit"; with one of them it holds that one alone, and with neither it is
// empty.
std::string ZeroOf(const GXSettingRow& row) {
  if (row.type == GXSettingType::Text) return "";
  std::string out = row.zero == kZeroDefault ? "the default" : "";
  if (row.zeroMeans) out += (out.empty() ? "" : ": ") + std::string(row.zeroMeans);
  return out;
}

const char* EffectOf(const GXSettingRow& row) {
  switch (row.effect) {
    case GXSettingEffect::Start: return "restart";
    case GXSettingEffect::Reload: return "reload (10) or restart";
    case GXSettingEffect::Set: return "at once when set (100); reload";
    case GXSettingEffect::EachUse: return "next use";
  }
  // Reached only by a value outside the four cases. The switch has no default, so a compiler can
  // warn when a new effect is left out.
  return "";
}

// The path is optional, null or empty. Path "A" and name "B" give A\B in code marks, where
// Markdown shows a backslash as it is; that is why Cell is not applied.
std::string KeyOf(const GXSettingRow& row) {
  std::string key = row.path && row.path[0] ? std::string(row.path) + "\\" : "";
  return "`" + key + row.name + "`";
}

void WriteModule(std::ostringstream& out, const GXReferenceModule& module) {
  out << "### " << Cell(module.name) << "\n\n";
  if (module.about && module.about[0]) out << Cell(module.about) << "\n\n";
  // A table with no rows is left out entirely, with its header, so a module with commands alone
  // shows just those.
  if (!module.settings.empty()) {
    out << "| Setting | Default | Range | A 0 | Takes effect | Id | What it does |\n";
    out << "|---|---|---|---|---|---|---|\n";
    // Cells follow the column order of the header above, so a new column needs a change in the
    // header, the dashes and here. An adminId of 0 means the setting has no id and leaves the cell
    // blank.
    for (const GXSettingRow& row : module.settings)
      out << "| " << KeyOf(row) << " | " << DefaultOf(row) << " | " << RangeOf(row) << " | " << Cell(ZeroOf(row))
          << " | " << EffectOf(row) << " | " << (row.adminId ? Number(row.adminId) : "") << " | "
          << Cell(row.description) << " |\n";
    // The blank line ends the table; without it the next line could be taken as a further row.
    out << "\n";
  }
  if (!module.commands.empty()) {
    out << "| Command | Flag | Name | What it does |\n|---|---|---|---|\n";
    for (const GXCommandRow& command : module.commands)
      out << "| " << command.id << " | " << (command.specific ? "specific" : "general") << " | " << Cell(command.name)
          << " | " << Cell(command.description) << " |\n";
    out << "\n";
  }
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  // A blank text must return here, since substr with npos as its start would throw. The carriage
  // return counts as blank, so lines with Windows endings are recognised too.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// "0x" and up to 8 hex digits at the start of `text`; false otherwise.
bool LeadingId(std::string_view text, uint32_t* id) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  const char* begin = text.data() + 2;
  // Two characters for the prefix plus at most 8 digits make 10, so the value always fits 32 bits.
  // A ninth digit is left unread, not refused.
  const char* end = text.data() + std::min<size_t>(text.size(), 10);
  // from_chars takes no "0x" itself, hence the start after it. It stops at the first character
  // that is no hex digit: "0x1F rest" gives 31. On failure *id keeps its old value.
  auto [at, ec] = std::from_chars(begin, end, *id, 16);
  return ec == std::errc() && at != begin;
}

template <class Line>
void ForEachLine(std::string_view text, Line line) {
  // Lines are passed without their line feed, empty ones included. A last line without one still
  // counts, and a final line feed adds no empty line: "a\n\nb\n" gives "a", "" and "b". The views
  // point into `text`.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

std::string Hex(uint32_t id) {
  char text[16];
  // Padded to 8 digits, so 31 prints as 0x0000001F; 10 characters and the zero fit the array.
  std::snprintf(text, sizeof text, "0x%08X", id);
  return text;
}

// A file that cannot be opened reads as empty, so a document that does not exist yet is built from
// nothing instead of failing.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string GXRenderSettings(std::span<const GXReferenceModule> modules) {
  std::ostringstream out;
  const char* group = nullptr;
  for (const GXReferenceModule& module : modules) {
    // Compares the characters, not the pointers, as equal literals need not share an address. The
    // null test makes the first module open a group.
    if (!group || std::string_view(group) != module.group) {
      group = module.group;
      out << "## " << Cell(group) << "\n\n";
    }
    WriteModule(out, module);
  }
  return out.str();
}

// Reads one message per line, an id, a tab and the text. Lines starting with "#:" are advice for
// the message above them, and the first other "#" line that is not blank gives the title. Lines of
// any other form are skipped without an error.
GXReferenceMessages GXReadMessageDatabase(std::string name, std::string_view text) {
  GXReferenceMessages db{std::move(name), {}, {}};
  ForEachLine(text, [&](std::string_view line) {
    const std::string trimmed = Trim(line);
    // Must be tested before the plain "#", which would match these lines too and lose the advice.
    if (trimmed.rfind("#:", 0) == 0) {
      // Advice ahead of the first message has nothing to belong to and is dropped. Several advice
      // lines are joined with one space each.
      if (!db.messages.empty()) {
        std::string& advice = db.messages.back().advice;
        advice += (advice.empty() ? "" : " ") + Trim(std::string_view(trimmed).substr(2));
      }
      return;
    }
    if (trimmed.rfind('#', 0) == 0) {
      if (db.title.empty()) db.title = Trim(std::string_view(trimmed).substr(1));
      return;
    }
    uint32_t id = 0;
    const size_t tab = line.find('\t');
    // Works on the untrimmed line, so the id must start in the first column; an indented one is
    // skipped.
    if (tab == std::string_view::npos || !LeadingId(line.substr(0, tab), &id)) return;
    db.messages.push_back({id, std::string(line.substr(tab + 1)), {}});
  });
  return db;
}

// Makes a database from the constants of a header, with the comment behind each as its message.
// The advice comes from a second text in the message file format, where the text of a row is the
// advice for its id.
GXReferenceMessages GXReadResultCodes(std::string_view header, std::string_view advice) {
  GXReferenceMessages db{"gx/results.h", "Codes of the framework, shared by every module (facility 0x24 and others)", {}};
  const GXReferenceMessages told = GXReadMessageDatabase("advice", advice);
  ForEachLine(header, [&](std::string_view line) {
    const std::string trimmed = Trim(line);
    // Only constants declared at the start of a line count; the 18 used below is the length of
    // this prefix.
    if (trimmed.rfind("constexpr HRESULT ", 0) != 0) return;
    const size_t equals = trimmed.find("= 0x");
    const size_t comment = trimmed.find("//");
    uint32_t id = 0;
    // Both the hex value and the comment are required. equals + 2 skips "= ", so that LeadingId
    // starts at "0x". The line "constexpr HRESULT A = 0x10;  // Bad call" gives id 16 and the text
    // "Bad call (A)".
    if (equals == std::string::npos || comment == std::string::npos ||
        !LeadingId(std::string_view(trimmed).substr(equals + 2), &id))
      return;
    const std::string name = Trim(std::string_view(trimmed).substr(18, equals - 18));
    GXReferenceMessage message{id, Trim(std::string_view(trimmed).substr(comment + 2)) + " (" + name + ")", {}};
    for (const GXReferenceMessage& said : told.messages)
      if (said.id == id) message.advice = said.text;
    db.messages.push_back(std::move(message));
  });
  return db;
}

std::string GXRenderMessages(std::span<const GXReferenceMessages> databases) {
  std::ostringstream out;
  for (const GXReferenceMessages& db : databases) {
    out << "## " << Cell(db.name) << "\n\n";
    if (!db.title.empty()) out << Cell(db.title) << "\n\n";
    // Written even for a database without messages, which then shows a table with a header alone.
    out << "| Id | Message | What to do |\n|---|---|---|\n";
    for (const GXReferenceMessage& m : db.messages)
      out << "| " << Hex(m.id) << " | " << Cell(m.text) << " | " << Cell(m.advice) << " |\n";
    out << "\n";
  }
  return out.str();
}

// Keeps the document up to and including the first marker and puts the generated text in place of
// the rest. Applying it again to its own result with the same generated text changes nothing,
// which lets the check mode compare a written file with a fresh rendering.
std::string GXWithGenerated(std::string_view document, std::string_view generated) {
  std::string out;
  const size_t at = document.find(kGeneratedMarker);
  if (at == std::string_view::npos) {
    out = std::string(document);
    // Without a marker one is added after a blank line: "Intro" becomes "Intro", an empty line,
    // the marker and then the generated text. The line feed is added only where the document lacks
    // it.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += "\n";
    out += kGeneratedMarker;
  } else {
    out = std::string(document.substr(0, at + kGeneratedMarker.size()));
  }
  out += "\n";
  out += generated;
  return out;
}

std::vector<GXReferenceDocument> GXMakeReference(const std::filesystem::path& sourceRoot) {
  std::vector<std::filesystem::path> msgFiles;
  for (const char* top : {"core", "platform"}) {
    // Errors go into `ec` instead of being thrown: a top directory that is missing adds no files,
    // and an error on the way ends the walk of that directory.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(sourceRoot / top, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      const std::string leaf = it->path().filename().string();
      if (it->is_directory() && (leaf == "tests" || leaf == "build")) {
        // Stops the iterator from descending; the increment that follows `continue` then moves to
        // the next sibling, so message files below tests and build stay out.
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && it->path().extension() == ".msg") msgFiles.push_back(it->path());
    }
  }
  // Directory order is not specified, so without sorting the document could differ between
  // machines. File names come first, and the full path settles equal names in different
  // directories.
  std::sort(msgFiles.begin(), msgFiles.end(), [](const auto& a, const auto& b) {
    return a.filename() != b.filename() ? a.filename() < b.filename() : a < b;
  });
  std::vector<GXReferenceMessages> databases;
  // The framework's codes go in before the loop below, so they lead the document whatever the
  // other files are called.
  databases.push_back(GXReadResultCodes(ReadFile(sourceRoot / "core/include/gx/results.h"),
                                        ReadFile(sourceRoot / "core/tools/reference/framework_advice.txt")));
  for (const auto& file : msgFiles)
    databases.push_back(GXReadMessageDatabase(file.stem().string(), ReadFile(file)));

  const std::filesystem::path configuration = sourceRoot / "docs/configuration.md";
  const std::filesystem::path messages = sourceRoot / "docs/messages.md";
  // Each document is read from disk here for the part above its marker, and nothing is written.
  return {
      {configuration, GXWithGenerated(ReadFile(configuration), GXRenderSettings(GXReferenceModules()))},
      {messages, GXWithGenerated(ReadFile(messages), GXRenderMessages(databases))},
  };
}
