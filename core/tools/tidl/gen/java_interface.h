// The Java interfaces of -gji: for each interface generated (not marked
// no_java_gen or no_java_interface_gen), <N>.java in the current directory
// (N its Java simple name): the package line (com.tavoware when its scope
// has none), the interface extending its bases' Java interfaces (a first
// base IUnknown left out), then its constants, the get and set methods of
// its attributes and its methods in their Java forms.
#pragma once

#include <string>

namespace tidl {

class C_Interface;
class C_YaccToken;

void GenJavaInterface(C_Interface& type);

// The qualified name of `type`'s Java interface: its package (com.tavoware
// when its scope has none, where -gji writes it), '.', its simple name.
std::string JavaInterfaceName(C_Interface& type);

// Each dotted part of `package` checked as a file name: a package names
// directories, and its line is written as it stands (0x80390037).
void CheckPackageName(C_YaccToken& element, const std::string& package);

}  // namespace tidl
