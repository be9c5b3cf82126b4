// Console output of long diagnostics wrapped below 80 columns, and the
// indentation object through which generators write leading tabs.
#pragma once

#include <string>

#include "diag/ytoken.h"

namespace tidl {

// Prints `text` on standard output, wrapping before a piece that would reach
// column 80 (a word longer than that stands alone on its line). The column is
// kept from one call to the next, so a message can be printed in pieces; a
// true `newMessage` starts counting at column 0 again.
void prettyPrint(char newMessage, const char* text);

// The pieces of a text as the printer measures them.
int whiteWidth(const char* p);  // blanks and tabs at the start
int tokenWidth(const char* p);  // characters before a blank, tab, newline or the end
// Width of the piece at p (a blank run or a word); at a newline or the end it
// sets that flag to 1 and answers 0. Any null argument answers 0.
int width(const char* p, char* isNewline, char* isEnd);
// Skips the blanks at *p unprinted, then prints n minus the skipped count
// characters; answers how many it printed.
int printToken(const char** p, int n);
// Prints blanks and tabs from *p while there are some and fewer than n were
// printed; answers the count.
int printWhite(const char** p, int n);
int printWidth(const char** p, int n, char withWhite);

// Formats by the printf rules into one buffer of 256 bytes and answers it:
// at most 255 characters (a longer text is cut), overwritten by the next
// call.
const char* GXsprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The generators' indentation: up to 255 tabs.
class C_Indent : public C_YaccToken {
 public:
  ~C_Indent() override;
  GXString* GetClassName() override;
  GXString* GetName() override;

  const std::string& Text() const { return m_tabs; }
  int Level() const { return static_cast<int>(m_tabs.size()); }
  // One level deeper; the 256th level is an internal error.
  void Raise();
  // One level less; below zero is an internal error.
  void Lower();

  static GXString m_className;

 private:
  static constexpr size_t kMaxLevels = 255;
  std::string m_tabs;
};

}  // namespace tidl
