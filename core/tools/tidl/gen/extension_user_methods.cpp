/*
 * Writes the method bodies of the user class's source, one section per interface name.
 * GenSourceDLMStubMethods walks the supers of an entry before the entry itself and hands them to
 * Section, which passes the method entries to Stub. The order matters beyond layout: a method with
 * a pooled out object adds its branch to file.dispatch, and CreateIntrospectObject prints what has
 * gathered by then. The caller must set file.owner before the walk, since Stub asserts it.
 */
#include "gen/extension_user_methods.h"

#include <sstream>
#include <string>
#include <unordered_set>

#include "base/names.h"
#include "elements/coclass.h"
#include "gen/extension_base_header.h"
#include "gen/extension_class.h"
#include "gen/extension_file.h"
#include "gen/extension_rules.h"
#include "gen/extension_user_header.h"

namespace tidl {

namespace {

bool Named(const GXString* name, const char* text) { return name && name->equals(text, 1); }

// Picks one of three bodies: the forward, the dispatcher or the placeholder. The introspection
// variant is decided separately and follows whichever body was written.
void Stub(ExtensionFile& file, const ExtensionClass& c, C_MethodSpec& spec) {
  spec.TIDL_ASSERT(file.owner && file.owner->GetName(), 0);
  spec.TIDL_ASSERT(spec.m_method && spec.GetName() && spec.m_interfaceSpec, 0);
  C_Method& method = *spec.m_method;
  method.TIDL_ASSERT(method.GetName(), 0);
  const std::string& cls = c.name;
  const std::string& name = spec.GetName()->str();
  std::ostringstream document;
  spec.GenDocument(document);
  file.Append(document.str());
  std::string signature, arguments;
  bool introspection = CheckHasPooling(spec, &signature, &arguments);
  GXString* interface = spec.m_interfaceSpec->GetName();
  bool forward = spec.m_class && spec.m_class->IsSet(DEC_pooled_object) && Named(interface, "IGXPoolObject");
  bool dispatcher = !forward && Named(method.GetName(), "CreateIntrospectObject") &&
                    Named(interface, "IGXCreateIntrospection");
  const std::string returnType =
      method.m_returnType ? method.m_returnType->GetTypeDeclString()->str() : std::string();
  const bool isVoid = IsVoidResult(method);

  std::string text = returnType + "\n" + cls + "::" + name + '(';
  if (method.m_parameters) AppendParameterListDLMBase(text, method.m_parameters.get());
  text += ")\n{\n";
  // The forward passes the identifiers alone, without types: parameters pA and pB of a method Get
  // become m_PoolObject.Get(pA, pB).
  if (forward) {
    std::string identifiers;
    if (method.m_parameters)
      for (C_Parameter* p : method.m_parameters->m_parameters) {
        method.TIDL_ASSERT(p && p->GetIdentifier(), 0);
        if (!identifiers.empty()) identifiers += ", ";
        identifiers += p->GetIdentifier()->str();
      }
    if (isVoid)
      text += "\tm_PoolObject." + name + '(' + identifiers + ");\n\n\treturn;\n}\n\n";
    else
      text += "\tHRESULT hr=GXE_SUCCESS;\n\n\thr = m_PoolObject." + name + '(' + identifiers + ");\n\n\treturn hr;\n}\n\n";
  } else if (dispatcher) {
    text += '\n';
    // Each gathered branch returns, so the closing GXE_FAIL is reached when no method name
    // matched, or at once when nothing was gathered.
    if (file.dispatch) text += *file.dispatch + '\n';
    text += "\n\treturn GXE_FAIL;\n}\n\n";
  } else {
    text += std::string(isVoid ? "" : "\tHRESULT hr=GXE_SUCCESS;\n\n") +
            "\t//***\n\t//*** Provide your implementation here\n"
            "\t//*** and remove the GXASSERT below\n\t//***\n\tGXASSERT(FALSE, GXASSERT_ERROR, \"No implementation for " +
            cls + "::" + name + "\");\n\t" + (isVoid ? "return;" : "return hr;") + "\n}\n\n";
  }
  if (introspection) {
    text += returnType + "\n" + cls + "::" + name + "Introspection(";
    if (spec.m_parameterSpecs) AppendIntrospectParameters(text, spec, c.type);
    text += std::string(")\n{\n") + (isVoid ? "" : "\tHRESULT hr=GXE_SUCCESS;\n\n") +
            "\t//***\n\t//*** Provide your implementation here\n"
            "\t//*** and remove the GXASSERT below\n\t//***\n\t// Provide your implementation here\n"
            "\tGXASSERT(FALSE, GXASSERT_ERROR, \"No implementation for " +
            cls + "::" + name + "Introspection\");\n\n\t" + (isVoid ? "return;" : "return hr;") + "\n}\n\n";
    if (!file.dispatch) file.dispatch.emplace();
    // The branch calls the variant by the method's name, while the definition above uses the
    // entry's name, so the two must agree. A matching name with a different signature text fails
    // at once and does not go on to later branches.
    const std::string& m = method.GetName()->str();
    *file.dispatch += "\tif (!strcmp(methodname,\"" + m + "\"))\n\t{\n\t\tif (strcmp(signature, \"" + signature +
                      "\"))\n\t\t\treturn GXE_FAIL;\n\n\t\treturn " + m + "Introspection(\n" + arguments + "\t\t);\n\t}\n";
  }
  file.Append(text);
}

// The section of one entry: its own method entries.
void Section(ExtensionFile& file, const ExtensionClass& c, C_InterfaceSpec& spec) {
  C_Interface* interface = spec.GetInterface();
  // Looks at the methods the interface declares itself; one that merely inherits gets no banner,
  // as its bases have their own sections.
  if (!interface || IsBaseInterfaceName(interface->GetName()) || interface->m_methods.empty()) return;
  file.Append("// Stub method bodies for interface: " + interface->GetName()->str() + '\n');
  if (spec.GetMethods())
    for (C_MethodSpec* method : *spec.GetMethods()) {
      spec.TIDL_ASSERT(method, 0);
      Stub(file, c, *method);
    }
  file.Flush();
}

}  // namespace

void GenSourceDLMStubMethods(ExtensionFile& file, const ExtensionClass& c) {
  // Each interface's section once, at its first place: a second would
  // define its methods again.
  std::unordered_set<std::string> written;
  // The key is the interface's name, so two entries for the same interface count as one. For an
  // entry D with supers B and C that both derive from A, the walk gives A B A C D and the sections
  // come out as A B C D.
  auto section = [&](C_InterfaceSpec& spec) {
    C_Interface* interface = spec.GetInterface();
    if (interface && interface->GetName() && written.insert(interface->GetName()->str()).second)
      Section(file, c, spec);
  };
  c.type.EachSpec([&](C_InterfaceSpec& spec) {
    for (C_InterfaceSpec* super : spec.GetSupers()) WalkInterfaceSpecInheritance(super, section);
    section(spec);
  });
}

}  // namespace tidl
