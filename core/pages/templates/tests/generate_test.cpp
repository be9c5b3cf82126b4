// Generation: each kind of tag over a small map and data set, written as the
// output it must give, and the calls the generator makes to the data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template_test_support.h"

using namespace tmpltest;

namespace {

// The map and data every golden case renders against (made fresh per case,
// as tiles move through the data's rows).
struct World {
  GXPtr<GXTemplateMapBasic> map;
  GXPtr<GXTemplateDataBasic> data;
};

World MakeWorld() {
  World w;
  w.map = MapOf({{"user", "Ann"},
                 {"empty", ""},
                 {"$field", "title"},
                 {"title", "Boss"},
                 {"$grp", "rows"},
                 {"who", "Bob"},
                 {"nameref", "NAME!"},
                 {"blk", "BLOCK"},
                 {"money:cur=\"EUR\"", "12 EUR"},
                 {":", "colon"}});
  GXPtr<GXTemplateDataBasic> rows = GroupOf("rows", {"a=1;b=x", "a=2;b=y", "a=3;b=z"});
  GXPtr<GXTemplateDataBasic> orders = GroupOf("orders", {});
  orders->RowAppend("o=A");
  orders->GroupAppend(GroupOf("items", {"i=1", "i=2"}).get());
  orders->RowAppend("o=B");
  orders->GroupAppend(GroupOf("items", {"i=3"}).get());
  w.data = DataWith({rows.get(), orders.get(), GroupOf("none", {}).get()});
  w.data->RowAppend("greeting=hi");
  return w;
}

struct GoldenCase {
  const char* name;
  const char* text;
  const char* output;
};

const GoldenCase kGoldenCases[] = {
    {"CellValue", "Hello <gx type=cell id=user>guest</gx>!", "Hello Ann!"},
    {"CellDefault", "Hello <gx type=cell id=nobody>guest</gx>!", "Hello guest!"},
    {"CellEmptyValueHidesDefault", "[<gx type=cell id=empty>default</gx>]", "[]"},
    {"CellFromData", "<gx!greeting!->", "hi"},
    {"ShortCellDefault", "Hi <gx!nobody!Guest>.", "Hi Guest."},
    {"IndirectName", "<gx type=cell id=$field>-</gx>", "Boss"},
    {"IndirectNameWithoutMapValue", "<gx type=cell id=$nothing>-</gx>", "-"},
    {"LineEndsNormalised", "a\r\n<gx!user!>\r\n", "a\nAnn\n"},
    {"EscapedTagWritten", "<gxx type=cell id=user>", "<gx  type=cell id=user>"},
    {"Tile", "<ul><gx type=tile id=rows><li><gx!a!?>:<gx!b!?></li></gx></ul>",
     "<ul><li>1:x</li><li>2:y</li><li>3:z</li></ul>"},
    {"NestedTiles", "<gx type=tile id=orders>[<gx!o!>:<gx type=tile id=items>(<gx!i!>)</gx>]</gx>",
     "[A:(1)(2)][B:(3)]"},
    {"TileIndirectGroup", "<gx type=tile id=$grp><gx!a!></gx>", "123"},
    {"TileMax", "<gx type=tile id=rows max=2>[<gx!a!->]</gx>", "[1][2]"},
    // Filler rows read what the data still gives: the basic data keeps the
    // row the tile stopped at current.
    {"TileMaxThenFillersToMin", "<gx type=tile id=rows max=2 min=4>[<gx!a!->]</gx>", "[1][2][2][2]"},
    {"TileFillersOverEmptyGroup", "<gx type=tile id=none min=2>[<gx!a!->]</gx>", "[-][-]"},
    {"TileOverEmptyGroup", "a<gx type=tile id=none>[<gx!a!->]</gx>b", "ab"},
    {"TileOverUnknownGroup", "a<gx type=tile id=nosuch>[<gx!a!->]</gx>b", "ab"},
    {"TileWithoutEndTagRepeatsTheRest", "<gx type=tile id=rows>[<gx!a!>]", "[1][2][3]"},
    {"ReplaceByValue", "<gx type=replace id=who value=NAME default=Anon>Dear NAME, NAME</gx>",
     "Dear Bob, Bob"},
    {"ReplaceByDefault", "<gx type=replace id=nobody value=NAME default=Anon>Dear NAME, NAME</gx>",
     "Dear Anon, Anon"},
    {"ReplaceNothing", "<gx type=replace id=nobody value=NAME>Dear NAME</gx>", "Dear NAME"},
    {"ReplaceInValuesButNotAcrossPieces",
     "<gx type=replace id=who value=NAME>NA<gx!nobody!>ME <gx!nameref!></gx>", "NAME Bob!"},
    {"BlockValueSkipsBody", "<gx type=block id=blk>body<gx type=tile id=rows>x</gx></gx>after", "BLOCKafter"},
    {"BlockWithoutValueWritesBody", "<gx type=block id=nobody>body<gx!greeting!-></gx>", "bodyhi"},
    {"BlockWithoutEndTag", "<gx type=block id=blk>rest<gx!a!>", "BLOCK"},
    {"OtherTypeByTypeAndAttributes", "<gx type=money cur=EUR>?</gx>", "12 EUR"},
    {"OtherTypeLoneColon", "<gx>fallback</gx>", "colon"},
    {"OtherTypeWithoutValue", "<gx type=unknown x=1>fallback</gx>", "fallback"},
    {"InvisibleTag", "a<gx type=cell id=nobody visible=false>hidden<gx!user!></gx>b", "ab"},
    {"TopLevelEndTagEndsOutput", "before</gx>after", "before"},
    {"UnclosedTagTakesTheRest", "a<gx type=cell id=nobody>rest", "arest"},
    {"UnclosedTagWithValue", "a<gx type=cell id=user>rest", "aAnn"},
    {"IncludeWithoutModuleWritesBody", "[<gx type=include id=page>fallback</gx>]", "[fallback]"},
};

class GoldenTable : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTable, WritesItsOutput) {
  World w = MakeWorld();
  GXPtr<GXTemplate> t = Parse(GetParam().text);
  Rendered r = Render(t.get(), w.map.get(), w.data.get());
  EXPECT_EQ(r.result, GX_OK);
  EXPECT_EQ(r.text, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(Generate, GoldenTable, testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Renders over the world's data seen through a recorder, without a map, and
// gives the calls the data received.
std::vector<std::string> CallsOf(const char* text, std::string* output = nullptr) {
  World w = MakeWorld();
  GXPtr<RecordingData> data = GXPtr<RecordingData>::Adopt(new RecordingData(w.data.get()));
  GXPtr<GXTemplate> t = Parse(text);
  Rendered r = Render(t.get(), nullptr, data.get());
  EXPECT_EQ(r.result, GX_OK);
  if (output) *output = r.text;
  return data->m_calls;
}

TEST(GenerateTile, HintsAndStopsAtMaxThenFillsToMin) {
  std::string out;
  EXPECT_EQ(CallsOf("<gx type=tile id=rows max=2 min=4><gx!a!-></gx>", &out),
            (std::vector<std::string>{"hint rows 2", "empty rows", "get a", "next rows", "get a",
                                      "notify 50002 rows", "get a", "get a"}));
  EXPECT_EQ(out, "1222");
}

TEST(GenerateTile, EmptyGroupBodyIsNotEvaluatedAgainstData) {
  EXPECT_EQ(CallsOf("<gx type=tile id=none><gx!a!-><gx type=tile id=rows>x</gx></gx>"),
            (std::vector<std::string>{"hint none 4294967295", "empty none"}));
}

TEST(GenerateTile, SuppressedOutputStillMovesTheRows) {
  const std::vector<std::string> walked{"hint rows 4294967295", "empty rows", "next rows",
                                        "next rows", "next rows"};
  std::string out;
  // An invisible tag writes nothing of its body, yet its tile walks the rows.
  std::vector<std::string> calls =
      CallsOf("a<gx type=cell id=x visible=no><gx type=tile id=rows>r</gx></gx>b", &out);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(calls.front(), "get x");
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()), walked);
  // So does a cell with a value, whose body runs silently.
  calls = CallsOf("<gx type=cell id=greeting><gx type=tile id=rows>r</gx></gx>", &out);
  EXPECT_EQ(out, "hi");
  EXPECT_EQ(calls.front(), "get greeting");
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 1, calls.end()), walked);
}

TEST(GenerateBlock, SkipsItsBodyWithoutCallingTheData) {
  World w = MakeWorld();
  GXPtr<RecordingData> data = GXPtr<RecordingData>::Adopt(new RecordingData(w.data.get()));
  GXPtr<GXTemplate> t = Parse("<gx type=block id=blk><gx type=tile id=rows><gx!a!></gx></gx>.");
  Rendered r = Render(t.get(), w.map.get(), data.get());
  EXPECT_EQ(r.text, "BLOCK.");
  EXPECT_TRUE(data->m_calls.empty());
}

// Templates served from memory by an owner, as the module will serve files.
class GenerateInclude : public testing::Test {
 protected:
  GXPtr<GXTemplate> Top(const std::string& text) { return Parse(text, 0, nullptr, m_owner.get()); }
  GXPtr<MemoryOwner> m_owner = GXPtr<MemoryOwner>::Adopt(new MemoryOwner);
};

TEST_F(GenerateInclude, WritesTheIncludedTemplateInsteadOfTheBody) {
  m_owner->m_texts["inc"] = "<<gx!user!>>";
  World w = MakeWorld();
  w.map->Put("page", TextBuffer("inc").get());
  EXPECT_EQ(Render(Top("[<gx type=include id=page>fallback</gx>]").get(), w.map.get(), w.data.get()).text,
            "[<Ann>]");
  EXPECT_EQ(Render(Top("[<gx type=include id=inc>fallback</gx>]").get(), w.map.get(), w.data.get()).text,
            "[<Ann>]");
  EXPECT_EQ(Render(Top("[<gx type=include id=missing>fallback</gx>]").get(), nullptr, nullptr).text,
            "[fallback]");
  EXPECT_EQ(m_owner->m_loads, (std::vector<std::string>{"inc;", "inc;", "missing;"}));
}

TEST_F(GenerateInclude, StopsTwentyTemplatesDeep) {
  for (int i = 1; i <= 21; ++i)
    m_owner->m_texts["t" + std::to_string(i)] =
        std::to_string(i) + "<gx type=include id=t" + std::to_string(i + 1) + ">!</gx>";
  Rendered r = Render(Top(m_owner->m_texts["t1"]).get(), nullptr, nullptr);
  EXPECT_EQ(r.result, GX_OK);
  EXPECT_EQ(r.text, "1234567891011121314151617181920!");
  // The 20th template asks for the 21st, whose generation is refused.
  EXPECT_EQ(m_owner->m_loads.size(), 20u);
}

TEST_F(GenerateInclude, FollowsTheFramesStream) {
  m_owner->m_texts["inc"] = "INC";
  // Invisible tags switch their own output off, not the included template's.
  EXPECT_EQ(Render(Top("a<gx type=cell id=x visible=no>b<gx type=include id=inc>c</gx></gx>d").get(),
                   nullptr, nullptr).text,
            "aINCd");
  // A cell with a value writes nothing of its body, included templates included.
  World w = MakeWorld();
  EXPECT_EQ(Render(Top("a<gx type=cell id=user><gx type=include id=inc>c</gx></gx>d").get(), w.map.get(),
                   nullptr).text,
            "aAnnd");
}

}  // namespace
