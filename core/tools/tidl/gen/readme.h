// The README files of an extension's project tree (-grm): one at the top of
// gen_dir and in each of the unit's idl, cpp, accessor and Java directories,
// one in each of a module's idl, cpp, C++ wrapper and Java directories.
// Each text is a message of the compiler's table formatted with the
// extension's or the module's name. Without gen_dir the tree starts in the
// current directory; without extension_name the name is "extension".
#pragma once

namespace tidl {

class C_Module;
class C_TranslationUnit;

// A module's READMEs (none for an abstract module), by the extension's
// language.
void GenerateTETReadme(C_Module& module);
// The unit's READMEs, by the extension's language.
void GenerateTETReadme(C_TranslationUnit& unit);

}  // namespace tidl
