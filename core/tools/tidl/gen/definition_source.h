// The regenerated definition of -gkd (and the project file of -gxp):
// interfaces and coclasses written back in the definition language, in the
// file the unit or module frame holds open (gen/frame.h), at the shared
// indentation. A regenerated file parses again to the same interfaces and
// coclasses: attributes come back as their accessor methods, every
// enumerator with its value, each coclass entry with the method entries
// the semantic phase resolved.
#pragma once

#include <ostream>

namespace tidl {

class C_Interface;
class C_Class;
class C_Struct;
class C_YaccToken;

// The element's document as quote lines the grammar reads back: each line
// `before` + "cpp_quote(\"<line>\")" + `after` at the indentation, the
// empty piece after the document's last line end left out (it would add a
// line on every pass).
void GenQuoteLines(C_YaccToken& element, std::ostream& out, const char* before = "", const char* after = ";");

// An interface: document, decorations, bases, then its enums, exceptions,
// constants, accessor methods and methods.
void GenTIDL(C_Interface& type, std::ostream& out);
// A coclass: document, decorations, base, its interface entries with
// their method entries (with those of the entries' bases).
void GenTIDL(C_Class& type, std::ostream& out);
// A struct's source form; no generation step writes structs.
void GenTIDL(C_Struct& type, std::ostream& out);

}  // namespace tidl
