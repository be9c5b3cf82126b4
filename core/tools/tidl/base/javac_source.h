// Compiling a generated Java source with javac when the run asks for it
// (compileJava), into the output directory and with the run's class path.
#pragma once

#include <string>
#include <vector>

#include "base/gx_string.h"

namespace tidl {

class GlobalSwitches;

// The class file that compiling `file` of `package` makes, and the javac
// command for it, under the switches given.
std::string JavaClassFileName(const GlobalSwitches& switches, const GXString& package, const GXString& file);
std::vector<std::string> JavacCommand(const GlobalSwitches& switches, const GXString& file);

// Compiles `file` (0 at once when compileJava is clear). Unless quiet,
// prints "Creating: <class file>". javac runs without a shell; its
// messages go to standard error. When it fails, the warning is printed and
// the failure raised as an error of the current input file. With a
// `directory`, the source is directory/file and javac writes its classes
// there (the announced name stays the one the switches give).
int javacSource(const GXString& package, const GXString& file, const std::string& directory = "");

}  // namespace tidl
