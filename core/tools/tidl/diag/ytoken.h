// C_YaccToken: the root of every object of the definition model. It keeps
// where the element was read (file, line), its document comment and its last
// diagnostic, and raises the compiler's errors: an error is an exception
// whose object is the token itself (thrown as C_YaccToken*).
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/gx_string.h"
#include "base/pool.h"
#include "diag/messages.h"

namespace tidl {

// The internal-error exception: a consistency check failed where no model
// object was at hand. Its text is "[<source unit>:<line>] : Internal compiler
// error".
class InternalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The inline check: when `condition` is false, writes "Internal compiler
// error" to standard error and throws InternalError naming the caller's
// source unit and line.
// (The builtins give the caller's place, as std::source_location would.)
void TIDL_ASSERT(bool condition, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());
// The same path taken unconditionally.
[[noreturn]] void InternalCompilerError(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE());

// Tells the active session's listener that the model object at `element`
// ends (a token does it itself; a list calls it from its destructor).
void TellGone(const void* element);

class C_YaccToken {
 public:
  TIDL_POOLED_CLASS
  // File and line are the current parser's at construction (empty and 0
  // without a parser or a current file).
  C_YaccToken();
  // Copies line, file, cloned flag and document; the diagnostic starts empty.
  C_YaccToken(const C_YaccToken& other);
  C_YaccToken& operator=(const C_YaccToken&) = delete;
  virtual ~C_YaccToken();

  virtual GXString* GetClassName();
  virtual GXString* GetName();
  virtual GXString* GetFileName();
  virtual unsigned GetLineNo();
  // "<file> (<line>): <message>", or the bare message when the file is empty.
  virtual GXString GetErrorMessage();
  // The stored message for index 0 when there is one, else "Unknown Error".
  virtual GXString GetErrorMessage(int index);
  virtual void SetErrorMessage(GXString message);
  // The document comment, null when there is none.
  virtual GXString* GetDocument();
  virtual void SetDocument(std::unique_ptr<GXString> document);
  // The document as cpp_quote("...") lines, each after the current indentation.
  virtual void GenComment(std::ostream& out);
  // The document as source lines after the current indentation; in TET mode a
  // line not starting with "//" gets "// " in front.
  virtual void GenDocument(std::ostream& out);
  virtual char IsCloned();
  virtual void SetCloned(char cloned);

  // Formats message `id` of `db` into this token; with `flag` set the text
  // starts "<prefix>-<nnn>: ". False, and nothing stored, when the database,
  // the message or the prefix is missing. The severity is not used here.
  bool SetErrorMsg(IGXMsgDB* db, unsigned long id, long severity, unsigned long flag, const MsgArgs& args);
  bool SetErrorMessage(IGXMsgDB* db, unsigned long id, long severity, unsigned long flag, const MsgArgs& args = {});
  // Formats message `id` (from the compiler's database) into this token and
  // writes it to `log`, or prints it without one. Severity 4 then throws this
  // token, also when the text could not be formatted.
  void LogMessage(IGXEventLog* log, IGXMsgDB* db, unsigned long id, long severity, unsigned long flag,
                  const MsgArgs& args = {});
  // When the pointer is null or the condition false: with id 0 logs the
  // internal-error message for this element and throws it; with another id
  // formats that message (with the arguments) into this token, unprinted, and
  // throws it for the catcher to report.
  void TIDL_ASSERT(const void* pointer, unsigned long id, const MsgArgs& args = {});
  void TIDL_ASSERT(bool condition, unsigned long id, const MsgArgs& args = {});

  // Class-level texts.
  static GXString m_className;
  static GXString m_name;
  static GXString m_unknownErrorMsg;

 private:
  [[noreturn]] void Fail(unsigned long id, const MsgArgs& args);
  // Calls `line` for every piece of the document cut at newlines.
  template <class Fn>
  void ForEachDocumentLine(Fn line);

  // Pointers first, the small fields last: a derived class's first small
  // field fills the space after them (every model object is one of these).
  const GXString* m_fileName;  // shared by every element of the file
  std::unique_ptr<GXString> m_errorMessage;
  std::unique_ptr<GXString> m_document;
  unsigned m_lineNo = 0;
  int m_errorIndex = 0;
  char m_cloned = 0;
};

}  // namespace tidl
