// The accessor of an extension: for its module object, access_<Acc>.cpp
// and access_<Acc>.h with the exported TET_Get_<Acc>, which finds the
// extension's object in a context and hands out its main interface
// (recording a given session with the module extension data). <Acc> is the
// module's name, or the main interface's for a module object outside any
// module.
#pragma once

namespace tidl {

class C_Class;

// Writes both files for a module object; nothing for any other coclass.
void GenCppAccessors(C_Class& type);

}  // namespace tidl
