// The MIDL, CORBA IDL and CORBA C++ forms of a fixture's types, constants
// and parameter lists, written the way the generators write them and
// compared with the files under tests/data/forms/expected; omniidl parses
// the CORBA IDL files with a stand-in for the platform's CORBA names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "elements/coclass.h"
#include "elements/name_space.h"
#include "generation_run.h"

namespace {

using namespace tidl;
using namespace tidltest;

fs::path Data(const std::string& name) {
  return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data/forms" / name;
}

// The fixture without its comment lines (the preprocessor's work).
std::string Fixture() {
  std::istringstream in(ReadFile(Data("forms.idl")));
  std::string text, line;
  while (std::getline(in, line))
    if (!line.starts_with("//")) text += line + "\n";
  return text;
}

// A method as "<return> <name>(\n<list>);", the list in one language.
template <class List, class Return>
void GenMethods(C_Interface& type, std::ostream& out, List list, Return returned) {
  for (C_Method* method : type.m_methods) {
    returned(*method->m_returnType, out);
    out << ' ' << *method->GetName() << "(\n";
    (method->m_parameters.get()->*list)(out);
    out << ");\n";
  }
}

// Every form file of the fixture's module, name -> text.
std::map<std::string, std::string> WriteForms(C_Module& module) {
  std::map<std::string, std::string> files;
  std::ostringstream midl, corba, cpp;
  for (C_TypeDef* type : module.m_typeDefs) type->GenForward(midl);
  for (C_Symbol* constant : module.m_variables) {
    constant->GenSymbol(midl);
    midl << ";\n";
  }
  corba << "#include \"corba_types.idl\"\n";
  auto own = [&](C_TypeSpec& type) {
    std::ostringstream file;
    type.GenCorbaForward(file);
    std::string name = type.GetCorbaName()->str() + ".idl";
    files[name] = file.str();
    corba << "#include \"" << name << "\"\n";
  };
  for (C_Enum* type : module.m_enums) own(*type);
  for (C_Struct* type : module.m_structs) own(*type);
  for (C_Union* type : module.m_unions) own(*type);
  for (C_TypeDef* type : module.m_typeDefs) own(*type);
  for (C_Interface* type : module.m_interfaces) {
    midl << "interface " << *type->GetName() << "\n{\n";
    GenMethods(*type, midl, &C_ParameterList::GenMIDL, [](C_TypeDecl& t, std::ostream& o) { t.GenTypeDecl(o); });
    midl << "};\n";
    corba << "interface " << *type->GetCorbaName() << "\n{\n";
    for (C_Symbol* constant : type->m_variables) constant->GenCorbaVariable(corba);
    GenMethods(*type, corba, &C_ParameterList::GenCorbaIDL,
               [](C_TypeDecl& t, std::ostream& o) { t.GenCorbaTypeDecl(o); });
    corba << "};\n";
    GenMethods(*type, cpp, &C_ParameterList::GenCorbaCpp,
               [](C_TypeDecl& t, std::ostream& o) { t.GenCorbaCppTypeDecl(o); });
  }
  files["forms.midl"] = midl.str();
  files["forms_corba.idl"] = corba.str();
  files["forms_corba_cpp.txt"] = cpp.str();
  return files;
}

TEST(Forms, FixtureInEveryLanguage) {
  std::map<std::string, std::string> files;
  {
    SessionScope scope;
    auto* parser = new FedParser;
    scope.session().parser.reset(parser);
    testing::internal::CaptureStdout();
    parser->Feed(Fixture());
    parser->SyntaxPhase();
    std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(parser->NumErrors(), 0) << printed;
    C_TranslationUnit* unit = parser->GetUnit();
    ASSERT_EQ(unit->m_modules.Count(), 1);
    C_Module& module = *unit->m_modules.GetNode(0);
    // The anonymous union of Shape is the unit's (it has no scope of its
    // own); the forms of the module's types want it too.
    for (C_Union* type : unit->m_unions) module.m_unions.Append(type);
    files = WriteForms(module);
    module.m_unions.RemoveAll();
  }
  std::map<std::string, std::string> expected;
  for (const auto& entry : fs::directory_iterator(Data("expected")))
    expected[entry.path().filename().string()] = ReadFile(entry.path());
  if (std::getenv("TIDL_WRITE_EXPECTED")) {
    for (const auto& [name, text] : files) std::ofstream(Data("expected") / name) << text;
  }
  EXPECT_EQ(files, expected);

  // omniidl reads the CORBA IDL files as one definition.
  NameableDir dir;
  for (const auto& [name, text] : files) std::ofstream(dir.path / name) << text;
  std::string command = "cd '" + dir.path.string() + "' && omniidl -I'" + Data("").string() +
                        "' forms_corba.idl > omniidl.out 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << ReadFile(dir.path / "omniidl.out");
}

}  // namespace
