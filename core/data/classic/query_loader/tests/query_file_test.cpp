// Query files: comments, sections and joins, and what a malformed file gives.
#include <gtest/gtest.h>

#include "gx/queryloader.h"
#include "gx/value.h"
#include "query_file_reader.h"

namespace {

// name|parent|where|sql] of each section, after the strip.
std::string Read(const std::string& file, GXQueryReadError* error = nullptr) {
  // The vector outlives a failed read on purpose: sections completed before the error are still
  // joined into the result, and the malformed cases compare them.
  std::vector<GXQueryInfo> sections;
  GXQueryReadError e = GXReadQuerySections(GXStripQueryText(file), sections);
  if (error) *error = e;
  std::string out;
  // The closing "]" makes an empty section and a missing last line end visible: a bare header
  // gives "q2|||]".
  for (const GXQueryInfo& s : sections) out += s.name + "|" + s.parent + "|" + s.where + "|" + s.sql + "]";
  return out;
}

// The strip runs before the sections are split, which decides several rows. In "query q1 // a
// comment\nselect 1\n" the comment goes with its line end, so "select 1" joins the header line and
// is ignored there. The apostrophe in "-- it's" opens no quoted text, since the "//" on the next
// line is still removed.
TEST(QueryFile, SectionsJoinsAndComments) {
  struct Case {
    const char* file;
    const char* sections;
  } cases[] = {
      {"query q1\nselect 1\n", "q1|||select 1\n]"},
      {"  \n\nQUERY Q1 rest ignored\n  select 1\n  from t\nQuery q2\nselect 2", "Q1|||  select 1\n  from t\n]q2|||select 2]"},
      {"query q1 // a comment\nselect 1\nquery q2\n", "q1|||]q2|||]"},   // the comment took the line end
      {"query q1\n// whole line\nselect /* inner */ 1\n", "q1|||select  1\n]"},
      {"query q1\nselect 'http://x/*y*/' from t\n", "q1|||select 'http://x/*y*/' from t\n]"},
      {"query q1\nselect \"a//b\" -- it's\nfrom t // gone\n", "q1|||select \"a//b\" -- it's\nfrom t ]"},
      {"query q1\r\nselect 1\r\n", "q1|||select 1\n]"},
      {"query p\nselect * from p\nquery c\nselect * from c\njoin c to parent p where c.pid = p.id\n",
       "p|||select * from p\n]c|p|c.pid = p.id\n|select * from c\n]"},
      {"query c\nselect 1\nJOIN x TO   PARENT p\nWHERE\n c.a = p.b\nquery d\n", "c|p|c.a = p.b\n|select 1\n]d|||]"},
      {"query c\nselect 1\njoin c to", "c|||select 1\n]"},          // cut short by the end: accepted
      {"query q1\nselect queryX from t\n", "q1|||select queryX from t\n]"},   // not at a line's start
      {"/* nothing *//* at all */", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    GXQueryReadError error;
    EXPECT_EQ(Read(c.file, &error), c.sections) << c.file;
    EXPECT_EQ(error.result, GX_OK) << c.file;
  }
}

// A bad join loses the section it stands in, so q1 is absent from the result. A second join after
// a complete one counts as text without a header, and both a and b are kept.
TEST(QueryFile, MalformedPartsGiveTheirMessages) {
  struct Case {
    const char* file;
    unsigned long message;
    const char* rest;      // the text from where it failed
    const char* sections;  // what was read before
  } cases[] = {
      {"   \n  ", GXM_LQ_NOHEADER, "   \n  ", ""},
      {"/* only */ // blanks\n", GXM_LQ_NOHEADER, " ", ""},   // blanks are left
      {"select 1\n", GXM_LQ_NOHEADER, "select 1\n", ""},
      {"query q1\nselect a from t\nJOIN u ON t.x = u.x\n", GXM_LQ_BADJOIN, "JOIN u ON t.x = u.x\n", ""},
      {"query q1\nselect 1\njoin q1 to parent p when x\n", GXM_LQ_BADJOIN, "join q1 to parent p when x\n", ""},
      {"query a\nselect 1\nquery b\nselect 2\njoin b to parent a where x\njoin b to parent a where y\n",
       GXM_LQ_NOHEADER, "join b to parent a where y\n", "a|||select 1\n]b|a|x\n|select 2\n]"},
  };
  for (const Case& c : cases) {
    GXQueryReadError error;
    EXPECT_EQ(Read(c.file, &error), c.sections) << c.file;
    EXPECT_EQ(error.result, GXE_VAL_INVALID) << c.file;
    EXPECT_EQ(error.message, c.message) << c.file;
    EXPECT_EQ(GXStripQueryText(c.file).substr(error.offset), c.rest) << c.file;
  }
}

TEST(QueryFile, TheNumberOfSectionsIsBounded) {
  std::string file;
  // The "<=" writes one header more than the limit allows, from q0 up to the maximum's own number.
  for (size_t i = 0; i <= GX_LQ_SECTIONS_MAX; ++i) file += "query q" + std::to_string(i) + "\n";
  std::vector<GXQueryInfo> sections;
  GXQueryReadError error = GXReadQuerySections(file, sections);
  EXPECT_EQ(error.result, GXE_VAL_INVALID);
  // The sections up to the limit stay in the vector although the read fails.
  EXPECT_EQ(sections.size(), GX_LQ_SECTIONS_MAX);
}

}  // namespace
