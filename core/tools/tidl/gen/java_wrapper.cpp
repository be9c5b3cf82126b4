#include "gen/java_wrapper.h"

#include <memory>
#include <sstream>
#include <vector>

#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

const std::string& Tabs() { return indent().Text(); }

bool SameName(GXString* name, const GXString& other) { return name && name->equals(other, 1); }

bool Carries(C_Decorations* decorations, int flag) { return decorations && decorations->IsSet(flag); }

void EachSection(C_Class& type, const std::function<void(C_InterfaceSpec&)>& section) {
  type.EachSpec([&](C_InterfaceSpec& root) { EachSectionOf(root, section); });
}

std::string InterfaceName(C_InterfaceSpec& spec) { return spec.GetName() ? spec.GetName()->str() : std::string(); }

// The native accessors of an attribute: a getter unless it is write-only,
// a setter unless it is read-only.
void GenAttributeNatives(std::ostream& out, C_Attribute& attribute, C_Class& coclass, RepeatGuard& natives,
                         const std::string& where) {
  C_Symbol* symbol = attribute.m_symbol.get();
  attribute.TIDL_ASSERT(symbol && symbol->GetIdentifier(), 0);
  const std::string X = symbol->GetIdentifier()->str();
  std::ostringstream type;
  symbol->GenJavaTypeDecl(type);
  const std::string T = type.str();
  if (attribute.m_qualifier != AQ_writeonly && !natives.Seen(coclass, "get" + X, T + " ()", where))
    out << Tabs() << "public native " << T << " get" << X << "();\n";
  if (attribute.m_qualifier != AQ_readonly && !natives.Seen(coclass, "set" + X, "void (" + T + ")", where))
    out << Tabs() << "public native void set" << X << "(" << T << " " << X << ");\n";
}

// The native a method's wrapper calls: its Java name and "native", the
// interfaces among its parameters passed as COM handles.
void GenJavaNative(std::ostream& out, C_Method& method, C_Class& coclass, RepeatGuard& natives, const std::string& where) {
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetName(), 0);
  JavaSignature signature = JavaSignatureOf(method);
  if (natives.Seen(coclass, method.GetName()->str(), signature, true, where)) return;
  if (Carries(method.m_decorations.get(), DEC_hide)) return;
  out << Tabs() << "public native ";
  signature.result->GenJavaTypeDecl(out);
  out << " " << *method.GetJavaName() << "native(";
  signature.parameters->GenJavaList(out, &C_Symbol::GenJavaNativeTypeDecl);
  out << ");\n";
}

// One entry's own members: the attributes' natives, the natives of the
// methods its interface declares, then the wrapper of each method entry
// (the entry's own: -gkd changes nothing).
void GenSection(std::ostream& out, C_InterfaceSpec& spec, C_Class& coclass, CoclassJavaGuards& guards) {
  if (Carries(spec.GetDecorations(), DEC_no_java_wrapper_gen)) return;
  C_Interface* interface = spec.GetInterface();
  spec.TIDL_ASSERT(interface, 0);
  const std::string where = InterfaceName(spec);
  interface->GenAttributes(out, [&](C_Attribute& a, std::ostream& o) { GenAttributeNatives(o, a, coclass, guards.natives, where); });
  interface->GenMethods(out, [&](C_Method& m, std::ostream& o) { GenJavaNative(o, m, coclass, guards.natives, where); });
  if (!spec.GetMethods()) return;
  for (C_MethodSpec* method : *spec.GetMethods()) {
    spec.TIDL_ASSERT(method, 0);
    GenJavaWrapperMethod(out, *method, coclass, guards.wrappers);
  }
}

void Lines(std::ostream& out, std::initializer_list<const char*> texts) {
  for (const char* text : texts) out << Tabs() << text;
}

void GenCleanerMembers(std::ostream& out, bool tet) {
  if (!tet) {
    Lines(out, {"public com.tavoware.ICOMCleaner comCleaner;\n\n", "public int setCOMCleaner(com.tavoware.ICOMCleaner obj)\n",
                "{\n", "\tcomCleaner = obj;\n", "\treturn 0;\n", "}\n", "public com.tavoware.ICOMCleaner getCOMCleaner()\n",
                "{\n", "\treturn comCleaner;\n", "}\n"});
    return;
  }
  out << "\n";
  // Each row, and a line end more after the rows marked so.
  struct Row {
    const char* text;
    bool gap;
  };
  static const Row kRows[] = {
      {"// IJavaContextUser methods\n", true},
      {"com.tavoware.IContext m_Context;\n", true},
      {"public int setContext(com.tavoware.IContext context)\n", false},
      {"{\n", false},
      {"\tm_Context = context;\n", false},
      {"\tm_JCCProxy = new com.tavoware.JavaCleanerClientProxy(context, this);\n", false},
      {"\treturn 0;\n", false},
      {"}\n", false},
      {"public com.tavoware.IContext getContext()\n", false},
      {"{\n", false},
      {"\treturn m_Context;\n", false},
      {"}\n", true},
      {"// IJavaVolatile methods\n", true},
      {"com.tavoware.JavaCleanerClientProxy m_JCCProxy;\n", true},
      {"public int autoClean()\n", false},
      {"{\n", false},
      {"\tif (COMGet()!=0)\n", false},
      {"\t\tCOMClear();\n", false},
      {"\treturn 0;\n", false},
      {"}\n", true},
      {"public int setNoAutoClean()\n", false},
      {"{\n", false},
      {"\tif (m_JCCProxy!=null)\n", false},
      {"\t\tm_JCCProxy.setNoAutoClean();\n", false},
      {"\treturn 0;\n", false},
      {"}\n", true},
      {"public boolean autoCleanable()\n", false},
      {"{\n", false},
      {"\tif (m_JCCProxy!=null)\n", false},
      {"\t\treturn m_JCCProxy.autoCleanable();\n", false},
      {"\telse\n", false},
      {"\t\treturn false;\n", false},
      {"}\n", true},
      {"public int addGRef()\n", false},
      {"{\n", false},
      {"\tif (m_JCCProxy!=null)\n", false},
      {"\t\tm_JCCProxy.addGRef();\n", false},
      {"\treturn 0;\n", false},
      {"}\n", true},
      {"public int releaseGRef()\n", false},
      {"{\n", false},
      {"\tif (m_JCCProxy!=null)\n", false},
      {"\t\tm_JCCProxy.releaseGRef();\n", false},
      {"\treturn 0;\n", false},
      {"}\n", true},
  };
  for (const Row& row : kRows) {
    out << Tabs() << row.text;
    if (row.gap) out << "\n";
  }
}

// The init method of a binder's class, which enters the object in the
// dictionary under the first entry that is not one of the binder's own.
void GenInitMethod(std::ostream& out, C_Class& type, bool tet) {
  static const char* const kBinderOwn[] = {"IGXModule", "IGXObjectEvaluation", "IGXCreateIntrospection",
                                           "IGXJavaObjectEvaluation", "IGXJavaCreateIntrospection"};
  C_InterfaceSpec* chosen = nullptr;
  type.EachSpec([&](C_InterfaceSpec& spec) {
    if (chosen) return;
    for (const char* own : kBinderOwn)
      if (SameName(spec.GetName(), GXString(own))) return;
    chosen = &spec;
  });
  if (!chosen) return;
  chosen->TIDL_ASSERT(chosen->GetInterface(), 0);
  Lines(out, {"public synchronized int init(com.tavoware.IObject obj) {\n", "\tint res;\n", "\n", "\tres = super.init(obj);\n",
              "\n"});
  out << Tabs() << "\tcom.tavoware.util.Util.dictionaryPut(obj, \"";
  chosen->GetInterface()->GenJavaName(out);
  out << "\", this);\n";
  Lines(out, {"\n"});
  if (tet) {
    Lines(out, {"\tif(obj instanceof com.tavoware.IContext)\n", "\t\tm_Context = (com.tavoware.IContext)obj;\n"});
    out << "\n";
  }
  Lines(out, {"\treturn res;\n", "}\n"});
}

void GenClassText(std::ostream& out, C_Class& type, CoclassJavaGuards& guards) {
  const bool tet = theSwitches()->tetMode;
  if (type.IsSet(DEC_throws_exceptions))
    out << "import com.tavoware.IObject;\nimport com.tavoware.GeneralError;\nimport com.tavoware.ServiceError;\n\n";
  C_Class* base = type.m_base;
  const bool cleaner = !base || SameName(base->GetName(), GXCOM_Name) || SameName(base->GetName(), GXBinderBase_Name);
  const std::string I = Tabs();
  const std::string& B = type.GetJavaNameBase()->str();
  out << I << "public class " << B;
  if (base) {
    // A class of the package com.tavoware is written to com.tavoware.types
    // (GenJavaWrapperFile), and so is the base it extends.
    std::ostringstream name;
    base->GenJavaName(name);
    C_NameSpace* scope = base->GetNameSpace();
    GXString* package = scope ? scope->GetPackage() : nullptr;
    GXString* baseName = base->GetJavaNameBase();
    if (package && baseName && package->equals(TAVO_Package, 1) && name.str() == package->str() + "." + baseName->str())
      out << " extends " << TAVO_TypesPackage << '.' << *baseName;
    else
      out << " extends " << name.str();
  }
  out << "\n";
  bool wrapped = false;
  type.EachSpec([&](C_InterfaceSpec& spec) { wrapped = wrapped || !Carries(spec.GetDecorations(), DEC_no_java_wrapper_gen); });
  if (wrapped) {
    out << I << "\timplements ";
    type.GenJavaInterfaceList(out, 1);
  }
  if (cleaner) {
    out << (wrapped ? ", " : I + "\timplements ")
        << (tet ? "com.tavoware.IJavaVolatile, com.tavoware.IJavaContextUser\n" : "com.tavoware.ICOMCleanerClient\n");
  } else if (wrapped) {
    out << "\n";
  }
  out << I << "{\n";
  indent().Raise();
  Lines(out, {"static\n", "{\n"});
  C_NameSpace* scope = type.GetNameSpace();
  out << Tabs() << "\tSystem.loadLibrary(\"jb" << (scope && scope->GetName() ? scope->GetName()->str() : std::string())
      << "\");\n";
  Lines(out, {"}\n"});
  out << Tabs() << "public " << B << "()\n";
  Lines(out, {"{\n", "\tsuper();\n"});
  if (tet) Lines(out, {"\tm_Context = null;\n", "\tm_JCCProxy = null;\n"});
  Lines(out, {"}\n", "public void finalize()\n", "{\n", "\tsuper.finalize();\n", "}\n\n"});
  guards.natives.Reset();
  guards.wrappers.Reset();
  EachSection(type, [&](C_InterfaceSpec& spec) { GenSection(out, spec, type, guards); });
  guards.natives.Reset();
  guards.wrappers.Reset();
  out << "\n";
  if (cleaner) GenCleanerMembers(out, tet);
  if (base && SameName(base->GetName(), GXBinderBase_Name)) GenInitMethod(out, type, tet);
  indent().Lower();
  out << I << "}\n";
}

}  // namespace

void EachSectionOf(C_InterfaceSpec& root, const std::function<void(C_InterfaceSpec&)>& section) {
  struct Frame {
    C_InterfaceSpec* spec;
    int next;
  };
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    C_InterfaceSpec* spec = stack.back().spec;
    C_List<C_InterfaceSpec>& supers = spec->GetSupers();
    if (stack.back().next < supers.Count()) {
      C_InterfaceSpec* super = supers.GetNode(stack.back().next++);
      spec->TIDL_ASSERT(super, 0);
      if (SameName(super->GetName(), IUnknown_Name)) {
        stack.pop_back();
      } else {
        stack.push_back({super, 0});
      }
      continue;
    }
    stack.pop_back();
    section(*spec);
  }
}

JavaSignature JavaSignatureOf(C_Method& method) {
  method.TIDL_ASSERT(method.m_returnType && method.m_parameters, 0);
  if (!method.m_mappedReturnType) return {method.m_returnType, method.m_parameters.get()};
  method.TIDL_ASSERT(method.m_mappedParameters.get(), 0);
  return {method.m_mappedReturnType.get(), method.m_mappedParameters.get()};
}

std::string SignatureText(JavaSignature signature, bool native) {
  std::ostringstream text;
  signature.result->GenJavaTypeDecl(text);
  text << " (";
  bool first = true;
  for (C_Parameter* parameter : signature.parameters->m_parameters) {
    signature.parameters->TIDL_ASSERT(parameter, 0);
    if (Carries(parameter->GetTypeDecl()->GetDecorations(), DEC_hide)) continue;
    if (!first) text << ", ";
    first = false;
    if (native) {
      parameter->GenJavaNativeTypeDecl(text);
    } else {
      parameter->GenJavaTypeDecl(text);
    }
  }
  text << ")";
  return text.str();
}

bool KeptOutOfJava(C_TypeSpec& element) {
  // An enum named by a typedef takes no decorations of its own: those
  // written on the typedef keep it out as they keep a struct.
  C_TypeDef* typeDef = element.GetTypeDef();
  for (C_TypeSpec* holder : {&element, static_cast<C_TypeSpec*>(typeDef)})
    if (holder && (holder->IsSet(DEC_no_java_gen) || holder->IsSet(DEC_no_java_wrapper_gen))) return true;
  return false;
}

void GenJavaWrapperFile(C_TypeSpec& element, const std::function<void(std::ostream&)>& body) {
  if (KeptOutOfJava(element)) return;
  GXString* base = element.GetJavaNameBase();
  if (!base) ReportSemantic(element, TIDL_MSG_UNNAMED_TYPE, TIDL_SEV_ERROR, {element.GetDS(), "a Java wrapper file"});
  CheckFileName(element, *base);
  C_NameSpace* scope = element.GetNameSpace();
  element.TIDL_ASSERT(scope, 0);
  // A file of its own starts at the left margin, whatever a module file
  // being written (-gkd) has raised the shared indentation to.
  IndentRestore keep;
  while (indent().Level() > 0) indent().Lower();
  std::unique_ptr<OutputFile> file = OpenGenerated(element, base->str() + ".java");
  std::ostream& out = file->stream();
  out << kGeneratedHeader;
  if (GXString* package = scope->GetPackage()) {
    out << "package " << *package << (package->equals(TAVO_Package, 1) ? ".types" : "") << ";\n\n";
    if (!package->equals(TAVO_Package, 1) && !package->equals(TAVO_TypesPackage, 1))
      out << "import " << TAVO_TypesPackage << ".*;\n\n";
  }
  body(out);
  CloseGenerated(element, std::move(file));
}

void GenJavaWrapper(C_Class& type, CoclassJavaGuards& guards) {
  if (type.IsSet(DEC_no_java_gen) || type.IsSet(DEC_no_java_wrapper_gen)) return;
  ErrorInterfaceSpec(type);
  GenJavaWrapperFile(type, [&](std::ostream& out) { GenClassText(out, type, guards); });
}

}  // namespace tidl
