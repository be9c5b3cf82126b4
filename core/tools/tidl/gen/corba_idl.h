// The CORBA IDL files of -gci: corba_<Name>.idl for each coclass,
// interface, struct and union, written whole by one call (guard, banner,
// the include of "corba_types.idl", what the element needs, its text).
// Each file is claimed for the run: two elements of one CORBA name fail.
#pragma once

#include <ostream>

namespace tidl {

class C_Interface;
class C_Class;
class C_Struct;
class C_Union;
class C_Attribute;

// Nothing for an element marked no_corba_gen.
void GenCorbaIDL(C_Interface& type);
void GenCorbaIDL(C_Class& type);
// The callers test no_corba_gen and no_corba_idl_gen.
void GenCorbaIDL(C_Struct& type);
void GenCorbaIDL(C_Union& type);

// An attribute's accessor lines in an interface body (by its qualifier):
// "<type> get<Name>();" and "void set<Name>(<direction><type> <Name>);",
// the type by its name without indirection (CORBA and MIDL give the
// direction "in ", the skeleton none).
void GenAccessorLines(C_Attribute& attribute, std::ostream& out, const char* direction);

}  // namespace tidl
