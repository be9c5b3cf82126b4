// A walk of every parsed fixture through the wrappers (scopes, interfaces,
// coclasses and their entries, methods, parameters, symbols, type
// declarations, decoration values) prints the same text as the same walk
// over the model itself: a wrapper that reads the wrong field shows here.
#include <sstream>

#include "elements/interface.h"
#include "model/decorations.h"
#include "model_test_support.h"
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

// A null text prints as "", and the wrappers' text operations also copy out "" for a null model
// text, so an absent text compares equal on both sides.
const char* Or(const tidl::GXString* text) { return text ? text->c_str() : ""; }

// --- over the model -----------------------------------------------------

struct ModelPrinter {
  // Collects the whole walk. Unit returns everything written so far, so a printer serves one unit
  // only.
  std::ostringstream out;

  // A missing set prints nothing, while a set without values still prints "  [uuid= package= help=
  // size_is= flags=]". The comparison therefore tells the two apart.
  void Decorations(tidl::C_Decorations* d) {
    if (!d) return;
    out << "  [uuid=" << Or(d->uuid.get()) << " package=" << Or(d->package.get())
        << " help=" << Or(d->helpString.get()) << " size_is=" << Or(d->sizeIs.get()) << " flags=";
    // Set flags print as their numbers, each with a comma: flags 3 and 7 give "flags=3,7,]".
    // Number 58 is skipped here and in WrapperPrinter, so a difference in that flag does not show
    // in this walk.
    for (int n = 0; n < tidl::DEC_count; ++n)
      if (n != 58 && d->IsSet(n)) out << n << ',';
    out << "]\n";
  }
  // An absent type still takes a line, such as "  returns none", so a wrapper that hands out a
  // type where the model has none changes the text.
  void Type(const char* role, tidl::C_TypeDecl* t) {
    if (!t) {
      out << role << " none\n";
      return;
    }
    out << role << ' ' << Or(t->GetName()) << " tag=" << t->GetTypeTag() << " ind=" << t->GetIndirection()
        << " level=" << t->GetIndirectionLevel() << " scalar=" << int(t->IsScalar()) << '\n';
    Decorations(t->GetDecorations());
  }
  void Symbol(const char* role, tidl::C_Symbol* s) {
    out << role << ' ' << Or(s->GetIdentifier()) << " value=" << Or(s->GetValue()) << " modifier=" << s->GetModifier()
        << '\n';
    Type("  of", s->GetTypeDeclOrNull());
  }
  // The order is part of the comparison: return type, parameters, raised types, then the method's
  // own decorations. WrapperPrinter::Method must print in the same order.
  void Method(tidl::C_Method* m) {
    out << "method " << Or(m->GetName()) << " doc=" << Or(m->GetDocument()) << '\n';
    Type("  returns", m->m_returnType);
    // A null parameter block and an empty one both print no lines; the same goes for the raises
    // list below.
    if (m->m_parameters)
      for (tidl::C_Parameter* p : m->m_parameters->m_parameters) Symbol("  param", p);
    if (m->m_raises)
      for (tidl::C_TypeDecl* r : *m->m_raises) Type("  raises", r);
    Decorations(m->m_decorations.get());
  }
  // Serves the unit and its modules alike; the name comes from the caller because the unit is
  // printed without one. WrapperPrinter splits this work into Scope, DecorationsOf and Members,
  // which Unit calls in that order.
  void Scope(tidl::C_NameSpace* s, const char* name) {
    out << "scope " << name << " package=" << Or(s->GetPackage()) << " doc=" << Or(s->GetDocument()) << '\n';
    Decorations(s->GetDecorations());
    for (tidl::C_Interface* i : s->m_interfaces) {
      out << "interface " << Or(i->GetName()) << " tag=" << i->GetTypeTag() << " access=" << i->m_access
          << " supers=";
      if (i->m_superNames)
        for (tidl::GXString* n : *i->m_superNames) out << Or(n) << ',';
      out << '\n';
      Decorations(i->GetDecorations());
      for (tidl::C_Method* m : i->m_methods) Method(m);
    }
    for (tidl::C_Class* c : s->m_classes) {
      out << "coclass " << Or(c->GetName()) << " super=" << Or(c->m_superName.get()) << '\n';
      Decorations(c->GetDecorations());
      // Without a spec list the loop goes on to the next coclass, and the type declarations and
      // variables after the loop are still printed. The two inner checks work the same way one
      // level further down.
      if (!c->m_interfaceSpecs) continue;
      for (tidl::C_InterfaceSpec* spec : *c->m_interfaceSpecs) {
        out << "spec " << Or(spec->GetName()) << '\n';
        Decorations(spec->GetDecorations());
        if (!spec->m_methodSpecs) continue;
        for (tidl::C_MethodSpec* ms : *spec->m_methodSpecs) {
          out << "mspec " << Or(ms->GetName()) << '\n';
          Decorations(ms->GetDecorations());
          if (!ms->m_parameterSpecs) continue;
          for (tidl::C_ParameterSpec* ps : *ms->m_parameterSpecs) {
            out << "pspec " << Or(ps->GetName()) << '\n';
            Decorations(ps->GetDecorations());
          }
        }
      }
    }
    for (tidl::C_TypeDecl* t : s->m_typeDecls) Type("decl", t);
    for (tidl::C_Symbol* v : s->m_variables) Symbol("variable", v);
  }
  // The unit prints first as a scope with an empty name, then the modules it holds directly. Scope
  // itself does not look for modules.
  std::string Unit(tidl::C_TranslationUnit* unit) {
    Scope(unit, "");
    for (tidl::C_Module* m : unit->m_modules) Scope(m, Or(m->GetName()));
    return out.str();
  }
};

// --- through the wrappers ----------------------------------------------------

struct WrapperPrinter {
  // The literals written here must match those of ModelPrinter character for character, so a
  // change to one printer needs the same change in the other.
  std::ostringstream out;

  void Decorations(IGXDecorations* d) {
    if (!d) return;
    out << "  [uuid=" << TextOf(d, &IGXDecorations::GetUUID) << " package=" << TextOf(d, &IGXDecorations::GetPackage)
        << " help=" << TextOf(d, &IGXDecorations::GetHelpString)
        << " size_is=" << TextOf(d, &IGXDecorations::GetSize_Is) << " flags=";
    // A flag counts only when the call succeeds and answers yes. A call that fails on a set flag
    // leaves its number out, and the texts then differ.
    for (unsigned long n = 0; n < tidl::DEC_count; ++n) {
      char yes = 0;
      if (n != 58 && d->IsSet(n, &yes) == GX_OK && yes) out << n << ',';
    }
    out << "]\n";
  }
  template <class T>
  void DecorationsOf(T* element) {
    // The call has to succeed even for an element without decorations; the pointer is then null
    // and Decorations prints nothing, as on the model side.
    GXPtr<IGXDecorations> d;
    EXPECT_EQ(element->GetDecorations(d.put()), GX_OK);
    Decorations(d.get());
  }
  void Type(const char* role, IGXTypeDecl* t) {
    if (!t) {
      out << role << " none\n";
      return;
    }
    // The start values stand out on purpose: the return codes are not checked, so a getter that
    // writes nothing leaves 99 (9 for scalar) in the line, where a start of 0 could pass for a
    // real answer.
    unsigned long tag = 99, ind = 99, level = 99;
    char scalar = 9;
    t->GetTypeTag(&tag);
    t->GetIndirection(&ind);
    t->GetIndirectionLevel(&level);
    t->IsScalar(&scalar);
    // The cast makes the one-byte answer print as a number; a plain char would go out as a raw
    // character.
    out << role << ' ' << TextOf(t, &IGXTypeDecl::GetName) << " tag=" << tag << " ind=" << ind << " level=" << level
        << " scalar=" << int(scalar) << '\n';
    DecorationsOf(t);
  }
  void Symbol(const char* role, IGXSymbol* s) {
    unsigned long modifier = 99;
    s->GetModifier(&modifier);
    out << role << ' ' << TextOf(s, &IGXSymbol::GetIdentifier) << " value=" << TextOf(s, &IGXSymbol::GetValue)
        << " modifier=" << modifier << '\n';
    // A symbol without a type leaves the pointer null, and Type prints "  of none" just as the
    // model walk does.
    GXPtr<IGXTypeDecl> t;
    s->GetTypeDecl(t.put());
    Type("  of", t.get());
  }
  void Method(IGXMethod* m) {
    out << "method " << TextOf(m, &IGXMethod::GetName) << " doc=" << TextOf(m, &IGXMethod::GetDocument) << '\n';
    GXPtr<IGXTypeDecl> returns;
    EXPECT_EQ(m->GetReturnType(returns.put()), GX_OK);
    Type("  returns", returns.get());
    GXPtr<IGXParameterList> parameters;
    EXPECT_EQ(m->GetParameterList(parameters.put()), GX_OK);
    // The parameters come in two steps: the parameter list object, then the list of entries inside
    // it. A null object prints no lines, like a null m_parameters in the model.
    if (parameters) {
      GXPtr<IGXParamList> list;
      EXPECT_EQ(parameters->GetParamList(list.put()), GX_OK);
      for (unsigned long i = 0; i < SizeOf(list.get()); ++i) {
        GXPtr<IGXParameter> p = At<IGXParameter>(list.get(), i);
        GXPtr<IGXSymbol> symbol;
        // Symbol reads through IGXSymbol, so each parameter is asked for that interface. This also
        // checks that a parameter wrapper answers it.
        EXPECT_EQ(p->QueryInterface(IID_IGXSymbol, symbol.put_void()), GX_OK);
        Symbol("  param", symbol.get());
      }
    }
    GXPtr<IGXTypeDeclList> raises;
    EXPECT_EQ(m->GetExceptionList(raises.put()), GX_OK);
    // The pointer returned by At is a temporary that lives until the end of the full expression,
    // so the raw pointer stays valid while Type prints.
    for (unsigned long i = 0; i < SizeOf(raises.get()); ++i) Type("  raises", At<IGXTypeDecl>(raises.get(), i).get());
    DecorationsOf(m);
  }
  // Prints the heading only. The decorations are read from the unit or module object instead of
  // this interface, so Unit prints them between this line and Members.
  void Scope(IGXNameSpace* s, const std::string& name) {
    out << "scope " << name << " package=" << TextOf(s, &IGXNameSpace::GetPackage)
        << " doc=" << TextOf(s, &IGXNameSpace::GetDocument) << '\n';
  }
  // Follows the order of ModelPrinter::Scope after its decorations: interfaces with their methods,
  // coclasses with their nested specs, type declarations, variables.
  void Members(IGXNameSpace* s) {
    GXPtr<IGXIDLInterfaceList> interfaces;
    EXPECT_EQ(s->GetInterfaces(interfaces.put()), GX_OK);
    for (unsigned long i = 0; i < SizeOf(interfaces.get()); ++i) {
      GXPtr<IGXIDLInterface> item = At<IGXIDLInterface>(interfaces.get(), i);
      // Name and tag are read through IGXTypeSpec, access and super names through IGXIDLInterface,
      // so both views of the object feed one line.
      GXPtr<IGXTypeSpec> type = FaceOf<IGXTypeSpec>(item.get(), IID_IGXTypeSpec);
      unsigned long tag = 99, access = 99;
      type->GetTypeTag(&tag);
      item->GetAccess(&access);
      out << "interface " << TextOf(type.get(), &IGXTypeSpec::GetName) << " tag=" << tag << " access=" << access
          << " supers=";
      GXPtr<IGXStringList> names;
      EXPECT_EQ(item->GetSuperNames(names.put()), GX_OK);
      for (unsigned long n = 0; n < SizeOf(names.get()); ++n) {
        // Super names arrive as text in a caller's buffer, not as objects. The buffer starts empty
        // on each round, so a call that writes nothing cannot repeat the previous name.
        char text[256] = "";
        names->ElementAt(n, text, sizeof text);
        out << text << ',';
      }
      out << '\n';
      DecorationsOf(item.get());
      GXPtr<IGXMethodList> methods;
      EXPECT_EQ(item->GetMethods(methods.put()), GX_OK);
      for (unsigned long m = 0; m < SizeOf(methods.get()); ++m) Method(At<IGXMethod>(methods.get(), m).get());
    }
    GXPtr<IGXClassList> classes;
    EXPECT_EQ(s->GetCoClasses(classes.put()), GX_OK);
    for (unsigned long i = 0; i < SizeOf(classes.get()); ++i) {
      GXPtr<IGXClass> c = At<IGXClass>(classes.get(), i);
      GXPtr<IGXTypeSpec> type = FaceOf<IGXTypeSpec>(c.get(), IID_IGXTypeSpec);
      out << "coclass " << TextOf(type.get(), &IGXTypeSpec::GetName) << " super=" << TextOf(c.get(), &IGXClass::GetSuperName)
          << '\n';
      DecorationsOf(c.get());
      GXPtr<IGXIDLInterfaceSpecList> specs;
      EXPECT_EQ(c->GetInterfaces(specs.put()), GX_OK);
      for (unsigned long k = 0; k < SizeOf(specs.get()); ++k) {
        GXPtr<IGXIDLInterfaceSpec> spec = At<IGXIDLInterfaceSpec>(specs.get(), k);
        out << "spec " << TextOf(spec.get(), &IGXIDLInterfaceSpec::GetName) << '\n';
        DecorationsOf(spec.get());
        GXPtr<IGXMethodSpecList> methodSpecs;
        EXPECT_EQ(spec->GetMethods(methodSpecs.put()), GX_OK);
        for (unsigned long m = 0; m < SizeOf(methodSpecs.get()); ++m) {
          GXPtr<IGXMethodSpec> ms = At<IGXMethodSpec>(methodSpecs.get(), m);
          out << "mspec " << TextOf(ms.get(), &IGXMethodSpec::GetName) << '\n';
          DecorationsOf(ms.get());
          GXPtr<IGXParameterSpecList> pspecs;
          EXPECT_EQ(ms->GetParameters(pspecs.put()), GX_OK);
          // Skips to the next method spec, matching the null check on m_parameterSpecs in the
          // model walk.
          if (!pspecs) continue;
          GXPtr<IGXParamSpecList> list;
          EXPECT_EQ(pspecs->GetParameterList(list.put()), GX_OK);
          for (unsigned long p = 0; p < SizeOf(list.get()); ++p) {
            GXPtr<IGXParameterSpec> ps = At<IGXParameterSpec>(list.get(), p);
            // The wrapper calls this text an identifier; it is compared with GetName of the
            // model's C_ParameterSpec.
            out << "pspec " << TextOf(ps.get(), &IGXParameterSpec::GetIdentifier) << '\n';
            DecorationsOf(ps.get());
          }
        }
      }
    }
    GXPtr<IGXTypeDeclList> decls;
    EXPECT_EQ(s->GetTypeDecls(decls.put()), GX_OK);
    for (unsigned long i = 0; i < SizeOf(decls.get()); ++i) Type("decl", At<IGXTypeDecl>(decls.get(), i).get());
    GXPtr<IGXSymbolList> variables;
    EXPECT_EQ(s->GetVariables(variables.put()), GX_OK);
    for (unsigned long i = 0; i < SizeOf(variables.get()); ++i)
      Symbol("variable", At<IGXSymbol>(variables.get(), i).get());
  }
  std::string Unit(IGXTranslationUnit* unit) {
    // ScopeOf turns both a unit and a module into an IGXNameSpace, so Scope and Members serve
    // both.
    GXPtr<IGXNameSpace> scope = ScopeOf(unit);
    Scope(scope.get(), "");
    DecorationsOf(unit);
    Members(scope.get());
    GXPtr<IGXModList> modules;
    EXPECT_EQ(unit->GetModules(modules.put()), GX_OK);
    for (unsigned long i = 0; i < SizeOf(modules.get()); ++i) {
      GXPtr<IGXMod> mod = At<IGXMod>(modules.get(), i);
      GXPtr<IGXNameSpace> modScope = ScopeOf(mod.get());
      Scope(modScope.get(), TextOf(mod.get(), &IGXMod::GetName));
      DecorationsOf(mod.get());
      Members(modScope.get());
    }
    return out.str();
  }
};

// Each .idl file is parsed once and walked twice over the same model, so a difference comes from
// the wrappers or the printers, not from a second parse. Files are compared one by one, so the
// order in which the directory lists them does not matter.
TEST(TidlObjWalk, EveryFixtureReadsTheSameThroughTheWrappers) {
  const fsm::path data = fsm::path(GX_TIDL_TEST_DATA);
  int walked = 0;
  for (const char* folder : {"grammar", "module"}) {
    for (const auto& entry : fsm::directory_iterator(data / folder)) {
      if (entry.path().extension() != ".idl") continue;
      Reader reader(entry.path());
      // Both checks end the test at once, since the walks below need a parsed unit. A text
      // mismatch further down only marks a failure and lets the other fixtures run.
      ASSERT_TRUE(reader.parsed) << entry.path();
      ASSERT_TRUE(reader.unit) << entry.path();
      // Each walk gets a fresh printer, so no text carries over from the previous file.
      std::string direct = ModelPrinter().Unit(reader.Model());
      std::string wrapped = WrapperPrinter().Unit(reader.unit.get());
      EXPECT_EQ(wrapped, direct) << entry.path();
      // Equal texts would prove nothing if both were empty, so the model walk must have printed at
      // least one line.
      EXPECT_NE(direct.find("\n"), std::string::npos);
      ++walked;
    }
  }
  // Without this floor the test would pass when the folders hold no .idl files, because the loops
  // would compare nothing.
  EXPECT_GE(walked, 10);
}

}  // namespace
}  // namespace tidlobjtest
