#include "gen/generation.h"

#include <vector>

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

// The module files: the interface's header included by the module header,
// its IID defined in the module source (each when its file is open).
void WriteModuleHeaderInclude(C_Interface& type) {
  if (OutputFile* file = Session::Current().streams.dcModuleHeader.get()) type.GenInclude(file->stream());
}
void WriteIIDDefinition(C_Interface& type) {
  if (OutputFile* file = Session::Current().streams.dcModuleSource.get()) type.GenIIDDefinition(file->stream());
}

const InterfaceWriter kInterfaceWriters[] = {
    {&GlobalSwitches::genInterfaceHeader, GenInterfaceHeader},
    {&GlobalSwitches::genModuleHeader, WriteModuleHeaderInclude},
    {&GlobalSwitches::genModuleSource, WriteIIDDefinition},
};

std::vector<InterfaceWriter>& AddedWriters() {
  static std::vector<InterfaceWriter> added;
  return added;
}

}  // namespace

void AddInterfaceWriter(bool GlobalSwitches::*generator, InterfaceWriterFn write) {
  if (!write) {
    AddedWriters().clear();
    return;
  }
  AddedWriters().push_back({generator, write});
}

bool HasWriter(bool GlobalSwitches::*generator) {
  for (const InterfaceWriter& writer : kInterfaceWriters)
    if (writer.generator == generator) return true;
  return false;
}

void GenerateInterface(C_Interface& type) {
  GlobalSwitches& switches = *theSwitches();
  for (const InterfaceWriter& writer : kInterfaceWriters)
    if (switches.*writer.generator) writer.write(type);
  for (const InterfaceWriter& writer : AddedWriters())
    if (switches.*writer.generator) writer.write(type);
}

void GenInterfaces(C_NameSpace& scope) {
  for (C_Interface* type : scope.m_interfaces) {
    scope.TIDL_ASSERT(type, 0);
    if (type->IsSet(DEC_no_gen) || type->IsImported()) continue;
    GenerateInterface(*type);
  }
}

}  // namespace tidl
