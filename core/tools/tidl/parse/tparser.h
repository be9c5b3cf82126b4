// TParser: the input side of the parser and its diagnostics. It knows the
// current file, line, source line and token, reports errors and warnings
// through the compiler's messages and counts them per input file.
#pragma once

#include <string>

#include "base/gx_string.h"
#include "diag/messages.h"
#include "diag/ytoken.h"

namespace tidl {

enum MsgType { MSG_WARNING = 0, MSG_ERROR = 1 };

class TParser {
 public:
  // More errors than this in one file abandon it.
  static constexpr int kMaxErrors = 10;

  TParser();
  virtual ~TParser();
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  // Prepares one input file for reading; false when it cannot be read.
  virtual bool SetFile(const char* name);
  virtual int NumErrors() { return m_numErrors; }
  virtual int NumWarnings() { return m_numWarnings; }
  virtual unsigned GetLineNumber() { return m_lineNo; }
  // The current input file, null before the first.
  const char* GetCurrentFileName() const { return m_hasFile ? m_fileName.c_str() : nullptr; }
  // The current file name up to its last '.'.
  GXString GetCurrentFileNameBase() const;
  // The innermost imported file being read; null while the main file is read.
  const GXString* GetImportFileName() const { return nullptr; }

  // Both counts back to 0, before each input file.
  void ResetCounts();

  // A grammar error: `text` + " at " + the current token, as an error.
  void yyerror(const char* text);
  // Reports one message of `type` (MsgType) at the current line minus
  // `lineOffset` and counts it.
  void yyerror2(int type, const char* text, int lineOffset);
  // Counts one message; the eleventh error reports 0x80390013 and throws the
  // error token, which abandons the file. Answers 0.
  int RegisterError(int type);
  // Kinds 1 and 2 print message 0x8039000E with the number.
  void yymessage(int kind, long number);
  // Writes the current source line to standard error, control characters as
  // '?', and under it a caret line marking [begin, end) when both lie in it.
  void print_pos(const char* begin, const char* end);
  // Formats message `id` into the error token and prints or logs it; neither
  // counts nor throws.
  void LogMessage(IGXEventLog* log, IGXMsgDB* db, unsigned long id, long severity, unsigned long flag,
                  const MsgArgs& args = {});
  virtual int AddTopLevelImportFile(GXString* name);

  GXString* GetDocument() { return &m_document; }
  void SetDocument(const char* text) { m_document = text; }
  void AppendDocument(const char* text) { m_document.concat(text); }

  C_YaccToken& ErrorToken() { return m_errorToken; }

 protected:
  // The input state, filled by the reader.
  std::string m_fileName;
  bool m_hasFile = false;
  unsigned m_lineNo = 0;
  std::string m_sourceLine;  // the current line of the input
  std::string m_tokenText;   // the text of the current token

 private:
  int m_numErrors = 0;
  int m_numWarnings = 0;
  GXString m_document;
  C_YaccToken m_errorToken;
};

}  // namespace tidl
