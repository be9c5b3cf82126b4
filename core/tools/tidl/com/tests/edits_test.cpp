// Edits made through the wrappers against the same edits made in the
// definition's text: both sides generate the same -gih -gmh -gms files,
// byte for byte, and each edit changes what the unedited text generates.
#include <functional>

#include "model_test_support.h"
#include "parsed_fixture.h"

namespace tidlobjtest {
namespace {

// The edits find things by position and by exact text. Kit is module 0 with IBase, ITool and IDrop
// at 0, 1 and 2; Extra is module 1. Reordering a declaration, or changing the spacing of a line
// that an edit replaces, breaks the rows below.
constexpr const char* kKit = R"(interface IGXObject { };
module Kit {
  [object, uuid(11111111-2222-3333-4444-555555555555)]
  interface IBase : IGXObject {
    HRESULT Ping([in] long n);
  };
  [object, uuid(22222222-2222-3333-4444-555555555555)]
  interface ITool : IGXObject {
    HRESULT Use([in] long a, [out] long* b);
  };
  [object, uuid(33333333-2222-3333-4444-555555555555)]
  interface IDrop : IGXObject {
    HRESULT Gone();
  };
};
module Extra {
  [object, uuid(44444444-2222-3333-4444-555555555555)]
  interface IMore : IGXObject {
    HRESULT More();
  };
  [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)]
  coclass More { interface IMore; };
};
)";

GXPtr<IGXNameSpace> ModuleScope(IGXTranslationUnit* unit, unsigned long index) {
  GXPtr<IGXModList> modules;
  EXPECT_EQ(unit->GetModules(modules.put()), GX_OK);
  GXPtr<IGXMod> mod = At<IGXMod>(modules.get(), index);
  // An index past the list gives an empty pointer. Interfaces calls through the result directly,
  // so its callers pass a module that kKit has.
  return mod ? ScopeOf(mod.get()) : GXPtr<IGXNameSpace>();
}
GXPtr<IGXIDLInterfaceList> Interfaces(IGXTranslationUnit* unit, unsigned long mod) {
  GXPtr<IGXIDLInterfaceList> list;
  EXPECT_EQ(ModuleScope(unit, mod)->GetInterfaces(list.put()), GX_OK);
  return list;
}
GXPtr<IGXIDLInterface> InterfaceAt(IGXTranslationUnit* unit, unsigned long mod, unsigned long i) {
  return At<IGXIDLInterface>(Interfaces(unit, mod).get(), i);
}
GXPtr<IGXMethodList> Methods(IGXIDLInterface* item) {
  GXPtr<IGXMethodList> list;
  EXPECT_EQ(item->GetMethods(list.put()), GX_OK);
  return list;
}
// The copy is a tree of its own: taking a method or parameter out of it leaves the reader's unit
// as it was. The edits use it as a source of new elements.
GXPtr<IGXTranslationUnit> Clone(IGXTranslationUnit* unit) {
  GXPtr<IGXTranslationUnit> copy;
  EXPECT_EQ(unit->CloneTree(copy.put()), GX_OK);
  return copy;
}
// There are two lists: the method's IGXParameterList and the IGXParamList inside it. The parameter
// edit removes through the inner one and adds through the outer one.
GXPtr<IGXParamList> ParametersOf(IGXMethod* method) {
  GXPtr<IGXParameterList> parameters;
  EXPECT_EQ(method->GetParameterList(parameters.put()), GX_OK);
  GXPtr<IGXParamList> list;
  EXPECT_EQ(parameters->GetParamList(list.put()), GX_OK);
  return list;
}

// One change in two forms: `from` and `to` change the source before parsing, `edit` changes the
// parsed model. The two must mean the same or the outputs will not match.
struct Edit {
  const char* what;
  const char* from;  // the text edit: `from` replaced by `to`
  const char* to;
  std::function<void(Reader&)> edit;
  // A generator beside -gih -gmh -gms that shows the edit, or null (the
  // Java wrappers need the package: without it the run fails).
  bool tidl::GlobalSwitches::*also = nullptr;
};

// The names of the files that differ between two runs.
std::string Differing(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
  std::string names;
  // Missing and changed files come from this loop, names found only in b from the next. With a =
  // {X:1, Y:2} and b = {Y:3, Z:4} the result is "X Y Z(only in the second) ".
  for (const auto& [name, text] : a)
    if (!b.count(name) || b.at(name) != text) names += name + " ";
  for (const auto& [name, text] : b)
    if (!a.count(name)) names += name + "(only in the second) ";
  return names;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  // Only the first match is replaced, so `from` has to be long enough to single out its place.
  // Without a match the test records a failure and the text comes back unchanged.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(TidlObjEdits, EditsThroughTheWrappersGenerateAsTheEditedText) {
  const Edit edits[] = {
      {"rename an interface", "interface ITool", "interface IRenamed",
       [](Reader& r) {
         GXPtr<IGXIDLInterface> tool = InterfaceAt(r.unit.get(), 0, 1);
         char name[] = "IRenamed";
         EXPECT_EQ(FaceOf<IGXTypeSpec>(tool.get(), IID_IGXTypeSpec)->SetName(name), GX_OK);
       }},
      {"add a method", "HRESULT Use([in] long a, [out] long* b);",
       "HRESULT Use([in] long a, [out] long* b);\n    HRESULT Use2([in] long a, [out] long* b);",
       [](Reader& r) {
         // A method taken out of a copy is free: the interface takes it.
         GXPtr<IGXTranslationUnit> copy = Clone(r.unit.get());
         GXPtr<IGXMethodList> theirs = Methods(InterfaceAt(copy.get(), 0, 1).get());
         GXPtr<IGXMethod> method = At<IGXMethod>(theirs.get(), 0);
         char removed = 0;
         EXPECT_EQ(theirs->Remove(method.get(), &removed), GX_OK);
         EXPECT_EQ(removed, 1);
         char name[] = "Use2";
         EXPECT_EQ(method->SetName(name), GX_OK);
         GXPtr<IGXIDLInterface> tool = InterfaceAt(r.unit.get(), 0, 1);
         // Two links are made: the method is told its interface, and the interface's list takes
         // the method.
         EXPECT_EQ(method->SetInterface(tool.get()), GX_OK);
         EXPECT_EQ(tool->AddMethod(method.get()), GX_OK);
       }},
      {"add a parameter", "[out] long* b)", "[out] long* b, [in] long c)",
       [](Reader& r) {
         GXPtr<IGXTranslationUnit> copy = Clone(r.unit.get());
         GXPtr<IGXMethod> theirs = At<IGXMethod>(Methods(InterfaceAt(copy.get(), 0, 1).get()).get(), 0);
         GXPtr<IGXParamList> list = ParametersOf(theirs.get());
         // The first parameter, `[in] long a`, already has the direction and type of the wanted
         // `[in] long c`, so only its identifier changes.
         GXPtr<IGXParameter> a = At<IGXParameter>(list.get(), 0);
         char removed = 0;
         EXPECT_EQ(list->Remove(a.get(), &removed), GX_OK);
         char name[] = "c";
         EXPECT_EQ(FaceOf<IGXSymbol>(a.get(), IID_IGXSymbol)->SetIdentifier(name), GX_OK);
         GXPtr<IGXMethod> use = At<IGXMethod>(Methods(InterfaceAt(r.unit.get(), 0, 1).get()).get(), 0);
         GXPtr<IGXParameterList> parameters;
         EXPECT_EQ(use->GetParameterList(parameters.put()), GX_OK);
         EXPECT_EQ(parameters->Add(a.get()), GX_OK);
       }},
      {"add a super", "interface IDrop : IGXObject", "interface IDrop : IGXObject, IBase",
       [](Reader& r) {
         GXPtr<IGXStringList> names;
         EXPECT_EQ(InterfaceAt(r.unit.get(), 0, 2)->GetSuperNames(names.put()), GX_OK);
         char name[] = "IBase";
         // The list is the interface's own and not a copy: appending is the whole edit, with no
         // call to put the list back. The super is given by name.
         EXPECT_EQ(names->Append(name), GX_OK);
       }},
      {"remove an interface",
       "  [object, uuid(33333333-2222-3333-4444-555555555555)]\n  interface IDrop : IGXObject {\n    HRESULT Gone();\n  "
       "};\n",
       "",
       [](Reader& r) {
         GXPtr<IGXIDLInterfaceList> list = Interfaces(r.unit.get(), 0);
         GXPtr<IGXIDLInterface> drop = At<IGXIDLInterface>(list.get(), 2);
         char removed = 0;
         EXPECT_EQ(list->Remove(drop.get(), &removed), GX_OK);
         EXPECT_EQ(removed, 1);
       }},
      {"a module's package", "module Extra {\n", "module Extra {\n  package com.kit.extra;\n",
       [](Reader& r) {
         char package[] = "com.kit.extra";
         EXPECT_EQ(ModuleScope(r.unit.get(), 1)->SetPackage(package), GX_OK);
       },
       &tidl::GlobalSwitches::genJavaWrapper},
      {"a uuid", "uuid(22222222-", "uuid(99999999-",
       [](Reader& r) {
         GXPtr<IGXDecorations> d;
         EXPECT_EQ(InterfaceAt(r.unit.get(), 0, 1)->GetDecorations(d.put()), GX_OK);
         char uuid[] = "99999999-2222-3333-4444-555555555555";
         EXPECT_EQ(d->SetUUID(uuid), GX_OK);
       }},
      {"flag no_gen", "[object, uuid(22222222", "[object, no_gen, uuid(22222222",
       [](Reader& r) {
         GXPtr<IGXIDLInterface> tool = InterfaceAt(r.unit.get(), 0, 1);
         EXPECT_EQ(FaceOf<IGXTypeSpec>(tool.get(), IID_IGXTypeSpec)->SetDecoration(tidl::DEC_no_gen), GX_OK);
       }},
  };
  TempDir base;
  fsm::path baseFile = base.path / "kit.idl";
  std::ofstream(baseFile) << kKit;

  // Each row parses the base file afresh, so no edit carries over to the next. Three readers run:
  // the untouched text, the edited text, and the base text edited through the wrappers.
  for (const Edit& e : edits) {
    Reader plain(baseFile);
    // The switch is set on all three readers, after parsing and before Generate, so that it cannot
    // be the cause of a difference in output.
    if (e.also) plain.module.Model().*e.also = true;
    testing::internal::CaptureStderr();
    std::map<std::string, std::string> unedited = plain.Generate();
    testing::internal::GetCapturedStderr();
    TempDir dir;
    // Both inputs are called kit.idl, so nothing derived from the file's name can differ between
    // the runs.
    fsm::path edited = dir.path / "kit.idl";
    std::ofstream(edited) << Replaced(kKit, e.from, e.to);
    Reader text(edited);
    if (e.also) text.module.Model().*e.also = true;
    std::map<std::string, std::string> expected = text.Generate();
    Reader reader(baseFile);
    ASSERT_TRUE(reader.parsed) << e.what;
    if (e.also) reader.module.Model().*e.also = true;
    e.edit(reader);
    std::map<std::string, std::string> written = reader.Generate();
    EXPECT_FALSE(expected.empty()) << e.what;
    EXPECT_TRUE(written == expected) << e.what << ": " << Differing(written, expected);
    // Equal outputs alone could mean that the chosen generators do not show the edit; the
    // comparison with the unedited run rules that out.
    EXPECT_TRUE(written != unedited) << e.what << " changed nothing";
  }
}

// The definition language has no word for an abstract module: the edit
// through the wrapper generates as the same flag set on the model does
// (the extension frame, -gkd, shows it).
TEST(TidlObjEdits, AModuleMarkedAbstractGeneratesAsTheFlaggedModel) {
  TempDir base;
  fsm::path file = base.path / "kit.idl";
  std::ofstream(file) << kKit;
  Reader plain(file), flagged(file), reader(file);
  for (Reader* r : {&plain, &flagged, &reader}) r->module.Model().genTIDL = true;
  std::map<std::string, std::string> unedited = plain.Generate();
  {
    // The model is changed directly here, so the parser's state is made active by hand; the block
    // ends that before Generate runs.
    tidlobj::ActiveState active(flagged.module.parser->State());
    tidl::C_Module* extra = flagged.Model()->m_modules.GetNode(1);
    // The unique_ptr hands the new decorations over to the module, so they are reached through
    // GetDecorations afterwards to set the flag.
    extra->SetDecorations(std::make_unique<tidl::C_Decorations>());
    extra->GetDecorations()->SetFlag(tidl::DEC_abstract_module, 1);
  }
  std::map<std::string, std::string> expected = flagged.Generate();
  GXPtr<IGXModList> modules;
  ASSERT_EQ(reader.unit->GetModules(modules.put()), GX_OK);
  GXPtr<IGXMod> extra = At<IGXMod>(modules.get(), 1);
  // No decorations are made first here, unlike on the model: the one wrapper call is the whole
  // edit.
  ASSERT_EQ(extra->SetModuleAbstract(1), GX_OK);
  char abstract = 0;
  EXPECT_EQ(extra->IsModuleAbstract(&abstract), GX_OK);
  EXPECT_EQ(abstract, 1);
  std::map<std::string, std::string> written = reader.Generate();
  EXPECT_FALSE(written.empty());
  EXPECT_TRUE(written == expected) << Differing(written, expected);
  EXPECT_TRUE(written != unedited);
}

}  // namespace
}  // namespace tidlobjtest
