// The model the parser builds from definition files read through the real
// preprocessor, compared with golden dumps (tests/data/grammar/*.dump; set
// TIDL_UPDATE_GOLDEN=1 to rewrite them after a deliberate change), and the
// builders' rules on small texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/session.h"
#include "elements/dump.h"
#include "fed_parser.h"
#include "golden.h"
#include "parse/oml_parser.h"

namespace {

namespace fs = std::filesystem;
using namespace tidl;

fs::path Data(const std::string& name) {
  return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data/grammar" / name;
}

using tidltest::FedParser;
using tidltest::ReadFile;

// One session with its parser; files go through SetFile and SyntaxPhase.
class ModelTest : public testing::Test {
 protected:
  void SetUp() override {
    m_parser = new FedParser;
    m_scope.session().parser.reset(m_parser);
  }
  // Parses `file`; false when the syntax phase gave up. The console output
  // goes to `printed`.
  bool ParseFile(const fs::path& file, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    bool parsed = false;
    try {
      parsed = m_parser->SetFile(file.c_str()) && m_parser->SyntaxPhase();
    } catch (C_YaccToken*) {
    } catch (const InternalError&) {
    }
    std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return parsed;
  }
  bool ParseText(const std::string& text, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool parsed = false;
    try {
      m_parser->Feed(text);
      parsed = m_parser->SyntaxPhase();
    } catch (C_YaccToken*) {
    } catch (const InternalError&) {
    }
    std::string out = testing::internal::GetCapturedStdout();
    out += testing::internal::GetCapturedStderr();
    if (printed) *printed = out;
    return parsed;
  }
  std::string Dump() { return DumpModel(m_parser->GetUnit()); }

  SessionScope m_scope;
  FedParser* m_parser = nullptr;
};

void ExpectGolden(const std::string& dump, const fs::path& golden) { tidltest::CheckGoldenText(dump, golden); }

TEST_F(ModelTest, FixturesBuildTheirGoldenModel) {
  struct Case {
    const char* file;
    bool expandImports;
  };
  const Case cases[] = {
      {"declarations", false}, {"decorations", false}, {"indirections", false},
      {"documents", false},    {"imports", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    m_parser->DiscardUnits();
    m_scope.session().switches->expandImports = c.expandImports;
    std::string printed;
    ASSERT_TRUE(ParseFile(Data(std::string(c.file) + ".idl"), &printed)) << printed;
    EXPECT_EQ(m_parser->NumErrors(), 0) << printed;
    ExpectGolden(Dump(), Data(std::string(c.file) + ".dump"));
  }
}

TEST_F(ModelTest, ASecondUnitMergesIntoTheSavedOne) {
  ASSERT_TRUE(ParseFile(Data("merge_first.idl")));
  m_parser->Reset();
  ASSERT_TRUE(ParseFile(Data("merge_second.idl")));
  EXPECT_EQ(m_parser->GetSavedUnit(), nullptr);
  ExpectGolden(Dump(), Data("merge.dump"));
  // Every entry of the merged table is alive and held by the merged unit.
  C_TranslationUnit* unit = m_parser->GetUnit();
  for (const C_SymbolTable::Entry& entry : unit->m_symbolTable) {
    ASSERT_NE(entry.type->GetName(), nullptr) << entry.key;
    C_NameSpace* scope = entry.type->GetNameSpace();
    bool held = scope == unit;
    for (C_Module* module : unit->m_modules) held = held || scope == module;
    EXPECT_TRUE(held) << entry.key;
  }
}

TEST_F(ModelTest, AFailedFileLeavesTheSavedUnitAsItWas) {
  ASSERT_TRUE(ParseText("module Kept { interface I { void f(); }; };"));
  std::string before = Dump();
  m_parser->Reset();
  EXPECT_FALSE(ParseText("module Lost { interface J { void g(); }; }; coclass C {};"));
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(m_parser->GetSavedUnit(), nullptr);
  // Without a saved unit a failed file leaves no unit at all.
  m_parser->DiscardUnits();
  EXPECT_FALSE(ParseText("interface J { void g(); }; coclass C {};"));
  EXPECT_EQ(m_parser->GetUnit(), nullptr);
}

// The builders' rules, each as a source text and the part of the dump it
// must produce.
TEST_F(ModelTest, BuilderRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // each must appear in the dump
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"enum values continue from the last explicit one; a character is kept as a literal every language reads, or "
       "its code",
       "enum E { A, B = 5, C, D = 'x', F, G = '\\n', H = '\\101', K };",
       {"member int A = 0", "member int B = 5", "member int C = 6", "member int D = 'x'", "member int F = 121",
        "member int G = 10", "member int H = 'A'", "member int K = 66"},
       {}},
      {"a call_as method is dropped with its parameters",
       "interface I { [call_as(f)] long g([in] long a); void f(); };",
       {"method void f"},
       {"method long g", "parameter long a"}},
      {"parameters default to in, the return type to out",
       "interface I { long f(long a, [out] long* b, [in, out] long* c); [out] long g(); };",
       {"parameter long a\n        decorations [in] flags 20\n", "parameter long 0x20000000 b\n        decorations [out] flags 21\n",
        "parameter long 0x20000000 c\n        decorations [in, out] flags 20 21\n", "method long g\n      decorations [out]",
        "returns [out] flags 21\n"},
       {}},
      {"a struct in the system's package gets the types package",
       "package com.tavoware; struct S { long a; }; enum E { A };",
       {"struct S\n    decorations [package(com.tavoware.types)] flags 3\n",
        "enum E\n    decorations [package(com.tavoware.types)] flags 3\n"},
       {}},
      {"an enum takes the default in any package, a struct only in the system's",
       "package com.other; struct S { long a; }; enum E { A };",
       {"enum E\n    decorations [package(com.tavoware.types)] flags 3\n"},
       {"struct S\n    decorations [package"}},
      {"a GUID with blanks inside is accepted",
       "[uuid( CE3416C0 - 3078-11D1-AB56-0060082DACBE )] interface I { };",
       {"decorations [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] flags 18\n"},
       {}},
      {"typedefs of scalars and named types keep the bare type, others get a copy with the indirection",
       "typedef long *PL; typedef Thing *PT; struct S { long a; }; typedef S *PS; typedef struct { long x; } Anon;",
       {"typedef PL = long 0x20000000", "typedef PT = Thing 0x20000000", "typedef PS = S 0x20000000", "struct tag_Anon",
        "typedef Anon = tag_Anon"},
       {}},
      {"an anonymous union inside a struct is named after the struct and held by the unit",
       "struct S { union { long a; } u; };",
       {"union tag_S", "member tag_S (union) u", "table C_TypeSpec::tag_S"},
       {}},
      {"an anonymous union in a struct that only its typedef names takes the struct's name then",
       "typedef struct { union { long a; } u; long b; } T;",
       {"union tag_tag_T", "member tag_tag_T (union) u\n    member long b", "typedef T = tag_T"},
       {}},
      {"in a package an enum takes the package default, not the decorations pending around it",
       "package com.x; [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] interface F; typedef [hide] enum { A } E; enum C { R };",
       {"enum tag_E\n    decorations [package(com.tavoware.types)]", "enum C\n    decorations [package(com.tavoware.types)]"},
       {}},
      {"an exception may have no name", "interface I { exception { long code; }; };", {"interface I"}, {}},
      {"import a.b.* keeps the qualifier",
       "import a.b.*; interface I;",
       {"import a.b.*", "use I"},
       {}},
      {"four semicolons mark a method as skipped, public clears it",
       "interface I { void f();;;; public void g(); void h(); };",
       {"method void f (skipped)", "method void g\n", "method void h\n"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_parser->DiscardUnits();
    std::string printed;
    ASSERT_TRUE(ParseText(c.text, &printed)) << printed;
    std::string dump = Dump();
    for (const std::string& line : c.lines) EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
    for (const std::string& line : c.absent) EXPECT_EQ(dump.find(line), std::string::npos) << line << "\n" << dump;
  }
}

// A constant keeps a literal's 64-bit value; where the model keeps 32 bits
// (enum values, array sizes, sequence bounds, help contexts) a literal that
// does not fit is an error at the literal.
TEST_F(ModelTest, IntegerLiteralsFitWhereTheyGo) {
  struct Case {
    std::string text;
    const char* line;  // in the dump when the file is accepted, else in the messages
    int errors;
  };
  const std::vector<Case> cases = {
      {"const long A = 4000000000;", "variable const long A = 4000000000", 0},
      {"const long B = -9223372036854775808;", "variable const long B = -9223372036854775808", 0},
      {"const long C = 0xFFFFFFFF;", "variable const long C = -1", 0},
      {"enum E { X = 2147483647 };", "member int X = 2147483647", 0},
      {"enum E { X = -2147483648 };", "member int X = -2147483648", 0},
      {"enum E { X = 2147483648 };", nullptr, 1},
      {"enum E { X = 4000000000 };", nullptr, 1},
      {"enum E { X = 2147483647, Y };", "error TIDL-015: Enumeration value out of range\n", 1},
      {"struct S { long a[2147483647]; };", "member long 0xFFFFFFFF a", 0},
      {"struct S { long a[2147483648]; };", nullptr, 1},
      {"struct S { long a[-1]; };", nullptr, 1},
      {"typedef sequence<long, 4294967296> L;", nullptr, 1},
      {"[helpcontext(4294967296)] interface I { };", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_parser->DiscardUnits();
    m_parser->ResetCounts();
    std::string printed;
    bool parsed = ParseText(c.text, &printed);
    EXPECT_EQ(m_parser->NumErrors(), c.errors) << printed;
    if (c.errors) {
      EXPECT_NE(printed.find(c.line ? c.line : "error TIDL-015: Integer constant out of range\n"), std::string::npos)
          << printed;
    } else {
      ASSERT_TRUE(parsed) << printed;
      std::string dump = Dump();
      EXPECT_NE(dump.find(c.line), std::string::npos) << dump;
    }
  }
}

// Builder checks that fail the file: a GUID text of the wrong length never
// reaches the builder as one token (and the builder refuses one itself);
// a second package and a pointer to a typedef of a sequence are errors of
// their own, counted while the parse goes on. None is an internal error.
TEST_F(ModelTest, BuilderChecksFailTheFile) {
  struct Case {
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"[uuid(CE3416C0-3078-11D1-AB56-0060082DACB)] interface I { };", "syntax error at CE3416C0"},
      {"package a.b; package c.d;", "t.idl (1): error TIDL-015: A package is given twice"},
      {"typedef sequence<long> *PL;", "t.idl (1): error TIDL-015: A typedef of a sequence takes no pointer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_parser->DiscardUnits();
    m_parser->ResetCounts();
    std::string printed;
    bool parsed = ParseText(c.text, &printed);
    EXPECT_TRUE(!parsed || m_parser->NumErrors() > 0);
    EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Internal compiler error"), std::string::npos) << printed;
  }
  struct Guid {
    const char* text;
    const char* kept;  // null: refused
  };
  const Guid guids[] = {
      {"CE3416C0-3078-11D1-AB56-0060082DACBE", "CE3416C0-3078-11D1-AB56-0060082DACBE"},
      {" CE3416C0 -\t3078-11D1-AB56-0060082DACBE\f", "CE3416C0-3078-11D1-AB56-0060082DACBE"},
      {"CE3416C0-3078-11D1-AB56-0060082DACB", nullptr},
      {"CE3416C0-3078-11D1-AB56-0060082DACBEE", nullptr},
  };
  for (const Guid& g : guids) {
    SCOPED_TRACE(g.text);
    testing::internal::CaptureStderr();
    GXString* kept = nullptr;  // the parser's until a rule takes it
    bool refused = false;
    try {
      kept = m_parser->PopGUID(new GXString(g.text));
    } catch (const InternalError&) {
      refused = true;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, g.kept == nullptr);
    if (g.kept) {
      EXPECT_EQ(kept->str(), g.kept);
    }
  }
}

}  // namespace

namespace {

// Every fixture cut after each of its characters: the parse ends (accepted
// or not) without a crash, a leak or a half-built unit left current.
TEST_F(ModelTest, EveryFixtureCutAnywhereEndsCleanly) {
  for (const auto& entry : fs::directory_iterator(Data(""))) {
    if (entry.path().extension() != ".idl") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::string text = ReadFile(entry.path());
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      m_parser->DiscardUnits();
      bool accepted = ParseText(text.substr(0, cut));
      if (!accepted) {
        ASSERT_EQ(m_parser->GetUnit(), nullptr) << cut;
      }
    }
    EXPECT_EQ(m_parser->NumErrors(), 0);
  }
}

}  // namespace
