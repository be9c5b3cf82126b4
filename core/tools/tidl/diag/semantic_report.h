// How the semantic phase reports what it finds in a definition: the message
// of the compiler's table with the element's file and line in front. An
// error throws the element (the phase ends there); a warning goes on.
#pragma once

#include <string>

#include "diag/messages.h"
#include "diag/ytoken.h"

namespace tidl {

// Where `element` stands, as the messages show it: "file (line)".
std::string PlaceOf(C_YaccToken& element);

// Prints message `id` for `at`; severity TIDL_SEV_ERROR throws `at`.
void ReportSemantic(C_YaccToken& at, unsigned long id, long severity, const MsgArgs& args);
// The warning level's rule: nothing at level 0, the warning at 1 to 3, the
// error (thrown) above 3.
void ReportByLevel(C_YaccToken& at, unsigned long warning, unsigned long error, const MsgArgs& args);

// Ends the check of the current file after a rule printed its message
// (the driver catches the text).
[[noreturn]] inline void RaiseSemanticError() { throw "semantic error"; }

// The most base entries a coclass's interface entries may unfold to: a
// lattice of diamonds would otherwise grow without bound.
inline constexpr int kMaxInterfaceSpecs = 100000;

}  // namespace tidl
