// The interface writers: each interface of a scope (not marked no_gen, not
// read from an imported file) runs the writers its switches select, in the
// order of one table (switch -> writer; a row without a writer is a
// generator this build lacks). The unit and module frames are gen/frame.h,
// the coclass steps gen/coclass_generation.h, the other elements'
// writers gen/element_generation.h.
#pragma once

#include "driver/switches.h"

namespace tidl {

class C_NameSpace;
class C_Interface;

void GenInterfaces(C_NameSpace& scope);
void GenerateInterface(C_Interface& type);

// Whether this build has the writer of a generator switch: some table (the
// interface writers, the coclass steps, the element tables) has a writer
// for it and none names it without one.
bool HasWriter(bool GlobalSwitches::*generator);

// What one table holds for a generator: rows with a writer, and rows that
// name it without one (a generator this build lacks).
struct WriterRows {
  int written = 0;
  int unwritten = 0;
};

using InterfaceWriterFn = void (*)(C_Interface&);
// Adds a writer for tests of the frames, run after the built-in ones while
// its switch is set; a null writer removes the ones added.
void AddInterfaceWriter(bool GlobalSwitches::*generator, InterfaceWriterFn write);

}  // namespace tidl
