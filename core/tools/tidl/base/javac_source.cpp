/*
 * Works out the class file a generated Java source will become, builds the javac command line, and
 * runs it. The name and the command are computed separately: the name is only announced or quoted
 * in the warning, while the command alone decides where javac writes. Output and errors are
 * captured in temporary files, replayed to standard error, and then a non-zero status becomes an
 * exception.
 */
#include "base/javac_source.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "base/file_helpers.h"
#include "diag/messages.h"
#include "driver/session.h"
#include "driver/switches.h"
#include "parse/preprocessor.h"

namespace tidl {

std::string JavaClassFileName(const GlobalSwitches& switches, const GXString& package, const GXString& file) {
  std::string name;
  if (!switches.dir.empty()) name = switches.dir.str() + "/";
  GXString path(package.str());
  // Dropping one trailing dot avoids a doubled slash: with dir "out", package "a.b." and file
  // "C.java" the result is "out/a/b/C.class".
  if (!path.empty() && path.str().back() == '.') path.str().pop_back();
  if (!path.empty()) {
    Replace('.', '/', path);
    name += path.str() + "/";
  }
  name += file.str();
  if (auto at = name.rfind(".java"); at != std::string::npos) name.replace(at, std::string::npos, ".class");
  return name;
}

std::vector<std::string> JavacCommand(const GlobalSwitches& switches, const GXString& file) {
  std::vector<std::string> argv{"javac"};
  if (!switches.classPath.empty()) {
    argv.insert(argv.end(), {"-classpath", switches.classPath.str()});
  } else if (!switches.cp.empty()) {
    // Reached only without classPath. The environment's CLASSPATH is appended after cp, so cp
    // entries win, and is left out when it equals cp.
    std::string path = switches.cp.str();
    const char* environment = std::getenv("CLASSPATH");
    if (environment && path != environment) path += std::string(":") + environment;
    argv.insert(argv.end(), {"-classpath", path});
  }
  if (!switches.dir.empty()) argv.insert(argv.end(), {"-d", switches.dir.str()});
  argv.push_back(file.str());
  return argv;
}

int javacSource(const GXString& package, const GXString& file, const std::string& directory) {
  const GlobalSwitches& switches = *theSwitches();
  if (!switches.compileJava) return 0;
  std::string classFile = JavaClassFileName(switches, package, file);
  if (!switches.quiet) std::cout << "Creating: " << classFile << std::endl;

  PrivateTempDir temp;
  std::string output = temp.NewFile("javac-out");
  std::string errors = temp.NewFile("javac-err");
  std::string failure;
  std::vector<std::string> argv;
  if (directory.empty()) {
    argv = JavacCommand(switches, file);
  } else {
    // A copy, so that redirecting dir leaves the run's shared switches unchanged.
    GlobalSwitches into = switches;
    into.dir = GXString(directory);
    argv = JavacCommand(into, GXString(directory + "/" + file.str()));
  }
  // With no temporary file javac is not started; -1 then selects the "could not be run" error
  // below.
  int status = output.empty() || errors.empty() ? -1 : RunProgram(argv, output, errors, failure);
  for (const std::string& log : {output, errors}) {
    std::ifstream in(log);
    // Inserting an empty buffer would set failbit on cerr and silence later messages, hence the
    // peek.
    if (in && in.peek() != std::ifstream::traits_type::eof()) std::cerr << in.rdbuf();
  }
  if (status == 0) return 0;
  GXPrint("Warning: failure in javac invocation; not creating " + classFile + "\n");
  if (status < 0) throw std::runtime_error("javac could not be run: " + (failure.empty() ? temp.failure() : failure));
  throw std::runtime_error("javac exited with status " + std::to_string(status));
}

}  // namespace tidl
