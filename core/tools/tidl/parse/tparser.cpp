/*
 * Formats, prints and counts the parser's diagnostics. yyerror adds the current token and hands
 * over to yyerror2, which logs through LogMessage and then counts through RegisterError. Once the
 * errors exceed kMaxErrors the file is abandoned and yyerror2 drops further reports; ResetCounts
 * clears that state.
 */
#include "parse/tparser.h"

#include <cctype>
#include <iostream>

#include "driver/session.h"

namespace tidl {

TParser::TParser() = default;
TParser::~TParser() = default;

void TParser::ResetCounts() {
  m_numErrors = 0;
  m_numWarnings = 0;
  m_abandoned = false;
}

void TParser::yyerror(const char* text) {
  std::string message = text ? text : "";
  message += " at ";
  message += m_token.text;
  yyerror2(MSG_ERROR, message.c_str(), 0);
}

void TParser::yyerror2(int type, const char* text, int lineOffset) {
  if (m_abandoned) return;
  long line = static_cast<long>(m_lineNo) - lineOffset;
  std::string_view message = text ? text : "";
  std::string_view source = m_sourceLine;
  if (source.ends_with('\n')) source.remove_suffix(1);
  std::string sourceText(source);
  const char* file = m_fileName.c_str();
  if (type == MSG_ERROR || message.starts_with("syntax error")) {
    LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_ERROR, TIDL_SEV_ERROR, 0, {file, line, text, sourceText});
  } else {
    LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_WARNING, TIDL_SEV_INFO, 0, {file, line, text});
  }
  // Counting comes last because RegisterError may throw, and the message must be out by then.
  RegisterError(type);
}

int TParser::RegisterError(int type) {
  if (type == MSG_WARNING) {
    ++m_numWarnings;
  } else if (type == MSG_ERROR) {
    ++m_numErrors;
  } else {
    InternalCompilerError();
  }
  if (m_numErrors > kMaxErrors && !m_abandoned) {
    LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_TOO_MANY_ERRORS, TIDL_SEV_ERROR, 0);
    m_abandoned = true;
    // The thrown pointer refers to a member, so the parser must outlive the handler's use of it.
    if (!m_inGrammar) throw &m_errorToken;
  }
  return 0;
}

void TParser::yymessage(int kind, long number) {
  if (kind != 1 && kind != 2) return;
  if (m_errorToken.SetErrorMsg(g_pMsgDB(), TIDL_MSG_PARSER_MESSAGE, TIDL_SEV_WARNING, 0, {number})) {
    GXPrint(m_errorToken.GetErrorMessage(0).c_str());
  }
}

void TParser::print_pos(const char* begin, const char* end) {
  if (!begin) return;
  std::string_view line = m_sourceLine;
  line = line.substr(0, line.find('\n'));
  std::string shown;
  // isprint is undefined for negative values other than EOF, hence the cast.
  for (char c : line) shown += (std::isprint(static_cast<unsigned char>(c)) || c == '\t') ? c : '?';
  std::cerr << shown << '\n';
  if (!end) return;
  const char* first = m_sourceLine.data();
  const char* last = first + m_sourceLine.size();
  // Pointers outside m_sourceLine leave the marker empty, which puts the caret in the first
  // column.
  bool inLine = begin >= first && begin <= last && end >= first && end <= last;
  std::string marker;
  if (inLine) {
    // One blank per character puts the caret under end when begin is the line's start; tabs are
    // repeated so that both lines expand alike.
    for (const char* p = begin; p < end; ++p) marker += (*p == '\t') ? '\t' : ' ';
  }
  std::cerr << marker << "^\n" << std::flush;
}

void TParser::LogMessage(IGXEventLog* log, IGXMsgDB*, unsigned long id, long severity, unsigned long flag,
                         const MsgArgs& args) {
  // When SetErrorMsg answers false nothing is written, yet yyerror2 still counts the message.
  if (!m_errorToken.SetErrorMsg(g_pMsgDB(), id, severity, flag, args)) return;
  GXString text = m_errorToken.GetErrorMessage(0);
  if (log) {
    log->WriteLog(severity, flag, text.c_str());
  } else {
    GXPrint(text.c_str());
  }
}

int TParser::AddTopLevelImportFile(const GXString&) { return 0; }

}  // namespace tidl
