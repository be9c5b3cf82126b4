#include "gen/java_accessor.h"

#include <memory>
#include <string>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/extension_base_source.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/java_interface.h"
#include "gen/output_file.h"

namespace tidl {
namespace {

bool Carries(C_Decorations* decorations, int flag) { return decorations && decorations->IsSet(flag); }

// The entry whose interface the accessor hands out: the first that is no
// service entry and that the extension's language takes (a C++ extension
// only one its Java wrapper implements); null for any other language.
C_InterfaceSpec* ChosenSpec(C_Class& type, C_Decorations* unit) {
  if (!Carries(unit, DEC_extension_language)) return nullptr;
  const bool java = unit->language == LANG_java_code;
  if (!java && (unit->language != LANG_cpp_code || type.IsSet(DEC_no_java_wrapper_gen))) return nullptr;
  C_InterfaceSpec* chosen = nullptr;
  type.EachSpec([&](C_InterfaceSpec& spec) {
    if (chosen || !spec.GetName() || IsServiceSpecName(spec.GetName())) return;
    if (java || !Carries(spec.GetDecorations(), DEC_no_java_wrapper_gen)) chosen = &spec;
  });
  return chosen;
}

}  // namespace

void GenJavaAccessors(C_Class& type) {
  if (!type.IsA(const_cast<GXString*>(&IGXModule_Name))) return;
  type.TIDL_ASSERT(type.GetName(), 0);
  C_NameSpace* scope = type.GetNameSpace();
  type.TIDL_ASSERT(scope, 0);
  C_TranslationUnit* unit = UnitOf(*scope);
  type.TIDL_ASSERT(unit, 0);
  C_Decorations* extension = unit->GetDecorations();
  C_InterfaceSpec* spec = ChosenSpec(type, extension);
  if (!spec) ReportSemantic(type, TIDL_MSG_NO_JAVA_ACCESSOR_INTERFACE, TIDL_SEV_ERROR, {type.GetName()->str()});
  C_Interface* interface = spec->GetInterface();
  spec->TIDL_ASSERT(interface, 0);

  // The file's package is the unit's; the interface is named plainly where
  // that resolves (the same package, or com.tavoware, which the file
  // imports), else by its qualified name.
  const GXString* package = Carries(extension, DEC_package) ? extension->package.get() : nullptr;
  if (package) CheckPackageName(type, package->str());
  const std::string qualified = JavaInterfaceName(*interface);
  const std::string interfacePackage = qualified.substr(0, qualified.rfind('.'));
  const std::string TN = (package && interfacePackage == package->str()) || interfacePackage == TAVO_Package.str()
                             ? interface->GetJavaNameBase()->str()
                             : qualified;
  const bool inModule = scope->GetScope() == NS_Module && scope->GetName();
  const std::string AN = inModule ? scope->GetName()->str() : interface->GetJavaNameBase()->str();
  CheckFileName(type, GXString(AN));
  // The key the extension's object is registered under: a Java extension's
  // base class registers "_" and the interface's Java name.
  const std::string KEY = (extension->language == LANG_java_code ? "_" : "") + interface->GetJavaName()->str();

  std::unique_ptr<OutputFile> file = OpenGenerated(type, "access_" + AN + ".java");
  std::ostream& out = file->stream();
  out << kGeneratedHeader;
  if (package) out << "package " << *package << ";\n\n";
  out << "import java.lang.*;\nimport java.util.*;\nimport java.io.*;\n\nimport com.tavoware.*;\n\n";
  out << "public class access_" << AN << "\n{\n";
  const std::string I = "\t\t";
  out << "\tpublic static " << TN << " get" << AN
      << "(IContext context, ISession2 session, com.tavoware.applogic.AppLogic comCleaner)\n\t{\n";
  const std::string body[] = {
      "// The context should implement the IDictionary interface",
      "if(context instanceof IDictionary) {",
      "",
      "\t// Pull the correct object from the context",
      "\tObject obj=((IDictionary)context).get(\"" + KEY + "\");",
      "",
      "\t// Check that the returned object supports the correct interface",
      "\tif((obj!=null)&&(obj instanceof " + TN + ")) {",
      "",
      "\t\tif(session!=null) {",
      "\t\t\tIModuleExtensionData extData = (IModuleExtensionData)((IDictionary)context).get(\"com.tavoware.IModuleExtensionData\");",
      "\t\t\tif(extData!=null) {",
      "\t\t\t\tString sessionID = session.getSessionID();",
      "\t\t\t\tint timeout = session.getSessionTimeout();",
      "\t\t\t\tint flags = session.getSessionFlags();",
      "\t\t\t\textData.saveSessionInfo(sessionID, flags, timeout, null);",
      "\t\t\t}",
      "\t\t}",
      "\t\tif(comCleaner!=null) {",
      "\t\t\tIJavaModuleExtensionData extData = (IJavaModuleExtensionData)((IDictionary)context).get(\"com.tavoware.IJavaModuleExtensionData\");",
      "\t\t\tif(extData!=null) {",
      "\t\t\t\textData.createJavaCleaner(comCleaner, null);",
      "\t\t\t}",
      "\t\t}",
      "\t\treturn (" + TN + ") obj;",
      "\t}",
      "}",
      "",
      "return null;",
  };
  for (const std::string& line : body) out << (line.empty() ? "" : I) << line << '\n';
  out << "\t}\n}\n";
  CloseGenerated(type, std::move(file));
}

}  // namespace tidl
