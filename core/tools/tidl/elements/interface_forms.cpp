// An interface's names in the other languages, its short texts (forwards,
// include, IID definition) and the conversion of its members between the
// definition and the Java forms.
#include "base/file_helpers.h"
#include "base/names.h"
#include "diag/semantic_report.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/enum_constants.h"
#include "elements/name_space.h"

namespace tidl {

namespace {

// The package of the interface's scope; null without scope or package.
GXString* ScopePackage(C_TypeSpec& type) {
  C_NameSpace* scope = type.GetNameSpace();
  return scope ? scope->GetPackage() : nullptr;
}

// A null name writes nothing.
void Write(std::ostream& out, const GXString* text) {
  if (text) out << *text;
}

}  // namespace

// Built on the first call and kept; the interface owns the result. In a package containing
// TAVO_Package, the "IGX" prefix shrinks to "I": IGXFoo gives "I" plus substring(3), so IFoo.
// Elsewhere IGXFoo stays as it is.
GXString* C_Interface::GetJavaNameBase() {
  if (!m_javaNameBase) {
    GXString* name = GetName();
    TIDL_ASSERT(name, 0);
    GXString* package = ScopePackage(*this);
    // A match anywhere in the package name counts, not just at its start.
    bool system = package && package->indexOf(TAVO_Package) >= 0;
    bool plain = name->equals(IUnknown_Name, 1) || name->equals(GXString("IClassFactory"), 1);
    if (system && !plain && name->startsWith("IGX")) {
      m_javaNameBase = std::make_unique<GXString>("I");
      m_javaNameBase->concat(std::string_view(name->substring(3, name->length())));
    } else {
      m_javaNameBase = CopyText(name);
    }
  }
  return m_javaNameBase.get();
}

// The getters build a name only while its pointer is null, so a kept name would outlive a rename
// without this. Pointers handed out earlier by GetJavaNameBase dangle afterwards.
void C_Interface::ForgetNames() {
  C_TypeSpec::ForgetNames();
  m_javaNameBase.reset();
  m_mangledEJBName.reset();
}

// Package "a.b" and base name IFoo give "a.b.IFoo"; without a package the base name stands alone.
GXString* C_Interface::GetJavaName() {
  if (!m_javaName) {
    auto name = std::make_unique<GXString>();
    if (GXString* package = ScopePackage(*this)) name->concat(*package).concat('.');
    name->concat(*GetJavaNameBase());
    m_javaName = std::move(name);
  }
  return m_javaName.get();
}

// Uses the definition's name, not the shortened Java one: IGXFoo ends in "._corba_IGXFooHolder"
// even where its Java name is IFoo.
GXString* C_Interface::GetJavaOutParam() {
  if (!m_javaOutParam) {
    auto holder = std::make_unique<GXString>(OrbixPackage_Name);
    holder->concat("._corba_").concat(*GetName()).concat("Holder");
    m_javaOutParam = std::move(holder);
  }
  return m_javaOutParam.get();
}

GXString* C_Interface::GetNativeCName() {
  if (!m_nativeCName) {
    if (GXString* package = ScopePackage(*this)) {
      auto name = std::make_unique<GXString>("H");
      name->concat(*package);
      // Runs before the interface name is added, so only the package's dots change: "a.b" with
      // IFoo gives "Ha_b_IFoo".
      Replace('.', '_', *name);
      name->concat('_').concat(*GetJavaNameBase());
      m_nativeCName = std::move(name);
    } else {
      // Without a package the name gets neither the "H" nor the Java shortening.
      m_nativeCName = CopyText(GetName());
    }
  }
  return m_nativeCName.get();
}

void C_Interface::GenCorbaName(std::ostream& out) { Write(out, GetCorbaName()); }
void C_Interface::GenJavaNativeName(std::ostream& out) { out << GXCOM_JavaName; }
void C_Interface::GenNativeCName(std::ostream& out) { Write(out, GetNativeCName()); }
void C_Interface::GenCOMNativeCName(std::ostream& out) { out << GXCOM_NativeCName; }
void C_Interface::GenJavaOutParam(std::ostream& out) { Write(out, GetJavaOutParam()); }

void C_Interface::GenOrbixJavaTypeDecl(std::ostream& out) {
  out << Orbix_Package << "._corba_" << *GetName() << "Ref";
}

void C_Interface::GenOrbixJavaProxyTypeDecl(std::ostream& out) {
  out << Orbix_Package << ".orbix_proxy_" << *GetJavaNameBase();
}

void C_Interface::GenCppForward(std::ostream& out) { out << "struct " << *GetName() << ';' << std::endl; }
void C_Interface::GenForward(std::ostream& out) { out << "interface " << *GetName() << ';' << std::endl; }

void C_Interface::GenJavaForward(std::ostream& out) {
  out << "interface ";
  GenJavaName(out);
  out << ';' << std::endl;
}

void C_Interface::GenCorbaForward(std::ostream& out) {
  out << "interface ";
  GenCorbaName(out);
  out << ';' << std::endl;
}

void C_Interface::GenInclude(std::ostream& out) { out << "#include \"" << *GetName() << ".h\"" << std::endl; }

// An interface must not be asked for a base definition; the assertion fails on every call.
void C_Interface::GenBaseDefinition(std::ostream&) { TIDL_ASSERT(false, 0); }

// Works from the names as written, not from m_supers, so it does not depend on ResolveSupers
// having run.
void C_Interface::GenIncludes(std::ostream& out) {
  if (!m_superNames) return;
  for (GXString* base : *m_superNames) {
    TIDL_ASSERT(base, 0);
    out << "#include \"" << *base << ".h\"\n";
  }
}

void C_Interface::GenCorbaIncludes(std::ostream& out) {
  if (!m_superNames) return;
  for (GXString* base : *m_superNames) {
    TIDL_ASSERT(base, 0);
    out << "#include \"" << CorbaPrefix << *base << ".idl\"\n";
  }
}

void C_Interface::GenCompositeIncludes(std::ostream& out) {
  Each(m_structs, [&](C_Struct& type) { type.GenInclude(out); });
}

// Writes nothing until PopulateForwards has filled m_forwards. That method already leaves out
// bases marked DEC_no_gen, but lets those marked DEC_java_gen_only through to this test.
void C_Interface::GenCorbaForwards(std::ostream& out) {
  Each(m_forwards, [&](C_TypeSpec& type) {
    if (!type.IsSet(DEC_java_gen_only) && !type.IsSet(DEC_no_gen)) type.GenCorbaForward(out);
  });
}

void C_Interface::GenIIDExtern(std::ostream& out) {
  TIDL_ASSERT(GetName(), 0);
  out << "EXTERN_C const IID IID_" << *GetName() << ';' << std::endl;
}

void C_Interface::GenDecorations(std::ostream& out) { C_TypeSpec::GenDecorations(out, DB_Interface); }

void C_Interface::GenIIDDefinition(std::ostream& out) {
  C_Decorations* decorations = GetDecorations();
  // The flag is tested first, so the decorations are read only when DEC_uuid is set.
  if (!IsSet(DEC_uuid) || !decorations->uuid) ReportSemantic(*this, TIDL_MSG_NO_UUID, TIDL_SEV_ERROR, {*GetName()});
  // In C++ a const at file scope has internal linkage by default. The extern "C" makes the
  // definition visible to other units and matches the EXTERN_C declaration from GenIIDExtern; a C
  // compiler skips it, as it would not parse there.
  out << "#ifdef __cplusplus\n"
      << "extern \"C\"\n"
      << "#endif\n"
      << "const IID IID_" << *GetName() << " = { ";
  decorations->GenGUID(out);
  out << " };" << std::endl;
}

// Passes m_enums and m_variables to the shared conversion; JavaToIDL goes the other way, from
// m_variables to enums.
char C_Interface::IDLToJava() { return EnumsToConstants(*this, m_enums, m_variables); }

std::unique_ptr<C_Symbol> C_Interface::MakeEnumMember(C_Symbol* constant) { return EnumMemberOf(*this, constant); }

std::unique_ptr<C_Enum> C_Interface::AddNewMemberToNewEnum(C_Symbol* constant, const GXString& name) {
  return EnumOfOne(*this, constant, name);
}

void C_Interface::JavaToIDL() {
  ConstantsToEnums(*this, m_variables, [this](std::unique_ptr<C_Enum> type) {
    // The bare pointer has to be taken before the move, which leaves type null. m_madeEnums
    // receives the ownership, so its entry must live as long as m_enums refers to the enum.
    m_enums.Append(type.get());
    m_madeEnums.Append(std::move(type));
  });
}

}  // namespace tidl
