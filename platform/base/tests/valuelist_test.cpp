// Value lists: ownership of every value type, replacement, removal,
// enumeration, object reference counts, the typed plain functions, and use
// from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gx/forwarding_val_list.h"
#include "value_test_support.h"

using namespace valuetest;

namespace {

std::vector<std::string> Keys(IGXValList* list) {
  std::vector<std::string> keys;
  // A name that needs more than 64 bytes with its closing zero would end the loop early, since a
  // too-small buffer is also not GX_OK.
  char name[64];
  // The list itself remembers the enumeration position. Without the reset, a second call would
  // start where the last one stopped; the call also disturbs any enumeration the caller has under
  // way.
  list->ResetPosition();
  while (list->GetNextKey(name, sizeof name) == GX_OK) keys.emplace_back(name);
  return keys;
}

TEST(ValueList, EveryTypeIsCopiedOnSetAndGetAndFreedByClear) {
  SampleData data;
  std::vector<Sample> samples = data.Marshalled();
  // A raw pointer is stored as a bare address, so it must read back equal and OwnedPointer asks
  // for no separate copy of it.
  tagGXVAL ptr = Val(GXVT_PTR);
  ptr.pvoidVal = &data;
  samples.push_back({"PTR", ptr});

  auto list = NewList();
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    ASSERT_EQ(list->SetVal(s.name, &s.value), GX_OK);

    // GetValByRef lends the list's own storage. This value is therefore never cleared here;
    // clearing it would free what the list still owns.
    tagGXVAL stored;
    ASSERT_EQ(list->GetValByRef(s.name, &stored), GX_OK);
    EXPECT_TRUE(SameContent(stored, s.value));
    if (OwnedPointer(s.value)) {
      // Equal content at a different address proves a real copy. Samples with a null pointer, such
      // as STR_NULL and BLOB_EMPTY, skip this check.
      EXPECT_NE(OwnedPointer(stored), OwnedPointer(s.value));
    }

    // Unlike the borrowed value above, this one belongs to the caller and has to be cleared, which
    // also resets its type to GXVT_EMPTY.
    tagGXVAL copy;
    ASSERT_EQ(list->GetVal(s.name, &copy), GX_OK);
    EXPECT_TRUE(SameContent(copy, s.value));
    if (OwnedPointer(stored)) {
      EXPECT_NE(OwnedPointer(copy), OwnedPointer(stored));
    }
    EXPECT_EQ(GXVALClear(&copy), GX_OK);
    EXPECT_EQ(copy.vt, GXVT_EMPTY);

    // GXVALCopy is tried without a list and must follow the same rule: new storage for text, bytes
    // and GUIDs, owned by whoever receives the copy.
    tagGXVAL deep;
    ASSERT_EQ(GXVALCopy(&deep, &s.value), GX_OK);
    EXPECT_TRUE(SameContent(deep, s.value));
    if (OwnedPointer(s.value)) {
      EXPECT_NE(OwnedPointer(deep), OwnedPointer(s.value));
    }
    GXVALClear(&deep);
  }
  // Holds only because the sample names are distinct; a repeated name would replace a value
  // instead of adding one.
  EXPECT_EQ(list->GetCount(), samples.size());
}

TEST(ValueList, LargeByteBlockKeepsItsCountInTheReservedWords) {
  SampleData data;
  auto list = NewList();
  ASSERT_EQ(GXSetValListBLOB(list.get(), "block", data.large.data(), data.large.size()), GX_OK);

  tagGXVAL stored;
  ASSERT_EQ(list->GetValByRef("block", &stored), GX_OK);
  EXPECT_EQ(stored.vt, GXVT_BLOB);
  // The count is split into two 16-bit halves, low half first: 70000 = 1 * 65536 + 4464. A list
  // that kept only the low half would report 4464 bytes.
  EXPECT_EQ(stored.wReserved1, 4464);
  EXPECT_EQ(stored.wReserved2, 1);

  const uint8_t* bytes = nullptr;
  unsigned long length = 0;
  ASSERT_EQ(GXGetValListBLOB(list.get(), "block", &bytes, &length), GX_OK);
  ASSERT_EQ(length, 70000u);
  // The bytes are the list's copy and are only lent to the caller, so nothing is freed here.
  EXPECT_NE(bytes, data.large.data());
  EXPECT_EQ(std::memcmp(bytes, data.large.data(), length), 0);
}

TEST(ValueList, TextOwnedElsewhereIsCopiedAndLosesTheFlag) {
  char text[] = "borrowed";
  // GXVT_BYREF marks the text as belonging to someone else. Here that is a stack array, which
  // neither the list nor GXVALClear may free.
  tagGXVAL v = Val(GXVT_STR | GXVT_BYREF);
  v.pstrVal = text;
  auto list = NewList();

  ASSERT_EQ(list->SetVal("a", &v), GX_OK);
  // SetValByRef cannot take over what the caller does not own either: it keeps
  // a copy and empties the caller's value (freeing the stack text would crash).
  ASSERT_EQ(list->SetValByRef("b", &v), GX_OK);
  EXPECT_EQ(v.vt, GXVT_EMPTY);
  // Overwriting the source after both calls shows whether either stored value still points at it.
  std::strcpy(text, "changed");

  for (const char* name : {"a", "b"}) {
    tagGXVAL stored;
    ASSERT_EQ(list->GetValByRef(name, &stored), GX_OK);
    EXPECT_EQ(stored.vt, GXVT_STR);
    EXPECT_STREQ(stored.pstrVal, "borrowed");
  }
  // A cleared borrowed value frees nothing.
  tagGXVAL borrowed = Val(GXVT_STR | GXVT_BYREF);
  borrowed.pstrVal = text;
  EXPECT_EQ(GXVALClear(&borrowed), GX_OK);
  EXPECT_STREQ(text, "changed");
}

TEST(ValueList, SetValByRefTakesOverWithoutCopying) {
  // Has to come from the heap, because the list frees it after taking it over. Six characters are
  // five letters and the closing zero.
  char* text = new char[6];
  std::strcpy(text, "taken");
  tagGXVAL v = Val(GXVT_STR);
  v.pstrVal = text;
  auto list = NewList();

  ASSERT_EQ(list->SetValByRef("t", &v), GX_OK);
  EXPECT_EQ(v.vt, GXVT_EMPTY);
  tagGXVAL stored;
  ASSERT_EQ(list->GetValByRef("t", &stored), GX_OK);
  // The same address as the caller's text means that nothing was copied.
  EXPECT_EQ(stored.pstrVal, text);  // freed by the list (the leak checker sees it)

  // Ownership moves only on success. Were a refused value emptied as well, the caller would lose
  // its only handle on the contents.
  tagGXVAL unknown = Val(7);
  EXPECT_EQ(list->SetValByRef("u", &unknown), GXE_VAL_WRONGTYPE);
  EXPECT_EQ(unknown.vt, 7);  // a refused value stays the caller's
}

TEST(ValueList, RefusesValuesItCannotOwn) {
  auto list = NewList();
  tagGXVAL unknown = Val(7);
  tagGXVAL blockWithoutBytes = Val(GXVT_BLOB);
  // Four bytes promised with a null pointer must be refused, whereas a null pointer with length 0
  // is an acceptable empty block, as the BLOB_EMPTY sample shows.
  GXVALSetBlobLength(blockWithoutBytes, 4);
  tagGXVAL classWithoutId = Val(GXVT_CLSID);
  tagGXVAL ok = Val(GXVT_I4);
  // One character over the limit. Dropping the first one below gives a name of exactly
  // GX_VALNAME_MAX characters, which must be accepted, so the limit is inclusive.
  std::string longName(GX_VALNAME_MAX + 1, 'n');

  EXPECT_EQ(list->SetVal("u", &unknown), GXE_VAL_WRONGTYPE);
  EXPECT_EQ(list->SetVal("b", &blockWithoutBytes), GXE_POINTER);
  EXPECT_EQ(list->SetVal("c", &classWithoutId), GXE_POINTER);
  EXPECT_EQ(list->SetVal(longName.c_str(), &ok), GXE_VAL_INVALID);
  EXPECT_EQ(list->SetVal(longName.substr(1).c_str(), &ok), GX_OK);
  EXPECT_EQ(list->SetVal(nullptr, &ok), GXE_POINTER);
  EXPECT_EQ(list->SetVal("x", nullptr), GXE_POINTER);
  // Only the name of exactly the maximum length got in; the refused calls must not leave half-made
  // entries behind.
  EXPECT_EQ(list->GetCount(), 1u);

  // The destination starts with a known type so that the check below can show a failed copy leaves
  // it untouched.
  tagGXVAL copy = Val(GXVT_I4);
  EXPECT_EQ(GXVALCopy(&copy, &unknown), GXE_VAL_WRONGTYPE);
  EXPECT_EQ(copy.vt, GXVT_I4);
}

// Short lists are searched linearly and long ones through an index; both
// sizes must give the same answers after replacements and removals.
class ValueListSizes : public ::testing::TestWithParam<int> {};

// The vector mirrors what the list should hold, in order, and both get the same edits. With n = 7,
// FIELD_6, FIELD_3 and FIELD_0 are removed, which leaves FIELD_1, FIELD_2, FIELD_4, FIELD_5 and
// field_0.
TEST_P(ValueListSizes, ReplaceKeepsPositionAndRemoveKeepsOrder) {
  const int n = GetParam();
  auto list = NewList();
  std::vector<std::string> expected;
  for (int i = 0; i < n; ++i) {
    expected.push_back("FIELD_" + std::to_string(i));
    ASSERT_EQ(GXSetValListInt(list.get(), expected.back().c_str(), i), GX_OK);
  }
  // Names are case-sensitive: this is a new name, not a replacement.
  ASSERT_EQ(GXSetValListInt(list.get(), "field_0", -1), GX_OK);
  expected.push_back("field_0");

  // The replacement changes the type from number to text, yet the name must stay first in the
  // order.
  ASSERT_EQ(GXSetValListString(list.get(), "FIELD_0", "replaced"), GX_OK);
  // Walking from the back keeps the lower indexes of expected valid while entries are erased.
  for (int i = n - 1; i >= 0; i -= 3) {
    ASSERT_EQ(list->RemoveVal(expected[i].c_str()), GX_OK);
    // The second removal must fail, which shows that no stale entry for the name can still be
    // found.
    EXPECT_EQ(list->RemoveVal(expected[i].c_str()), GXE_VAL_NOTFOUND);
    expected.erase(expected.begin() + i);
  }
  EXPECT_EQ(Keys(list.get()), expected);
  EXPECT_EQ(list->GetCount(), expected.size());

  const char* text = nullptr;
  // When n leaves remainder 1 on division by 3, as 7 and 40 do, the loop above reaches index 0 and
  // removes FIELD_0, so there is no text left to read.
  if (n % 3 != 1) {
    ASSERT_EQ(GXGetValListString(list.get(), "FIELD_0", &text), GX_OK);
    EXPECT_STREQ(text, "replaced");
  }
  EXPECT_EQ(GXGetValListInt(list.get(), "field_0"), -1);
  // Skips the first entry, which may be FIELD_0 and hold text, and the last, which is field_0 with
  // -1. For the rest the number must still match the name, so a lookup that was off by one after
  // the removals would show here.
  for (size_t i = 1; i + 1 < expected.size(); ++i) {
    int32_t value = -100;
    ASSERT_EQ(GXGetValListInt(list.get(), expected[i].c_str(), &value), GX_OK) << expected[i];
    EXPECT_EQ("FIELD_" + std::to_string(value), expected[i]);
  }
  // This form returns the number directly and gives 0 for a missing name, so a caller cannot tell
  // that from a stored 0.
  EXPECT_EQ(GXGetValListInt(list.get(), "FIELD_missing"), 0);
}

// The sizes cover both outcomes for FIELD_0: it is removed with 7 and 40 and kept with 2, 9 and
// 300.
INSTANTIATE_TEST_SUITE_P(ShortAndLong, ValueListSizes, ::testing::Values(2, 7, 9, 40, 300));

// A replacing text that fits is copied into the stored one; each value must
// still read back whole, also when the new text is part of the stored one.
TEST(ValueList, ReplacedTextsReadBackWhole) {
  auto list = NewList();
  // The order matters: the texts shrink, become empty, outgrow the first one and shrink again, so
  // both reuse and replacement of the stored text are exercised.
  const char* steps[] = {"a fairly long first text", "short", "", "longer than the first text was", "x"};
  for (const char* text : steps) {
    ASSERT_EQ(GXSetValListString(list.get(), "t", text), GX_OK);
    const char* stored = nullptr;
    ASSERT_EQ(GXGetValListString(list.get(), "t", &stored), GX_OK);
    EXPECT_STREQ(stored, text);
  }
  GXSetValListString(list.get(), "t", "prefix:rest");
  const char* stored = nullptr;
  GXGetValListString(list.get(), "t", &stored);
  // The source lies inside the text being replaced, seven characters in, just after "prefix:".
  // Freeing the old text first, or copying as if the two ranges did not overlap, could spoil it.
  // The pointer is fetched again afterwards because the old one may no longer be valid.
  ASSERT_EQ(GXSetValListString(list.get(), "t", stored + 7), GX_OK);
  GXGetValListString(list.get(), "t", &stored);
  EXPECT_STREQ(stored, "rest");

  // An object pointer sits where a text pointer would. The list must release the object and not
  // take it for a text with room to copy into.
  CountedObject object;
  ASSERT_EQ(GXSetValList(list.get(), "t", GXVT_UNKNOWN, GXVALUE{.punkVal = &object}), GX_OK);
  ASSERT_EQ(GXSetValListString(list.get(), "t", "text again"), GX_OK);
  EXPECT_EQ(object.refs, 1u);
  GXGetValListString(list.get(), "t", &stored);
  EXPECT_STREQ(stored, "text again");
}

TEST(ValueList, EnumerationStepsOverRemovalsAndStopsOnShortBuffers) {
  auto list = NewList();
  for (const char* name : {"a", "bb", "ccc", "dddd"}) GXSetValListInt(list.get(), name, 1);

  char name[8];
  // After two names the position stands before "ccc". A call that fails for lack of room must not
  // move it, or the name would be lost to the caller.
  list->ResetPosition();
  ASSERT_EQ(list->GetNextKey(name, sizeof name), GX_OK);
  ASSERT_EQ(list->GetNextKey(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "bb");
  EXPECT_EQ(list->GetNextKey(name, 3), GXE_VAL_TOOSMALL);  // "ccc" needs 4: position stays
  // Removing an entry already passed moves the later ones down by one: "ccc" goes from index 2 to
  // index 1. The position has to follow, or the next call would skip to "dddd".
  EXPECT_EQ(list->RemoveVal("a"), GX_OK);                  // before the position
  ASSERT_EQ(list->GetNextKey(name, 4), GX_OK);
  EXPECT_STREQ(name, "ccc");
  ASSERT_EQ(list->GetNextKey(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "dddd");
  EXPECT_EQ(list->GetNextKey(name, sizeof name), GXE_VAL_NOTFOUND);
  EXPECT_EQ(list->GetNextKey(nullptr, 8), GXE_POINTER);
}

// The expected counts are the test's own reference plus one for each value that holds the object.
TEST(ValueList, ObjectValuesHoldOneCountedReference) {
  CountedObject object;
  {
    auto list = NewList();
    tagGXVAL v = Val(GXVT_UNKNOWN);
    v.punkVal = &object;

    ASSERT_EQ(list->SetVal("o", &v), GX_OK);
    EXPECT_EQ(object.refs, 2u);
    // The old and the new value are the same object here, so the count must neither grow nor drop.
    ASSERT_EQ(list->SetVal("o", &v), GX_OK);  // replacing releases the old reference
    EXPECT_EQ(object.refs, 2u);

    tagGXVAL copy;
    ASSERT_EQ(list->GetVal("o", &copy), GX_OK);
    // Three holders: the test, the list and the copy. Clearing the copy gives back only its own
    // reference.
    EXPECT_EQ(object.refs, 3u);
    GXVALClear(&copy);
    EXPECT_EQ(object.refs, 2u);

    tagGXVAL byRef;
    uint16_t type = 0;
    GXVALUE value{};
    // Both ways of reading lend the pointer without adding a reference, so the count stays at 2
    // and the caller must not release what it gets.
    ASSERT_EQ(list->GetValByRef("o", &byRef), GX_OK);
    ASSERT_EQ(GXGetValList(list.get(), "o", &type, &value), GX_OK);
    EXPECT_EQ(type, GXVT_UNKNOWN);
    EXPECT_EQ(value.punkVal, &object);
    EXPECT_EQ(object.refs, 2u);

    GXSetValListInt(list.get(), "o", 5);
    EXPECT_EQ(object.refs, 1u);
    ASSERT_EQ(GXSetValList(list.get(), "o", GXVT_UNKNOWN, GXVALUE{.punkVal = &object}), GX_OK);
    EXPECT_EQ(object.refs, 2u);
    ASSERT_EQ(list->RemoveVal("o"), GX_OK);
    EXPECT_EQ(object.refs, 1u);

    // SetValByRef adds no reference of its own: this call raises the count from 1 to 2 and the
    // list keeps it there. Without it, the list's final release would give away the test's own
    // reference.
    object.AddRef();  // the reference SetValByRef hands over
    ASSERT_EQ(list->SetValByRef("o", &v), GX_OK);
    EXPECT_EQ(object.refs, 2u);
  }
  EXPECT_EQ(object.refs, 1u);  // the list's last Release freed its values
}

// What a list holds, in order: each name with its type and its text or number.
std::vector<std::string> Contents(IGXValList* list) {
  std::vector<std::string> out;
  for (const std::string& name : Keys(list)) {
    tagGXVAL v;
    EXPECT_EQ(list->GetValByRef(name.c_str(), &v), GX_OK);
    // A text "t" under the name "o" shows as "o:30:t". Types other than text and number show only
    // their type, so differences in their contents go unnoticed here.
    std::string shown = name + ":" + std::to_string(v.vt & GXVT_TYPEMASK) + ":";
    // Null text gets a visible mark so that it does not look like an empty text.
    if ((v.vt & GXVT_TYPEMASK) == GXVT_STR) shown += v.pstrVal ? v.pstrVal : "(null)";
    else if ((v.vt & GXVT_TYPEMASK) == GXVT_I4) shown += std::to_string(v.lVal);
    out.push_back(shown);
  }
  return out;
}

// Texts set together end as the same texts set one at a time would, on an
// empty list and on one that holds values, for a few names and for many.
TEST(ValueListFunctions, TextsSetTogetherEndAsTextsSetOneByOne) {
  using Texts = std::vector<std::pair<std::string, std::string>>;
  Texts many;
  // Forty texts for thirty names: n0 to n9 come twice, so n3 is first given "v3" and must end as
  // "v33".
  for (int i = 0; i < 40; ++i) many.emplace_back("n" + std::to_string(i % 30), "v" + std::to_string(i));
  // The explicit length keeps the zero inside the string. Built from the literal alone, it would
  // end after "a" and the case would test nothing.
  const std::string nul("a\0b", 3);
  struct Case {
    const char* what;
    Texts preset;  // texts there before, "=5" for the number 5
    Texts texts;
    HRESULT result;
  } cases[] = {
      {"an empty list", {}, {{"a", "1"}, {"b", ""}, {"c", "3"}}, GX_OK},
      {"a name given twice keeps the last text", {}, {{"a", "1"}, {"b", "2"}, {"a", "3"}}, GX_OK},
      {"names and texts end at a zero", {}, {{nul, nul}, {"x", nul}}, GX_OK},
      {"known names keep their place", {{"b", "old"}, {"n", "=5"}}, {{"a", "1"}, {"b", "new"}, {"n", "x"}}, GX_OK},
      {"many names, some again, over a list that holds some", {{"n3", "old"}, {"z", "=1"}}, many, GX_OK},
      {"a name too long is refused, the others stored", {}, {{"a", "1"}, {std::string(GX_VALNAME_MAX + 1, 'x'), "2"}, {"c", "3"}},
       GXE_VAL_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three lists get the same start: one filled by the batch call, one text by text as the model
    // answer, and one of a different class.
    auto together = NewList();
    auto oneByOne = NewList();
    GXForwardingValList foreign;  // a list of another maker
    for (IGXValList* list : {together.get(), oneByOne.get(), static_cast<IGXValList*>(&foreign)}) {
      for (const auto& [name, text] : c.preset) {
        if (text[0] == '=') GXSetValListInt(list, name.c_str(), std::stoi(text.substr(1)));
        else GXSetValListString(list, name.c_str(), text.c_str());
      }
    }
    // The presets went through this list as well, so the counter restarts here to cover only the
    // batch call.
    foreign.sets = 0;
    std::vector<GXNamedText> texts;
    // Bound by reference on purpose: the entries pushed below keep pointers into these strings,
    // and pointers into a loop copy would dangle after each turn.
    for (const auto& [name, text] : c.texts) {
      texts.push_back({name.data(), name.size(), text.data(), text.size()});
      const std::string cname(name.c_str()), ctext(text.c_str());  // up to the first zero
      // The result is ignored because the overlong name is refused here too; only the final
      // contents are compared.
      GXSetValListString(oneByOne.get(), cname.c_str(), ctext.c_str());
    }
    EXPECT_EQ(GXSetValListStrings(together.get(), texts.data(), texts.size()), c.result);
    EXPECT_EQ(GXSetValListStrings(&foreign, texts.data(), texts.size()), c.result);
    EXPECT_EQ(Contents(together.get()), Contents(oneByOne.get()));
    EXPECT_EQ(Contents(&foreign), Contents(oneByOne.get()));
    // Repeated and refused names count too: the case with the overlong name still expects 3 calls,
    // so one refusal must not end the batch.
    EXPECT_EQ(foreign.sets, static_cast<int>(texts.size())) << "another list is given every text through SetVal";
    EXPECT_EQ(together->GetCount(), oneByOne->GetCount());
    // Texts set over them afterwards, a shorter and a longer one (copied in
    // place where the text set together has room), end the same way too.
    for (const char* later : {"", "a text longer than any of the texts set together above"}) {
      for (const auto& [name, text] : c.texts) {
        const std::string cname(name.c_str());
        for (IGXValList* list : {together.get(), oneByOne.get()}) GXSetValListString(list, cname.c_str(), later);
      }
      EXPECT_EQ(Contents(together.get()), Contents(oneByOne.get())) << later;
    }
  }

  // An object a text replaces is released; nothing given is nothing done.
  CountedObject object;
  auto list = NewList();
  ASSERT_EQ(GXSetValList(list.get(), "o", GXVT_UNKNOWN, GXVALUE{.punkVal = &object}), GX_OK);
  EXPECT_EQ(object.refs, 2u);
  // Both lengths are given explicitly and leave out the closing zero.
  const GXNamedText text{"o", 1, "t", 1};
  EXPECT_EQ(GXSetValListStrings(list.get(), &text, 1), GX_OK);
  EXPECT_EQ(object.refs, 1u);
  EXPECT_EQ(GXSetValListStrings(list.get(), nullptr, 0), GX_OK);
  // A null array is accepted only together with a count of 0.
  EXPECT_EQ(GXSetValListStrings(list.get(), nullptr, 1), GXE_POINTER);
  EXPECT_EQ(GXSetValListStrings(nullptr, &text, 1), GXE_POINTER);
  EXPECT_EQ(Contents(list.get()), std::vector<std::string>{"o:30:t"});
}

TEST(ValueList, AnswersItsInterfacesWithOneIdentity) {
  auto list = NewList();
  // AddRef and Release return the new count, which shows that a new list starts with one
  // reference.
  EXPECT_EQ(list->AddRef(), 2u);
  EXPECT_EQ(list->Release(), 1u);

  void* unknown = nullptr;
  void* marshal = nullptr;
  // Starts non-null so that the check below proves a refused interface clears the pointer.
  void* none = &unknown;
  ASSERT_EQ(list->QueryInterface(IID_IUnknown, &unknown), GX_OK);
  ASSERT_EQ(list->QueryInterface(IID_IGXMarshal, &marshal), GX_OK);
  EXPECT_EQ(list->QueryInterface(IID_IGXBuffer, &none), GXE_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(list.get()));

  void* unknownFromMarshal = nullptr;
  auto* m = static_cast<IGXMarshal*>(marshal);
  // Asking for IUnknown through the marshal interface must give the same address as asking the
  // list, since callers compare that pointer to tell whether two interfaces belong to one object.
  ASSERT_EQ(m->QueryInterface(IID_IUnknown, &unknownFromMarshal), GX_OK);
  EXPECT_EQ(unknownFromMarshal, unknown);
  // The marshal interface shares the list's count: one reference from creation and three from the
  // successful queries make 4, and this release leaves 3. The two below bring it back to 1, which
  // the smart pointer drops at the end.
  EXPECT_EQ(m->Release(), 3u);
  static_cast<IUnknown*>(unknown)->Release();
  static_cast<IUnknown*>(unknownFromMarshal)->Release();
}

// Signed types keep their sign and narrower unsigned ones are widened with zeros, so 200 stays
// 200. A 32-bit unsigned value keeps its bits, so 0xC0A80001 reads as -1062731775.
TEST(ValueListFunctions, IntegersOfEveryWidthReadAs32Bits) {
  struct Case {
    uint16_t vt;
    GXVALUE value;
    int32_t expected;
  } cases[] = {
      {GXVT_I1, {.cVal = -2}, -2},
      {GXVT_UI1, {.bVal = 200}, 200},
      {GXVT_I2, {.iVal = -300}, -300},
      {GXVT_UI2, {.uiVal = 60000}, 60000},
      {GXVT_BOOL, {.boolVal = -1}, -1},
      {GXVT_I4, {.lVal = -70000}, -70000},
      {GXVT_UI4, {.ulVal = 0xC0A80001u}, static_cast<int32_t>(0xC0A80001u)},
      {GXVT_ERROR, {.codeVal = 0x8024000Du}, static_cast<int32_t>(0x8024000Du)},
  };
  // One name is reused throughout, so each case also replaces a value of a different type.
  auto list = NewList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vt);
    GXVALUE value{};
    std::memcpy(&value, &c.value, sizeof value);
    ASSERT_EQ(GXSetValList(list.get(), "n", c.vt, value), GX_OK);
    int32_t n = 0;
    ASSERT_EQ(GXGetValListInt(list.get(), "n", &n), GX_OK);
    EXPECT_EQ(n, c.expected);
  }
}

TEST(ValueListFunctions, FailuresGiveTheirCodeAndLeaveOutValuesAlone) {
  SampleData data;
  auto list = NewList();
  IGXValList* l = list.get();
  GXSetValListString(l, "text", "t");
  GXSetValListInt(l, "int", 1);
  // A null text can be stored, but the string reader reports it as not found and leaves its out
  // pointer alone.
  tagGXVAL nullText = Val(GXVT_STR);
  l->SetVal("nulltext", &nullText);

  // These start with recognisable values, which the checks after the table compare again; a call
  // that wrote to its output before failing would be caught there.
  const char* text = "untouched";
  int32_t n = 42;
  GUID guid = data.guid;
  const uint8_t* bytes = data.small.data();
  unsigned long length = 99;
  uint16_t type = 77;
  GXVALUE value{.lVal = 5};
  tagGXVAL val = Val(GXVT_I4);

  // The calls run while this table is being built, from top to bottom, and the loop below only
  // compares their results. The oversized block passes a pointer to just four bytes, so its length
  // has to be refused before anything is read.
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } cases[] = {
      {"string, null list", GXGetValListString(nullptr, "text", &text), GXE_POINTER},
      {"string, null name", GXGetValListString(l, nullptr, &text), GXE_POINTER},
      {"string, null out", GXGetValListString(l, "text", nullptr), GXE_POINTER},
      {"string, missing", GXGetValListString(l, "nope", &text), GXE_VAL_NOTFOUND},
      {"string, wrong type", GXGetValListString(l, "int", &text), GXE_VAL_WRONGTYPE},
      {"string, null text", GXGetValListString(l, "nulltext", &text), GXE_VAL_NOTFOUND},
      {"int, missing", GXGetValListInt(l, "nope", &n), GXE_VAL_NOTFOUND},
      {"int, wrong type", GXGetValListInt(l, "text", &n), GXE_VAL_WRONGTYPE},
      {"int, null out", GXGetValListInt(l, "int", nullptr), GXE_POINTER},
      {"guid, wrong type", GXGetValListGUID(l, "int", &guid), GXE_VAL_WRONGTYPE},
      {"guid, missing", GXGetValListGUID(l, "nope", &guid), GXE_VAL_NOTFOUND},
      {"blob, wrong type", GXGetValListBLOB(l, "text", &bytes, &length), GXE_VAL_WRONGTYPE},
      {"blob, null length", GXGetValListBLOB(l, "text", &bytes, nullptr), GXE_POINTER},
      {"get, missing", GXGetValList(l, "nope", &type, &value), GXE_VAL_NOTFOUND},
      {"get, null type", GXGetValList(l, "int", nullptr, &value), GXE_POINTER},
      {"getval, missing", l->GetVal("nope", &val), GXE_VAL_NOTFOUND},
      {"byref, missing", l->GetValByRef("nope", &val), GXE_VAL_NOTFOUND},
      {"set, byte block", GXSetValList(l, "b", GXVT_BLOB, value), GXE_VAL_WRONGTYPE},
      {"set, unknown type", GXSetValList(l, "b", 7, value), GXE_VAL_WRONGTYPE},
      {"set string, null", GXSetValListString(l, "s", nullptr), GXE_POINTER},
      {"set int, null list", GXSetValListInt(nullptr, "s", 1), GXE_POINTER},
      {"set blob, no bytes", GXSetValListBLOB(l, "b", nullptr, 3), GXE_POINTER},
      {"set blob, over 32 bits", GXSetValListBLOB(l, "b", bytes, 1ul << 32), GXE_VAL_INVALID},
      {"remove, missing", l->RemoveVal("nope"), GXE_VAL_NOTFOUND},
      {"clear, null", GXVALClear(nullptr), GXE_POINTER},
      {"copy, null source", GXVALCopy(&val, nullptr), GXE_POINTER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;

  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(n, 42);
  EXPECT_EQ(guid, data.guid);
  EXPECT_EQ(bytes, data.small.data());
  EXPECT_EQ(length, 99u);
  EXPECT_EQ(type, 77);
  EXPECT_EQ(value.lVal, 5);
  EXPECT_EQ(val.vt, GXVT_I4);
  // Still only "text", "int" and "nulltext": none of the refused calls added an entry.
  EXPECT_EQ(l->GetCount(), 3u);
  EXPECT_EQ(GXSetValListBLOB(l, "b", nullptr, 0), GX_OK);  // an empty block needs no bytes
}

TEST(ValueListFunctions, ClassIdsAreCopiedOut) {
  SampleData data;
  auto list = NewList();
  ASSERT_EQ(GXSetValList(list.get(), "id", GXVT_CLSID, GXVALUE{.pguidVal = &data.guid}), GX_OK);
  // Were the list only pointing at data.guid, the read below would give 0 here.
  data.guid.Data1 = 0;  // the list holds its own copy
  GUID out{};
  ASSERT_EQ(GXGetValListGUID(list.get(), "id", &out), GX_OK);
  EXPECT_EQ(out.Data1, 0x2F522100u);
}

// Writers replace one shared text while readers copy it: without the list's
// lock a reader would copy freed text (the address sanitizer build sees it).
TEST(ValueList, SharedBetweenThreads) {
  auto list = NewList();
  // Set before the threads start and never removed, so a reader that fails to find it counts as an
  // error.
  GXSetValListString(list.get(), "shared", "initial");
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  // Threads 0 and 2 write, threads 1 and 3 read.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each writer has a name of its own. Adding and removing it keeps changing the list around
      // the shared text without the writers disturbing each other.
      std::string own = "own" + std::to_string(t);
      for (int i = 0; i < 2000; ++i) {
        if (t % 2 == 0) {
          // The two texts differ in length, 14 and 4 characters, so a mixture of old and new would
          // match none of the accepted texts.
          GXSetValListString(list.get(), "shared", i % 2 ? "odd text value" : "even");
          GXSetValListInt(list.get(), own.c_str(), i);
          list->RemoveVal(own.c_str());
        } else {
          tagGXVAL copy;
          if (list->GetVal("shared", &copy) != GX_OK) { ++bad; continue; }
          // Read after GetVal has returned, which works only because the copy has its own storage
          // and no writer can reach it.
          std::string s = copy.pstrVal;
          if (s != "initial" && s != "odd text value" && s != "even") ++bad;
          GXVALClear(&copy);
          list->GetCount();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  // Every writer removes its own name at the end of each round, so only the shared text is left.
  EXPECT_EQ(list->GetCount(), 1u);
}

// Large byte blocks are copied out without the lock while other threads
// replace and remove them: every copy is one whole block, never a freed or
// half-replaced one.
TEST(ValueList, LargeBlocksReadWhileReplaced) {
  auto list = NewList();
  // 71680 bytes, more than 16 bits can count, so both halves of the length are in use.
  constexpr size_t kBlock = 70 * 1024;
  // The temporary string lives until the end of this statement, which is long enough because the
  // list makes its own copy.
  GXSetValListBLOB(list.get(), "block", std::string(kBlock, 'a').data(), kBlock);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (t == 0) {
          // A block is one letter throughout, and the next round uses another, so a copy that
          // mixes two rounds holds more than one letter.
          const std::string fill(kBlock, static_cast<char>('a' + i % 26));
          GXSetValListBLOB(list.get(), "block", fill.data(), fill.size());
          // The block stays missing until the next round sets it again, so readers meet both
          // replacement and removal.
          if (i % 50 == 0) list->RemoveVal("block");
        } else {
          tagGXVAL copy;
          if (list->GetVal("block", &copy) != GX_OK) continue;  // removed for a moment
          const uint8_t* bytes = copy.pbyteVal;
          const size_t length = GXVALBlobLength(copy);
          // The length is tested first, so the bytes are looked at only when the block has its
          // full size. A whole block then has as many bytes equal to its first one as it has
          // bytes.
          if (length != kBlock || std::count(bytes, bytes + length, bytes[0]) != static_cast<long>(length)) ++bad;
          GXVALClear(&copy);
        }
      }
    });
  }
  // The list and the counter live on this stack frame and the threads use them by reference, so
  // the threads must be joined before the result is read and the test returns.
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
