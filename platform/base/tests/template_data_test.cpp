// In-memory template data and template maps, read the way the template
// generator reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/template_data.h"

namespace {

// The name is what tiles and qualified cell names use to address this data set as a group; null is
// allowed and gives an empty name.
GXPtr<GXTemplateDataBasic> NewData(const char* name) {
  return GXPtr<GXTemplateDataBasic>::Adopt(GXCreateTemplateDataBasic(name));
}

// The text of a value as a cell would write it; "-" for no value.
std::string Cell(IGXTemplateData* data, const char* name) {
  // Stays empty when the lookup gives no value. The helper goes by that and not by the result
  // code, so "-" also shows that no pointer was handed out.
  GXPtr<IGXBuffer> value;
  data->GetValue(name, value.put());
  if (!value) return "-";
  // The size includes the terminating zero, so even an empty text has size 1. This must hold
  // before the two lines below subtract 1.
  EXPECT_GT(value->GetSize(), 0u);
  const char* text = reinterpret_cast<const char*>(value->GetAddress());
  EXPECT_EQ(text[value->GetSize() - 1], '\0');  // zero-terminated, size counts it
  return std::string(text, value->GetSize() - 1);
}

// A tile as the generator runs it: one hint, IsEmpty, then the body once per
// row until MoveNext fails.
std::string Tile(IGXTemplateData* data, const char* group, const std::function<std::string()>& body) {
  EXPECT_EQ(data->SetHint(group, 0, 0xFFFFFFFFu, nullptr), GX_OK);
  char empty = 0;
  // The loop below runs the body before it first calls MoveNext, so a group without rows has to
  // leave here or its body would run once.
  if (GXFailed(data->IsEmpty(group, &empty)) || empty) return "";
  std::string out;
  do out += body();
  while (data->MoveNext(group) == GX_OK);
  return out;
}

// orders: two rows, each with its own items; the column "name" exists at
// both levels.
GXPtr<GXTemplateDataBasic> Orders() {
  // The order of calls builds the nesting: GroupAppend attaches to the row appended last. Ann's
  // items must therefore come after her row and before Bob's.
  GXPtr<GXTemplateDataBasic> orders = NewData("orders");
  EXPECT_EQ(orders->RowAppend("id=1;name=Ann"), GX_OK);
  GXPtr<GXTemplateDataBasic> items = NewData("items");
  EXPECT_EQ(items->RowAppend("name=pen;qty=2"), GX_OK);
  EXPECT_EQ(items->RowAppend("name=ink;qty=5"), GX_OK);
  EXPECT_EQ(orders->GroupAppend(items.get()), GX_OK);
  EXPECT_EQ(orders->RowAppend("id=2;name=Bob"), GX_OK);
  // The temporary pointer is gone after this statement, so the data set has to keep its own hold
  // on the group.
  EXPECT_EQ(orders->GroupAppend(NewData("items").get()), GX_OK);  // an order without items
  return orders;
}

TEST(TemplateDataBasic, NestedTilesWalkEachRowsOwnGroup) {
  GXPtr<GXTemplateDataBasic> orders = Orders();
  IGXTemplateData* data = orders.get();
  // For the first order the outer body gives "1 Ann:", the inner tile adds " penx2 inkx5", and the
  // last part adds " /Ann". That last lookup is the one that fails if the nested walk leaves the
  // current level on the items.
  std::string out = Tile(data, "orders", [&] {
    std::string row = Cell(data, "id") + " " + Cell(data, "name") + ":";
    row += Tile(data, "items", [&] { return " " + Cell(data, "name") + "x" + Cell(data, "qty"); });
    return row + " /" + Cell(data, "name") + "\n";
  });
  // A cell before the nested tile sees the order, inside it the item, after
  // it the order again.
  EXPECT_EQ(out, "1 Ann: penx2 inkx5 /Ann\n2 Bob: /Bob\n");

  char empty = 0;
  // A finished walk stays at its end. The group then counts as empty although it has two rows, and
  // its cells have no value.
  ASSERT_EQ(data->IsEmpty("orders", &empty), GX_OK);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(data->MoveNext("orders"), GXE_TD_ENDOFROWS);
  EXPECT_EQ(Cell(data, "id"), "-");
}

TEST(TemplateDataBasic, QualifiedNamesReadTheNamedGroupsCurrentRow) {
  GXPtr<GXTemplateDataBasic> orders = Orders();
  IGXTemplateData* data = orders.get();
  // No tile has entered items yet: a bare name stays with the order, a
  // qualified one reaches the item.
  EXPECT_EQ(Cell(data, "name"), "Ann");
  EXPECT_EQ(Cell(data, "items.name"), "pen");
  EXPECT_EQ(Cell(data, "orders.id"), "1");
  EXPECT_EQ(Cell(data, "items.missing"), "-");
  EXPECT_EQ(Cell(data, "nogroup.id"), "-");

  // Moves the nested group alone; the order stays on its first row, so a second call meets the end
  // of that order's items.
  ASSERT_EQ(data->MoveNext("items"), GX_OK);
  EXPECT_EQ(Cell(data, "items.qty"), "5");
  EXPECT_EQ(data->MoveNext("items"), GXE_TD_ENDOFROWS);
  // Moving the outer row swaps in the groups of the new row. Whatever position the first order's
  // items had reached no longer matters.
  ASSERT_EQ(data->MoveNext("orders"), GX_OK);
  EXPECT_EQ(Cell(data, "items.name"), "-");  // the second order's items are empty

  ASSERT_EQ(data->MoveNext("orders"), GXE_TD_ENDOFROWS);
  char empty = 0;
  ASSERT_EQ(data->IsEmpty("items", &empty), GX_OK);  // hidden with its row
  EXPECT_EQ(empty, 1);
}

// A missing column, an unknown group and a null argument are three different cases, and the
// results must keep them apart.
TEST(TemplateDataBasic, MissingNamesAndGroupsGiveNoValue) {
  GXPtr<GXTemplateDataBasic> data = NewData("rows");
  ASSERT_EQ(data->RowAppend("a=1"), GX_OK);
  GXPtr<IGXBuffer> value;
  EXPECT_EQ(data->GetValue("b", value.put()), GXE_TD_NOVALUE);
  EXPECT_FALSE(value);
  EXPECT_EQ(data->GetValue(nullptr, value.put()), GXE_POINTER);
  EXPECT_EQ(data->GetValue("a", nullptr), GXE_POINTER);

  char empty = 0;
  // An unknown group is not an error here but counts as empty, so a tile over it writes nothing.
  // MoveNext does tell the difference: it answers GXE_TD_NOVALUE here, and GXE_TD_ENDOFROWS for a
  // known group that has run out.
  ASSERT_EQ(data->IsEmpty("unknown", &empty), GX_OK);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(data->MoveNext("unknown"), GXE_TD_NOVALUE);
  EXPECT_EQ(data->IsEmpty("rows", nullptr), GXE_POINTER);
  EXPECT_EQ(data->GroupFind("unknown"), nullptr);
  // The search includes the data set itself, not just the groups below it.
  EXPECT_EQ(data->GroupFind("rows"), data.get());
}

TEST(TemplateDataBasic, AnEmptyDataSetHasNoRowsAndNoValues) {
  GXPtr<GXTemplateDataBasic> data = NewData(nullptr);
  EXPECT_EQ(data->GetName(), "");
  int bodies = 0;
  // The empty name addresses the data set itself. The counter proves that the body never ran,
  // which the empty output alone would not show.
  EXPECT_EQ(Tile(data.get(), "", [&] { ++bodies; return std::string("x"); }), "");
  EXPECT_EQ(bodies, 0);
  EXPECT_EQ(data->MoveNext(""), GXE_TD_ENDOFROWS);
  EXPECT_EQ(Cell(data.get(), "anything"), "-");
  GXPtr<IGXBuffer> value;
  // Column positions count from 1, so this asks for the first column of a row that does not exist.
  EXPECT_EQ(data->RowLookupOrd(1, value.put()), GXE_TD_NOVALUE);
}

// Groups appended before any row belong to the data set itself: a data set
// with no rows can carry several top-level tiles.
TEST(TemplateDataBasic, TopLevelGroupsAreWalkedOneAfterAnother) {
  GXPtr<GXTemplateDataBasic> root = NewData("");
  GXPtr<GXTemplateDataBasic> a = NewData("a");
  GXPtr<GXTemplateDataBasic> b = NewData("b");
  ASSERT_EQ(a->RowAppend("v=a1"), GX_OK);
  ASSERT_EQ(a->RowAppend("v=a2"), GX_OK);
  ASSERT_EQ(b->RowAppend("v=b1"), GX_OK);
  ASSERT_EQ(root->GroupAppend(a.get()), GX_OK);
  ASSERT_EQ(root->GroupAppend(b.get()), GX_OK);
  IGXTemplateData* data = root.get();
  // Both groups have a column v, so the bare name gives the right text only if it is read from the
  // group whose tile is running: a1 and a2 from a, b1 from b.
  auto v = [&] { return Cell(data, "v") + ","; };
  EXPECT_EQ(Tile(data, "a", v) + Tile(data, "b", v), "a1,a2,b1,");
}

// A refused row and a row without columns both read back as an empty string; the expected result
// code tells the two apart.
struct RowCase {
  const char* text;
  HRESULT result;
  const char* readBack;  // columns by position, "|"-joined
};

class RowText : public testing::TestWithParam<RowCase> {};

TEST_P(RowText, ParsesOrRefusesWholeRows) {
  const RowCase& c = GetParam();
  GXPtr<GXTemplateDataBasic> data = NewData("g");
  ASSERT_EQ(data->RowAppend(c.text), c.result);
  std::string columns;
  GXPtr<IGXBuffer> value;
  // Reads positions upwards from 1 until the first one without a value, so a gap in the numbering
  // would cut the text short.
  for (unsigned long ord = 1; data->RowLookupOrd(ord, value.put()) == GX_OK; ++ord)
    columns += (ord > 1 ? "|" : "") + std::string(reinterpret_cast<char*>(value->GetAddress()));
  EXPECT_EQ(columns, c.readBack);
  // In "a=1;junk" the first column is well formed and the second is not. The whole row must be
  // dropped, so the group still counts as empty.
  if (GXFailed(c.result)) {
    char empty = 0;
    data->IsEmpty("g", &empty);
    EXPECT_EQ(empty, 1) << "a refused row must not be added";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowText,
    testing::Values(RowCase{"a=1;b=2", GX_OK, "1|2"},
                    RowCase{" a = x y ;b=", GX_OK, " x y |"},  // blanks around names dropped, values kept
                    RowCase{"a=1;;b=2;", GX_OK, "1|2"},
                    RowCase{"a=1;a=3;b=2", GX_OK, "3|2"},
                    RowCase{R"(t=x\;y\=z\\;u=a=b)", GX_OK, R"(x;y=z\|a=b)"},
                    RowCase{"", GX_OK, ""},
                    RowCase{"a=1;junk", GXE_TD_INVALID, ""},
                    RowCase{"=1", GXE_TD_INVALID, ""},
                    RowCase{"a=1\\", GXE_TD_INVALID, ""}));

TEST(TemplateDataBasic, EscapedNamesAndLookupByName) {
  GXPtr<GXTemplateDataBasic> data = NewData("g");
  // Escapes work in names too: the first column is called "a=b" and holds 1. The semicolon that
  // ends &amp; has to be escaped or it would end the column; the markup itself comes back
  // unchanged.
  ASSERT_EQ(data->RowAppend(R"(a\=b=1;c=<b>&amp\;</b>)"), GX_OK);
  EXPECT_EQ(Cell(data.get(), "a=b"), "1");
  EXPECT_EQ(Cell(data.get(), "c"), "<b>&amp;</b>");
  GXPtr<IGXBuffer> value;
  EXPECT_EQ(data->RowLookup("a=b", value.put()), GX_OK);
  EXPECT_EQ(data->RowLookup("zz", value.put()), GXE_TD_NOVALUE);
  EXPECT_EQ(data->RowAppend(nullptr), GXE_POINTER);
}

TEST(TemplateDataBasic, RefusesGroupsThatWouldContainThemselves) {
  GXPtr<GXTemplateDataBasic> outer = NewData("outer");
  GXPtr<GXTemplateDataBasic> inner = NewData("inner");
  ASSERT_EQ(outer->RowAppend("x=1"), GX_OK);
  ASSERT_EQ(outer->GroupAppend(inner.get()), GX_OK);
  EXPECT_EQ(outer->GroupAppend(outer.get()), GXE_TD_INVALID);
  // The inner group already sits inside outer, so this would close a loop over two levels. The
  // check must look below the group being added, not just compare it with the receiver.
  EXPECT_EQ(inner->GroupAppend(outer.get()), GXE_TD_INVALID);
  EXPECT_EQ(outer->GroupAppend(nullptr), GXE_POINTER);
  EXPECT_EQ(outer->GroupFind("missing"), nullptr);  // the search still ends
}

// Derived data keeps the base's lookups and is destroyed through its own
// destructor by the base's Release.
TEST(TemplateDataBasic, DerivedClassesOverrideTheWalkAndKeepTheLookups) {
  // Static because a local class cannot use the ordinary local variables of the function around
  // it.
  static int destroyed = 0;
  class Counting : public GXTemplateDataBasic {
   public:
    Counting() : GXTemplateDataBasic("") {}
    HRESULT IsEmpty(const char* group, char* isEmpty) override {
      // Counts the call and then leaves the answer to the base class, so the check on asked shows
      // that a call through the interface pointer reaches the override.
      ++asked;
      return GXTemplateDataBasic::IsEmpty(group, isEmpty);
    }
    int asked = 0;

   protected:
    ~Counting() override { ++destroyed; }
  };
  auto* data = new Counting();
  ASSERT_EQ(data->RowAppend("k=v"), GX_OK);
  IGXTemplateData* face = nullptr;
  ASSERT_EQ(data->QueryInterface(IID_IGXTemplateData, reinterpret_cast<void**>(&face)), GX_OK);
  // Starts at 1, so the 0 expected below must have been written by the call.
  char empty = 1;
  face->IsEmpty("", &empty);
  EXPECT_EQ(data->asked, 1);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(Cell(face, "k"), "v");
  // Two references exist, one from new and one from QueryInterface, and each is given back once.
  // The destructor must have run exactly once after the second.
  face->Release();
  data->Release();
  EXPECT_EQ(destroyed, 1);
}

// The length is explicit so that a test decides whether the terminating zero is part of the
// buffer: "Ann" with 4 includes it, "abc" with 3 does not.
GXPtr<IGXBuffer> BufferOf(const char* bytes, size_t length) {
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  EXPECT_EQ(buffer->Alloc(length), GX_OK);
  if (length) std::memcpy(buffer->GetAddress(), bytes, length);
  return buffer;
}

// Reads the value as a zero-terminated string, relying on the map to add the zero that a stored
// buffer may lack. "-" stands for no value, which keeps it apart from an empty one.
std::string MapText(IGXTemplateMap* map, const char* name) {
  GXPtr<IGXBuffer> value;
  map->Get(name, nullptr, nullptr, value.put());
  return value ? std::string(reinterpret_cast<char*>(value->GetAddress())) : "-";
}

TEST(TemplateMapBasic, PutGetAndReplace) {
  GXPtr<GXTemplateMapBasic> map = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  ASSERT_TRUE(map);
  GXPtr<IGXBuffer> reused = BufferOf("Ann", 4);
  ASSERT_EQ(map->Put("user", reused.get()), GX_OK);
  ASSERT_EQ(map->Put("$field", BufferOf("title", 6).get()), GX_OK);
  // Overwrites the buffer already handed to Put. "user" must still read Ann, so the map has to
  // store a copy of the bytes and not the caller's buffer.
  std::memcpy(reused->GetAddress(), "Bob", 4);  // the caller reuses its buffer
  ASSERT_EQ(map->Put("other", reused.get()), GX_OK);
  EXPECT_EQ(MapText(map.get(), "user"), "Ann");
  EXPECT_EQ(MapText(map.get(), "other"), "Bob");
  EXPECT_EQ(MapText(map.get(), "$field"), "title");
  EXPECT_EQ(MapText(map.get(), "User"), "-");  // names are case-sensitive

  GXPtr<IGXBuffer> before;
  ASSERT_EQ(map->Get("user", nullptr, nullptr, before.put()), GX_OK);
  // Replacing a value must not touch the buffer that an earlier Get gave out, so the map puts a
  // new one in its place.
  ASSERT_EQ(map->Put("user", BufferOf("Cy", 3).get()), GX_OK);
  EXPECT_EQ(MapText(map.get(), "user"), "Cy");
  EXPECT_STREQ(reinterpret_cast<char*>(before->GetAddress()), "Ann");  // handed-out value unchanged

  // A null value removes the name; a later Get reports no value and leaves the pointer empty.
  ASSERT_EQ(map->Put("user", nullptr), GX_OK);
  GXPtr<IGXBuffer> gone;
  EXPECT_EQ(map->Get("user", nullptr, nullptr, gone.put()), GXE_TD_NOVALUE);
  EXPECT_FALSE(gone);
}

TEST(TemplateMapBasic, KeepsValuesZeroTerminated) {
  GXPtr<GXTemplateMapBasic> map = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  ASSERT_EQ(map->Put("raw", BufferOf("abc", 3).get()), GX_OK);
  ASSERT_EQ(map->Put("empty", BufferOf("", 0).get()), GX_OK);
  GXPtr<IGXBuffer> raw, empty;
  ASSERT_EQ(map->Get("raw", nullptr, nullptr, raw.put()), GX_OK);
  // Three bytes went in without a zero, so the stored value has 4: the text and the zero added
  // behind it.
  ASSERT_EQ(raw->GetSize(), 4u);
  EXPECT_EQ(raw->GetAddress()[3], 0);
  ASSERT_EQ(map->Get("empty", nullptr, nullptr, empty.put()), GX_OK);
  EXPECT_EQ(MapText(map.get(), "empty"), "");  // a value, though empty
}

TEST(TemplateMapBasic, RefusesNullArgumentsAndAnswersItsInterfaces) {
  GXPtr<GXTemplateMapBasic> map = GXPtr<GXTemplateMapBasic>::Adopt(GXCreateTemplateMapBasic());
  GXPtr<IGXBuffer> value;
  EXPECT_EQ(map->Get("x", nullptr, nullptr, nullptr), GXE_POINTER);
  // Reading a null name is simply a name without a value, whereas storing under one is refused as
  // a bad pointer.
  EXPECT_EQ(map->Get(nullptr, nullptr, nullptr, value.put()), GXE_TD_NOVALUE);
  EXPECT_EQ(map->Put(nullptr, BufferOf("a", 1).get()), GXE_POINTER);
  // The map pointer keeps its own reference, so the temporary has to take another one through
  // Share.
  EXPECT_TRUE(GXPtr<GXTemplateMapBasic>::Share(map.get()).as<IGXTemplateMap>(IID_IGXTemplateMap));
  EXPECT_FALSE(GXPtr<GXTemplateMapBasic>::Share(map.get()).as<IGXTemplateData>(IID_IGXTemplateData));
}

}  // namespace
