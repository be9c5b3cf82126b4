// The grammar of expressions: the whole text is the argument list of an
// implicit call of "fmt".
//
//   list     := ws [ arg ws { "," ws arg ws } ] ( ")" | end )
//   arg      := token ws [ format | call ]
//   format   := "(" text with nested, backslash-escaped parentheses ")" ws
//               (for a token that is a leading part of "format")
//   call     := "(" list ")" ws   (unclosed at the end: the token stays a token)
//
// A token runs up to a space, tab, newline, ",", "(" or ")". Parsing ends at
// the ")" that closes the top-level list; what follows is not read.
#pragma once

#include "eval_expr_el.h"
#include "gx/eval.h"

class GXEvalParser {
 public:
  // The text must outlive the nodes: their spans point into it.
  explicit GXEvalParser(const char* text) : m_p(text) {}

  // Parses the text as the argument list of `root`.
  HRESULT ParseArgs(GXEvalExprEl& call);

 private:
  HRESULT ParseArg(GXEvalExprEl& call);
  HRESULT ParseFmt(GXEvalExprEl& node);
  HRESULT ParseCall(GXEvalExprEl& node);

  const char* m_p;
  unsigned long m_depth = 0;  // nested argument lists now open
};
