// Which generator writes each kind of scope element, and where: a table a
// kind, a row a generator (its switch, the file it writes into, what keeps
// an element out of it, the writer). The elements' Generate operations run
// their kind's rows in order; HasWriter (generation.h) reads these tables
// beside the interface writers and the coclass steps.
#pragma once

#include "driver/switches.h"
#include "gen/generation.h"

namespace tidl {

class C_Struct;
class C_Union;
class C_Enum;
class C_TypeDef;
class C_Symbol;

void GenerateElement(C_Struct& type);
void GenerateElement(C_Union& type);
void GenerateElement(C_Enum& type);
void GenerateElement(C_TypeDef& type);
void GenerateElement(C_Symbol& constant);

// What the element tables hold for `generator`.
WriterRows ElementRowsOf(bool GlobalSwitches::*generator);

}  // namespace tidl
