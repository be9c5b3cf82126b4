// What a coclass generates: its class-id texts into the open module files,
// then every generator its switches select, in one fixed order (a table of
// steps: switch, the stream it needs, writer). The generators of the
// extension, wrapper, proxy and registration files are not in this build:
// their steps have no writer and their options are refused before any
// input is read.
#pragma once

#include <ostream>

#include "gen/generation.h"

namespace tidl {

class C_Class;
class C_NameSpace;

// Every coclass of the scope not marked no_gen.
void GenClasses(C_NameSpace& scope);
void GenerateClass(C_Class& type);

// The steps of GenerateClass by number (1 to 15) and the two class-id
// steps before them (-1 the definition into the module source, 0 the
// declaration into the module header).
using ClassWriterFn = void (*)(C_Class& type, int step);
// What the coclass steps hold for `generator`.
WriterRows ClassStepRowsOf(bool GlobalSwitches::*generator);

// For tests of the order: `write` runs for every step whose switch and
// stream allow it, after the step's own writer if it has one; null removes
// it.
void SetClassStepWriter(ClassWriterFn write);

}  // namespace tidl
