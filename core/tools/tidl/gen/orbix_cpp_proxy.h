// The Orbix C++ proxy of -gcx: for each coclass orbix_proxy_<Name>.h and
// orbix_proxy_<Name>.cpp, a C++ class offering the coclass's COM-style
// interfaces (with IUnknown, IGXObject and IGXDelegate) that forwards every
// call to its CORBA delegate of class corba_<Name>; a smart coclass adds the
// proxy flags, state and data and the hooks its smart methods call first.
// The pieces the server glue (-gcg) shares are declared here too.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace tidl {

class C_Class;
class C_InterfaceSpec;
class C_MethodSpec;
class GXString;

// Writes both files of `type` (nothing for no_corba_gen, no_corba_proxy_gen).
void GenOrbixCppProxy(C_Class& type);

// The names of the interfaces one section of a file has written (names
// compared letter for letter). Reset empties it and enters `initial`.
class SectionNames {
 public:
  explicit SectionNames(std::vector<std::string> initial = {}) : m_initial(std::move(initial)) { Reset(); }
  void Reset();
  // True when `name` is new (it is entered); false when already written.
  bool Enter(const GXString* name);

 private:
  std::vector<std::string> m_initial;
  std::unordered_set<std::string> m_names;
};

// Each entry reached from the coclass's entries and their bases, depth
// first in order, that `names` has not seen yet; the bases of an entry
// already seen are not walked again. `names` is reset before and after.
void EachNewSpec(C_Class& type, SectionNames& names, const std::function<void(C_InterfaceSpec&)>& visit);

// "struct <entry>;" and the C++ forward of each type the entry's interface
// uses (the entry's bases are not visited).
void GenCppForwards(C_InterfaceSpec& spec, std::ostream& out);

// The includes of an entry and, path by path, of its bases: the headers of
// the types its interface uses, their CORBA headers, the interface's own
// header and the bridge headers of its out objects (`classIncludes`).
void GenBridgeIncludes(C_InterfaceSpec& spec, std::ostream& out, void (C_MethodSpec::*classIncludes)(std::ostream&));

// The extern "C" declarations of the proxy-data conversions of a smart
// coclass, for `dataName` or else the coclass's smart_proxy_data; nothing
// for a coclass that is not smart or has no data name.
void GenOrbixCppSmartProxyExterns(std::ostream& out, C_Class& type, const GXString* dataName);

// The results a generated forwarding cannot return are error 0x8039004D,
// checked over every method the files of `type` write (the walk of
// EachNewSpec with `names`): an interface, a struct, a union or an enum,
// and a byte array unless `byteArrays`. A method whose call is hidden
// (`hidden` on it or its entry) returns NULL: only a struct, union or enum
// is refused there, by value only when `hiddenPointers`.
void CheckOrbixResults(C_Class& type, SectionNames& names, int hidden, bool byteArrays, bool hiddenPointers);

// The method entry or its interface entry carries one of `flags`.
bool MethodCarries(C_MethodSpec& method, std::initializer_list<int> flags);
// The coclass is smart (smart_proxy, smart_cpp_proxy).
bool IsSmartClass(C_Class& type);

}  // namespace tidl
