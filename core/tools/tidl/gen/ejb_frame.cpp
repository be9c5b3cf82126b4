/*
 * Writes one Java class file per EJB kind of an interface, driven by a table whose rows hold
 * everything that differs between the kinds. GenEJBFile looks up the row, runs the checks while no
 * file is open yet, then writes the package line and class head and calls the row's functions for
 * the members and the methods. Those functions share the global indentation, which stands one
 * level deep while they run. EjbClassOf derives package and class name from the same row, so a
 * class head and a reference to that class from another generated file agree.
 */
#include "gen/ejb_frame.h"

#include <iostream>
#include <memory>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "elements/name_space.h"
#include "gen/file_names.h"
#include "gen/frame.h"
#include "gen/output_file.h"

namespace tidl {

namespace {

enum class NameSource { JavaBase, MangledBean };

// The package pointer and the base class text are written one after the other, which is why the
// base class texts begin with a dot. Members is required, while method, filter and check may be
// null and are tested before use.
struct KindRow {
  EjbKind kind;
  const char* prefix;
  NameSource source;
  const GXString* basePackage;
  const char* baseClass;
  bool implements;
  int suppression;                             // the decoration that keeps the file out
  void (*members)(std::ostream&, C_Interface&);  // after the class head
  void (*method)(std::ostream&, C_Method&, C_Interface&);  // one method of the flat list; null: no walk
  const GXString* filter;                        // methods this interface also has are skipped
  void (*check)(C_Interface&);                   // what the members need, before the file opens; may be null
};

// In the order the interface's generation runs them.
const KindRow kKinds[] = {
    {EjbKind::Stub, "ejb_stub_", NameSource::JavaBase, &EJB_Package, ".EBStubBase", true, DEC_no_ejb_stub_gen,
     GenEJBStubMembers, GenEJBStubMethod, nullptr, nullptr},
    {EjbKind::Skeleton, "ejb_skel_", NameSource::MangledBean, &EJB_Package, ".EBObjectBase", true, DEC_no_ejb_ref_gen,
     GenEJBRefMembers, GenEJBRefMethod, &EJBObject_Name, nullptr},
    {EjbKind::QcpStub, "ejb_qcp_stub_", NameSource::JavaBase, &EJBFP_Package, ".EBQCPStubBase", true,
     DEC_no_ejb_stub_gen, GenEJBQCPStubMembers, GenEJBQCPStubMethod, nullptr, CheckEJBQCPMethods},
    {EjbKind::QcpSkeleton, "ejb_qcp_skel_", NameSource::JavaBase, &EJBFP_Package, ".EBQCPSkelBase", false,
     DEC_no_ejb_qcp_skel_gen, GenEJBQCPSkelMembers, GenEJBQCPSkelMethod, nullptr, CheckEJBQCPMethods},
    {EjbKind::HomeImpl, "ejb_home_", NameSource::MangledBean, &EJB_Package, ".EBHomeBase", true,
     DEC_no_ejb_home_impl_gen, GenEJBHomeImplMembers, GenEJBHomeImplMethod, &EJBHome_Name, CheckEJBHomeImpl},
    {EjbKind::HomeFactory, "ejb_fac_", NameSource::MangledBean, &EJB_Package, ".EBHomeFactoryBase", false,
     DEC_no_ejb_home_fac_gen, GenEJBHomeFacMembers, nullptr, nullptr, nullptr},
};

// A linear search by kind, so the order of the rows has no effect on the lookup. A kind without a
// row would get the first row, the stub's.
const KindRow& RowOf(EjbKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row;
  return kKinds[0];
}

}  // namespace

EjbClass EjbClassOf(C_Interface& type, EjbKind kind) {
  const KindRow& row = RowOf(kind);
  EjbClass result;
  C_NameSpace* scope = type.GetNameSpace();
  // A missing scope or package leaves the package empty, and the class then goes without a package
  // line.
  if (GXString* package = scope ? scope->GetPackage() : nullptr) {
    result.package = package->str();
    if (package->equals(TAVO_Package, 1)) result.package += ".types";
  }
  // The prefix goes straight before the source name: a Java name base Account gives
  // ejb_stub_Account for the stub and ejb_qcp_skel_Account for the QCP skeleton.
  GXString* source = row.source == NameSource::JavaBase ? type.GetJavaNameBase() : type.GetMangledEJBName();
  type.TIDL_ASSERT(source, 0);
  result.name = row.prefix + source->str();
  return result;
}

void GenEJBFile(C_Interface& type, EjbKind kind) {
  const KindRow& row = RowOf(kind);
  type.TIDL_ASSERT(row.members != nullptr, 0);
  // Tested before the name is derived, so a kind that is kept out needs neither a bean nor a
  // passed check.
  if (type.IsSet(row.suppression)) return;
  const EjbClass place = EjbClassOf(type, kind);
  if (row.check) row.check(type);
  // The base whose methods the walk leaves out must be defined, before the
  // file is opened.
  if (row.filter) CheckEJBBase(*row.filter);
  CheckFileName(type, GXString(place.name));
  // The class is written from level zero, whatever level the caller stands at.
  IndentRestore keep;
  while (indent().Level() > 0) indent().Lower();
  const std::string target = place.name + ".java";
  std::unique_ptr<OutputFile> file = OpenGenerated(type, target, true, false);
  setGStr(target);
  GlobalSwitches& sw = *theSwitches();
  if (sw.creatingToStdout && !sw.quiet) std::cout << "Creating: " << target << std::endl;
  std::ostream& out = file->stream();
  out << kGeneratedHeader;
  if (!place.package.empty()) out << "package " << place.package << ";\n\n";
  const std::string& I = indent().Text();
  out << I << "public class " << place.name << "\n" << I << "\textends " << *row.basePackage << row.baseClass << "\n";
  if (row.implements) out << I << "\timplements " << *type.GetJavaName() << "\n";
  out << I << "{\n";
  indent().Raise();
  row.members(out, type);
  // The home factory has no method function: its class is complete after the members.
  if (row.method) {
    for (C_Method* method : type.m_flatMethods) {
      type.TIDL_ASSERT(method, 0);
      // Only the skeleton and the home implementation have a filter; the stubs write the inherited
      // methods too.
      if (row.filter && method->InInterface(row.filter->c_str())) continue;
      row.method(out, *method, type);
    }
  }
  indent().Lower();
  out << indent().Text() << "}\n";
  // Ownership of the file passes to the call, so the stream must not be used after it.
  CloseGenerated(type, std::move(file));
}

}  // namespace tidl
