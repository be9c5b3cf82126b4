// The parser: the text a template keeps and the tag table it builds, for the
// forms a template can take, and the template's and tags' readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template_test_support.h"

using namespace tmpltest;

namespace {

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::string> tags;  // as Describe writes them
  std::string source = "";        // the kept text when it differs from the input
  unsigned long flags = 0;
  const char* prefix = nullptr;
};

const ParseCase kParseCases[] = {
    {"CellWithBody", "Hello <gx type=cell id=user>guest</gx>!",
     {"S 6-28 code=1 type=cell id=user", "E 33-38"}},
    {"PrefixAndTypeIgnoreCase", "<GX type=CELL id=x>", {"S 0-19 code=1 type=CELL id=x"}},
    {"PercentAndStarDelimiters", "<gx a>%gd type=tile id=rows%x*/gd*",
     {"S 6-28 code=2 type=tile id=rows", "E 29-34"}, "", 0, "gd"},
    {"PercentAndStarStartTags", "%gx%*gx*", {"S 0-4 code=0", "S 4-8 code=0"}},
    {"LongerPrefix", "<tmpl type=cell id=a></TMPL>", {"S 0-21 code=1 type=cell id=a", "E 21-28"}, "", 0,
     "tmpl"},
    {"EndTagForms", "</gx>%/gx%*/gx*", {"E 0-5", "E 5-10", "E 10-15"}},
    {"SlashThatIsNoEndTagResumesAfterIt", "</<gx type=cell id=a>", {"S 2-21 code=1 type=cell id=a"}},
    {"PercentInText", "50% off <gx type=cell id=a>", {"S 8-27 code=1 type=cell id=a"}},
    {"OpenerAtTheEnd", "abc</", {}},
    {"CarriageReturnLineFeed", "a\r\nb\rc", {}, "a\nb\rc"},
    {"OffsetsCountTheNormalisedText", "a\r\n<gx type=cell id=x>", {"S 2-21 code=1 type=cell id=x"},
     "a\n<gx type=cell id=x>"},
    {"TextEndsAtZeroByte", std::string("ab\0<gx type=cell id=a>", 22), {}, "ab"},
    {"WhiteSpaceInsideTag", "<gx\ttype=cell\nid=a>", {"S 0-19 code=1 type=cell id=a"}},
    {"ShortCell", "<gx!name!Guest>", {"S 0-9 code=1 id=name", "E 14-15"}},
    {"ShortCellWithEmptyNameEndsParsing", "a<gx type=cell id=x>b<gx!!x>c<gx type=cell id=y>",
     {"S 1-20 code=1 type=cell id=x"}},
    {"ShortCellWithoutSecondBangEndsParsing", "<gx!name><gx type=cell id=y>", {}},
    {"EscapedTagsStayAsText", "<gxx id=a><gx type=cell id=b></GXX>", {"S 10-29 code=1 type=cell id=b"},
     "<gx  id=a><gx type=cell id=b></GX >"},
    {"UnterminatedTagKeepsTagsBefore", "<gx type=cell id=a>x</gx><gx type=cell id=a",
     {"S 0-19 code=1 type=cell id=a", "E 20-25"}},
    {"QuotedValueAndSpacedEquals", "<gx type=cell id=\"a b\"><gx id = a>",
     {"S 0-23 code=1 type=cell id=a b", "S 23-34 code=0"}},
    {"UnknownTypeCollectsOtherPairs", "<gx foo=1 type=bar b=2>",
     {"S 0-23 code=0 type=bar attrs=foo=\"1\";b=\"2\""}},
    {"NoAttributeTextWithFlag1", "<gx foo=1 type=bar b=2>", {"S 0-23 code=0 type=bar"}, "", 1},
    {"KnownTypeCollectsNothingAfterIt", "<gx type=cell foo=1>", {"S 0-20 code=1 type=cell"}},
    {"KeysAndTypesMatchByTheirStart", "<gx typeface=tile idx=r><gx type=cellular id=a>",
     {"S 0-24 code=2 type=tile id=r", "S 24-47 code=1 type=cellular id=a"}},
    {"TextGluedToQuoteIsSkipped", "<gx id=\"a\"junk c=d type=zz>",
     {"S 0-27 code=0 type=zz id=a attrs=id=\"a\";c=\"d\""}},
    {"WordGluedToPrefixIsSkipped", "<gxfoo id=a><gx>",
     {"S 0-12 code=0 id=a attrs=id=\"a\"", "S 12-16 code=0"}},
    {"PrefixBeforeDelimiterWithFlag2", "<gx type=cell id=a gx>", {"S 0-22 code=1 type=cell id=a"}, "", 2},
    {"PlainDelimiterDoesNotCloseWithFlag2", "<gx type=cell id=a>", {}, "", 2},
    {"DelimiterInsideTagWithFlag2", "<gx type=cell id=a>b gx>", {"S 0-24 code=1 type=cell id=a>b"}, "", 2},
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesItsTagTable) {
  const ParseCase& c = GetParam();
  GXPtr<GXTemplate> t = Parse(c.text, c.flags, c.prefix);
  EXPECT_EQ(SourceOf(t.get()), c.source.empty() ? c.text : c.source);
  EXPECT_EQ(TagsOf(t.get()), c.tags);
}

INSTANTIATE_TEST_SUITE_P(Parser, ParseTable, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct AttrCase {
  const char* attributes;
  uint32_t min, max;
  bool visible;
  const char* value;
  const char* defaultText;
};

TEST(ParserAttributes, CountsVisibilityAndTexts) {
  const AttrCase cases[] = {
      {"", 0, GX_TMPL_NOPOS, true, "", ""},
      {"min=3 max=10", 3, 10, true, "", ""},
      {"max=-5 min=-1", 0, 0, true, "", ""},
      {"max=99999999999", 0, GX_TMPL_NOPOS, true, "", ""},
      {"max=7x", 0, 7, true, "", ""},
      {"visible=NO", 0, GX_TMPL_NOPOS, false, "", ""},
      {"visible=nothing", 0, GX_TMPL_NOPOS, false, "", ""},
      {"visible=False", 0, GX_TMPL_NOPOS, false, "", ""},
      {"visible=0", 0, GX_TMPL_NOPOS, true, "", ""},
      {"value=\"x y\" default=Anon", 0, GX_TMPL_NOPOS, true, "x y", "Anon"},
      {"value=a value=b default=", 0, GX_TMPL_NOPOS, true, "b", ""},
  };
  for (const AttrCase& c : cases) {
    SCOPED_TRACE(c.attributes);
    GXPtr<GXTemplate> t = Parse(std::string("<gx type=tile id=r ") + c.attributes + ">");
    ASSERT_EQ(t->TagCount(), 1u);
    const GXTemplateTag& tag = t->Tag(0);
    EXPECT_EQ(tag.Min(), c.min);
    EXPECT_EQ(tag.Max(), c.max);
    EXPECT_EQ(tag.Visible(), c.visible);
    EXPECT_EQ(tag.Value(), c.value);
    EXPECT_EQ(tag.Default(), c.defaultText);
  }
}

TEST(ParserTable, GrowsPastItsFirstCapacityInTextOrder) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "<gx!c" + std::to_string(i) + "!d>";
  GXPtr<GXTemplate> t = Parse(text);
  ASSERT_EQ(t->TagCount(), 400u);
  for (size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(t->Tag(2 * i).Id(), "c" + std::to_string(i));
    EXPECT_LT(t->Tag(2 * i).Start(), t->Tag(2 * i + 1).Start());
  }
}

TEST(ParserLoad, RefusesMissingTextAndLogsThroughItsOwner) {
  GXPtr<MemoryOwner> owner = GXPtr<MemoryOwner>::Adopt(new MemoryOwner);
  GXPtr<GXTemplate> t = GXPtr<GXTemplate>::Adopt(new GXTemplate(owner.get()));
  EXPECT_EQ(t->LoadFromBuffer(0, nullptr, 5), GXE_TMPL_INVALID);
  // A refused buffer is still taken over (the sanitizer build sees a leak otherwise).
  EXPECT_EQ(t->LoadFromBuffer(0, HeapText("abc"), 0), GXE_TMPL_INVALID);
  // Offsets are 32-bit: a longer text is refused before it is read.
  EXPECT_EQ(t->LoadFromBuffer(0, HeapText("abc"), 0xFFFFFFFFul), GXE_TMPL_INVALID);
  ASSERT_EQ(owner->m_logged.size(), 3u);
  EXPECT_EQ(owner->m_logged[0], std::make_pair(0x80150008ul, std::string("memory template")));

  GXPtr<IGXTemplate> plain = GXPtr<IGXTemplate>::Adopt(GXCreateTemplate());
  EXPECT_EQ(plain->LoadFromBuffer(0, nullptr, 0), GXE_TMPL_INVALID);
  char out[8] = {};
  EXPECT_EQ(plain->GetTemplateSource(0, out, sizeof out), GXE_NOTAVAILABLE);
}

TEST(ParserLoad, SecondLoadReplacesTextAndTags) {
  GXPtr<GXTemplate> t = Parse("<gx!a!b><gx!c!d>");
  EXPECT_EQ(t->LoadFromBuffer(0, HeapText("x<gx!e!f>"), 9), GX_OK);
  EXPECT_EQ(SourceOf(t.get()), "x<gx!e!f>");
  EXPECT_EQ(TagsOf(t.get()), (std::vector<std::string>{"S 1-7 code=1 id=e", "E 8-9"}));
}

TEST(ParserLoad, TagsOutliveTheirTemplate) {
  GXPtr<IGXTemplateTag> tag;
  {
    GXPtr<GXTemplate> t = Parse("<gx type=cell id=kept>");
    ASSERT_EQ(t->GetTemplateTag(0, tag.put()), GX_OK);
  }
  EXPECT_EQ(Describe(tag.get()), "S 0-22 code=1 type=cell id=kept");
}

TEST(TemplateObject, AnswersItsInterfacesAndPrefix) {
  GXPtr<IGXTemplate> t = GXPtr<IGXTemplate>::Adopt(GXCreateTemplate());
  ASSERT_TRUE(t);
  GXPtr<IUnknown> unknown;
  EXPECT_EQ(t->QueryInterface(IID_IUnknown, unknown.put_void()), GX_OK);
  EXPECT_EQ(unknown.get(), static_cast<IUnknown*>(t.get()));
  GXPtr<IGXTemplate> again;
  EXPECT_EQ(t->QueryInterface(IID_IGXTemplate, again.put_void()), GX_OK);
  GXPtr<IGXTemplateTag> notATag;
  EXPECT_EQ(t->QueryInterface(IID_IGXTemplateTag, notATag.put_void()), GXE_NOINTERFACE);
  EXPECT_EQ(t->QueryInterface(IID_IGXTemplate, nullptr), GXE_POINTER);

  char prefix[64];
  EXPECT_EQ(t->GetTagPrefix(prefix, sizeof prefix), GX_OK);
  EXPECT_STREQ(prefix, "gx");
  EXPECT_EQ(t->SetTagPrefix(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(t->SetTagPrefix(std::string(36, 'p').c_str()), GXE_TMPL_INVALID);
  EXPECT_EQ(t->SetTagPrefix(std::string(35, 'p').c_str()), GX_OK);
  char cut[4] = {'?', '?', '?', '?'};
  EXPECT_EQ(t->GetTagPrefix(cut, 3), GX_OK);
  EXPECT_STREQ(cut, "pp");
  EXPECT_EQ(t->GetTagPrefix(nullptr, 3), GXE_POINTER);
}

TEST(TemplateObject, ReadersStayWithinTheCallersBuffers) {
  GXPtr<GXTemplate> t = Parse("abc<gx type=cell id=long_name>");
  char source[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
  EXPECT_EQ(t->GetTemplateSource(0, source, 3), GX_OK);
  EXPECT_EQ(std::string(source, 4), "abc#");  // no room left: no terminator
  EXPECT_EQ(t->GetTemplateSource(0, nullptr, 3), GXE_POINTER);

  GXPtr<IGXTemplateTag> tag;
  EXPECT_EQ(t->GetTemplateTag(1, tag.put()), GXE_POINTER);
  EXPECT_FALSE(tag);
  ASSERT_EQ(t->GetTemplateTag(0, tag.put()), GX_OK);
  char id[5] = {'#', '#', '#', '#', '#'};
  EXPECT_EQ(tag->GetTagID(id, 4), GX_OK);
  EXPECT_EQ(std::string(id, 5), std::string("lon\0#", 5));
  EXPECT_EQ(tag->GetTagID(nullptr, 4), GXE_POINTER);
  EXPECT_EQ(tag->GetTagAttributes(id, 4), GXE_NOTAVAILABLE);
  EXPECT_EQ(tag->GetTagPositionStart(nullptr), GXE_POINTER);
  EXPECT_EQ(t->GetTagPosBeg(0), 3u);
  EXPECT_EQ(t->GetTagPosEnd(1), GX_TMPL_NOPOS);
}

}  // namespace
