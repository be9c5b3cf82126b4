#include "gen/native_bridge.h"

#include <memory>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/java_wrapper.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

bool Carries(C_Decorations* decorations, int flag) { return decorations && decorations->IsSet(flag); }

std::string NameOf(GXString* name) { return name ? name->str() : std::string(); }

// The include lines of what the entry's interface uses, its composites and
// itself, then the native forwards of what it uses.
void GenForwardPart(std::ostream& out, C_InterfaceSpec& spec) {
  if (Carries(spec.GetDecorations(), DEC_no_native_c_gen)) return;
  C_Interface* interface = spec.GetInterface();
  spec.TIDL_ASSERT(interface, 0);
  interface->GenForwards(out, [](C_TypeSpec& type, std::ostream& o) { type.GenInclude(o); });
  interface->GenCompositeIncludes(out);
  interface->GenInclude(out);
  interface->GenForwards(out, [](C_TypeSpec& type, std::ostream& o) { type.GenNativeCForward(o); });
}

// The bodies of the entry's attributes and of its own method entries (not
// its bases': -gkd changes nothing).
void GenMethodPart(std::ostream& out, C_InterfaceSpec& spec, C_Class& coclass, RepeatGuard& bridges) {
  if (Carries(spec.GetDecorations(), DEC_no_native_c_gen)) return;
  C_Interface* interface = spec.GetInterface();
  spec.TIDL_ASSERT(interface, 0);
  interface->GenAttributes(out, [&](C_Attribute& a, std::ostream& o) { GenNativeCAttribute(o, a, spec, coclass, bridges); });
  if (!spec.GetMethods()) return;
  for (C_MethodSpec* method : *spec.GetMethods()) {
    spec.TIDL_ASSERT(method, 0);
    GenNativeCMethod(out, *method, coclass, bridges);
  }
}

// Whether an attribute's natives have bodies the bridge can write: those of
// a number or a flag.
bool CarriedAttribute(C_Attribute& attribute) {
  C_Symbol* symbol = attribute.m_symbol.get();
  if (!symbol) return false;
  C_TypeDecl& type = *symbol->GetTypeDecl();
  return type.IsScalar() && !type.IsString() && !type.IsArrayOfByte() && type.GetIndirectionLevel() == 0 &&
         !type.IsScalar(Scalar_void) && !type.IsScalar(Scalar_LPVOID) && !type.IsScalar(Scalar_WORD32) &&
         !type.IsScalar(Scalar_LongLong) && !type.IsScalar(Scalar_ULongLong);
}

}  // namespace

void CheckNativeBridge(C_Class& type) {
  if (type.IsSet(DEC_no_native_c_gen)) return;
  const std::string name = NameOf(type.GetName());
  C_NameSpace* scope = type.GetNameSpace();
  GXString* package = scope ? scope->GetPackage() : nullptr;
  if (!package || package->empty()) ReportSemantic(type, TIDL_MSG_BRIDGE_NEEDS_PACKAGE, TIDL_SEV_ERROR, {name});
  type.EachSpec([&](C_InterfaceSpec& root) {
    EachSectionOf(root, [&](C_InterfaceSpec& spec) {
      if (Carries(spec.GetDecorations(), DEC_no_native_c_gen)) return;
      const std::string where = NameOf(spec.GetName());
      if (C_Interface* interface = spec.GetInterface())
        for (C_Attribute* attribute : interface->m_attributes) {
          interface->TIDL_ASSERT(attribute, 0);
          if (CarriedAttribute(*attribute)) continue;
          const std::string X = attribute->m_symbol ? NameOf(attribute->m_symbol->GetIdentifier()) : std::string();
          ReportSemantic(type, TIDL_MSG_BRIDGE_CANNOT_CARRY, TIDL_SEV_ERROR,
                         {name, where, "get" + X, "attribute " + X, "it carries attributes of numbers and flags only"});
        }
      if (!spec.GetMethods()) return;
      for (C_MethodSpec* method : *spec.GetMethods()) {
        spec.TIDL_ASSERT(method, 0);
        std::string refusal = NativeBridgeRefusal(*method);
        if (!refusal.empty()) {
          size_t colon = refusal.find(": ");
          ReportSemantic(type, TIDL_MSG_BRIDGE_CANNOT_CARRY, TIDL_SEV_ERROR,
                         {name, where, NameOf(method->GetName()), refusal.substr(0, colon), refusal.substr(colon + 2)});
        }
      }
    });
  });
}

void GenNativeC(C_Class& type, CoclassJavaGuards& guards) {
  if (type.IsSet(DEC_no_native_c_gen)) return;
  type.TIDL_ASSERT(type.GetJavaNameBase(), 0);
  const std::string B = type.GetJavaNameBase()->str();
  CheckFileName(type, GXString(B));
  C_NameSpace* scope = type.GetNameSpace();
  type.TIDL_ASSERT(scope, 0);
  IndentRestore keep;
  while (indent().Level() > 0) indent().Lower();
  std::unique_ptr<OutputFile> file = OpenGenerated(type, "native_" + B + ".cpp");
  std::ostream& out = file->stream();
  out << kGeneratedHeader << "#include \"gxplat.h\"\n#include \"jxhelper.h\"\n#include \"" << B << ".h\"\n";
  scope->GenDocument(out);
  type.GenDocument(out);
  guards.bridges.Reset();
  type.EachSpec([&](C_InterfaceSpec& root) {
    EachSectionOf(root, [&](C_InterfaceSpec& spec) { GenForwardPart(out, spec); });
    EachSectionOf(root, [&](C_InterfaceSpec& spec) { GenMethodPart(out, spec, type, guards.bridges); });
  });
  guards.bridges.Reset();
  CloseGenerated(type, std::move(file));
}

}  // namespace tidl
