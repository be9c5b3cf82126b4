// TParser: the input side of the parser and its diagnostics. It runs the
// preprocessor over each input file (after rewriting its imports when asked),
// feeds the scanner line by line while taking line directives and import
// markers out of the text, keeps the current file, line, source line and
// token, and reports and counts errors and warnings per input file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/atoms.h"
#include "base/file_helpers.h"
#include "base/gx_string.h"
#include "diag/messages.h"
#include "diag/ytoken.h"

namespace tidl {

enum MsgType { MSG_WARNING = 0, MSG_ERROR = 1 };

// The value of the current token: its text as written, and its number for a
// number token.
struct TokenValue {
  std::string text;
  int64_t number = 0;  // an integer literal's value
  int scalarIndex = -1;  // for a keyword that names a scalar type alone
};

// The parser is an atom table: building it makes the thread's string pool
// and interning table (base/atoms.h).
class TParser : public AtomTable {
 public:
  // More errors than this in one file abandon it.
  static constexpr int kMaxErrors = 10;

  TParser();
  ~TParser() override;
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  // Preprocesses the input file and makes the result the scanner's input.
  // False when the file cannot be read; a failing preprocessor is reported
  // (0x80390030) and throws the error token. No temporary file outlives it.
  virtual bool SetFile(const char* name);
  // The preprocessor's argument vector for `input`: TIDL_CPP's words, or
  // "cpp -ffreestanding", then the -D and -I switches, then `extra`, then the
  // file.
  std::vector<std::string> PreparePreprocessCmd(const std::string& input,
                                                const std::vector<std::string>& extra = {}) const;
  // Back to the state after construction (counts, line, names, input).
  virtual void Reset();

  virtual int NumErrors() { return m_numErrors; }
  virtual int NumWarnings() { return m_numWarnings; }
  virtual unsigned GetLineNumber() { return m_lineNo; }
  // Called by the scanner for every newline it consumes.
  unsigned IncrementLineNumber();
  // Line and current file name, as a line directive sets them.
  void SetLineNo(unsigned number, std::string name);
  // The current input file as the last line directive named it; null before
  // the first file.
  const char* GetCurrentFileName() const { return m_hasFile ? m_fileName.c_str() : nullptr; }
  // The same name as the text every element read from the file shares
  // (SharedFileName); null before the first file or for an empty name.
  const GXString* GetSharedFileName() {
    if (!m_hasFile) return nullptr;
    if (!m_sharedFileName) m_sharedFileName = SharedFileName(m_fileName.c_str());
    return m_sharedFileName;
  }
  // The input file as SetFile was given it; empty before one was set, after
  // a failed SetFile and after Reset.
  const std::string& GetInputFileName() const { return m_inputName; }
  // Whether there is an input to read: false before the first, after a
  // failed SetFile and after Reset.
  bool HasInput() const { return m_hasInput; }
  // The current file name without its directory and its last extension.
  GXString GetCurrentFileNameBase() const;
  // Both counts back to 0, before each input file.
  void ResetCounts();

  // The scanner's input: the next line of text (or the next piece of a line
  // longer than maxSize - 1) in `buffer`; *count 0 at the end of the input.
  void yyinput(char* buffer, int* count, int maxSize);
  // The next token of the current input (0 at its end).
  virtual int yylex();
  // The current token's keyword, or _IDENT for a name.
  int LookUpKeyWord();
  bool SawEOF() const { return m_sawEOF; }
  void SetTokenText(const char* text, size_t length);
  void SetTokenNumber(int64_t number) { m_token.number = number; }
  const TokenValue& CurrentToken() const { return m_token; }
  const std::string& CurrentSourceLine() const { return m_sourceLine; }

  // Brace and parenthesis depths, kept by the scanner.
  void IncrementCB() { ++m_braceDepth; }
  void DecrementCB() { --m_braceDepth; }
  void IncrementPRN() { ++m_parenDepth; }
  void DecrementPRN() { --m_parenDepth; }
  int BraceDepth() const { return m_braceDepth; }
  int ParenDepth() const { return m_parenDepth; }

  // Imports. An import line starts (after blanks) with "import" and holds a
  // double quote; marker lines start with "ImportBegin " or "ImportEnd ".
  static bool IsImportLine(std::string_view line);
  // A marker line: `name` gets the text after the mark up to and including
  // the next double quote, `kind` 1 for a begin mark, 0 for an end mark.
  static bool IsImportLine(std::string_view line, std::string& name, int& kind);
  // The replacement of one import line: the three marker and include lines,
  // or "// " and the rest for "wtypes.idl" and for a file already imported.
  std::string Import2Include(std::string_view line);
  // Whether the quoted name that starts `rest` was not imported yet.
  bool IsUniqueImportFile(std::string_view rest) const;
  // Whether any line of the text is an import line.
  static bool MoreImportFiles(std::string_view text);
  // The text with every import line replaced.
  std::string ExpandImportStatement(std::string_view text);
  bool IsInsideImportFile() const { return !m_importStack.empty(); }
  // The innermost imported file being read (without its quotes); null while
  // the main input file is read.
  const GXString* GetImportFileName() const;
  void SetImportFileName(const std::string& quotedName);
  bool RemoveFromImportFileList(const std::string& quotedName);
  // Forgets which files were expanded already: the next import of any of
  // them is expanded again.
  void ForgetImportedFiles() { m_importedFiles.clear(); }
  void RemoveAllFromImportFileList() { m_importStack.clear(); }

  // A grammar error: `text` + " at " + the current token, as an error.
  void yyerror(const char* text);
  // Reports one message of `type` (MsgType) at the current line minus
  // `lineOffset` and counts it.
  void yyerror2(int type, const char* text, int lineOffset);
  // Counts one message; the eleventh error reports 0x80390013 and abandons
  // the file: outside the grammar by throwing the error token, inside it by
  // ending the input, so that the grammar frees what it holds (the syntax
  // phase then throws). Answers 0.
  int RegisterError(int type);
  // Whether the eleventh error has abandoned the current file; later
  // reports are dropped.
  bool Abandoned() const { return m_abandoned; }
  // While set, the eleventh error ends the input instead of throwing.
  void SetInGrammar(bool inGrammar) { m_inGrammar = inGrammar; }
  // Kinds 1 and 2 print message 0x8039000E with the number.
  void yymessage(int kind, long number);
  // Writes the current source line to standard error, control characters as
  // '?', and under it a caret line marking [begin, end) when both lie in it.
  void print_pos(const char* begin, const char* end);
  // Formats message `id` into the error token and prints or logs it; neither
  // counts nor throws.
  void LogMessage(IGXEventLog* log, IGXMsgDB* db, unsigned long id, long severity, unsigned long flag,
                  const MsgArgs& args = {});
  // A file named by an import of the top-level input (its quoted form).
  virtual int AddTopLevelImportFile(const GXString& name);

  GXString* GetDocument() { return &m_document; }
  void SetDocument(const char* text) { m_document = text; }
  void AppendDocument(const char* text) { m_document.concat(text); }

  C_YaccToken& ErrorToken() { return m_errorToken; }

 protected:
  // Makes `text` (preprocessed) the input; the scanner restarts at line 1.
  void StartInput(std::string text);

  // The input state.
  std::string m_fileName;
  std::string m_inputName;
  const GXString* m_sharedFileName = nullptr;  // looked up again after each change of m_fileName
  bool m_hasFile = false;
  unsigned m_lineNo = 0;
  std::string m_sourceLine;  // the current line of the input
  TokenValue m_token;

 private:
  // Runs the preprocessor over `input` into `output`; reports and throws
  // when it fails.
  void Preprocess(const std::string& input, const std::string& output, const std::string& errors,
                  const std::vector<std::string>& extra);
  // Takes a line directive or an import marker out of the stream; false for
  // a line to deliver.
  bool ConsumeControlLine(std::string_view line);

  // The scanner reads one character past a newline before it acts on it, so
  // the lines after it (and the line directives among them) are taken in
  // before that newline is counted. A directive taken in then waits here and
  // replaces the count of that newline.
  struct PendingDirective {
    bool set = false;
    unsigned number = 0;
    std::string name;
  };

  struct ImportEntry {
    std::string quoted;  // as the marker names it, quotes included
    GXString plain;      // without the quotes
  };

  int m_numErrors = 0;
  int m_numWarnings = 0;
  bool m_abandoned = false;
  bool m_inGrammar = false;
  int m_braceDepth = 0;
  int m_parenDepth = 0;
  bool m_sawEOF = true;
  std::string m_input;      // the preprocessed text being read
  bool m_hasInput = false;  // an input was started (and not dropped by Reset or a failed SetFile)
  size_t m_inputPos = 0;    // where the next line starts
  size_t m_linePos = 0;     // in a line longer than a buffer: the next piece
  bool m_newlineDelivered = false;  // the last piece handed out ended a line
  PendingDirective m_pending;
  std::vector<ImportEntry> m_importStack;
  std::vector<std::string> m_importedFiles;  // quoted names already expanded
  GXString m_document;
  C_YaccToken m_errorToken;
};

}  // namespace tidl
