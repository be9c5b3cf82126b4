// The settings and messages references against the code: the checked-in
// documents are what gxreference makes, every configuration value the code
// reads by a literal name is declared by a row, and the rows themselves hold
// together.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gx/admin_commands.h"
#include "reference_render.h"

namespace {

// Falls back to the current directory when GX_SOURCE_DIR is unset, so the tests must then be
// started from the root of the source tree.
std::filesystem::path SourceRoot() {
  const char* root = std::getenv("GX_SOURCE_DIR");
  return root ? root : ".";
}

// Binary mode keeps line ends as they are, which the byte for byte comparison of the documents
// needs. A file that can't be opened gives an empty string, so a missing document shows up as a
// mismatch and not as an exception.
std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Reference, CheckedInDocumentsAreWhatTheCodeMakes) {
  for (const GXReferenceDocument& document : GXMakeReference(SourceRoot())) {
    SCOPED_TRACE(document.path.string());
    // Compares inside EXPECT_TRUE, not with EXPECT_EQ, so a failure prints the command to run and
    // not two whole documents.
    EXPECT_TRUE(Read(document.path) == document.expected)
        << "run build/default/bin/gxreference " << SourceRoot().string() << " and commit the documents";
  }
}

// A row added to a module's table without its line in the reference is a
// drift the comparison above sees.
TEST(Reference, ARowWithoutItsLineIsADrift) {
  const std::string checkedIn = Read(SourceRoot() / "docs/configuration.md");
  // Works on a copy, so the row added below does not reach the other tests that walk the modules.
  std::vector<GXReferenceModule> modules(GXReferenceModules().begin(), GXReferenceModules().end());
  ASSERT_FALSE(modules.empty());
  std::vector<GXSettingRow> rows(modules[0].settings.begin(), modules[0].settings.end());
  rows.push_back({.path = "REQ", .name = "NewSetting", .description = "added without its line"});
  modules[0].settings = rows;
  // Puts freshly rendered tables under the checked-in prose. A difference alone could have another
  // cause, so the next check ties it to the new row, whose key path and name are rendered joined
  // by a backslash.
  EXPECT_NE(GXWithGenerated(checkedIn, GXRenderSettings(modules)), checkedIn);
  EXPECT_NE(GXRenderSettings(modules).find("`REQ\\NewSetting`"), std::string::npos);
}

// A default outside its own bounds would never be what a module uses after
// a refused value; two rows of one key and name would be read as one.
TEST(Reference, RowsHoldTogether) {
  for (const GXReferenceModule& module : GXReferenceModules()) {
    SCOPED_TRACE(module.name);
    // Both sets start empty for each module: the same key and name, or the same administration id,
    // may occur in two different modules.
    std::set<std::string> keys;
    std::set<uint16_t> ids;
    for (const GXSettingRow& row : module.settings) {
      SCOPED_TRACE(row.name);
      EXPECT_TRUE(keys.insert(std::string(row.path) + "\\" + row.name).second) << "declared twice";
      EXPECT_TRUE(row.description && row.description[0]) << "a row says what it does";
      // An adminId of 0 means the row has none, so several rows may carry 0 without counting as
      // duplicates.
      if (row.adminId) {
        EXPECT_TRUE(ids.insert(row.adminId).second) << "administration id used twice";
      }
      // A floorId other than 0 refers to another row by its id, and that row must be in the same
      // module's table.
      if (row.floorId) {
        EXPECT_NE(GXFindSettingRow(module.settings, row.floorId), nullptr) << "floor row missing";
      }
      // Text rows are left out because the bounds and the default value checked here are numbers.
      if (row.type != GXSettingType::Text) {
        EXPECT_LE(row.min, row.max);
        EXPECT_TRUE(GXSettingInBounds(row, row.defaultValue)) << "default outside its bounds";
      }
    }
    // A command is identified by its id together with the specific flag: {510, true} and {510,
    // false} may stand side by side, a second {510, true} may not.
    std::set<std::pair<unsigned long, bool>> commands;
    for (const GXCommandRow& command : module.commands) {
      SCOPED_TRACE(command.id);
      EXPECT_TRUE(commands.insert({command.id, command.specific}).second) << "a command declared twice";
      EXPECT_TRUE(command.name && command.name[0] && command.description && command.description[0]);
    }
  }
}

// A module's command rows and its handlers are bound one to one; what
// binds them refuses, when compiled, any table this check refuses.
TEST(Reference, CommandRowsAndHandlersAreBoundOneToOne) {
  // Empty because no handler is ever run here; the test only compares tables.
  struct Target {};
  using Admin = GXCommandAdmin<Target>;
  // Captures nothing, which lets it be a constant that the constexpr tables below can hold.
  constexpr Admin::Handler run = [](Target&, IGXValList*, IGXValList*, IGXContext*) -> HRESULT { return GX_OK; };
  constexpr GXCommandRow rows[] = {{140, false, "statistics", "s"}, {510, true, "purge", "p"}};
  // Each row here has a handler in `one`, and that handler has a row, so looking up partners is
  // not enough: the repeated row itself must be noticed.
  constexpr GXCommandRow twice[] = {{140, false, "statistics", "s"}, {140, false, "statistics", "again"}};
  constexpr Admin::Command both[] = {{140, false, false, run}, {510, true, false, run}};
  constexpr Admin::Command one[] = {{140, false, false, run}};
  // Has as many entries as `rows` and the same ids; just the flag of 510 differs, so a comparison
  // of counts or ids alone would accept it.
  constexpr Admin::Command otherFlag[] = {{140, false, false, run}, {510, false, false, run}};
  constexpr Admin::Command extra[] = {{140, false, false, run}, {510, true, false, run}, {520, true, false, run}};
  // The two 510 entries differ only in their third value, and that must not make them count as
  // handlers of different commands.
  constexpr Admin::Command doubled[] = {{140, false, false, run}, {510, true, false, run}, {510, true, true, run}};
  // Id and flag match the rows, so the null handler is the one reason to refuse this table.
  constexpr Admin::Command none[] = {{140, false, false, run}, {510, true, false, nullptr}};
  struct Case {
    const char* what;
    GXCommandTable rows;
    std::span<const Admin::Command> handlers;
    bool bound;
  } cases[] = {
      {"each row its handler", rows, both, true},        {"nothing either way", {}, {}, true},
      {"a row without its handler", rows, one, false},   {"a handler of the other flag", rows, otherFlag, false},
      {"a handler without its row", rows, extra, false}, {"two handlers of one row", rows, doubled, false},
      {"a row without code", rows, none, false},         {"a row declared twice", twice, one, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Admin::Commands::Bound(c.rows, c.handlers), c.bound);
  }
  // Repeats two of the cases at compile time. If Bound could no longer be evaluated in a constant
  // expression, the build would stop here, although the loop above might still pass.
  static_assert(Admin::Commands::Bound(rows, both) && !Admin::Commands::Bound(rows, one));
}

TEST(Reference, BoundedValueTakesTheRowsRule) {
  // Leaves `zero` unset, and the cases below expect a stored 0 to be used as 0; the other row
  // differs only in asking for the default instead.
  const GXSettingRow keptZero{.name = "A", .defaultValue = 5, .min = 0, .max = 10};
  const GXSettingRow zeroDefault{.name = "B", .defaultValue = 5, .min = 0, .max = 10, .zero = kZeroDefault};
  // With bounds 0 to 10 and default 5: a value that was not found gives 5 even if the read
  // variable holds 7. Reads of 11 and -1 also give 5, so a value out of range is replaced by the
  // default and not clamped to 10 or 0. A read of 10 stays 10, as the bounds are inclusive. A read
  // of 0 gives 0 or 5, depending on the row's zero rule.
  struct Case {
    const GXSettingRow* row;
    bool found;
    int64_t read;
    int64_t used;
  } cases[] = {
      {&keptZero, false, 7, 5},    {&keptZero, true, 7, 7},    {&keptZero, true, 0, 0},
      {&keptZero, true, 11, 5},    {&keptZero, true, -1, 5},   {&zeroDefault, true, 0, 5},
      {&zeroDefault, true, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->name) + " read " + std::to_string(c.read));
    EXPECT_EQ(GXSettingBounded(*c.row, c.found, c.read), c.used);
  }
}

TEST(Reference, MessageDatabaseGivesTitleTextsAndAdvice) {
  const GXReferenceMessages db = GXReadMessageDatabase("gxtest",
                                                       "# Messages of the test (facility 0x99).\n"
                                                       "0x80990001\tFirst %s\n"
                                                       "#: Check the first thing.\n"
                                                       "#: Then the second.\n"
                                                       "\n"
                                                       "# a later comment is no title\n"
                                                       "0x80990002\tSecond\r\n"
                                                       "not a line\n"
                                                       "0xZZ\tbad id\n");
  EXPECT_EQ(db.title, "Messages of the test (facility 0x99).");
  // Four lines of the input are neither blank nor comments, but "not a line" has no id and "0xZZ"
  // is not a hexadecimal number, so two messages remain.
  ASSERT_EQ(db.messages.size(), 2u);
  EXPECT_EQ(db.messages[0].id, 0x80990001u);
  EXPECT_EQ(db.messages[0].text, "First %s");
  // Two "#:" lines in a row belong to the same message and are joined by one blank.
  EXPECT_EQ(db.messages[0].advice, "Check the first thing. Then the second.");
  EXPECT_EQ(db.messages[1].advice, "");
  const std::string table = GXRenderMessages(std::span(&db, 1));
  EXPECT_NE(table.find("| 0x80990001 | First %s | Check the first thing. Then the second. |"), std::string::npos);
}

TEST(Reference, ResultCodesAreReadFromTheHeader) {
  const GXReferenceMessages db = GXReadResultCodes(
      "constexpr HRESULT GXE_A = 0x8024000D;  // object not available | or gone\n"
      "constexpr HRESULT GXE_B = 0x80240002;\n",
      "# advice\n0x8024000D\tLook at the log.\n0x80240002\tNot a code with a comment.\n");
  // GXE_B is left out because its line has no trailing comment to serve as text; advice given for
  // its id does not bring it in.
  ASSERT_EQ(db.messages.size(), 1u);
  EXPECT_EQ(db.messages[0].id, 0x8024000Du);
  EXPECT_EQ(db.messages[0].advice, "Look at the log.");
  // The bar in the text must come out escaped, or Markdown would end the table cell there. The
  // constant's name follows the text in parentheses.
  EXPECT_NE(GXRenderMessages(std::span(&db, 1)).find("object not available \\| or gone (GXE_A)"), std::string::npos);
}

TEST(Reference, GeneratedPartReplacesOnlyWhatFollowsTheMarker) {
  const std::string prose = "# Title\n\nHand-written.\n";
  const std::string once = GXWithGenerated(prose, "table 1\n");
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // result begins with the prose.
  EXPECT_EQ(once.rfind(prose, 0), 0u);
  // The second pass must drop "table 1" and add neither another marker nor more blank lines, so
  // generating again and again does not make the document grow.
  EXPECT_EQ(GXWithGenerated(once, "table 2\n"), prose + "\n" + std::string(kGeneratedMarker) + "\ntable 2\n");
}

// Reads of configuration values by a name that no row declares yet:
// the modules not moved onto rows. Moving one removes its lines; a line that
// is declared by now, or no longer read, fails the test, so the table only
// shrinks.
const std::set<std::pair<std::string, std::string>> kNotYetOnRows = {
#include "reads_not_on_rows.inc"
};

// What a read's name argument is: a literal, a named text constant, a
// row's name (row.name, kRows[i].name, param->row->name), or something else
// (a name a helper was handed: its callers' reads are not seen).
struct ReadName {
  // A literal or constant is checked by its value, a member by whether its owner is known as a
  // setting row; kOther is passed over.
  enum Kind { kLiteral, kConstant, kMember, kOther } kind;
  // For kOther this is the whole argument without its trailing blanks.
  std::string text;  // the literal, the constant, or the member's owner
};

ReadName ClassifyName(std::string arg) {
  while (!arg.empty() && std::isspace(static_cast<unsigned char>(arg.back()))) arg.pop_back();
  // Static, so each pattern is compiled once and not for every read found. A quote inside the text
  // is not matched, so two adjacent literals end up as kOther.
  static const std::regex literal(R"re(^"([^"]*)"$)re");
  // Drops the namespaces: gx::kLdapPort gives kLdapPort. A plain variable has the same form and is
  // classed as a constant too; the lookup by name later finds no text for it unless a constant
  // shares its name.
  static const std::regex constant(R"re(^(?:\w+::)*(\w+)$)re");
  // Takes the last name before ".name" or "->name" and drops an index: param->row->name gives row,
  // and kDriverListRows[kDriverListName].name gives kDriverListRows.
  static const std::regex member(R"re(^(?:.*(?:\.|->|::))?(\w+)(?:\[[^\]]*\])?(?:\.|->)name$)re");
  std::smatch m;
  // The match points into `arg`, but the group is copied into the result's string, so the answer
  // outlives the parameter.
  if (std::regex_match(arg, m, literal)) return {ReadName::kLiteral, m[1]};
  if (std::regex_match(arg, m, constant)) return {ReadName::kConstant, m[1]};
  if (std::regex_match(arg, m, member)) return {ReadName::kMember, m[1]};
  return {ReadName::kOther, arg};
}

struct SourceFile {
  std::string path;  // relative to the source root
  std::string text;
};

std::vector<SourceFile> ReadSources() {
  std::vector<SourceFile> files;
  const std::filesystem::path root = SourceRoot();
  for (const char* top : {"core", "platform"}) {
    for (auto it = std::filesystem::recursive_directory_iterator(root / top);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
      const std::string leaf = it->path().filename().string();
      if (it->is_directory() && (leaf == "tests" || leaf == "build")) {
        // Skipping the entry with `continue` alone would still descend into it on the next
        // increment. Leaving out the tests folders also keeps names made up for tests from
        // counting as reads.
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      // Written with forward slashes on every platform, because the path is compared as text with
      // the listed entries.
      files.push_back({std::filesystem::relative(it->path(), root).generic_string(), Read(it->path())});
    }
  }
  return files;
}

TEST(Reference, ReadNamesAreClassified) {
  // The blank after the second case's constant checks that trailing space is trimmed before
  // matching.
  struct Case {
    const char* arg;
    ReadName::Kind kind;
    const char* text;
  } cases[] = {
      {"\"KeyFile\"", ReadName::kLiteral, "KeyFile"},
      {"kLdapPort ", ReadName::kConstant, "kLdapPort"},
      {"gx::kLdapPort", ReadName::kConstant, "kLdapPort"},
      {"row.name", ReadName::kMember, "row"},
      {"kDriverListRows[kDriverListName].name", ReadName::kMember, "kDriverListRows"},
      {"param->row->name", ReadName::kMember, "row"},
      {"gx::ae::kForwardTimeoutRow.name", ReadName::kMember, "kForwardTimeoutRow"},
      {"s.name", ReadName::kMember, "s"},
      {"name.c_str()", ReadName::kOther, "name.c_str()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const ReadName name = ClassifyName(c.arg);
    EXPECT_EQ(name.kind, c.kind);
    EXPECT_EQ(name.text, c.text);
  }
}

TEST(Reference, EveryReadIsDeclaredByARow) {
  // Holds names without their key paths or modules: a read counts as declared if any module has a
  // row of that name.
  std::set<std::string> declared;
  for (const GXReferenceModule& module : GXReferenceModules())
    for (const GXSettingRow& row : module.settings) declared.insert(row.name);

  // The files are walked twice, since a read may use a constant or a row that is defined in a file
  // visited later.
  const std::vector<SourceFile> files = ReadSources();
  // Text constants by name (a file's own first), and the names that hold
  // setting rows: a read through a row's name is the row's, through any
  // other table's is a table the reference does not see.
  const std::regex constantForm(R"re(\b((?:k|GX_)\w+)(?:\[\])?\s*=\s*"([^"]*)")re");
  const std::regex defineForm(R"re(#define\s+(GX_\w+)\s+"([^"]*)")re");
  // Captures the name declared after the row type, so "const GXSettingRow& row" gives row. Scopes
  // are not tracked: a name declared this way in one file counts as a row's name in all of them.
  const std::regex rowForm(R"re(\b(?:GXSettingRow|GXDriverSetting)\b\s*(?:const\s*)?[&*]?\s*(\w+))re");
  // Keeps a set of values for each name, because different files may give the same constant name
  // different texts.
  std::map<std::string, std::set<std::string>> constants;
  std::map<std::string, std::map<std::string, std::string>> ownConstants;
  std::set<std::string> rowNames;
  for (const SourceFile& f : files) {
    // Both patterns capture the name first and the text second, so one loop body serves them.
    for (const std::regex* form : {&constantForm, &defineForm})
      for (auto m = std::sregex_iterator(f.text.begin(), f.text.end(), *form); m != std::sregex_iterator(); ++m) {
        constants[(*m)[1]].insert((*m)[2]);
        ownConstants[f.path][(*m)[1]] = (*m)[2];
      }
    for (auto m = std::sregex_iterator(f.text.begin(), f.text.end(), rowForm); m != std::sregex_iterator(); ++m)
      rowNames.insert((*m)[1]);
  }

  // GXGDS*Get*(first, path, name, ...) and GXGDSGetKeyValue*(key, name, ...).
  const std::regex pathForm(
      R"re(GXGDS(?:Current|CurrentHier|CurrentEngine)Get(?:Long|String|Text)\s*\(\s*[^,;]+,\s*[^,;]+,\s*([^,;]+?)\s*[,)])re");
  // The name is the second argument here and the third in the form above, hence two patterns with
  // the same single capture.
  const std::regex keyForm(R"re(GXGDSGetKeyValue(?:Long|String|Text)\s*\(\s*[^,;]+,\s*([^,;]+?)\s*[,)])re");
  // A set of file and name pairs, the same shape as kNotYetOnRows: repeated reads in one file
  // count once, and the two can be compared directly.
  std::set<std::pair<std::string, std::string>> undeclared;
  for (const SourceFile& f : files) {
    auto check = [&](const std::string& value) {
      if (!declared.count(value)) undeclared.insert({f.path, value});
    };
    for (const std::regex* form : {&pathForm, &keyForm})
      for (auto m = std::sregex_iterator(f.text.begin(), f.text.end(), *form); m != std::sregex_iterator(); ++m) {
        const ReadName name = ClassifyName((*m)[1]);
        switch (name.kind) {
          case ReadName::kLiteral: check(name.text); break;
          case ReadName::kConstant:
            // The file's own definition decides. Without one, the text alone can't tell which
            // definition is meant, so every value known under that name must be declared. A name
            // with no known text is passed over.
            if (auto own = ownConstants[f.path].find(name.text); own != ownConstants[f.path].end())
              check(own->second);
            else if (auto any = constants.find(name.text); any != constants.end())
              for (const std::string& value : any->second) check(value);
            break;
          case ReadName::kMember:
            // The row's actual name is not worked out; it is enough that the owner is declared
            // somewhere as a setting row.
            if (!rowNames.count(name.text)) undeclared.insert({f.path, name.text + ".name (not a setting row)"});
            break;
          case ReadName::kOther: break;
        }
      }
  }
  // Compares both ways: reads that are not listed are missing, listed ones no longer found are
  // stale. Both are printed in the form of the list's own entries. As the path is part of an
  // entry, moving a file makes its reads appear in both.
  std::ostringstream missing, stale;
  for (const auto& read : undeclared)
    if (!kNotYetOnRows.count(read)) missing << "    {\"" << read.first << "\", \"" << read.second << "\"},\n";
  for (const auto& listed : kNotYetOnRows)
    if (!undeclared.count(listed)) stale << "    {\"" << listed.first << "\", \"" << listed.second << "\"},\n";
  EXPECT_TRUE(missing.str().empty()) << "read by a name no row declares (give the module's surface a row):\n"
                                     << missing.str();
  EXPECT_TRUE(stale.str().empty()) << "declared or no longer read: remove from reads_not_on_rows.inc:\n"
                                   << stale.str();
}

}  // namespace
