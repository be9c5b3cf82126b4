// The procedure a call text names (plain C++, no ODBC): both ODBC drivers'
// PrepareCall read it out of the caller's query text.
#pragma once

#include <string>

// Where the call text names its procedure: the text to prepare ("{call " +
// text + "}" when it has no braced call), the owner before a '.', and the
// procedure name (blanks around it left out).
struct GXOdbcCallText {
  std::string statement;
  std::string owner;
  bool hasOwner = false;
  std::string procedure;
};
GXOdbcCallText GXOdbcParseCall(const std::string& text);
