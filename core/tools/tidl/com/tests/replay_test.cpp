// A parsed definition replayed as builder calls: a walker reads the parsed
// model and makes, on a fresh parser object, the IGXParser calls the
// grammar made for it (decorations, documents, constants and entries
// through the wrappers). The built unit must dump as the parsed one and
// generate the same -gih -gmh -gms files, byte for byte, so a step that
// drops or misplaces an element shows here.
//
// The walker replays a scope in a fixed order (forward declarations,
// interfaces, coclasses, constants; the unit's own elements before its
// modules), the order the fixtures are written in.
#include <deque>

#include "elements/coclass.h"
#include "elements/dump.h"
#include "elements/interface.h"
#include "model/decorations.h"
#include "model/scalar_type_decl.h"
#include "model_test_support.h"
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

using tidl::C_Decorations;

// Pairs one text field of C_Decorations with the IGXDecorations call that sets it. Decorations
// walks the rows, so a copied text needs no code of its own.
struct TextSetter {
  tidl::OwnedText C_Decorations::*field;
  HRESULT (IGXDecorations::*set)(char*);
};
// A text field without a row here is left out of the replay, so a new field in C_Decorations needs
// a new row along with its setter.
const TextSetter kTexts[] = {
    {&C_Decorations::uuid, &IGXDecorations::SetUUID},
    {&C_Decorations::wrapperUuid, &IGXDecorations::SetWrapperUUID},
    {&C_Decorations::package, &IGXDecorations::SetPackage},
    {&C_Decorations::smartProxyData, &IGXDecorations::SetSmartProxyData},
    {&C_Decorations::javaDotImpl, &IGXDecorations::SetJavaImpl},
    {&C_Decorations::coClassImpl, &IGXDecorations::SetCoClassImpl},
    {&C_Decorations::wrapperClassImpl, &IGXDecorations::SetWrapperClassImpl},
    {&C_Decorations::helpString, &IGXDecorations::SetHelpString},
    {&C_Decorations::version, &IGXDecorations::SetVersion},
    {&C_Decorations::callAs, &IGXDecorations::SetCallAs},
    {&C_Decorations::iidIs, &IGXDecorations::SetIID_Is},
    {&C_Decorations::sizeIs, &IGXDecorations::SetSize_Is},
    {&C_Decorations::lengthIs, &IGXDecorations::SetLength_Is},
    {&C_Decorations::endpoint, &IGXDecorations::SetEndpoint},
    {&C_Decorations::defaultValue, &IGXDecorations::SetDefaultValue},
    {&C_Decorations::javaClass, &IGXDecorations::SetJavaClass},
    {&C_Decorations::nameAttr, &IGXDecorations::SetNameAttr},
    {&C_Decorations::generationDir, &IGXDecorations::SetGenerationDir},
    {&C_Decorations::projectFile, &IGXDecorations::SetProjectFile},
    {&C_Decorations::importFile, &IGXDecorations::SetImportFile},
    {&C_Decorations::pooledObjectName, &IGXDecorations::SetPooledObjectName},
    {&C_Decorations::objectPoolName, &IGXDecorations::SetObjectPoolName},
    {&C_Decorations::objectPoolConfig, &IGXDecorations::SetObjectPoolConfig},
    {&C_Decorations::usesPooledObject, &IGXDecorations::SetUsesPooledObject},
    {&C_Decorations::pooledInparam, &IGXDecorations::SetPooledInparam},
};
// The model holds these as int32_t while the setters take unsigned long, so Decorations converts
// on the way.
struct NumberSetter {
  int32_t C_Decorations::*field;
  HRESULT (IGXDecorations::*set)(unsigned long);
};
// Unlike the texts, these have no absent state: each row is applied, zero and negative values
// included.
const NumberSetter kNumbers[] = {
    {&C_Decorations::helpContext, &IGXDecorations::SetHelpContext},
    {&C_Decorations::pointerDefault, &IGXDecorations::SetPointerDefault},
    {&C_Decorations::pointerType, &IGXDecorations::SetPointerType},
    {&C_Decorations::language, &IGXDecorations::SetLanguage},
    {&C_Decorations::synchLevel, &IGXDecorations::SetSynchLevel},
};

// Replays the elements of a parsed unit on `p`, checking every call.
class Replayer {
 public:
  // The parser is borrowed and must outlive the replayer.
  explicit Replayer(IGXParser* parser) : p(parser) {}

  void Unit(tidl::C_TranslationUnit& unit) {
    Ok(p->PushUnit(), "PushUnit");
    Ok(p->ResetNameSpace(), "ResetNameSpace");
    GXPtr<IGXTranslationUnit> built;
    Ok(p->GetCurrentUnit(built.put()), "GetCurrentUnit");
    // GetCurrentUnit can answer GX_OK and still give no unit, so the pointer is tested apart from
    // the result.
    if (!built) return;
    if (C_Decorations* d = unit.GetDecorations()) {
      // The unit was pushed before its decorations, so they are attached by hand. Modules,
      // interfaces and methods are pushed after theirs and take the current set.
      GXPtr<IGXDecorations> made = Decorations(*d);
      Ok(built->SetDecorations(made.get()), "unit SetDecorations");
      // Ends the unit's set here; left current, it would be met by the first element pushed after
      // it.
      PopDecorations();
    }
    GXPtr<IGXNameSpace> scope = ScopeOf(built.get());
    Document(scope.get(), &IGXNameSpace::SetDocument, unit);
    Scope(unit, scope.get());
    for (tidl::C_Module* module : unit.m_modules) {
      if (C_Decorations* d = module->GetDecorations()) Decorations(*d);
      GXPtr<IGXMod> mod;
      Ok(p->PushModule(Text(module->GetName()), mod.put()), "PushModule");
      if (!mod) continue;
      GXPtr<IGXNameSpace> inner = ScopeOf(mod.get());
      // Interface and Coclass are not told which scope they build in; they rely on the parser's
      // current name space. It therefore has to be the module's before Scope runs, and
      // PopNameSpace restores the outer one before the next module.
      Ok(p->PushNameSpace(inner.get()), "PushNameSpace");
      Document(inner.get(), &IGXNameSpace::SetDocument, *module);
      // Runs even for a module that pushed no decorations, and before Scope, so the module's set
      // cannot reach its first element.
      PopDecorations();
      Scope(*module, inner.get());
      GXPtr<IGXNameSpace> back;
      Ok(p->PopNameSpace(back.put()), "PopNameSpace");
    }
  }

 private:
  // Replays one scope, the unit's or a module's. The package and the constants go straight to
  // `built`, the rest through the parser, so `built` must be the scope the parser is in.
  void Scope(tidl::C_NameSpace& scope, IGXNameSpace* built) {
    if (tidl::GXString* package = scope.m_package.get()) Ok(built->SetPackage(Text(package)), "SetPackage");
    for (tidl::C_TypeDecl* decl : scope.m_typeDecls) {
      if (decl->GetTypeTag() != tidl::TT_Interface) continue;  // a use, made with its method
      GXPtr<IGXTypeDecl> forward;
      Ok(p->PopInterfaceDecl(Text(decl->GetName()), forward.put()), "PopInterfaceDecl");
      // A forward declaration is replayed without decorations; this clears the current set before
      // the next element.
      PopDecorations();
    }
    for (tidl::C_Interface* type : scope.m_interfaces) Interface(*type);
    for (tidl::C_Class* type : scope.m_classes) Coclass(*type);
    for (tidl::C_Symbol* constant : scope.m_variables) {
      GXPtr<IGXSymbol> symbol = Symbol(*constant);
      // A failed PopSymbol has already been reported by Ok; only the calls through the null
      // pointer are left out.
      if (!symbol) continue;
      Ok(symbol->SetModifier(static_cast<unsigned long>(constant->GetModifier())), "SetModifier");
      // A constant without a value gets no call, so that absent does not turn into an empty value.
      if (constant->GetValue()) Ok(symbol->SetValue(Text(constant->GetValue())), "SetValue");
      // PopSymbol only makes the symbol; the walker has to place a constant in its scope itself.
      Ok(built->AddSymbol(symbol.get()), "AddSymbol");
    }
  }

  void Interface(tidl::C_Interface& type) {
    GXPtr<IGXStringList> supers;
    // A missing list stays a null `supers`, while a list with no names is still pushed, so the two
    // stay distinct.
    if (type.m_superNames) {
      Ok(p->PushStringList(supers.put()), "PushStringList");
      // Each call hands the list back into the same pointer. For two names there is one push and
      // two pops, and `supers` then holds the list that PushInterface needs.
      for (tidl::GXString* name : *type.m_superNames) Ok(p->PopStringList(Text(name), supers.put()), "PopStringList");
    }
    // Pushed only when non-zero; the pop after PopInterface tests the same field, so the two stay
    // balanced.
    if (type.m_access) Ok(p->PushAccessSpec(static_cast<unsigned long>(type.m_access)), "PushAccessSpec");
    if (C_Decorations* d = type.GetDecorations()) Decorations(*d);
    Ok(p->PushInterface(Text(type.GetName()), supers.get()), "PushInterface");
    // The interface has taken its set by now. Methods without decorations push nothing and count
    // on finding none current.
    PopDecorations();
    for (tidl::C_Attribute* attribute : type.m_attributes) {
      Ok(p->PushAttribute(), "PushAttribute");
      GXPtr<IGXSymbol> symbol = Symbol(*attribute->m_symbol);
      GXPtr<IGXIDLAttribute> made;
      Ok(p->PopAttribute(static_cast<unsigned long>(attribute->m_qualifier), symbol.get(), made.put()),
         "PopAttribute");
    }
    for (tidl::C_Method* method : type.m_methods) Method(*method);
    GXPtr<IGXIDLInterface> made;
    Ok(p->PopInterface(made.put()), "PopInterface");
    if (type.m_access) Ok(p->PopAccessSpec(), "PopAccessSpec");
    // The face is a temporary that lives to the end of the full expression, so the raw pointer
    // from get() holds throughout the Document call.
    if (made) Document(FaceOf<IGXTypeSpec>(made.get(), IID_IGXTypeSpec).get(), &IGXTypeSpec::SetDocument, type);
  }

  void Method(tidl::C_Method& method) {
    if (method.m_decorations) Decorations(*method.m_decorations);
    // The return type is an argument of PushMethod, so it has to be built first.
    GXPtr<IGXTypeDecl> returns = Placed(*method.m_returnType);
    Ok(p->PushMethod(returns.get(), Text(method.GetName())), "PushMethod");
    // Must come before the parameters, which push sets of their own.
    PopDecorations();
    Ok(p->PushParamList(), "PushParamList");
    for (tidl::C_Parameter* parameter : method.m_parameters->m_parameters) {
      // A parameter's decorations hang on its type declaration, not on the parameter. The replay
      // counts on a set being there, even one with nothing in it.
      Decorations(*parameter->GetTypeDecl()->GetDecorations());
      GXPtr<IGXSymbol> symbol = Symbol(*parameter);
      GXPtr<IGXParameter> made;
      Ok(p->PopParameter(symbol.get(), made.put()), "PopParameter");
      // A parameter takes its decorations at PopParameter, so its set is ended only after that
      // call.
      PopDecorations();
    }
    GXPtr<IGXParameterList> list;
    Ok(p->PopParamList(list.put()), "PopParamList");
    GXPtr<IGXTypeDeclList> raises;
    // No raises clause leaves `raises` null for PopMethod; a list that is present but empty is
    // still made.
    if (method.m_raises) {
      Ok(p->PopExceptionList(raises.put()), "PopExceptionList");
      for (tidl::C_TypeDecl* raised : *method.m_raises) {
        GXPtr<IGXTypeDecl> type = Placed(*raised);
        if (raises) Ok(raises->Append(type.get()), "raises Append");
      }
    }
    GXPtr<IGXMethod> made;
    Ok(p->PopMethod(list.get(), raises.get(), made.put()), "PopMethod");
    if (made) Document(made.get(), &IGXMethod::SetDocument, method);
  }

  // Unlike an interface, a coclass keeps its decorations current until after PopCoclass. Entry
  // allows for this by clearing them before an entry that has none of its own.
  void Coclass(tidl::C_Class& type) {
    if (C_Decorations* d = type.GetDecorations()) Decorations(*d);
    Ok(p->PushCoclass(Text(type.GetName()), Text(type.m_superName.get())), "PushCoclass");
    if (type.m_interfaceSpecs)
      for (tidl::C_InterfaceSpec* spec : *type.m_interfaceSpecs) InterfaceSpec(*spec);
    GXPtr<IGXClass> made;
    Ok(p->PopCoclass(made.put()), "PopCoclass");
    PopDecorations();
    if (made) Document(FaceOf<IGXTypeSpec>(made.get(), IID_IGXTypeSpec).get(), &IGXTypeSpec::SetDocument, type);
  }

  void InterfaceSpec(tidl::C_InterfaceSpec& spec) {
    Entry(spec.GetDecorations(), [&] { Ok(p->PushInterfaceSpec(Text(spec.GetName())), "PushInterfaceSpec"); });
    if (spec.m_methodSpecs)
      for (tidl::C_MethodSpec* method : *spec.m_methodSpecs) MethodSpec(*method);
    GXPtr<IGXIDLInterfaceSpec> made;
    Ok(p->PopInterfaceSpec(made.put()), "PopInterfaceSpec");
    if (made) Document(made.get(), &IGXIDLInterfaceSpec::SetDocument, spec);
  }

  void MethodSpec(tidl::C_MethodSpec& method) {
    Entry(method.GetDecorations(), [&] { Ok(p->PushMethodSpec(Text(method.GetName())), "PushMethodSpec"); });
    // A null list means the entry named no parameters at all, and then neither list call is made;
    // an empty list still gets its push and pop.
    if (method.m_parameterSpecs) {
      Ok(p->PushParamSpecList(), "PushParamSpecList");
      for (tidl::C_ParameterSpec* parameter : *method.m_parameterSpecs) {
        GXPtr<IGXParameterSpec> made;
        Entry(parameter->GetDecorations(),
              [&] { Ok(p->PopParameterSpec(Text(parameter->GetName()), made.put()), "PopParameterSpec"); });
        if (!made) continue;
        GXPtr<IGXParameterSpecList> list, same;
        // PopParameterSpec does not add the entry to a list. The walker asks the new entry for the
        // list and adds it there, before PopParamSpecList closes it.
        Ok(made->GetParameters(list.put()), "GetParameters");
        if (list) Ok(list->Add(made.get(), same.put()), "parameter specs Add");
      }
      GXPtr<IGXParameterSpecList> list;
      Ok(p->PopParamSpecList(list.put()), "PopParamSpecList");
    }
    GXPtr<IGXMethodSpec> made;
    Ok(p->PopMethodSpec(made.put()), "PopMethodSpec");
    if (made) Document(made.get(), &IGXMethodSpec::SetDocument, method);
  }

  // An entry takes the decorations pushed before it; one without any
  // clears the current ones first, as the grammar does.
  template <class Step>
  void Entry(C_Decorations* decorations, Step step) {
    if (!decorations) {
      PopDecorations();
      step();
      return;
    }
    Decorations(*decorations);
    step();
    PopDecorations();
  }

  // A type as the grammar's base type: a scalar row or a name.
  GXPtr<IGXTypeDecl> Base(tidl::C_TypeDecl& type) {
    // Neither call is given the type's indirection. Placed passes it to PopTypeDecl and Symbol to
    // PopSymbol, so a pointer type gets it once.
    GXPtr<IGXTypeDecl> made;
    if (auto* scalar = dynamic_cast<tidl::C_ScalarTypeDecl*>(&type)) {
      Ok(p->NewScalarTypeDecl(static_cast<unsigned long>(scalar->GetScalarIndex()), 0, made.put()),
         "NewScalarTypeDecl");
    } else {
      Ok(p->NewTypeDecl(Text(type.GetName()), 0, made.put()), "NewTypeDecl");
    }
    return made;
  }
  // For a type that stands without an identifier, such as a return type or a raised exception;
  // Symbol handles those with one.
  GXPtr<IGXTypeDecl> Placed(tidl::C_TypeDecl& type) {
    GXPtr<IGXTypeDecl> base = Base(type), placed;
    Ok(p->PopTypeDecl(base.get(), type.GetIndirection(), placed.put()), "PopTypeDecl");
    return placed;
  }
  // Serves constants, attributes and parameters alike; each caller decides where the symbol goes.
  GXPtr<IGXSymbol> Symbol(tidl::C_Symbol& symbol) {
    tidl::C_TypeDecl* type = symbol.GetTypeDecl();
    GXPtr<IGXTypeDecl> base = Base(*type);
    GXPtr<IGXSymbol> made;
    Ok(p->PopSymbol(base.get(), Text(symbol.GetIdentifier()), type->GetIndirection(), made.put()), "PopSymbol");
    return made;
  }

  // A new current set with every flag and value of `from`.
  GXPtr<IGXDecorations> Decorations(C_Decorations& from) {
    GXPtr<IGXDecorations> d;
    Ok(p->PushDecorations(d.put()), "PushDecorations");
    if (!d) return d;
    // Only flags that are set need a call, because the set is new. DEC_notAFlag lies within the
    // range but is no flag, so it is skipped.
    for (int flag = 0; flag < tidl::DEC_count; ++flag)
      if (flag != tidl::DEC_notAFlag && from.IsSet(flag)) Ok(d->SetFlag(static_cast<unsigned long>(flag), 1), "SetFlag");
    // The condition tests whether the text is present; an absent one gets no call and stays
    // absent.
    for (const TextSetter& row : kTexts)
      if (const tidl::OwnedText& text = from.*row.field) Ok((d.get()->*row.set)(Text(text.get())), "decoration text");
    // Going through uint32_t keeps a negative value within 32 bits: -1 is passed as 4294967295,
    // also where unsigned long has 64 bits.
    for (const NumberSetter& row : kNumbers)
      Ok((d.get()->*row.set)(static_cast<uint32_t>(from.*row.field)), "decoration number");
    // These two have no row in either table, so a fixture using them fails here with a clear
    // reason instead of as a puzzling dump difference.
    EXPECT_FALSE(from.javaType || from.throwsExceptions) << "a value no decorations operation sets";
    return d;
  }
  // Also called when nothing was pushed, and Ok expects that to succeed too.
  void PopDecorations() {
    GXPtr<IGXDecorations> done;
    Ok(p->PopDecorations(done.put()), "PopDecorations");
  }

  // The setter comes in as a member pointer because each face declares its own SetDocument. A null
  // item or a missing document makes no call.
  template <class Face>
  void Document(Face* item, HRESULT (Face::*set)(char*), tidl::C_YaccToken& from) {
    if (item && from.GetDocument()) Ok((item->*set)(Text(from.GetDocument())), "SetDocument");
  }

  // A writable copy of a model text that lives as long as the replay; null
  // stays null.
  char* Text(tidl::GXString* text) {
    if (!text) return nullptr;
    // A deque does not move its strings when it grows at the end, so pointers handed out earlier
    // stay valid. In a vector, growth would move short strings along with their characters.
    return m_texts.emplace_back(text->str()).data();
  }
  // Reports and carries on, so one run shows several broken steps; callers therefore test the
  // pointers they go on to use.
  void Ok(HRESULT hr, const char* step) {
    EXPECT_EQ(hr, GX_OK) << step << ": " << ErrorOf(p).message;
  }

  IGXParser* p;
  std::deque<std::string> m_texts;
};

// The dump and the generated files of `fixture`, parsed and replayed.
TEST(TidlObjReplay, EveryFixtureReplaysToTheSameModelAndFiles) {
  for (const char* name : {"replay.idl", "two_modules.idl"}) {
    SCOPED_TRACE(name);
    fsm::path fixture = fsm::path(GX_TIDL_TEST_DATA) / "builder" / name;
    Reader parsed(fixture);
    ASSERT_TRUE(parsed.parsed) << ErrorOf(static_cast<IGXParser*>(parsed.module.parser.get())).message;
    // Taken before the replay, so the expected text comes from the parse alone.
    std::string parsedDump = tidl::DumpModel(parsed.Model());

    TempDir empty;
    // The blank input bears the fixture's file name, and the stream is a temporary that closes the
    // file before the Reader opens it.
    fsm::path none = empty.path / name;
    std::ofstream(none) << "\n";
    testing::internal::CaptureStderr();
    Reader built(none);  // SetFile names the unit's input; nothing is read
    testing::internal::GetCapturedStderr();
    // The replayer and its texts end with this statement, so the dump and the generation below run
    // after the strings passed in are gone.
    Replayer(static_cast<IGXParser*>(built.module.parser.get())).Unit(*parsed.Model());
    EXPECT_EQ(tidl::DumpModel(built.Model()), parsedDump);

    std::map<std::string, std::string> expected = parsed.Generate();
    // Demands at least three files, so two empty results cannot pass as equal.
    ASSERT_GT(expected.size(), 2u) << parsed.lastError;
    std::map<std::string, std::string> files = built.Generate();
    EXPECT_EQ(files.size(), expected.size()) << built.lastError;
    // Indexing `files` adds an empty entry for a missing name, which then shows as a difference
    // under that name. The sizes have to be compared before this.
    for (const auto& [file, bytes] : expected) EXPECT_EQ(files[file], bytes) << file;
  }
}

}  // namespace
}  // namespace tidlobjtest
