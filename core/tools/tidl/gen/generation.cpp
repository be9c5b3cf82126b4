#include "gen/generation.h"

#include "driver/session.h"
#include "gen/interface_header.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

// The element writers of an interface, in the order they run; a switch
// without a row here selects a generator this build does not have.
struct InterfaceWriter {
  bool GlobalSwitches::*generator;
  void (*write)(C_Interface&);
};

const InterfaceWriter kInterfaceWriters[] = {
    {&GlobalSwitches::genInterfaceHeader, GenInterfaceHeader},
};

}  // namespace

bool HasWriter(bool GlobalSwitches::*generator) {
  for (const InterfaceWriter& writer : kInterfaceWriters)
    if (writer.generator == generator) return true;
  return false;
}

void GenerateInterface(C_Interface& type) {
  GlobalSwitches& switches = *theSwitches();
  for (const InterfaceWriter& writer : kInterfaceWriters)
    if (switches.*writer.generator) writer.write(type);
}

void GenInterfaces(C_NameSpace& scope) {
  for (C_Interface* type : scope.m_interfaces) {
    scope.TIDL_ASSERT(type, 0);
    if (type->IsSet(DEC_no_gen) || type->IsImported()) continue;
    GenerateInterface(*type);
  }
}

void GenerateUnit(C_TranslationUnit& unit) {
  GenInterfaces(unit);
  for (C_Module* module : unit.m_modules) {
    unit.TIDL_ASSERT(module, 0);
    if (module->m_noGenerate) continue;
    GenInterfaces(*module);
  }
}

}  // namespace tidl
