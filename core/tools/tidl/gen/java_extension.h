// The Java extension's two class files, in the current directory: -gjd
// writes the base class _<N>.java on every run (a proxy that forwards each
// method to the toolkit's object, with object pools for pooled methods);
// -gjs writes the user class <N>.java once for the developer to complete
// (an existing one is theirs and is kept). N is the coclass's Java base
// name. The parts both class writers share are declared here too.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gen/extension_file.h"
#include "gen/repeat_guard.h"

namespace tidl {

class C_Class;
class C_InterfaceSpec;
class C_MethodSpec;
class C_ParameterSpec;
class C_Parameter;
class C_TypeDecl;

// A short text that a stream writer makes (`write(std::ostream&)`), through
// a stream kept for the purpose: making a stream costs more than most of
// these texts, and every method asks for several. The writer gets the
// stream empty and in its first state; a writer that asks for a text
// itself gets a stream of its own.
class KeptTextStream {
 public:
  KeptTextStream();
  ~KeptTextStream();
  KeptTextStream(const KeptTextStream&) = delete;
  KeptTextStream& operator=(const KeptTextStream&) = delete;
  std::ostream& stream() { return *m_stream; }
  std::string str() const;
  struct Kept;  // the stream and its text

 private:
  Kept* m_kept = nullptr;  // the kept stream, when this one has it
  std::unique_ptr<Kept> m_own;
  std::ostream* m_stream;
};
template <class Write>
std::string JavaText(Write write) {
  KeptTextStream text;
  write(text.stream());
  return text.str();
}

void GenJavaDLMBase(C_Class& type);
void GenJavaDLMStub(C_Class& type);

// What the writers of one class need of it: its base name N, whether it is
// the module class, its base class B (null for none), the module class MC
// of its module (looked up only for a class that is not the module class),
// and the prefixes of the module class's forms.
struct JavaExtensionClass {
  explicit JavaExtensionClass(C_Class& of);
  C_Class& type;
  std::string N;
  bool isModule = false;
  C_Class* B = nullptr;
  bool bIsCOM = false;     // B is GXCOM
  bool bIsBinder = false;  // B is GXBinderBase: a service class
  C_Class* MC = nullptr;
  const char* px;  // "m_TETProxy." for the module class
  const char* mx;  // "m_Module." for any other
};

// The file of the parts below: its text, indentation and dispatch text,
// and the already-done table of method names.
struct JavaExtensionFile : ExtensionFile {
  using ExtensionFile::ExtensionFile;
  RepeatGuard done;
  // One level deeper or back, the shared indentation with it (the
  // parameter lists are written at the shared indentation).
  void Deeper();
  void Back();
};

// A method's pooling: the parameter entry PS of the last out parameter when
// its java_class has a '.', the base class IC of that class (a.b.C gives
// a._b._C), pooled when PS carries object_pool_name, and then INT, the Java
// name of the introspection interface of that class (none: error
// 0x80390064).
struct JavaPooling {
  C_ParameterSpec* ps = nullptr;
  std::string ic;
  bool pooled = false;
  std::string introspection;
};
JavaPooling CheckJavaHasPooling(C_MethodSpec& spec);

// The method's result and parameters in Java, and the texts of the shared
// writers.
struct JavaMethod {
  explicit JavaMethod(C_MethodSpec& of);
  C_MethodSpec& spec;
  C_TypeDecl* result;
  std::vector<C_Parameter*> parameters;  // PL, hidden ones included
  std::vector<char> hidden;              // by parameter: IsHidden
  std::vector<char> objects;             // by parameter: IsObjectParameter
  bool isVoid;
  std::string T;  // the result's Java type
  std::string Z;  // its Java null
  std::string JN;
  std::string typed;  // PL with its types, for a signature
  std::string names;  // PL's identifiers
};
// The method's Java forms and pooling for the class being generated, made
// once for its two files (the user class's writer and the base class's
// ask for the same); forgotten when the next class's generation starts.
const JavaMethod& JavaMethodOf(C_Class& type, C_MethodSpec& spec);
const JavaPooling& JavaPoolingOf(C_Class& type, C_MethodSpec& spec);
void ForgetJavaMethods();
bool IsHidden(C_Parameter& parameter);
bool IsInput(C_Parameter& parameter);
// Not hidden, an input, not scalar: converted from a proxy on the way in.
bool IsObjectParameter(C_Parameter& parameter);

// The parameter stack of the base class (one line per input, four tabs)
// and the argument text of the user class's dispatcher (read back from
// ParamObj), each when given; the number of entries.
size_t BuildJavaPoolingCallStack(const JavaMethod& method, std::string* stack, std::string* arguments);

// `text` as the body of a Java string literal: a text written in quotes
// stands as it was written, in any other quotes, backslashes and control
// characters are escaped.
std::string JavaLiteral(const std::string& text);

// The sections of the class's entries in list order, each after the
// sections of its supers (depth first); IGXObject, IGXModule and IUnknown,
// and what is reached only through them, have none.
void EachJavaSection(C_Class& type, const std::function<void(C_InterfaceSpec&)>& section);

// Whether the method entry is written in this file: not written before
// (then recorded), not marked with four semicolons.
bool FirstWriting(JavaExtensionFile& file, C_Class& type, C_MethodSpec& spec);

// The class's shared head: throws_exceptions imports, `document`, the
// class line (`extends` given), the implements line, the opening brace;
// one level deeper.
void GenJavaClassHead(JavaExtensionFile& file, JavaExtensionClass& c, const std::string& document,
                      const std::string& name, const std::string& extends);
// The section of each entry (EachJavaSection) that has method entries:
// its comment line, the accessors of its interface's attributes (forwarded
// to the proxied object when `forwardAttributes`, else stubs), `method` on
// each method entry, a line end; the already-done table emptied before and
// after.
using JavaMethodWriter = void (*)(JavaExtensionFile&, JavaExtensionClass&, C_MethodSpec&);
void GenJavaSections(JavaExtensionFile& file, JavaExtensionClass& c, JavaMethodWriter method, bool forwardAttributes);
// The empty initCore of a service class, and a line end.
void GenInitCore(JavaExtensionFile& file);
// The Java name of the class's first entry that is no service entry,
// under which its service registers; empty when there is none.
std::string FirstServiceName(C_Class& type);

}  // namespace tidl
