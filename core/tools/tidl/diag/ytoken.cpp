/*
 * Gives each parsed element its place in the source, its document text and its last error, and
 * turns failures into exceptions. The constructor takes file and line from the active session's
 * parser. SetErrorMsg formats a message into the element, GetErrorMessage puts the place in front,
 * and LogMessage and Fail throw the element itself, so whoever catches it can ask it what went
 * wrong.
 */
#include "diag/ytoken.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "diag/pretty_print.h"
#include "driver/session.h"
#include "driver/switches.h"
#include "parse/oml_parser.h"

namespace tidl {

GXString C_YaccToken::m_className{"C_ErrorToken"};
GXString C_YaccToken::m_name{""};
GXString C_YaccToken::m_unknownErrorMsg{"Unknown Error"};

void TIDL_ASSERT(bool condition, const char* file, unsigned line) {
  if (!condition) InternalCompilerError(file, line);
}

// Only the last part of the path is shown: a/b/lexer.cpp and 120 give "[lexer.cpp:120] : Internal
// compiler error".
void InternalCompilerError(const char* file, unsigned line) {
  std::cerr << "Internal compiler error" << std::flush;
  std::string unit = std::filesystem::path(file ? file : "").filename().string();
  throw InternalError("[" + unit + ":" + std::to_string(line) + "] : Internal compiler error");
}

namespace {

// The file of an element made without one (kept for the process, as the
// shared file names are).
const GXString* NoFile() {
  static const GXString* none = new GXString;
  return none;
}

}  // namespace

// m_fileName is borrowed and is never null: without a parser or a shared name it points to the
// empty NoFile string, so GetErrorMessage can dereference it unchecked.
C_YaccToken::C_YaccToken() : m_fileName(NoFile()) {
  if (Session* session = Session::Active(); session && session->parser) {
    m_lineNo = session->parser->GetLineNumber();
    if (const GXString* file = session->parser->GetSharedFileName()) m_fileName = file;
  }
}

// The copy shares the file name and gets its own document text; a stored error message is not
// carried over.
C_YaccToken::C_YaccToken(const C_YaccToken& other)
    : m_fileName(other.m_fileName),
      m_document(other.m_document ? std::make_unique<GXString>(*other.m_document) : nullptr),
      m_lineNo(other.m_lineNo),
      m_cloned(other.m_cloned) {}

void TellGone(const void* element) {
  Session* session = Session::Active();
  if (session && session->tokenGone) session->tokenGone(session->tokenGoneListener, element);
}

// The derived parts are already destroyed here, so the listener may use the address as a key but
// must not call into the element.
C_YaccToken::~C_YaccToken() { TellGone(this); }

GXString* C_YaccToken::GetClassName() { return &m_className; }
GXString* C_YaccToken::GetName() { return &m_name; }
// The shared name is handed out as the interface has always had it; no
// caller writes through it.
GXString* C_YaccToken::GetFileName() { return const_cast<GXString*>(m_fileName); }
unsigned C_YaccToken::GetLineNo() { return m_lineNo; }

GXString C_YaccToken::GetErrorMessage() {
  GXString text = GetErrorMessage(m_errorIndex);
  GXString result;
  if (!m_fileName->empty()) result.concat(*m_fileName).concat(" (").concat(m_lineNo).concat("): ");
  result.concat(text);
  return result;
}

// One message is held, under index 0; any other index, or no message yet, gives the unknown-error
// text.
GXString C_YaccToken::GetErrorMessage(int index) {
  if (index == 0 && m_errorMessage) return *m_errorMessage;
  return m_unknownErrorMsg;
}

void C_YaccToken::SetErrorMessage(GXString message) {
  m_errorMessage = std::make_unique<GXString>(std::move(message));
  m_errorIndex = 0;
}

GXString* C_YaccToken::GetDocument() { return m_document.get(); }
void C_YaccToken::SetDocument(std::unique_ptr<GXString> document) { m_document = std::move(document); }

// Passes views into m_document, valid only while it is unchanged. A closing newline yields one
// more, empty piece: "a\nb\n" gives "a", "b" and "".
template <class Fn>
void C_YaccToken::ForEachDocumentLine(Fn line) {
  if (!m_document) return;
  std::string_view rest = m_document->str();
  for (;;) {
    auto at = rest.find('\n');
    line(rest.substr(0, at));
    if (at == std::string_view::npos) return;
    rest.remove_prefix(at + 1);
  }
}

void C_YaccToken::GenComment(std::ostream& out) {
  ForEachDocumentLine([&](std::string_view piece) {
    out << indent().Text() << "cpp_quote(\"" << piece << "\");\n";
  });
}

void C_YaccToken::GenDocument(std::ostream& out) {
  bool tet = theSwitches()->tetMode;
  ForEachDocumentLine([&](std::string_view piece) {
    out << indent().Text();
    // In this mode "note" becomes "// note", while a line that already starts with // stays as it
    // is.
    if (tet && !piece.starts_with("//")) out << "// ";
    out << piece << '\n';
  });
}

char C_YaccToken::IsCloned() { return m_cloned; }
void C_YaccToken::SetCloned(char cloned) { m_cloned = cloned; }

// A nonzero flag puts prefix and decimal number in front: 0x8039001E gives "TIDL-030: ". On
// failure the earlier message stays. Past the format call db cannot be null, since
// FormatTidlMessage refuses that.
bool C_YaccToken::SetErrorMsg(IGXMsgDB* db, unsigned long id, long, unsigned long flag, const MsgArgs& args) {
  std::string body;
  const char* prefix = nullptr;
  if (!FormatTidlMessage(db, id, args, body)) return false;
  if (db->GetPrefix(&prefix) != GX_OK || !prefix) return false;
  std::string text;
  if (flag) {
    char number[16];
    std::snprintf(number, sizeof number, "-%03lu: ", id & 0xFFFF);
    text = std::string(prefix) + number;
  }
  text += body;
  m_errorMessage = std::make_unique<GXString>(std::move(text));
  return true;
}

bool C_YaccToken::SetErrorMessage(IGXMsgDB* db, unsigned long id, long severity, unsigned long flag,
                                  const MsgArgs& args) {
  SetErrorMsg(db, id, severity, flag, args);
  return true;
}

void C_YaccToken::LogMessage(IGXEventLog* log, IGXMsgDB*, unsigned long id, long severity, unsigned long flag,
                             const MsgArgs& args) {
  if (SetErrorMsg(g_pMsgDB(), id, severity, flag, args)) {
    if (log) {
      log->WriteLog(severity, flag, m_errorMessage->c_str());
    } else {
      GXPrint(m_errorMessage->c_str());
    }
  }
  // Must come before the throw, so that GetErrorMessage finds the text just stored.
  m_errorIndex = 0;
  if (severity == TIDL_SEV_ERROR) throw this;
}

void C_YaccToken::TIDL_ASSERT(const void* pointer, unsigned long id, const MsgArgs& args) {
  if (!pointer) Fail(id, args);
}

void C_YaccToken::TIDL_ASSERT(bool condition, unsigned long id, const MsgArgs& args) {
  if (!condition) Fail(id, args);
}

// Id 0 means an internal error, which LogMessage prints and throws, so control does not come back
// from that branch. Any other id is stored and thrown unprinted, leaving the output to the
// handler.
void C_YaccToken::Fail(unsigned long id, const MsgArgs& args) {
  if (id == 0) {
    GXString* name = GetName();
    LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_INTERNAL, TIDL_SEV_ERROR, 0,
               {m_unknownErrorMsg, *GetClassName(), name ? *name : m_name, *GetFileName(), GetLineNo()});
  }
  SetErrorMsg(g_pMsgDB(), id, TIDL_SEV_ERROR, 0, args);
  throw this;
}

}  // namespace tidl
