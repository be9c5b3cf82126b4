// One native body of a coclass's bridge: the head (the Java handle and the
// Java arguments), the result variable, the interface behind the handle,
// the automatic parameters, the Java arguments converted, the locals the
// call fills, the one call, the result made a Java value (or a holder of
// several), the error raised when the coclass translates errors, what was
// taken released, and the return. Each parameter is classified once; every
// step reads that record.
#include <sstream>
#include <vector>

#include "base/names.h"
#include "driver/session.h"
#include "elements/coclass.h"
#include "gen/java_wrapper.h"
#include "gen/native_bridge.h"

namespace tidl {

namespace {

// What `write` writes, through one stream kept for the run (making a
// stream per text was a fifth of the bridge's cost). The writers given
// here write only to the stream they get.
template <class Fn>
std::string Text(Fn write) {
  // The static belongs to each instantiation, so every lambda type passed in has its own stream.
  // Calling str and clear resets the characters and the error bits but not format flags, so a
  // writer that changes a flag must restore it. The result is returned as a copy and survives the
  // next call.
  static std::ostringstream text;
  text.str(std::string());
  text.clear();
  write(text);
  return text.str();
}

std::string NameOf(GXString* name) { return name ? name->str() : std::string(); }

// A declaration may have no decorations at all, and then no flag counts as set.
bool Carries(C_TypeDecl& type, int flag) {
  C_Decorations* d = type.GetDecorations();
  return d && d->IsSet(flag);
}

enum class Kind { Interface, String, Bytes, Guid, Struct, VoidPointer, Scalar, Other };

// This is a template because parameters, plain type declarations and holder members are all put to
// the same tests. The order of the tests decides when several could hold: strings and byte buffers
// are taken out before the general scalar test.
template <class T>
Kind KindOf(T& p) {
  if (p.IsType(TT_Interface)) return Kind::Interface;
  if (p.IsString()) return Kind::String;
  if (p.IsArrayOfByte()) return Kind::Bytes;
  if (p.IsType(TT_Struct)) return p.IsGUID() ? Kind::Guid : Kind::Struct;
  // A void pointer has to be recognised before the bare IsScalar test below, or it would become
  // Scalar and lose its cast in Argument and Call.
  if (p.IsScalar(Scalar_LPVOID) || (p.IsScalar(Scalar_void) && p.GetIndirectionLevel() > 0)) return Kind::VoidPointer;
  if (p.IsScalar()) return Kind::Scalar;
  return Kind::Other;
}

// These scalar kinds would pass as Scalar in KindOf, so NativeBridgeRefusal asks for them
// separately, before it looks at the kind.
template <class T>
bool IsWide(T& p) {
  return p.IsScalar(Scalar_WORD32) || p.IsScalar(Scalar_LongLong) || p.IsScalar(Scalar_ULongLong);
}

// A byte buffer in any spelling: an in-and-out one is not IsArrayOfByte.
bool IsByteBuffer(C_TypeDecl& type) {
  // LPBYTE is already a pointer type and needs no further level, while a BYTE or octet counts only
  // behind at least one pointer.
  return type.IsArrayOfByte() || type.IsScalar(Scalar_LPBYTE) ||
         ((type.IsScalar(Scalar_BYTE) || type.IsScalar(Scalar_octet)) && type.GetIndirectionLevel() > 0);
}

// One parameter as every step sees it.
struct Param {
  C_Parameter* p = nullptr;
  // Null for Java parameters and during the refusal check. AutomaticParameters, ResultWrapping and
  // Composite dereference it, so they must take their parameters from the C++ list.
  C_ParameterSpec* spec = nullptr;
  Kind kind = Kind::Other;
  bool out = false;
  bool inout = false;
  bool hidden = false;
  bool automatic = false;  // hide or default_value: the body gives it its value
  bool sized = false;      // size_is
  // L, the declared pointer depth, decides whether a local gets an extra star and whether its
  // address is passed. LL, the logical depth, tells a single string from an array of strings,
  // which has 2.
  int L = 0;
  int LL = 0;
  // The parameter's identifier, then its texts from GenName, GenTypeDecl and GetName. The last
  // three stay empty when Classify is called without texts.
  std::string n, T, D, N;
  // A parameter marked both out and inout counts as inout here.
  bool OutOnly() const { return out && !inout; }
  bool AnyOut() const { return out || inout; }
};

// `texts`: also the type's texts (T, D, N), which only the body writes.
Param Classify(C_Parameter& p, C_ParameterSpec* spec, bool texts = true) {
  Param r;
  r.p = &p;
  r.spec = spec;
  C_TypeDecl& type = *p.GetTypeDecl();
  r.kind = KindOf(p);
  r.out = Carries(type, DEC_out);
  r.inout = Carries(type, DEC_inout);
  r.hidden = Carries(type, DEC_hide);
  r.automatic = r.hidden || Carries(type, DEC_default_value);
  // Both the flag and the expression must be there, so code that has seen `sized` may dereference
  // sizeIs without testing it again.
  r.sized = Carries(type, DEC_size_is) && type.GetDecorations()->sizeIs;
  r.L = p.GetIndirectionLevel();
  r.LL = p.GetLogicalIndirectionLevel();
  r.n = NameOf(p.GetIdentifier());
  if (!texts) return r;
  r.T = Text([&](std::ostream& o) { p.GenName(o); });
  r.D = Text([&](std::ostream& o) { p.GenTypeDecl(o); });
  r.N = NameOf(p.GetName());
  return r;
}

std::string NativeDecl(C_TypeDecl& type) { return Text([&](std::ostream& o) { type.GenNativeCTypeDecl(o); }); }
std::string NativeName(C_TypeSpec& type) { return Text([&](std::ostream& o) { type.GenNativeCName(o); }); }

// The coupled size of an out string, or 256; a decimal from 1 to 512 is a
// stack buffer, anything else (a larger number, a macro, "-5") the heap.
std::string StringSize(C_MethodSpec& spec, Param& q) {
  GXString* size = spec.GetCoupledSize(q.p);
  return size ? size->str() : "256";
}
// Limiting the text to three characters keeps stoi within range: "512" gives a stack buffer, while
// "513", "0" and "1024" do not. OutLocals and Releases must get the same answer for a parameter,
// because an array on the stack must never reach delete [].
bool OnStack(const std::string& size) {
  if (size.empty() || size.size() > 3) return false;
  for (char c : size)
    if (c < '0' || c > '9') return false;
  int value = std::stoi(size);
  return value >= 1 && value <= 512;
}

// A void pointer is not void here, since it still yields a value to return.
bool IsVoid(C_TypeDecl& type) { return type.IsScalar(Scalar_void) && type.GetIndirectionLevel() == 0; }


// A method entry that gets a body (not hidden, not written with four
// semicolons).
bool Bodied(C_MethodSpec& spec) {
  // The refusal check and the generator both use this test, so a method that gets no body is not
  // refused for its types either.
  C_Decorations* d = spec.GetDecorations();
  return spec.m_method && !(d && d->IsSet(DEC_hide)) && !spec.m_method->FlagIsSet(MF_Skipped);
}

// The state of one body while it is written. Each step appends text to `out`, and the generated
// code relies on names that earlier steps declared: This, Return, CppReturn, Param_<n> and the out
// locals. The struct is filled as an aggregate, so the order of its fields must match the
// initializer in GenNativeCMethod.
struct Body {
  std::ostream& out;
  C_MethodSpec& spec;
  C_Class& coclass;
  // RC is the result the C++ method returns, RJ the one the Java native returns. In a mapped
  // signature they differ, for example an HRESULT against the value of the out parameter.
  C_TypeDecl& RC;
  C_TypeDecl& RJ;
  C_ParameterList& PJ;
  std::vector<Param> pc;  // the C++ parameters with their entries
  std::vector<Param> pj;  // the Java ones
  // True when the Java signature uses the method's own result declaration, compared by pointer.
  // Out values then travel through the Java arguments and need no locals.
  bool same;
  bool composite;
  bool isVoid;
  bool translate;
  // Points into pc, so it may be set only once pc is complete, as a later push_back could move the
  // elements.
  const Param* last = nullptr;  // the last out or inout parameter

  template <class... Pieces>
  void Line(const Pieces&... pieces) {
    // The indent is written once, before the first piece. Each call supplies its own line end, and
    // a leading tab puts the text one level deeper.
    out << indent().Text();
    (out << ... << pieces);
  }

  void Head() {
    const std::string C = NativeName(coclass);
    Line("GXDLLEXPORT ", NativeDecl(RJ), " ", C, "_", *spec.m_method->GetJavaName(), "native", "(\n");
    Line("\tH", C, "* Object");
    // Object is always the first argument, so a comma follows it only if at least one Java
    // parameter is visible.
    bool visible = false;
    for (const Param& p : pj) visible = visible || !p.hidden;
    if (visible) out << ", ";
    PJ.GenJavaList(out, &C_Symbol::GenCOMNativeCTypeDecl);
    out << ")\n";
    Line("{\n");
    // Return lowers this level again, so every step in between must leave the indent as it found
    // it.
    indent().Raise();
  }

  void ResultVariable() {
    if (isVoid) return;
    const Kind kind = KindOf(RJ);
    // Where NULL is written, it is what Java receives if the handle yields no interface or a
    // tested HRESULT reports failure.
    Line(NativeDecl(RJ), " Return",
         RJ.GetIndirectionLevel() != 0 || RJ.IsScalar() || kind == Kind::Struct || kind == Kind::Guid ? " = NULL;\n"
                                                                                                      : ";\n");
  }

  void InterfacePointer() {
    // The interface is fetched before any argument is converted or any buffer allocated, so the
    // early return written below has nothing to release.
    const std::string S = NameOf(spec.m_interfaceSpec ? spec.m_interfaceSpec->GetName() : nullptr);
    Line(S, "* This = (", S, "*)(void*)GXJavaGetInterface((Hcom_tavoware_types_COM*)Object, IID_", S, ");\n");
    Line("if (This == NULL)\n");
    Line("\treturn", isVoid ? ";\n\n" : " Return;\n\n");
  }

  // Hidden parameters always, defaulted ones when the Java side leaves them
  // out (a mapped signature): with the same signature a defaulted parameter
  // that is not hidden comes from Java.
  bool Local(const Param& p) const { return p.hidden || (p.automatic && !same); }

  // The in byte array whose size_is names `size`, if any.
  const Param* SizedInArray(const Param& size) const {
    // The size_is text must equal the parameter's name exactly: size_is(cb) matches cb, but cb+1
    // does not. Out and hidden arrays are passed over, because the caller needs a Java array whose
    // length can be measured. The first match wins.
    for (const Param& q : pc)
      if (q.kind == Kind::Bytes && !q.AnyOut() && !q.hidden && q.sized &&
          q.p->GetTypeDecl()->GetDecorations()->sizeIs->str() == size.n)
        return &q;
    return nullptr;
  }

  void AutomaticParameters() {
    for (Param& p : pc) {
      if (!Local(p)) continue;
      C_Decorations* own = p.p->GetTypeDecl()->GetDecorations();
      // A default on the method entry takes precedence over one on the parameter itself. Without
      // either, the value is the length of the array the parameter sizes, and failing that a
      // constant.
      C_Decorations* entry = p.spec->GetDecorations();
      std::string value;
      if (entry && entry->IsSet(DEC_default_value)) {
        spec.TIDL_ASSERT(entry->defaultValue.get(), 0);
        value = entry->defaultValue->str();
      } else if (own && own->IsSet(DEC_default_value)) {
        spec.TIDL_ASSERT(own->defaultValue.get(), 0);
        value = own->defaultValue->str();
      } else if (const Param* array = SizedInArray(p)) {
        // The length of the Java array itself: a fixed guess would let the
        // callee read past a shorter one.
        value = "GXJavaArrayOfByteSize(" + array->n + ")";
      } else {
        // A scalar falls back to 256, the same figure StringSize uses for an out string without a
        // coupled size.
        value = p.kind == Kind::Scalar ? "256" : "NULL";
      }
      Line(p.D, " ", p.n, " = ", value, ";\n");
    }
  }

  void Conversions() {
    // Only values that arrive from Java are converted. The Param_ prefix keeps the converted local
    // apart from the Java argument of the same name, and Argument and Releases build that name
    // again. Byte arrays, scalars and void pointers get no local, because Argument converts them
    // within the call.
    for (Param& p : pj) {
      switch (p.kind) {
        case Kind::Interface:
          Line(p.D, " Param_", p.n, " = (", p.D, ")(void*)GXJavaGetInterface((Hcom_tavoware_types_COM*)", p.n, ", IID_",
               p.N, ");\n");
          break;
        case Kind::String:
          if (p.LL == 2) {
            Line("LPSTR* Param_", p.n, " = GXJavaStringArrayToCStringArray(", p.n, ");\n");
          } else {
            Line("LPSTR Param_", p.n, " = GXJavaStringToCString(", p.n, ");\n");
          }
          break;
        case Kind::Guid:
          Line("GUID* Param_", p.n, " = GXJavaGetGUID(", p.n, ");\n");
          break;
        case Kind::Struct:
          Line(p.N, "* Param_", p.n, " = GXJavaGet", p.N, "(", p.n, ");\n");
          break;
        default:
          break;
      }
    }
  }

  void OutLocals() {
    if (same) return;
    for (Param& p : pc) {
      if (!p.OutOnly()) continue;
      // The call receives the address of the local, which supplies one pointer level. A parameter
      // with two levels therefore needs a local that keeps one star.
      const char* P = p.L == 2 ? "* " : " ";
      // The lone out value behind a non-scalar Java result is a plain local that the call fills
      // through its address.
      if (p.L <= 1 && !RJ.IsScalar() && !composite) {
        Line(p.T, " ", p.n, ";\n");
      } else if (p.kind == Kind::String && p.sized) {
        const std::string s = StringSize(spec, p);
        if (OnStack(s)) {
          Line("CHAR ", p.n, "[", s, "] ", ";\n");
        } else {
          Line(p.T, P, p.n, " = new CHAR[", s, "];\n");
        }
      } else if (p.kind == Kind::Bytes && p.sized) {
        // The size_is text goes into the generated code as it stands, so any parameter it names
        // must be declared by then. This is why AutomaticParameters runs first: with size_is(cb)
        // the line ends in new BYTE[cb], and a hidden cb is already a local.
        Line(p.T, P, p.n, " = new BYTE[", *p.p->GetTypeDecl()->GetDecorations()->sizeIs, "];\n");
      } else {
        Line(p.T, P, p.n, " = NULL;\n");
      }
    }
  }

  std::string Argument(const Param& p) const {
    if (p.AnyOut() && !Local(p)) {
      switch (p.kind) {
        case Kind::String:
        case Kind::Bytes:
          // Without a pointer level of its own, the buffer is the argument itself. With one, the
          // callee is to set the pointer and gets its address.
          return p.L == 0 ? p.n : "&" + p.n;
        case Kind::Scalar:
          // In and out: the Java value passed by value, its address taken
          // as the declared type.
          if (p.inout || p.p->IsUnsigned()) return "(" + p.D + ")&" + p.n;
          return "&" + p.n;
        default:
          return "&" + p.n;
      }
    }
    switch (p.kind) {
      case Kind::Interface:
      case Kind::String:
        return "Param_" + p.n;
      case Kind::Bytes:
        return "GXJavaUnhandArrayOfByte(" + p.n + ")";
      case Kind::Guid:
        // GXJavaGetGUID yields a pointer, while the REF names are references in C++, so the
        // pointer is dereferenced for them.
        return (p.N == "REFIID" || p.N == "REFCLSID" || p.N == "REFGUID" ? "*Param_" : "Param_") + p.n;
      case Kind::Struct:
        return "Param_" + p.n;
      case Kind::VoidPointer:
        return "(void*)" + p.n;
      default:
        if (p.L != 0 && p.p->IsUnsigned()) return "(" + p.D + ")" + p.n;
        return p.n;
    }
  }

  void Call() {
    out << "\n" << indent().Text();
    if (!isVoid) {
      // With the same signature the result goes straight into Return. Otherwise it is kept in
      // CppReturn, which the success test and the error translation read later.
      if (same) {
        out << "Return = ";
      } else {
        out << NativeDecl(RC) << " CppReturn = ";
      }
    }
    const std::string name = NameOf(spec.GetName());
    const Kind kind = KindOf(RC);
    bool wrapped = false;
    if (kind == Kind::String) {
      // A string result is converted around the call itself, so the call line ends with a second
      // closing parenthesis. An array of strings is recognised at logical level 3 for a result,
      // against 2 for a parameter.
      out << (RC.GetLogicalIndirectionLevel() == 3 ? "GXMakeJavaStringArray(" : "GXMakeJavaString(");
      wrapped = true;
    } else if (kind == Kind::VoidPointer) {
      out << "(" << NativeDecl(RJ) << ")";
    }
    out << "This->" << name << "(";
    bool first = true;
    // The order is that of the C++ declaration, and hidden or defaulted parameters are passed too,
    // although Java may not supply them.
    for (const Param& p : pc) {
      if (!first) out << ", ";
      first = false;
      out << Argument(p);
    }
    out << (wrapped ? "));\n\n" : ");\n\n");
  }

  void ResultWrapping() {
    // Without out values there is nothing to convert, because Call has already produced the
    // result.
    if (!last && !composite) return;
    const bool hresult = RC.IsScalar(Scalar_HRESULT);
    if (hresult) {
      Line("if (SUCCEEDED(CppReturn))\n");
      Line("{\n");
      indent().Raise();
    }
    if (last && !composite) {
      const std::string& m = last->n;
      // The Java result decides the conversion here, since it stands for the single out value.
      switch (KindOf(RJ)) {
        case Kind::Interface:
          Line("if (", m, ")\n");
          Line("{\n");
          Line("\tReturn = (", NativeName(RJ), "*)GXJavaConstructorCOM(\"", NameOf(last->spec->GetJavaImpl()), "\", ", m,
               ");\n");
          Line("}", "\n");
          break;
        case Kind::String:
          if (RJ.GetLogicalIndirectionLevel() == 2) {
            Line("if (", m, ")\n");
            Line("{\n");
            Line("\tReturn = GXMakeJavaStringArray(", m, ");\n");
            Line("}", "\n");
          } else {
            Line("Return = GXMakeJavaString(", m, ");\n");
          }
          break;
        case Kind::Bytes:
          Line("if (", m, ")\n");
          Line("{\n");
          // The length handed to Java is the size_is text again. NativeBridgeRefusal rejects an
          // out byte array without one, so the expression can be dereferenced here.
          Line("\tReturn = GXMakeJavaArrayOfByte(", m, ", ", *last->p->GetTypeDecl()->GetDecorations()->sizeIs, ");\n");
          Line("}", "\n");
          break;
        case Kind::Guid:
        case Kind::Struct: {
          const std::string M = NameOf(RJ.GetName());
          Line("Return = GXMakeJava", M, "(", M == "GUID" ? "" : "&", m, ");\n");
          // The clear must follow the conversion, which still reads the value.
          if (M == "GXVAL") Line("GXJavaClearGXVAL(&", m, ");\n");
          break;
        }
        case Kind::Scalar:
        case Kind::VoidPointer:
          Line("Return = (", NativeDecl(RJ), ")", m, ";\n");
          break;
        default:
          break;
      }
    }
    if (composite) {
      Line("Return = (", NativeName(RJ), "*)GXJavaConstructor(\"", NameOf(RJ.GetJavaImpl()), "\");\n");
      Composite();
    }
    if (hresult) {
      // The closing brace must be the last thing written in this step, because ErrorTranslation
      // may continue it with an else.
      indent().Lower();
      Line("}\n");
    }
  }

  void Composite() {
    RJ.ResolveType();
    C_TypeSpec* real = RJ.UnresolvedGetRealType();
    auto* holder = dynamic_cast<C_Struct*>(real);
    spec.TIDL_ASSERT(holder, 0);
    out << "\n";
    Line("//\tConstruct composite type\n");
    // Holder members are matched to out and inout parameters by position alone. For f(in a, out b,
    // inout c), b fills member 0 and c member 1, so the holder must list its members in parameter
    // order.
    int next = 0;
    for (const Param& p : pc) {
      if (!p.AnyOut()) continue;
      spec.TIDL_ASSERT(next < holder->m_members.Count(), 0);
      C_Symbol* h = holder->m_members.GetNode(next++);
      spec.TIDL_ASSERT(h, 0);
      // The generated code uses this name both for the holder's field and for the local on the
      // right of the assignment, so the member must be named like its parameter.
      const std::string k = NameOf(h->GetIdentifier());
      const std::string H = Text([&](std::ostream& o) { h->GenNativeCName(o); });
      switch (KindOf(*h)) {
        case Kind::Interface:
          Line(H, "** AddressOf_", k, " = (", H, "**)&(unhand(Return)->", k, ");\n");
          Line("if (", k, ")\n");
          Line("{\n");
          Line("\t*AddressOf_", k, " = (", H, "*)GXJavaConstructorCOM(\"", NameOf(p.spec->GetJavaImpl()), "\", ", k,
               ");\n");
          Line("}\n");
          Line("else\n");
          Line("{\n");
          // A null interface is stored as NULL rather than wrapped.
          Line("\t*AddressOf_", k, " = NULL;\n");
          Line("}\n");
          break;
        case Kind::String:
          Line("unhand(Return)->", k, h->GetLogicalIndirectionLevel() == 2 ? " = GXMakeJavaStringArray(" : " = GXMakeJavaString(",
               k, ");\n");
          break;
        case Kind::Bytes:
          Line("GXJavaUnhandArrayOfByteAndAssign(unhand(Return)->", k, ", ", k, ");\n");
          break;
        case Kind::VoidPointer:
          Line("unhand(Return)->", k, " = (", Text([&](std::ostream& o) { h->GenNativeCTypeDecl(o); }), ")", k, ";\n");
          break;
        default:
          Line("unhand(Return)->", k, " = ", k, ";\n");
          break;
      }
    }
  }

  void ErrorTranslation() {
    if (!translate) return;
    // A void call gives no code to test.
    if (IsVoid(RC)) return;
    std::string E = same ? "Return" : "CppReturn";
    // ResultWrapping has just closed its if (SUCCEEDED(CppReturn)) block, so an else is enough.
    // Nothing may be written between the two steps, or the else would lose its if.
    if (last && RC.IsScalar(Scalar_HRESULT)) {
      Line("else", "\n");
    } else {
      Line("if(!SUCCEEDED(", E, "))", "\n");
    }
    Line("{", "\n");
    indent().Raise();
    // A 32-bit code printed with %d takes at most 11 characters and the terminator; -2147467259,
    // for example, fits well within 20.
    Line("char theError[20];", "\n");
    Line("sprintf(theError, \"%d\", ", E, ");", "\n");
    Line("GXJavaSignalError(0, \"com/tavoware/ServiceError\", theError);", "\n");
    if (!isVoid) Line("Return=NULL;", "\n");
    indent().Lower();
    Line("}", "\n");
  }

  // This must come after the result has been converted, because the conversions read the out
  // buffers and interfaces freed here. Each release is guarded by a null test in the generated
  // code, since a local may never have been filled.
  void Releases() {
    Line("if (This)\n");
    Line("{\n");
    Line("\tThis->Release();\n");
    Line("}", "\n");
    auto release = [&](const std::string& what, const std::string& how) {
      Line("if (", what, ")\n");
      Line("{\n");
      Line("\t", how, ";\n");
      Line("}", "\n");
    };
    for (Param& p : pc) {
      // With the same signature OutLocals declared nothing, so there is nothing of this sort to
      // free.
      if (!p.OutOnly() || same) continue;
      if (p.kind == Kind::Interface) release(p.n, p.n + "->Release()");
      if (p.kind == Kind::String && p.sized && !OnStack(StringSize(spec, p))) release(p.n, "delete [] " + p.n);
      if (p.kind == Kind::Bytes && p.sized) release(p.n, "delete [] " + p.n);
    }
    for (Param& p : pj) {
      const std::string local = "Param_" + p.n;
      switch (p.kind) {
        case Kind::Interface:
          release(local, local + "->Release()");
          break;
        case Kind::String:
          release(local, "delete [] " + local);
          break;
        case Kind::Guid:
        case Kind::Struct:
          release(local, "delete " + local);
          break;
        default:
          break;
      }
    }
  }

  void Return() {
    if (!isVoid) Line("return Return;", "\n");
    indent().Lower();
    Line("}", "\n");
  }
};

}  // namespace

// CheckNativeBridge splits the text at the first ": ", so every refusal must have the form
// subject, colon, space, reason. "the result: a byte array result has no length" is reported as
// "the result" and "a byte array result has no length".
std::string NativeBridgeRefusal(C_MethodSpec& spec) {
  if (!Bodied(spec) || !spec.m_method->m_returnType || !spec.m_method->m_parameters) return {};
  C_Method& method = *spec.m_method;
  C_TypeDecl& RC = *method.m_returnType;
  if (IsWide(RC)) return "the result: " + NameOf(RC.GetName()) + " has no native C type";
  switch (KindOf(RC)) {
    case Kind::Interface:
      return "the result: an interface result has no form there (give it through an out parameter)";
    case Kind::Bytes:
      return "the result: a byte array result has no length";
    case Kind::Guid:
    case Kind::Struct:
      return "the result: a struct result has no form there (give it through an out parameter)";
    case Kind::Other:
      return "the result: its type has no native C form";
    default:
      break;
  }
  const bool composite = method.FlagIsSet(MF_ReturnsResultStruct);
  for (C_Parameter* parameter : method.m_parameters->m_parameters) {
    if (!parameter) continue;
    // The check needs only flags, kind and levels, so it passes no entry and skips the costlier
    // texts.
    Param p = Classify(*parameter, nullptr, false);
    C_TypeDecl& type = *parameter->GetTypeDecl();
    if (IsWide(*parameter)) return p.n + ": " + NameOf(parameter->GetName()) + " has no native C type";
    if (p.kind == Kind::Other) return p.n + ": its type has no native C form";
    if (p.inout && (p.kind == Kind::Interface || p.kind == Kind::String || p.kind == Kind::Guid ||
                    p.kind == Kind::Struct || IsByteBuffer(type)))
      return p.n + ": an inout object, string, byte array or struct has no form there";
    if (p.OutOnly() && p.kind == Kind::Bytes && !p.sized) return p.n + ": an out byte array needs size_is for its length";
    // At level 0 the caller provides the buffer and has to know its size. With a pointer level the
    // callee supplies the string, and no size is needed.
    if (p.OutOnly() && p.kind == Kind::String && p.L == 0 && !p.sized)
      return p.n + ": an out string needs size_is for its buffer";
    if (p.OutOnly() && (p.kind == Kind::Guid || p.kind == Kind::Struct) && composite)
      return p.n + ": a struct beside other out values has no form there";
  }
  return {};
}

void GenNativeCMethod(std::ostream& out, C_MethodSpec& spec, C_Class& coclass, RepeatGuard& bridges) {
  spec.TIDL_ASSERT(spec.m_method, 0);
  C_Method& method = *spec.m_method;
  spec.TIDL_ASSERT(method.m_returnType && method.m_parameters && method.GetName(), 0);
  JavaSignature signature = JavaSignatureOf(method);
  const std::string where = NameOf(spec.m_interfaceSpec ? spec.m_interfaceSpec->GetName() : nullptr);
  // The guard is asked before the test for a body, so a hidden or skipped method is put to it as
  // well.
  if (bridges.Seen(coclass, method.GetName()->str(), signature, true, where)) return;
  if (!Bodied(spec)) return;
  C_ParameterList& PC = *method.m_parameters;
  // Parameters and their entries are paired by index below, which requires lists of equal length.
  spec.TIDL_ASSERT(spec.m_parameterSpecs && spec.m_parameterSpecs->Count() == PC.m_parameters.Count(), 0);
  Body body{out,
            spec,
            coclass,
            *method.m_returnType,
            *signature.result,
            *signature.parameters,
            {},
            {},
            signature.result == method.m_returnType,
            method.FlagIsSet(MF_ReturnsResultStruct),
            IsVoid(*signature.result),
            TranslatesErrors(spec, coclass)};
  int index = 0;
  for (C_Parameter* parameter : PC.m_parameters) {
    C_ParameterSpec* entry = spec.m_parameterSpecs->GetNode(index++);
    spec.TIDL_ASSERT(parameter && entry, 0);
    body.pc.push_back(Classify(*parameter, entry));
  }
  for (const Param& p : body.pc)
    if (p.AnyOut()) body.last = &p;
  for (C_Parameter* parameter : signature.parameters->m_parameters) {
    spec.TIDL_ASSERT(parameter, 0);
    body.pj.push_back(Classify(*parameter, nullptr));
  }
  // The steps must run in the order of the generated statements: size locals before the buffers
  // that use them, the conversions before the call, and the releases after the last use of what
  // they free.
  body.Head();
  body.ResultVariable();
  body.InterfacePointer();
  body.AutomaticParameters();
  body.Conversions();
  body.OutLocals();
  body.Call();
  body.ResultWrapping();
  body.ErrorTranslation();
  body.Releases();
  body.Return();
}

void GenNativeCAttribute(std::ostream& out, C_Attribute& attribute, C_InterfaceSpec& spec, C_Class& coclass,
                         RepeatGuard& bridges) {
  C_Symbol* symbol = attribute.m_symbol.get();
  attribute.TIDL_ASSERT(symbol && symbol->GetIdentifier(), 0);
  const std::string X = symbol->GetIdentifier()->str();
  const std::string T = Text([&](std::ostream& o) { symbol->GenJavaTypeDecl(o); });
  const std::string C = NativeName(coclass);
  const std::string S = NameOf(spec.GetName());
  const std::string native = Text([&](std::ostream& o) { symbol->GenNativeCTypeDecl(o); });
  const std::string cpp = Text([&](std::ostream& o) { symbol->GenTypeDecl(o); });
  const std::string& I = indent().Text();
  // The getter and the setter share this opening and the closing below, so both take and release
  // the interface in the same way.
  const std::string open = I + "\t" + S + "* This = (" + S + "*)(void*)GXJavaGetInterface((Hcom_tavoware_types_COM*)Object, IID_" +
                           S + ");\n";
  const std::string close = I + "\tif (This)\n" + I + "\t{\n" + I + "\t\tThis->Release();\n" + I + "\t}\n";
  // The guard is asked only for accessors the qualifier allows. An int attribute X is entered as
  // getX with "int ()" and as setX with "void (int)".
  if (attribute.m_qualifier != AQ_writeonly && !bridges.Seen(coclass, "get" + X, T + " ()", S)) {
    // Return starts at 0 and changes only when the call succeeds, so Java gets 0 if there is no
    // interface or the getter fails. Starting from 0 and plain casts are enough because
    // CheckNativeBridge reports attributes other than numbers and flags.
    out << I << "GXDLLEXPORT " << native << " " << C << "_get" << X << "(\n"
        << I << "\tH" << C << "* Object)\n"
        << I << "{\n"
        << I << "\t" << native << " Return = 0;\n"
        << open << I << "\tif (This == NULL)\n"
        << I << "\t\treturn Return;\n\n"
        << I << "\t" << cpp << " " << X << " = 0;\n"
        << I << "\tif (SUCCEEDED(This->get" << X << "(&" << X << ")))\n"
        << I << "\t\tReturn = (" << native << ")" << X << ";\n"
        << close << I << "\treturn Return;\n"
        << I << "}\n";
  }
  if (attribute.m_qualifier != AQ_readonly && !bridges.Seen(coclass, "set" + X, "void (" + T + ")", S)) {
    out << I << "GXDLLEXPORT void " << C << "_set" << X << "(\n"
        << I << "\tH" << C << "* Object, " << native << " " << X << ")\n"
        << I << "{\n"
        << open << I << "\tif (This == NULL)\n"
        << I << "\t\treturn;\n\n"
        << I << "\tThis->set" << X << "((" << cpp << ")" << X << ");\n"
        << close << I << "}\n";
  }
}

}  // namespace tidl
