#include "gen/native_bridge.h"

#include <memory>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "elements/types.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/java_wrapper.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

bool Carries(C_Decorations* decorations, int flag) { return decorations && decorations->IsSet(flag); }

std::string NameOf(GXString* name) { return name ? name->str() : std::string(); }

// The header a bridge includes for a struct it converts, "<S>.h", written
// once per run: the struct's definition (the header of its module, which
// -gmh writes; inline for a struct outside any module), the handle of its
// Java class and the converters the bridge calls, GXJavaGet<S> and
// GXMakeJava<S>, which the bridge helper set defines as it does those of
// GUID.
void GenStructHeader(C_Struct& type) {
  type.TIDL_ASSERT(type.GetName(), 0);
  const std::string S = type.GetName()->str();
  CheckFileName(type, *type.GetName());
  const std::string target = S + ".h";
  Session& session = Session::Current();
  static const char kShared[] = "the header of a struct the native bridges convert";
  if (session.IsClaimed(target, kShared)) return;
  if (const std::string* first = session.ClaimOutputFile(target, PlaceOf(type), kShared))
    ReportSemantic(type, TIDL_MSG_FILE_WRITTEN_TWICE, TIDL_SEV_ERROR, {target, *first});
  IndentRestore keep;
  while (indent().Level() > 0) indent().Lower();
  std::unique_ptr<OutputFile> file = OpenGenerated(type, target, false);
  std::ostream& out = file->stream();
  out << kGeneratedHeader << "#ifndef _" << S << "_h\n#define _" << S << "_h\n\n#include \"gxplat.h\"\n#include \"jxhelper.h\"\n";
  C_NameSpace* scope = type.GetNameSpace();
  auto* module = scope && scope->GetScope() == NS_Module ? static_cast<C_Module*>(scope) : nullptr;
  if (module && module->GetName() && !module->m_noGenerate && !type.IsSet(DEC_no_cpp_gen)) {
    out << "#include \"" << *module->GetName() << ".h\"\n";
  } else {
    // A struct no module header defines (outside any module, or one the
    // parameter mapping made for several out values).
    type.GenDefinition(out);
  }
  out << '\n';
  type.GenNativeCForward(out);
  const std::string H = type.GetNativeCName() ? type.GetNativeCName()->str() : std::string();
  out << S << "* GXJavaGet" << S << "(" << H << "* object);\n"
      << H << "* GXMakeJava" << S << "(" << S << "* value);\n\n#endif\n";
  CloseGenerated(type, std::move(file));
}

// The include lines of what the entry's interface uses, its composites and
// itself, then the native forwards of what it uses.
void GenForwardPart(std::ostream& out, C_InterfaceSpec& spec) {
  if (Carries(spec.GetDecorations(), DEC_no_native_c_gen)) return;
  C_Interface* interface = spec.GetInterface();
  spec.TIDL_ASSERT(interface, 0);
  const auto include = [](C_TypeSpec& type, std::ostream& o) {
    if (auto* composite = dynamic_cast<C_Struct*>(&type)) GenStructHeader(*composite);
    type.GenInclude(o);
  };
  interface->GenForwards(out, include);
  for (C_Struct* type : interface->m_structs) {
    interface->TIDL_ASSERT(type, 0);
    include(*type, out);
  }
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
