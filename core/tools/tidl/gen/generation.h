// The generation walk over a translation unit: the unit's own scope first,
// then each module in order; in each scope the interfaces in order, skipping
// those marked no_gen and those read from imported files. Each interface
// runs the writers its switches select, looked up in one table.
#pragma once

#include "driver/switches.h"

namespace tidl {

class C_TranslationUnit;
class C_NameSpace;
class C_Interface;

void GenerateUnit(C_TranslationUnit& unit);
void GenInterfaces(C_NameSpace& scope);
void GenerateInterface(C_Interface& type);

// Whether this build has the writer of a generator switch.
bool HasWriter(bool GlobalSwitches::*generator);

}  // namespace tidl
