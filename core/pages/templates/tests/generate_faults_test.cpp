// Generation over awkward input: values without terminators, long values
// and tags, streams that refuse output, data that writes to the output,
// nesting beyond the limits, and malformed templates of every shape.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "stream_sink.h"
#include "template_test_support.h"

using namespace tmpltest;

namespace {

// A map whose values are bare bytes, without a terminator: readers must stop
// at the buffer's size.
class RawMap final : public IGXTemplateMap {
 public:
  // The values are taken by value and moved in, so the test's braced list becomes the map without
  // a second copy.
  explicit RawMap(std::map<std::string, std::string> values) : m_values(std::move(values)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXTemplateMap, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Get(const char* name, IGXObject*, IGXObject*, IGXBuffer** value) override {
    *value = nullptr;
    auto found = m_values.find(name);
    // A name that is not found leaves the value null, which sends the generator on to the data, or
    // to the tag's default text when there is none.
    if (found == m_values.end()) return GXE_NOTAVAILABLE;
    *value = TextBuffer(found->second, false).detach();
    return GX_OK;
  }

 private:
  // The private destructor keeps the map off the stack: it has to be made with new and handed to a
  // GXPtr, since its life ends with its last reference.
  ~RawMap() = default;
  GXBasic m_ref;
  std::map<std::string, std::string> m_values;
};

TEST(GenerateValues, BuffersAreReadUpToTheirSizeOnly) {
  // "$ind" tests the indirection: the id $ind resolves to the text "a", and the value of a is then
  // written. "t:" is the name looked up for a tag of type t that has neither id nor attributes.
  GXPtr<RawMap> map = GXPtr<RawMap>::Adopt(new RawMap({{"a", "abc"},
                                                        {"$ind", "a"},
                                                        {"who", "Bob"},
                                                        {"t:", "other"}}));
  // In the replace case the body first yields "b abc". The filter then turns each b into Bob, also
  // the one inside the nested cell's value, which gives "Bob aBobc".
  const std::pair<const char*, const char*> cases[] = {
      {"<gx!a!->", "abc"},
      {"<gx type=cell id=$ind>-</gx>", "abc"},
      {"<gx type=replace id=who value=b>b <gx!a!></gx>", "Bob aBobc"},
      {"<gx type=t>-</gx>", "other"},
  };
  for (const auto& [text, output] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Render(Parse(text).get(), map.get(), nullptr).text, output);
  }
}

TEST(GenerateValues, ReplaceWritesValuesWithoutTheirTerminator) {
  // The searched text NAME stands nowhere in the body; it arrives as the value of cell v. A
  // terminator written along with either value would land between the brackets.
  GXPtr<GXTemplateMapBasic> map = MapOf({{"who", "Bob"}, {"v", "NAME"}});
  const std::string out =
      Render(Parse("<gx type=replace id=who value=NAME>[<gx!v!>]</gx>").get(), map.get(), nullptr).text;
  EXPECT_EQ(out, "[Bob]");
  EXPECT_EQ(out.find('\0'), std::string::npos);
}

TEST(GenerateValues, LongValuesAndTextsPassWhole) {
  // The sizes sit on both sides of the sink's capacity, where a write just fits, fills it exactly
  // or passes it by one byte. 100000 bytes is tried as well.
  const size_t capacity = GXTS_Stream::kCapacity;
  for (size_t valueSize : {size_t{1}, capacity - 1, capacity, capacity + 1, size_t{100000}}) {
    for (size_t textSize : {size_t{0}, capacity - 1, capacity + 1}) {
      SCOPED_TRACE(std::to_string(valueSize) + "/" + std::to_string(textSize));
      const std::string value(valueSize, 'v');
      const std::string text(textSize, 't');
      GXPtr<GXTemplateMapBasic> map = MapOf({{"long", value}});
      // Text and value come twice, so the second pair starts with the sink already partly used.
      // With a text size of 0 the two values follow each other directly.
      const std::string page = text + "<gx!long!>" + text + "<gx!long!>";
      EXPECT_EQ(Render(Parse(page).get(), map.get(), nullptr).text, text + value + text + value);
    }
  }
}

TEST(GenerateValues, LongTagsKeepTheirWholeNames) {
  // The same long name is used as an id and inside an attribute. A tag without an id is looked up
  // by its type, a colon and its attributes, here kind:x="nnn...", so a name cut anywhere would
  // miss its map entry.
  const std::string name(100000, 'n');
  GXPtr<GXTemplateMapBasic> map =
      MapOf({{name, "by id"}, {"kind:x=\"" + name + "\"", "by type and attributes"}});
  EXPECT_EQ(Render(Parse("<gx type=cell id=" + name + ">").get(), map.get(), nullptr).text, "by id");
  EXPECT_EQ(Render(Parse("<gx type=kind x=\"" + name + "\">").get(), map.get(), nullptr).text,
            "by type and attributes");
}

TEST(GenerateStream, RefusedOutputEndsGenerationWithTheStreamsCode) {
  GXPtr<IGXStreamBuffer> closed = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  // Closing the stream before anything is generated makes the first output passed on to it fail,
  // whatever the page holds.
  closed->Close();
  GXPtr<GXTemplateDataBasic> rows = GroupOf("rows", {"a=1", "a=2", "a=3"});
  GXPtr<GXTemplateDataBasic> base = DataWith({rows.get()});
  GXPtr<RecordingData> data = GXPtr<RecordingData>::Adopt(new RecordingData(base.get()));
  // One row is kCapacity dots and a one-byte value, so the first row alone exceeds the capacity
  // and meets the closed stream while the tile still has two rows to go.
  const std::string page =
      "<gx type=tile id=rows>" + std::string(GXTS_Stream::kCapacity, '.') + "<gx!a!></gx>";
  GXPtr<IGXOrder> order;
  EXPECT_EQ(Parse(page)->Generate(0, closed.get(), nullptr, data.get(), order.put()), GXE_STREAM_CLOSED);
  // The tile stops at the first row instead of walking the rest for nothing.
  EXPECT_EQ(data->m_calls, (std::vector<std::string>{"hint rows 4294967295", "empty rows", "get a",
                                                     "notify 50001 rows"}));
  // A small page is refused when its held output is passed on at the end.
  EXPECT_EQ(Parse("small")->Generate(0, closed.get(), nullptr, nullptr, order.put()), GXE_STREAM_CLOSED);
}

TEST(GenerateStream, ArgumentsAndEmptyTemplate) {
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  GXPtr<GXTemplate> t = Parse("text");
  // The pointer starts as a non-null dummy so that the check below proves that Generate clears it
  // even when it refuses its arguments. It must never be dereferenced or released.
  IGXOrder* order = reinterpret_cast<IGXOrder*>(1);
  EXPECT_EQ(t->Generate(0, nullptr, nullptr, nullptr, &order), GXE_POINTER);
  EXPECT_EQ(order, nullptr);
  EXPECT_EQ(t->Generate(0, out.get(), nullptr, nullptr, nullptr), GXE_POINTER);
  // This template never had a text loaded, so its source is empty and there is nothing to
  // generate, although all the arguments are good.
  GXPtr<IGXTemplate> empty = GXPtr<IGXTemplate>::Adopt(GXCreateTemplate());
  EXPECT_EQ(empty->Generate(0, out.get(), nullptr, nullptr, &order), GXE_NOTAVAILABLE);
}

// Data that writes its own markup into the page, as the tile templates do.
class MarkupData final : public IGXTemplateData, public IGXNotify {
 public:
  MarkupData(IGXTemplateData* inner, IGXStream* out)
      : m_inner(GXPtr<IGXTemplateData>::Share(inner)), m_out(GXPtr<IGXStream>::Share(out)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    // Both bases bring their own object interface, so a bare this would be ambiguous. IID_IUnknown
    // has to give the same pointer on every query, and here that is the IGXTemplateData side.
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, static_cast<IGXTemplateData*>(this)},
                         {&IID_IGXTemplateData, static_cast<IGXTemplateData*>(this)},
                         {&IID_IGXNotify, static_cast<IGXNotify*>(this)}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT IsEmpty(const char* group, char* isEmpty) override {
    // The mark goes out before the question is passed on, so it shows where in the output the tile
    // first turned to its data.
    Mark("<T>");
    return m_inner->IsEmpty(group, isEmpty);
  }
  HRESULT MoveNext(const char* group) override {
    // The move comes first because its result picks the mark: <R> between two rows, </T> once the
    // rows have run out.
    HRESULT r = m_inner->MoveNext(group);
    Mark(r == GX_OK ? "<R>" : "</T>");
    return r;
  }
  HRESULT GetValue(const char* name, IGXBuffer** value) override { return m_inner->GetValue(name, value); }
  HRESULT SetHint(const char*, unsigned long, unsigned long, IGXValList*) override { return GX_OK; }
  HRESULT OnNotify(IGXObject*, unsigned long, unsigned long, unsigned long, unsigned long) override {
    // This closes the markup when the tile stops with rows left, as with max=2 over three rows.
    // When the rows run out, MoveNext has written the </T> already.
    Mark("</T>");
    return GX_OK;
  }

 private:
  ~MarkupData() = default;
  // This writes straight to the caller's stream, past the sink. The marks fall in the right place
  // only if the sink has passed on its held output before the data is called, as NotifyData does
  // with PassOn.
  void Mark(const char* text) { m_out->Send(0, text, std::strlen(text)); }
  GXBasic m_ref;
  GXPtr<IGXTemplateData> m_inner;
  GXPtr<IGXStream> m_out;
};

TEST(GenerateStream, DataWritingToTheSameStreamStaysInOrder) {
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  GXPtr<GXTemplateDataBasic> rows = GroupOf("rows", {"a=1", "a=2", "a=3"});
  GXPtr<GXTemplateDataBasic> base = DataWith({rows.get()});
  GXPtr<MarkupData> data = GXPtr<MarkupData>::Adopt(new MarkupData(base.get(), out.get()));
  GXPtr<GXTemplateMapBasic> map = MapOf({{"v", "V"}});
  GXPtr<IGXOrder> order;
  // The cell's value and its silent body come before the tile's own markup.
  GXPtr<GXTemplate> t = Parse("a<gx type=cell id=v>x<gx type=tile id=rows max=2><gx!a!></gx></gx>b");
  ASSERT_EQ(t->Generate(0, out.get(), map.get(), data.get(), order.put()), GX_OK);
  unsigned long size = 0, read = 0;
  out->GetSize(&size);
  std::string text(size, '\0');
  out->Read(0, reinterpret_cast<uint8_t*>(text.data()), size, &read);
  // V silences the cell's body, so x and both row values are missing. The tile inside still runs:
  // <T> from IsEmpty, <R> from the move to row two, </T> from the notification at max=2.
  EXPECT_EQ(text, "aV<T><R></T>b");
  out->Close();
  GXPtr<IGXStreamBuffer> out2 = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  GXPtr<GXTemplateDataBasic> rows2 = GroupOf("rows", {"a=1", "a=2"});
  GXPtr<GXTemplateDataBasic> base2 = DataWith({rows2.get()});
  GXPtr<MarkupData> data2 = GXPtr<MarkupData>::Adopt(new MarkupData(base2.get(), out2.get()));
  ASSERT_EQ(Parse("a<gx type=tile id=rows>[<gx!a!>]</gx>b")->Generate(0, out2.get(), nullptr, data2.get(),
                                                                         order.put()),
            GX_OK);
  out2->GetSize(&size);
  text.assign(size, '\0');
  out2->Read(0, reinterpret_cast<uint8_t*>(text.data()), size, &read);
  // Here the row text is visible and has to interleave with the marks: [1] before <R>, [2] after
  // it. There is a single </T>, as the data is not notified when its rows run out.
  EXPECT_EQ(text, "a<T>[1]<R>[2]</T>b");
}

// Each start tag lies in the body of the one before, so count tags need count nested frames. No
// value is called none, so the bodies are written as default text.
std::string Unclosed(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "<gx type=cell id=none>";
  return text + "end";
}

TEST(GenerateLimits, TagsNestedBeyondTheLimitGiveTheirCode) {
  // The root frame has nesting 0 and each child one more. The last of GX_TMPL_NESTING_MAX tags is
  // opened from a frame one below the limit and passes; one further tag is met at the limit and
  // refused.
  EXPECT_EQ(Render(Parse(Unclosed(GX_TMPL_NESTING_MAX)).get(), nullptr, nullptr).result, GX_OK);
  EXPECT_EQ(Render(Parse(Unclosed(GX_TMPL_NESTING_MAX + 1)).get(), nullptr, nullptr).result,
            GXE_TMPL_TOODEEP);
  EXPECT_EQ(Render(Parse(Unclosed(100000)).get(), nullptr, nullptr).result, GXE_TMPL_TOODEEP);
}

TEST(GenerateLimits, IncludeDepthAndSelfInclusion) {
  GXPtr<GXTemplate> t = Parse("x");
  GXTS_Stream sink(nullptr);
  // The include depth is passed in directly, so the limit is tested without building a chain of
  // includes. The same sink is given as stream and sink, which means no filter stands between
  // them.
  EXPECT_EQ(t->Generate({&sink, &sink}, nullptr, nullptr, GX_TMPL_INCLUDE_DEPTH_MAX - 1, 0), GX_OK);
  EXPECT_EQ(t->Generate({&sink, &sink}, nullptr, nullptr, GX_TMPL_INCLUDE_DEPTH_MAX, 0), GXE_TMPL_TOODEEP);

  GXPtr<MemoryOwner> owner = GXPtr<MemoryOwner>::Adopt(new MemoryOwner);
  owner->m_texts["self"] = "<<gx type=include id=self>|</gx>>";
  Rendered r = Render(Parse(owner->m_texts["self"], 0, nullptr, owner.get()).get(), nullptr, nullptr);
  EXPECT_EQ(r.result, GX_OK);
  // The 20 brackets on each side are the outer template and 19 inclusions of itself. The next
  // include is refused for its depth and writes its own body, "|", while the generation as a whole
  // still succeeds.
  EXPECT_EQ(r.text, std::string(20, '<') + "|" + std::string(20, '>'));
}

// A template cannot demand unbounded work: a tile's min is cut to the
// bound, and tags, tile rows and output bytes of one generation, includes
// counted, end it with its code beyond their budget.
TEST(GenerateLimits, OneGenerationHasAWorkBudget) {
  const std::string hugeMin = "<gx type=tile id=none min=4294967295>r</gx>";
  // No data is given, so every row is a filler row asked for by min. The 10000 rows equal the
  // default of the TileMinMax setting.
  EXPECT_EQ(Render(Parse(hugeMin).get(), nullptr, nullptr).text, std::string(10000, 'r'));

  struct Case {
    const char* what;
    std::string text;
    // The three numbers are, in order, the cap on a tile's min and max, the tags and rows one
    // generation may run, and the bytes it may write.
    GXTemplateLimits limits;
    HRESULT result;
  };
  // Two self-includes per level double the work each time: 20 levels would make 2^20 - 1 = 1048575
  // generations. The depth limit alone does not keep that small; the budget of 1000 does.
  const std::string doubling = "<gx type=include id=self>a</gx><gx type=include id=self>b</gx>";
  const Case cases[] = {
      {"min cut to its setting", hugeMin, {5, 1000, 1000}, GX_OK},
      {"filler rows count as work", hugeMin, {1000000, 1000, 1 << 30}, GXE_TMPL_TOOMUCHWORK},
      {"self inclusion that doubles per level", doubling, {10000, 1000, 1 << 30}, GXE_TMPL_TOOMUCHWORK},
      {"output bytes", "<gx type=cell id=long>-</gx>", {10000, 1000, 100}, GXE_TMPL_TOOMUCHWORK},
      {"within every budget", "<gx type=cell id=long>-</gx>", {10000, 1000, 5000}, GX_OK},
  };
  // At 4096 bytes the value is over the output budget of 100 and within that of 5000, so the same
  // page serves both cases.
  GXPtr<GXTemplateMapBasic> map = MapOf({{"long", std::string(4096, 'x')}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<MemoryOwner> owner = GXPtr<MemoryOwner>::Adopt(new MemoryOwner);
    owner->m_texts["self"] = doubling;
    owner->m_limits = c.limits;
    Rendered r = Render(Parse(c.text, 0, nullptr, owner.get()).get(), map.get(), nullptr);
    EXPECT_EQ(r.result, c.result);
    // Only the last message counts, so the owner may have logged others before it. The next check
    // works both ways: the message must also be absent when the budget held.
    const bool logged = !owner->m_logged.empty() && owner->m_logged.back().first == 0x8015000Cu;
    EXPECT_EQ(logged, c.result == GXE_TMPL_TOOMUCHWORK);
    // Two cases use this text, but only the one with the cap of 5 succeeds; the cap turns the huge
    // min into five rows.
    if (c.result == GX_OK && c.text == hugeMin) {
      EXPECT_EQ(r.text, "rrrrr");
    }
  }
}

// Every cut of a template using every kind of tag, and random sequences of
// tag pieces, generate without a crash and without a failure.
const char kRichTemplate[] =
    "<html>%gx type=tile id=rows max=2 min=3%<gx!a!-> <gx type=cell id=$grp visible=no>x</gx>"
    "*/gx*<gx type=replace id=who value=NAME default=D>NAME<gx type=block id=blk>b</gx></gx>"
    "<gx type=include id=inc>f</gx><gxx no><gx type=other k=\"v w\">d</gx></html>";

void RenderEverything(const std::string& text, unsigned long flags, GXTemplateOwner* owner) {
  GXPtr<GXTemplateMapBasic> map = MapOf({{"who", "Bob"}, {"$grp", "rows"}, {"blk", "B"}});
  GXPtr<GXTemplateDataBasic> rows = GroupOf("rows", {"a=1", "a=2", "a=3"});
  GXPtr<GXTemplateDataBasic> data = DataWith({rows.get()});
  GXPtr<GXTemplate> t = GXPtr<GXTemplate>::Adopt(new GXTemplate(owner));
  // The template takes the buffer over and frees it with delete[], so it needs a fresh heap copy
  // on each call. The text must not be empty, as a length of 0 is refused at load.
  ASSERT_EQ(t->LoadFromBuffer(flags, HeapText(text), text.size()), GX_OK);
  // A text that ends at once is kept empty, and an empty template has nothing to write.
  EXPECT_EQ(Render(t.get(), map.get(), data.get()).result, text[0] == '\0' ? GXE_NOTAVAILABLE : GX_OK);
}

TEST(GenerateMalformed, EveryCutOfATemplate) {
  GXPtr<MemoryOwner> owner = GXPtr<MemoryOwner>::Adopt(new MemoryOwner);
  owner->m_texts["inc"] = "<gx type=tile id=rows><gx!a!></gx>";
  const std::string full(kRichTemplate);
  // The values 0 to 3 cover every mix of the two lowest load flags, and each mix is tried on every
  // cut.
  for (unsigned long flags = 0; flags < 4; ++flags)
    for (size_t n = 1; n <= full.size(); ++n) {
      SCOPED_TRACE(full.substr(0, n));
      RenderEverything(full.substr(0, n), flags, owner.get());
    }
}

TEST(GenerateMalformed, RandomTagPieces) {
  static const char* const kPieces[] = {
      "<gx", "</gx", "%gx", "*/gx", ">", "%", "*", "!", "\"", " ", "x", "\r\n", "=", " type=tile",
      " type=cell", " type=block", " type=replace value=a", " type=include", " id=rows", " id=a",
      " id=inc", " id=$grp", " min=2", " max=1", " visible=no", "gx>", "<gxx", "\0"};
  GXPtr<MemoryOwner> owner = GXPtr<MemoryOwner>::Adopt(new MemoryOwner);
  owner->m_texts["inc"] = "<gx!a!>";
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(20240501);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int pieces = 1 + static_cast<int>(random() % 14);
    for (int i = 0; i < pieces; ++i) {
      const char* piece = kPieces[random() % std::size(kPieces)];
      // The piece "\0" reads as an empty C string, so it is added as one real zero byte; appending
      // it as it is would add nothing.
      text += *piece ? std::string(piece) : std::string(1, '\0');
    }
    SCOPED_TRACE(text);
    RenderEverything(text, random() % 4, owner.get());
  }
}

TEST(GenerateConcurrency, OneTemplateManyThreads) {
  // The template is parsed once and only read afterwards. What changes during a generation lives
  // in frames on each thread's stack, so the threads need no lock between them.
  GXPtr<GXTemplate> t = Parse("<gx type=tile id=rows>[<gx!a!>]</gx><gx type=replace id=who value=x>x</gx>");
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < 200; ++n) {
        // Map and data are made anew for each generation. The data keeps its place in the rows, so
        // threads sharing it would disturb each other.
        GXPtr<GXTemplateMapBasic> map = MapOf({{"who", "W"}});
        GXPtr<GXTemplateDataBasic> rows = GroupOf("rows", {"a=1", "a=2"});
        GXPtr<GXTemplateDataBasic> data = DataWith({rows.get()});
        if (Render(t.get(), map.get(), data.get()).text != "[1][2]W") ++wrong;
      }
    });
  // The threads use t and wrong by reference, so they must all have ended before the count is read
  // and these locals go. Destroying a thread that is still joinable would also end the program.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
