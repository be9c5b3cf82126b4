// The project manifest of -gxm (<E>.gxm, which the unit frame opens with
// its header and closes): one entry per product of the extension's build,
// each eight lines and an empty one. What an element lists follows from
// the unit's extension decorations (language, no_java_wrapper_gen, name,
// package); the Java files are named and placed as the Java generators
// write them (the Java base name, the inherited package). Each form writes
// nothing while the manifest is closed.
#pragma once

namespace tidl {

class C_Interface;
class C_Class;
class C_Symbol;
class C_Module;
class C_TranslationUnit;

// The interface's Java class and (C++) header.
void GenGxm(C_Interface& type);
// The coclass's Java class (and, in Java, its wrapper's), and for a module
// object its accessor's class and (C++) header.
void GenGxm(C_Class& type);
// A constant's Java class in its package's types directory.
void GenGxm(C_Symbol& constant);
// A module's libraries, or an abstract module's header.
void GenGxm(C_Module& module);
// The unit's registry entry and (C++) its two libraries.
void GenGxm(C_TranslationUnit& unit);

}  // namespace tidl
