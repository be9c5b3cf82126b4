// The header _<Name>.h of an extension coclass's generated base class:
// its bases (TETProxy, the base coclass's _<Base>, the listed interfaces,
// TETLock when a lock guards it), constructors, IUnknown members, the
// module object's members and entry points, and one declaration per method
// of every interface it implements. Also the base form of a parameter list
// that the other extension writers share.
#pragma once

#include <ostream>
#include <string>

namespace tidl {

class C_Class;
class C_Method;
class C_ParameterList;
class C_Symbol;

// Writes the include line of _<Name>.h into the module's base header
// `moduleHeader`, then _<Name>.h itself.
void GenHeaderDLMBase(C_Class& type, std::ostream& moduleHeader);

// The parameter list in base form: "void" when empty (or absent), else per
// parameter "," before all but the first, "\n\t\t/* ", the direction mark,
// " */ " and the parameter as GenSymbolDLMBase writes it.
void GenParameterListDLMBase(std::ostream& out, C_ParameterList* parameters);
// The same appended to `text`.
void AppendParameterListDLMBase(std::string& text, C_ParameterList* parameters);
// The type's name, " ", the indirection and the identifier.
void GenSymbolDLMBase(std::ostream& out, C_Symbol& symbol);
// The identifier (asserted).
void GenSymbolIdentifierDLMBase(std::ostream& out, C_Symbol& symbol);
// " " and the indirection.
void GenSymbolIndirection(std::ostream& out, C_Symbol& symbol);
// "\tvirtual <return type> STDMETHODCALLTYPE <name>(<list>);\n" appended.
void AppendMethodDeclarationDLMBase(std::string& text, C_Method& method);

}  // namespace tidl
