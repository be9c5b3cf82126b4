// The compiler's driver: reads the command line from left to right, applies
// options to the switches and runs every input file through the parser's
// three phases.
#pragma once

namespace tidl {

// Binds the message table; it cannot fail and answers true.
bool initModules();

// The whole run in the active session; answers the exit status: 0 when
// every input file passed, 1 without arguments or when any file failed.
// With `processEnds` the caller exits right after: the last file's model is
// then left to the operating system instead of being deleted element by
// element (sanitizer builds still delete it, for their leak check).
int tidlMain(int argc, char** argv, bool processEnds = false);

// One input file through SetFile and the three phases, with the session's
// parser. Answers 0 when it passed, 1 when it failed; a failed file's outputs
// are removed. Nothing it meets escapes as an exception.
int CompileFile(const char* name);

}  // namespace tidl
