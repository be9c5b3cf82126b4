// The element writers: each interface of a scope (not marked no_gen, not
// read from an imported file) runs the writers its switches select, looked
// up in one table (switch -> writer). The unit and module frames are
// gen/frame.h.
#pragma once

#include "driver/switches.h"

namespace tidl {

class C_NameSpace;
class C_Interface;

void GenInterfaces(C_NameSpace& scope);
void GenerateInterface(C_Interface& type);

// Whether this build has the writer of a generator switch.
bool HasWriter(bool GlobalSwitches::*generator);

using InterfaceWriterFn = void (*)(C_Interface&);
// Adds a writer for tests of the frames, run after the built-in ones while
// its switch is set; a null writer removes the ones added.
void AddInterfaceWriter(bool GlobalSwitches::*generator, InterfaceWriterFn write);

}  // namespace tidl
