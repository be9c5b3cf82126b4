#include "gen/element_generation.h"

#include <memory>
#include <ostream>

#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/types.h"
#include "gen/corba_idl.h"
#include "gen/java_wrapper.h"

namespace tidl {
namespace {

using Slot = std::unique_ptr<OutputFile> OutputStreams::*;

// One generator's row for elements of kind T: it runs when its switch (or
// the second one) is set, its file is open (a file that must be open and
// is not is an internal error) and `takes` accepts the element.
template <class T>
struct ElementStep {
  bool GlobalSwitches::*generator;
  bool GlobalSwitches::*orGenerator;  // a second switch that selects the row; may be null
  Slot stream;                        // null: the writer opens its own file
  bool mustBeOpen;
  bool (*takes)(T&);                  // null: every element
  void (*write)(T&, std::ostream*);   // null: a generator this build lacks
};

// The C++ definition goes to the module files unless the type is Java only
// or has no C++ form.
template <class T>
bool HasCpp(T& type) {
  return !type.IsSet(DEC_java_gen_only) && !type.IsSet(DEC_no_cpp_gen);
}

// A struct or an enum without a name has no C++ definition the module
// files can hold.
void DefineStruct(C_Struct& type, std::ostream* out) {
  if (!type.GetName()) ReportSemantic(type, TIDL_MSG_UNNAMED_TYPE, TIDL_SEV_ERROR, {"struct", "the module files"});
  type.GenDefinition(*out);
}
void DefineEnum(C_Enum& type, std::ostream* out) {
  if (!type.GetName()) ReportSemantic(type, TIDL_MSG_UNNAMED_TYPE, TIDL_SEV_ERROR, {"enum", "the module files"});
  type.GenDefinition(*out);
}

// A struct's or enum's Java class goes with the Java interfaces (-gji
// beside -gjw), unless the type is kept out of Java; the value record of
// the runtime (tagGXVAL) has a class of its own there.
template <class T>
bool HasJavaWrapper(T& type) {
  if (!theSwitches()->genJavaInterface) return false;
  if (type.IsSet(DEC_no_java_interface_gen) || KeptOutOfJava(type)) return false;
  if (C_TypeDef* typeDef = type.GetTypeDef(); typeDef && typeDef->IsSet(DEC_no_java_interface_gen)) return false;
  return !(type.GetTypeTag() == TT_Struct && type.GetName() && type.GetName()->equals(GXString("tagGXVAL"), 1));
}
template <class T>
void JavaWrapperFile(T& type, std::ostream*) {
  GenJavaWrapper(type);
}

void TypeDefLine(C_TypeDef& type, std::ostream* out) { type.GenForward(*out); }
void MidlTypeDefLine(C_TypeDef& type, std::ostream* out) { type.GenMidlForward(*out); }

// A struct's or union's own CORBA IDL file, unless it is marked out of
// CORBA or out of its IDL.
template <class T>
bool HasCorbaIDL(T& type) {
  return !type.IsSet(DEC_no_corba_gen) && !type.IsSet(DEC_no_corba_idl_gen);
}
template <class T>
void CorbaFile(T& type, std::ostream*) {
  GenCorbaIDL(type);
}

// A typedef of a sequence has no line in the module files: C++ has no
// sequences, and the types there are C++ definitions.
bool InModuleSource(C_TypeDef& type) {
  return !type.GetSequence() && !type.IsSet(DEC_java_gen_only) && !type.IsSet(DEC_no_gen) &&
         !type.IsSet(DEC_no_cpp_gen);
}
bool InModuleHeader(C_TypeDef& type) {
  return !type.GetSequence() && !type.IsSet(DEC_java_gen_only) && !type.IsSet(DEC_no_gen);
}

// A constant's own Java class, and its line in the constants class when
// that file is open.
void ConstantJava(C_Symbol& constant, std::ostream*) {
  constant.GenJavaType();
  if (OutputFile* file = Session::Current().streams.dcJavaConst.get()) constant.GenJavaConst(file->stream());
}
void ConstantMacro(C_Symbol& constant, std::ostream* out) { constant.GenMacro(*out); }
void ConstantLine(C_Symbol& constant, std::ostream* out) {
  constant.GenSymbol(*out);
  *out << ";\n";
}

using S = GlobalSwitches;
using OS = OutputStreams;

const ElementStep<C_Struct> kStructSteps[] = {
    {&S::genCorbaIDL, nullptr, nullptr, false, HasCorbaIDL<C_Struct>, CorbaFile<C_Struct>},
    {&S::genModuleSource, nullptr, &OS::dcModuleSource, false, HasCpp<C_Struct>, DefineStruct},
    {&S::genModuleHeader, nullptr, &OS::dcModuleHeader, false, HasCpp<C_Struct>, DefineStruct},
    {&S::genJavaWrapper, nullptr, nullptr, false, HasJavaWrapper<C_Struct>, JavaWrapperFile<C_Struct>},
};
// A union writes its C++ text inside the struct that holds it.
const ElementStep<C_Union> kUnionSteps[] = {
    {&S::genCorbaIDL, nullptr, nullptr, false, HasCorbaIDL<C_Union>, CorbaFile<C_Union>},
};
const ElementStep<C_Enum> kEnumSteps[] = {
    {&S::genModuleSource, nullptr, &OS::dcModuleSource, false, HasCpp<C_Enum>, DefineEnum},
    {&S::genModuleHeader, nullptr, &OS::dcModuleHeader, false, HasCpp<C_Enum>, DefineEnum},
    {&S::genJavaWrapper, nullptr, nullptr, false, HasJavaWrapper<C_Enum>, JavaWrapperFile<C_Enum>},
};
const ElementStep<C_TypeDef> kTypeDefSteps[] = {
    {&S::genMIDL, nullptr, &OS::dcMIDL, true, nullptr, MidlTypeDefLine},
    {&S::genTIDL, nullptr, &OS::dcTIDL, true, nullptr, TypeDefLine},
    {&S::genModuleSource, nullptr, &OS::dcModuleSource, false, InModuleSource, TypeDefLine},
    {&S::genModuleHeader, nullptr, &OS::dcModuleHeader, false, InModuleHeader, TypeDefLine},
};
const ElementStep<C_Symbol> kConstantSteps[] = {
    {&S::genJavaWrapper, &S::genJavaDLMStub, nullptr, false, nullptr, ConstantJava},
    {&S::genModuleHeader, nullptr, &OS::dcModuleHeader, false, nullptr, ConstantMacro},
    {&S::genTIDL, nullptr, &OS::dcTIDL, false, nullptr, ConstantLine},
};

template <class T, size_t N>
void Run(const ElementStep<T> (&steps)[N], T& element) {
  GlobalSwitches& sw = *theSwitches();
  OutputStreams& streams = Session::Current().streams;
  for (const ElementStep<T>& step : steps) {
    if (!step.write) continue;
    if (!(sw.*step.generator) && !(step.orGenerator && sw.*step.orGenerator)) continue;
    std::ostream* out = nullptr;
    if (step.stream) {
      OutputFile* file = (streams.*step.stream).get();
      if (step.mustBeOpen) element.TIDL_ASSERT(file, 0);
      if (!file) continue;
      out = &file->stream();
    }
    if (step.takes && !step.takes(element)) continue;
    step.write(element, out);
  }
}

template <class T, size_t N>
void Count(const ElementStep<T> (&steps)[N], bool GlobalSwitches::*generator, WriterRows& rows) {
  for (const ElementStep<T>& step : steps) {
    if (step.generator != generator && step.orGenerator != generator) continue;
    ++(step.write ? rows.written : rows.unwritten);
  }
}

}  // namespace

void GenerateElement(C_Struct& type) { Run(kStructSteps, type); }
void GenerateElement(C_Union& type) { Run(kUnionSteps, type); }
void GenerateElement(C_Enum& type) { Run(kEnumSteps, type); }
void GenerateElement(C_TypeDef& type) { Run(kTypeDefSteps, type); }
void GenerateElement(C_Symbol& constant) { Run(kConstantSteps, constant); }

WriterRows ElementRowsOf(bool GlobalSwitches::*generator) {
  WriterRows rows;
  Count(kStructSteps, generator, rows);
  Count(kUnionSteps, generator, rows);
  Count(kEnumSteps, generator, rows);
  Count(kTypeDefSteps, generator, rows);
  Count(kConstantSteps, generator, rows);
  return rows;
}

}  // namespace tidl
