#include "gen/generation.h"

#include <vector>

#include "driver/session.h"
#include "gen/coclass_generation.h"
#include "gen/corba_idl.h"
#include "gen/definition_source.h"
#include "gen/ejb_frame.h"
#include "gen/element_generation.h"
#include "gen/interface_header.h"
#include "gen/java_interface.h"
#include "gen/manifest.h"
#include "gen/midl.h"
#include "gen/skeleton.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

// The writers of an interface, in the order they run.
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

// The unit's MIDL and skeleton files are open while any interface of the
// unit is written.
void WriteMIDL(C_Interface& type) {
  OutputFile* file = Session::Current().streams.dcMIDL.get();
  type.TIDL_ASSERT(file, 0);
  GenMIDL(type, file->stream());
}
void WriteSkeleton(C_Interface& type) {
  OutputFile* file = Session::Current().streams.dcSkeleton.get();
  type.TIDL_ASSERT(file, 0);
  GenSkeleton(type, file->stream());
}
void WriteCorbaIDL(C_Interface& type) { GenCorbaIDL(type); }
// The regenerated definition (or project file) while the frame holds it
// open, and the interface's manifest entries.
void WriteTIDL(C_Interface& type) {
  if (OutputFile* file = Session::Current().streams.dcTIDL.get()) GenTIDL(type, file->stream());
}
void WriteGxm(C_Interface& type) { GenGxm(type); }

// The EJB files of a bean's remote (ejb_remote_interface) and home
// (ejb_home_interface) interfaces.
bool IsRemote(C_Interface& type) { return type.IsSet(DEC_ejb_remote_interface); }
bool IsHome(C_Interface& type) { return type.IsSet(DEC_ejb_home_interface); }
void WriteEJBStub(C_Interface& type) {
  if (IsRemote(type) || IsHome(type)) GenEJBFile(type, EjbKind::Stub);
}
void WriteEJBRef(C_Interface& type) {
  if (IsRemote(type)) GenEJBFile(type, EjbKind::Skeleton);
}
void WriteEJBQCPStub(C_Interface& type) {
  if (IsRemote(type) || IsHome(type)) GenEJBFile(type, EjbKind::QcpStub);
}
void WriteEJBQCPSkel(C_Interface& type) {
  if (IsRemote(type) || IsHome(type)) GenEJBFile(type, EjbKind::QcpSkeleton);
}
void WriteEJBHomeImpl(C_Interface& type) {
  if (IsHome(type)) GenEJBFile(type, EjbKind::HomeImpl);
}
// The bridges last: the remote's, then the home's.
void WriteEJBBridges(C_Interface& type) {
  if (IsRemote(type)) GenEJBRmiCorbaBridge(type);
  if (IsHome(type)) GenEJBRmiCorbaHomeBridge(type);
}
void WriteEJBHomeFac(C_Interface& type) {
  if (IsHome(type)) GenEJBFile(type, EjbKind::HomeFactory);
}

using S = GlobalSwitches;
const InterfaceWriter kInterfaceWriters[] = {
    {&S::genInterfaceHeader, GenInterfaceHeader},
    {&S::genModuleHeader, WriteModuleHeaderInclude},
    {&S::genModuleSource, WriteIIDDefinition},
    {&S::genCorbaIDL, WriteCorbaIDL},
    {&S::genMIDL, WriteMIDL},
    {&S::genJavaInterface, GenJavaInterface},
    {&S::genSkeleton, WriteSkeleton},
    {&S::genTIDL, WriteTIDL},
    {&S::genGxm, WriteGxm},
    {&S::genEJBStub, WriteEJBStub},
    {&S::genEJBRef, WriteEJBRef},
    {&S::genEJBQCPStub, WriteEJBQCPStub},
    {&S::genEJBQCPSkel, WriteEJBQCPSkel},
    {&S::genEJBHomeImpl, WriteEJBHomeImpl},
    {&S::genEJBHomeFac, WriteEJBHomeFac},
    {&S::genEJBRMICorbaBridge, WriteEJBBridges},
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

// Generators the unit and module frames run themselves (gen/frame.cpp).
const bool GlobalSwitches::*const kFrameGenerators[] = {&S::genGxp, &S::genReadme, &S::genNTMakefiles,
                                                         &S::genSunMakefiles};

bool HasWriter(bool GlobalSwitches::*generator) {
  for (const bool GlobalSwitches::*frame : kFrameGenerators)
    if (frame == generator) return true;
  WriterRows rows;
  for (const InterfaceWriter& writer : kInterfaceWriters)
    if (writer.generator == generator) ++(writer.write ? rows.written : rows.unwritten);
  for (const WriterRows& more : {ClassStepRowsOf(generator), ElementRowsOf(generator)}) {
    rows.written += more.written;
    rows.unwritten += more.unwritten;
  }
  return rows.written > 0 && rows.unwritten == 0;
}

void GenerateInterface(C_Interface& type) {
  GlobalSwitches& switches = *theSwitches();
  for (const InterfaceWriter& writer : kInterfaceWriters)
    if (writer.write && switches.*writer.generator) writer.write(type);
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
