// The input side of TParser: preprocessing a file into memory and feeding
// its lines to the scanner.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/session.h"
#include "base/file_helpers.h"
#include "parse/line_text.h"
#include "parse/preprocessor.h"
#include "parse/tparser.h"
#include "scan/scanner.h"

namespace tidl {
namespace {

// The whole file; false on a read error.
bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // Inserting an empty file's buffer sets the fail state of `buffer`, not of `in`, so an empty
  // file still answers true with an empty text.
  if (in.bad()) return false;
  text = std::move(buffer).str();
  return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The flush brings out a write error still waiting in the stream's buffer, so that the state
  // answered below includes it.
  out.flush();
  return static_cast<bool>(out);
}

// The file name of a line directive: the text between the first double quote
// and the closing one, with the preprocessor's escapes (\\, \", \ooo) undone.
std::string DirectiveName(std::string_view rest) {
  auto open = rest.find('"');
  if (open == std::string_view::npos) return {};
  std::string name;
  for (size_t i = open + 1; i < rest.size() && rest[i] != '"' && rest[i] != '\n'; ++i) {
    char c = rest[i];
    if (c == '\\' && i + 1 < rest.size()) {
      // Up to three octal digits make one byte: \040 gives 0, then 4, then 4 * 8 + 0 = 32, a
      // space. Stepping back to j - 1 lets the loop's own ++i land on the first character after
      // the escape.
      char next = rest[i + 1];
      if (next >= '0' && next <= '7') {
        int value = 0;
        size_t j = i + 1;
        for (int n = 0; n < 3 && j < rest.size() && rest[j] >= '0' && rest[j] <= '7'; ++n, ++j) {
          value = value * 8 + (rest[j] - '0');
        }
        name += static_cast<char>(value);
        i = j - 1;
        continue;
      }
      c = next;
      ++i;
    }
    name += c;
  }
  return name;
}

}  // namespace

// The words go in a fixed order: the command, the session's preprocessor switches, `extra`, and
// the input file last. An empty TIDL_CPP counts as unset.
std::vector<std::string> TParser::PreparePreprocessCmd(const std::string& input,
                                                       const std::vector<std::string>& extra) const {
  const char* command = std::getenv("TIDL_CPP");
  std::vector<std::string> argv = SplitWords(command && *command ? command : "cpp -ffreestanding");
  GlobalSwitches* switches = Session::Current().switches.get();
  if (switches && switches->hasPreprocessorSwitches) {
    argv.insert(argv.end(), switches->preprocessorItems.begin(), switches->preprocessorItems.end());
  }
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(input);
  return argv;
}

// Comes back normally with status 0; a positive status is logged as a warning and then ends the
// call by throwing a pointer to m_errorToken, so a handler has to catch the pointer.
void TParser::Preprocess(const std::string& input, const std::string& output, const std::string& errors,
                         const std::vector<std::string>& extra) {
  std::vector<std::string> argv = PreparePreprocessCmd(input, extra);
  std::string failure;
  int status = RunProgram(argv, output, errors, failure);
  if (status < 0) {
    m_errorToken.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_CANNOT_RUN_PREPROCESSOR, TIDL_SEV_ERROR, 0,
                            {argv[0], failure});
  }
  if (status == 0) return;
  // The error output as one text, its lines joined; a line that is part of
  // the output file's name is left out.
  std::string text;
  ReadWholeFile(errors, text);
  std::string joined;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // An empty line is found at position 0 of any name, so blank lines drop out here as well.
    if (output.find(line) == std::string::npos) joined += line;
  }
  LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_PREPROCESSOR, TIDL_SEV_WARNING, 0, {joined});
  throw &m_errorToken;
}

// Runs the preprocessor once over the file and, when imports are to be expanded and the result has
// some, a second time over the rewritten text. m_hasInput turns true only in StartInput at the
// end, so an exception on the way leaves the parser without input.
bool TParser::SetFile(const char* name) {
  // A file that cannot be read leaves no input behind: the syntax phase
  // then answers that there is none, not the previous file's text.
  m_inputName.clear();
  m_hasFile = false;
  m_fileName.clear();
  m_sharedFileName = nullptr;
  m_hasInput = false;
  m_input.clear();
  m_inputPos = m_linePos = 0;
  if (!name) return false;
  std::error_code ec;
  // Opening a directory for reading can succeed on POSIX systems, hence the separate test; with
  // `ec` it answers false instead of throwing.
  if (std::filesystem::is_directory(name, ec) || !std::ifstream(name)) return false;
  m_inputName = name;
  m_fileName = name;
  m_sharedFileName = nullptr;
  m_hasFile = true;
  PrivateTempDir dir;
  std::string output = dir.NewFile("out");
  std::string errors = dir.NewFile("err");
  if (output.empty() || errors.empty()) {
    m_errorToken.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_TEMP_FILES, TIDL_SEV_ERROR, 0,
                            {getTempDir(), dir.failure()});
  }
  Preprocess(name, output, errors, {});
  std::string text;
  if (!ReadWholeFile(output, text)) {
    m_errorToken.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_READ_ERROR, TIDL_SEV_ERROR, 0);
  }
  GlobalSwitches* switches = Session::Current().switches.get();
  if (switches && switches->expandImports && MoreImportFiles(text)) {
    // The input file counts as imported: a file that imports itself reads
    // itself once.
    for (const std::string& own : {std::string(name), std::filesystem::path(name).filename().string()}) {
      std::string quoted = "\"" + own + "\"";
      if (std::find(m_importedFiles.begin(), m_importedFiles.end(), quoted) == m_importedFiles.end())
        m_importedFiles.push_back(quoted);
    }
    std::string expanded = dir.NewFile("expanded");
    if (expanded.empty() || !WriteWholeFile(expanded, ExpandImportStatement(text))) {
      m_errorToken.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_TEMP_FILES, TIDL_SEV_ERROR, 0,
                              {dir.path(), dir.failure()});
    }
    // The includes name files beside the input, not beside the expanded copy.
    std::string home = std::filesystem::absolute(std::filesystem::path(name)).parent_path().string();
    Preprocess(expanded, output, errors, {"-iquote", home});
    if (!ReadWholeFile(output, text)) {
      m_errorToken.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_READ_ERROR, TIDL_SEV_ERROR, 0);
    }
  }
  StartInput(std::move(text));
  return true;
}

void TParser::StartInput(std::string text) {
  m_hasInput = true;
  m_input = std::move(text);
  m_inputPos = 0;
  m_linePos = 0;
  m_newlineDelivered = false;
  m_pending = {};
  m_lineNo = 1;
  m_sawEOF = true;
  m_sourceLine.clear();
  m_token = {};
  m_importStack.clear();
  RestartScanner();
}

// m_importedFiles is left alone: OMLParser::Reset decides whether those names are forgotten.
void TParser::Reset() {
  m_numErrors = m_numWarnings = 0;
  m_abandoned = false;
  m_braceDepth = m_parenDepth = 0;
  m_lineNo = 0;
  m_fileName.clear();
  m_inputName.clear();
  m_hasInput = false;
  m_sharedFileName = nullptr;
  m_hasFile = false;
  m_input.clear();
  m_inputPos = m_linePos = 0;
  m_newlineDelivered = false;
  m_pending = {};
  m_sourceLine.clear();
  m_token = {};
  m_sawEOF = true;
  m_importStack.clear();
}

// m_sharedFileName goes back to null whenever m_fileName changes, so it cannot go on standing for
// the earlier file.
void TParser::SetLineNo(unsigned number, std::string name) {
  m_lineNo = number;
  m_fileName = std::move(name);
  m_sharedFileName = nullptr;
  m_hasFile = true;
}

// Only the last extension goes: src/a.b.idl gives a.b. The name follows line directives, so inside
// an included file it is that file's.
GXString TParser::GetCurrentFileNameBase() const {
  std::string base = std::filesystem::path(m_fileName).filename().string();
  auto dot = base.rfind('.');
  return GXString(dot == std::string::npos ? base : base.substr(0, dot));
}

bool TParser::ConsumeControlLine(std::string_view line) {
  if (auto directive = ParseLineDirective(line)) {
    unsigned number = directive->number;
    if (m_newlineDelivered) {
      m_pending = {true, number, DirectiveName(directive->rest)};
    } else {
      SetLineNo(number, DirectiveName(directive->rest));
    }
    return true;
  }
  std::string name;
  int kind = 0;
  if (!IsImportLine(line, name, kind)) return false;
  if (kind == 1) {
    // Has to be asked before SetImportFileName pushes the entry; afterwards the stack is never
    // empty and no import would count as top level.
    bool topLevel = m_importStack.empty();
    SetImportFileName(name);
    if (topLevel) AddTopLevelImportFile(GXString(name));
  } else {
    RemoveFromImportFileList(name);
  }
  return true;
}

// Hands out at most one source line per call, and a longer one in pieces: 10 bytes with maxSize 4
// go out as 4, 4 and 2. m_linePos is 0 exactly when the next line has to be fetched. Control lines
// are consumed on the way, and since a fetched line has at least one byte, a usable buffer gets a
// count of 0 only at the end of the input.
void TParser::yyinput(char* buffer, int* count, int maxSize) {
  *count = 0;
  if (!buffer || maxSize <= 0) return;
  if (m_linePos == 0) {
    for (;;) {
      if (m_inputPos >= m_input.size()) {
        m_sawEOF = true;
        return;
      }
      size_t end = m_input.find('\n', m_inputPos);
      end = end == std::string::npos ? m_input.size() : end + 1;
      std::string_view line(m_input.data() + m_inputPos, end - m_inputPos);
      m_inputPos = end;
      if (!ConsumeControlLine(line)) {
        m_sourceLine.assign(line);
        break;
      }
    }
  }
  m_sawEOF = false;
  size_t n = std::min(m_sourceLine.size() - m_linePos, static_cast<size_t>(maxSize));
  std::memcpy(buffer, m_sourceLine.data() + m_linePos, n);
  m_linePos += n;
  if (m_linePos >= m_sourceLine.size()) m_linePos = 0;
  // True only once the piece that ends the line has gone out; ConsumeControlLine relies on it to
  // tell whether a directive must wait.
  m_newlineDelivered = m_linePos == 0 && m_sourceLine.ends_with('\n');
  *count = static_cast<int>(n);
}

unsigned TParser::IncrementLineNumber() {
  if (!m_pending.set) return ++m_lineNo;
  SetLineNo(m_pending.number, std::move(m_pending.name));
  // Clearing the pending position sends the next newline back to plain counting.
  m_pending = {};
  return m_lineNo;
}

// An abandoned parse gets 0, the end-of-input token of yacc-style parsers, so the grammar stops
// without scanning further.
int TParser::yylex() { return m_abandoned ? 0 : ScanToken(*this); }

// Clears what the previous token left in the number and scalar index. It must run before
// LookUpKeyWord, which searches for this text and then sets the index.
void TParser::SetTokenText(const char* text, size_t length) {
  m_token.text.assign(text, length);
  m_token.number = 0;
  m_token.scalarIndex = -1;
}

}  // namespace tidl
