// The Java accessor of -gja: for an extension's module class (one that is
// or implements IGXModule), access_<AN>.java in the current directory (AN
// its module's name, or its main interface's outside any module): one
// static method that takes the extension's object out of a context by the
// key it registers under, checks its interface, records the caller's
// session and cleaner with the extension data and hands the object out.
#pragma once

namespace tidl {

class C_Class;

// Nothing for any other coclass. A module class with no interface to hand
// out (no extension_language or another value, only service entries, a C++
// extension whose entries are all kept out of Java) is error 0x80390063.
void GenJavaAccessors(C_Class& type);

}  // namespace tidl
