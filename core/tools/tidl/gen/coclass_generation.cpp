#include "gen/coclass_generation.h"

#include <memory>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/corba_idl.h"
#include "gen/definition_source.h"
#include "gen/extension_accessors.h"
#include "gen/extension_base_header.h"
#include "gen/extension_base_source.h"
#include "gen/extension_user_header.h"
#include "gen/extension_user_source.h"
#include "gen/java_accessor.h"
#include "gen/java_extension.h"
#include "gen/java_wrapper.h"
#include "gen/manifest.h"
#include "gen/midl.h"
#include "gen/native_bridge.h"
#include "gen/orbix_cpp_glue.h"
#include "gen/orbix_cpp_proxy.h"
#include "gen/orbix_java_proxy.h"
#include "gen/registration.h"

namespace tidl {
namespace {

using Slot = std::unique_ptr<OutputFile> OutputStreams::*;

struct ClassStep {
  int number;
  bool GlobalSwitches::*generator;
  Slot stream;       // the file the step needs open; null: none
  bool mustBeOpen;   // a closed file is an internal error, not a skip
  void (*write)(C_Class&, std::ostream*);
};

void WriteCLSIDDefinition(C_Class& type, std::ostream* out) { type.GenCLSIDDefinition(*out); }
void WriteCLSIDExtern(C_Class& type, std::ostream* out) { type.GenCLSIDExtern(*out); }
void WriteCorbaIDL(C_Class& type, std::ostream*) { GenCorbaIDL(type); }
void WriteMIDL(C_Class& type, std::ostream* out) { GenMIDL(type, *out); }
void WriteOrbixCppGlue(C_Class& type, std::ostream*) { GenOrbixCppGlue(type); }
void WriteOrbixJavaProxy(C_Class& type, std::ostream*) { GenOrbixJavaProxy(type); }
void WriteOrbixCppProxy(C_Class& type, std::ostream*) { GenOrbixCppProxy(type); }
// The Java wrapper class, then its native bridge; what the bridge cannot
// carry is found before either file is opened.
void WriteJavaWrapper(C_Class& type, std::ostream*) {
  CheckNativeBridge(type);
  CoclassJavaGuards guards;
  GenJavaWrapper(type, guards);
  GenNativeC(type, guards);
}
// The user class: its source, then its header (whose include line goes
// into the module's user header).
void WriteDLMStub(C_Class& type, std::ostream* out) {
  GenSourceDLMStub(type);
  GenHeaderDLMStub(type, *out);
}
void WriteAccessors(C_Class& type, std::ostream*) { GenCppAccessors(type); }
void WriteTIDL(C_Class& type, std::ostream* out) { GenTIDL(type, *out); }
void WriteGxm(C_Class& type, std::ostream*) { GenGxm(type); }
void WriteJavaAccessors(C_Class& type, std::ostream*) { GenJavaAccessors(type); }
void WriteGxr(C_Class& type, std::ostream* out) { GenGxr(type, *out); }
void WriteJavaDLMStub(C_Class& type, std::ostream*) { GenJavaDLMStub(type); }
void WriteJavaDLMBase(C_Class& type, std::ostream*) { GenJavaDLMBase(type); }
// The generated base class: its source, then its header (whose include
// line goes into the module's base header).
void WriteDLMBase(C_Class& type, std::ostream* out) {
  GenSourceDLMBase(type);
  GenHeaderDLMBase(type, *out);
}

// In the order they run.
const ClassStep kClassSteps[] = {
    {-1, &GlobalSwitches::genModuleSource, &OutputStreams::dcModuleSource, false, WriteCLSIDDefinition},
    {0, &GlobalSwitches::genModuleHeader, &OutputStreams::dcModuleHeader, false, WriteCLSIDExtern},
    {1, &GlobalSwitches::genCorbaIDL, nullptr, false, WriteCorbaIDL},
    {2, &GlobalSwitches::genMIDL, &OutputStreams::dcMIDL, true, WriteMIDL},
    {3, &GlobalSwitches::genOrbixCppGlue, nullptr, false, WriteOrbixCppGlue},
    {4, &GlobalSwitches::genOrbixCppProxy, nullptr, false, WriteOrbixCppProxy},
    {5, &GlobalSwitches::genOrbixJavaProxy, nullptr, false, WriteOrbixJavaProxy},
    {6, &GlobalSwitches::genJavaWrapper, nullptr, false, WriteJavaWrapper},
    {7, &GlobalSwitches::genCppDLMStub, &OutputStreams::dcCppHdrDLMStub, false, WriteDLMStub},
    {8, &GlobalSwitches::genCppDLMBase, &OutputStreams::dcCppHdrDLMBase, false, WriteDLMBase},
    {9, &GlobalSwitches::genCppAccessors, nullptr, false, WriteAccessors},
    {10, &GlobalSwitches::genJavaAccessors, nullptr, false, WriteJavaAccessors},
    {11, &GlobalSwitches::genTIDL, &OutputStreams::dcTIDL, false, WriteTIDL},
    {12, &GlobalSwitches::genGxr, &OutputStreams::dcGxr, false, WriteGxr},
    {13, &GlobalSwitches::genJavaDLMStub, nullptr, false, WriteJavaDLMStub},
    {14, &GlobalSwitches::genJavaDLMBase, nullptr, false, WriteJavaDLMBase},
    {15, &GlobalSwitches::genGxm, &OutputStreams::dcGxm, false, WriteGxm},
};

ClassWriterFn& StepWriter() {
  static ClassWriterFn write = nullptr;
  return write;
}

// The pooling and introspection entries go to the end of the list; the
// others and the moved ones each keep their order.
void MovePoolingEntriesLast(C_Class& type) {
  if (!type.m_interfaceSpecs) return;
  static const char* const kLast[] = {"IGXCreateIntrospection", "IGXJavaCreateIntrospection", "IGXPoolObject",
                                      "IGXJavaPoolObject"};
  auto isLast = [](C_InterfaceSpec* spec) {
    GXString* name = spec ? spec->GetName() : nullptr;
    for (const char* last : kLast)
      if (name && name->equals(GXString(last), 1)) return true;
    return false;
  };
  type.m_interfaceSpecs->MoveLast(isLast);
}

}  // namespace

void SetClassStepWriter(ClassWriterFn write) { StepWriter() = write; }

WriterRows ClassStepRowsOf(bool GlobalSwitches::*generator) {
  WriterRows rows;
  for (const ClassStep& step : kClassSteps)
    if (step.generator == generator) ++(step.write ? rows.written : rows.unwritten);
  return rows;
}

void GenClasses(C_NameSpace& scope) {
  for (C_Class* type : scope.m_classes) {
    scope.TIDL_ASSERT(type, 0);
    if (!type->IsSet(DEC_no_gen)) GenerateClass(*type);
  }
}

void GenerateClass(C_Class& type) {
  // The Java extension's forms of this class's methods live as long as
  // its generation, an error on the way included.
  struct JavaMethodsOfThisClass {
    JavaMethodsOfThisClass() { ForgetJavaMethods(); }
    ~JavaMethodsOfThisClass() { ForgetJavaMethods(); }
  } javaMethods;
  MovePoolingEntriesLast(type);
  GlobalSwitches& sw = *theSwitches();
  OutputStreams& streams = Session::Current().streams;
  bool root = type.GetName() && type.GetName()->equals(GXCOM_Name, 1);
  for (const ClassStep& step : kClassSteps) {
    // The root coclass ends before the wrapper step unless Java interfaces
    // are generated too.
    if (step.number == 6 && root && !sw.genJavaInterface) return;
    if (!(sw.*step.generator)) continue;
    std::ostream* out = nullptr;
    if (step.stream) {
      OutputFile* file = (streams.*step.stream).get();
      if (step.mustBeOpen) type.TIDL_ASSERT(file, 0);
      if (!file) continue;
      out = &file->stream();
    }
    if (step.write) step.write(type, out);
    if (StepWriter()) StepWriter()(type, step.number);
  }
}

}  // namespace tidl
