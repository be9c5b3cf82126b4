// The MIDL description of -gmd: ms.<base>.idl holds each generated
// interface (decorations, bases, enums, accessor lines, methods) and each
// coclass (decorations and its interface lines). The unit's frame opens
// and closes the file.
#pragma once

#include <ostream>

namespace tidl {

class C_Interface;
class C_Class;
class C_Enum;
class C_TypeSpec;
class C_Method;
class C_ParameterList;
class C_YaccToken;
enum DecorationBinding : int;

void GenMIDL(C_Interface& type, std::ostream& out);
void GenMIDL(C_Class& type, std::ostream& out);
// The interface lines of a coclass: "\tinterface <entry>;" per entry.
void GenMIDLInterfaces(C_Class& type, std::ostream& out);

// A method's line in the MIDL and skeleton files: the indentation, the
// return type with its indirection, the name and `parameters`' list.
void GenMethodLine(C_Method& method, std::ostream& out, void (C_ParameterList::*parameters)(std::ostream&));
// An enum inside an interface body, as the MIDL and skeleton files write it
// (its document as comment lines).
void GenPlainEnum(C_Enum& type, std::ostream& out);
// The same with the document written by `document` (cpp_quote lines where
// the text is read again).
void GenEnumText(C_Enum& type, std::ostream& out, void (*document)(C_YaccToken&, std::ostream&));
// The decorations in source form; a lone line end for an element without.
void GenDecorationsOrLineEnd(C_TypeSpec& type, std::ostream& out, DecorationBinding binding);

}  // namespace tidl
