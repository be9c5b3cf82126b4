// The marshalled form of value lists: round trips, the exact bytes, merging
// into a filled list, and refusal of truncated or hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gx/forwarding_val_list.h"
#include "value_test_support.h"

// The largest single allocation since the last reset, for the test of what
// Unmarshal reserves. The C library's own entry points serve the memory. Every
// form of new and delete is replaced, so that no block comes from one
// allocator and goes back to another (a sanitizer brings its own nothrow and
// array forms).
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* p);
// Constant-initialised, so operator new can count into it even while other static objects are
// still being constructed.
static std::atomic<size_t> g_largestAllocation{0};

// Returns null on failure instead of throwing, so the throwing and the nothrow forms can share it.
// It must not use new itself, or it would end up calling itself.
static void* CountedAllocation(size_t size) noexcept {
  size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
  // Raises the maximum without a lock. A failed exchange loads the current value into seen, so the
  // loop ends as soon as another thread has recorded something at least as large.
  while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which operator new would turn into bad_alloc, so a request for
  // nothing asks for one byte.
  return __libc_malloc(size ? size : 1);
}

void* operator new(size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocation(size); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }

using namespace valuetest;

namespace {

using Bytes = std::vector<uint8_t>;

// Asks for the size first and marshals into exactly that many bytes, so a MarshalSize that reports
// too little fails here. The checks are EXPECT because ASSERT cannot stand in a function that
// returns a value.
Bytes MarshalList(IGXValList* list) {
  auto m = GXPtr<IGXValList>::Share(list).as<IGXMarshal>(IID_IGXMarshal);
  unsigned long size = 0;
  EXPECT_EQ(m->MarshalSize(&size), GX_OK);
  Bytes bytes(size);
  EXPECT_EQ(m->Marshal(bytes.data(), size), GX_OK);
  return bytes;
}

GXPtr<IGXValList> ListOf(std::vector<Sample> samples) {
  auto list = NewList();
  for (const Sample& s : samples) EXPECT_EQ(list->SetVal(s.name, &s.value), GX_OK) << s.name;
  return list;
}

// A list to unmarshal into: one name that the inputs also carry, one they do not.
GXPtr<IGXValList> Target() {
  auto list = NewList();
  GXSetValListInt(list.get(), "keep", 1);
  GXSetValListInt(list.get(), "I4", 99);
  return list;
}

// The count catches a name appended by a refused input; the two values catch one replaced before
// the refusal.
void ExpectUntouchedTarget(IGXValList* list) {
  EXPECT_EQ(list->GetCount(), 2u);
  EXPECT_EQ(GXGetValListInt(list, "keep"), 1);
  EXPECT_EQ(GXGetValListInt(list, "I4"), 99);
}

TEST(Marshal, MixedListRoundTripsAndSkipsObjectsAndPointers) {
  SampleData data;
  CountedObject stream;
  std::vector<Sample> samples = data.Marshalled();
  tagGXVAL object = Val(GXVT_UNKNOWN);
  object.punkVal = &stream;
  tagGXVAL pointer = Val(GXVT_PTR);
  pointer.pvoidVal = &data;
  std::vector<Sample> all = samples;
  // One skipped value sits between others and one at the very end. The count at the head must
  // leave both out, since Unmarshal refuses a count larger than the number of values that follow.
  all.insert(all.begin() + 3, {"GX_stream", object});
  all.push_back({"pointer", pointer});
  auto source = ListOf(all);

  Bytes bytes = MarshalList(source.get());
  auto copy = NewList();
  ASSERT_EQ(MarshalOf(copy)->Unmarshal(bytes.data(), bytes.size()), GX_OK);
  EXPECT_EQ(copy->GetCount(), samples.size());
  for (const Sample& s : samples) {
    tagGXVAL v;
    ASSERT_EQ(copy->GetValByRef(s.name, &v), GX_OK) << s.name;
    EXPECT_TRUE(SameContent(v, s.value)) << s.name;
    EXPECT_EQ(v.vt, s.value.vt) << s.name;
  }
  tagGXVAL v;
  EXPECT_EQ(copy->GetValByRef("GX_stream", &v), GXE_VAL_NOTFOUND);
  EXPECT_EQ(copy->GetValByRef("pointer", &v), GXE_VAL_NOTFOUND);
  EXPECT_EQ(stream.refs, 2u);  // only the source list holds it

  // The same bytes through a buffer, behind a 66-byte message header.
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ASSERT_EQ(buffer->Alloc(bytes.size() + 66), GX_OK);
  ASSERT_EQ(MarshalOf(source)->MarshalBuffer(buffer.get(), 66), GX_OK);
  // Holds only if Alloc hands out zeroed memory and MarshalBuffer writes nothing in front of its
  // offset.
  EXPECT_EQ(Bytes(buffer->GetAddress(), buffer->GetAddress() + 66), Bytes(66, 0));
  EXPECT_EQ(Bytes(buffer->GetAddress() + 66, buffer->GetAddress() + buffer->GetSize()), bytes);
  auto fromBuffer = NewList();
  ASSERT_EQ(MarshalOf(fromBuffer)->UnmarshalBuffer(buffer.get(), 66), GX_OK);
  // Marshalling the copy again also compares the order of the values, which the look-ups by name
  // above cannot show.
  EXPECT_EQ(MarshalList(fromBuffer.get()), bytes);
}

TEST(Marshal, WritesBigEndianFieldsInTheDocumentedLayout) {
  // Neighbouring bytes differ in the id and in the integer below, so a field written in
  // little-endian order shows: 0x00112233 has to come out as 00 11 22 33.
  GUID id = GX_GUID(0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
  auto list = NewList();
  GXSetValListInt(list.get(), "A", 0x01020304);
  GXSetValListString(list.get(), "T", "hi");
  GXSetValList(list.get(), "G", GXVT_CLSID, GXVALUE{.pguidVal = &id});
  GXSetValListBLOB(list.get(), "B", "\x7F", 1);

  // Each value is a two-byte name size that counts the terminator, the name, a two-byte type, six
  // reserved bytes and the content. Text carries a four-byte length and no terminator. A block
  // keeps its length in the reserved bytes, low half first, so 1 is written 0, 1, 0, 0. The sizes
  // add up to 4 + 16 + 18 + 28 + 13 = 79 bytes.
  const Bytes expected = {
      0, 0, 0, 4,                                         // count
      0, 2, 'A', 0, 0, 3, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4,   // name, type 3, reserved, value
      0, 2, 'T', 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'h', 'i',
      0, 2, 'G', 0, 0, 72, 0, 0, 0, 0, 0, 0,
      0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF,
      0, 2, 'B', 0, 0, 65, 0, 1, 0, 0, 0, 0, 0x7F,       // byte count in reserved1/2
  };
  EXPECT_EQ(MarshalList(list.get()), expected);
}

TEST(Marshal, NothingToMarshalIsZeroBytesAndZeroBytesAddNothing) {
  CountedObject object;
  auto onlySkipped = NewList();
  GXSetValList(onlySkipped.get(), "GX_stream", GXVT_UNKNOWN, GXVALUE{.punkVal = &object});
  GXSetValList(onlySkipped.get(), "p", GXVT_PTR, GXVALUE{.pvoidVal = &object});

  for (auto list : {NewList(), onlySkipped}) {
    // Starts at 99 so that a MarshalSize that never stores its result is noticed.
    unsigned long size = 99;
    ASSERT_EQ(MarshalOf(list)->MarshalSize(&size), GX_OK);
    EXPECT_EQ(size, 0u);
    // A null target is accepted as long as there is nothing to write; with bytes to write it gives
    // GXE_POINTER.
    EXPECT_EQ(MarshalOf(list)->Marshal(nullptr, 0), GX_OK);
    // Alloc is never called on this buffer, so MarshalBuffer has to succeed without any room to
    // write to.
    GXPtr<IGXBuffer> empty = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    EXPECT_EQ(MarshalOf(list)->MarshalBuffer(empty.get(), 0), GX_OK);
  }
  auto target = Target();
  EXPECT_EQ(MarshalOf(target)->Unmarshal(nullptr, 0), GX_OK);
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // The offset used below equals the buffer's size, which leaves zero bytes to read. That counts
  // as an empty form, while an offset past the end is refused.
  buffer->Alloc(4);
  EXPECT_EQ(MarshalOf(target)->UnmarshalBuffer(buffer.get(), 4), GX_OK);
  ExpectUntouchedTarget(target.get());
}

TEST(Marshal, UnmarshalReplacesSameNamesInPlaceAndAppendsNewOnes) {
  CountedObject object;
  auto output = NewList();
  GXSetValListInt(output.get(), "a", 1);
  GXSetValListString(output.get(), "b", "old");
  GXSetValList(output.get(), "obj", GXVT_UNKNOWN, GXVALUE{.punkVal = &object});
  auto reply = NewList();
  // The reply is ordered d, b, obj, unlike the list it goes into. Names already there keep their
  // places and d goes to the end, which gives a, b, obj, d.
  GXSetValListInt(reply.get(), "d", 4);
  GXSetValListString(reply.get(), "b", "new");
  GXSetValListInt(reply.get(), "obj", 7);

  Bytes bytes = MarshalList(reply.get());
  ASSERT_EQ(MarshalOf(output)->Unmarshal(bytes.data(), bytes.size()), GX_OK);
  char name[8];
  std::vector<std::string> keys;
  // The list itself keeps the position that GetNextKey advances, so it is set to the start first.
  output->ResetPosition();
  while (output->GetNextKey(name, sizeof name) == GX_OK) keys.emplace_back(name);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "obj", "d"}));
  const char* text = nullptr;
  ASSERT_EQ(GXGetValListString(output.get(), "b", &text), GX_OK);
  EXPECT_STREQ(text, "new");
  // A replacement may change the type as well: obj held an object and now holds an integer.
  EXPECT_EQ(GXGetValListInt(output.get(), "obj"), 7);
  EXPECT_EQ(object.refs, 1u);  // the replaced object value was released
}

TEST(Marshal, EveryTruncationIsRefusedAndLeavesTheListAlone) {
  SampleData data;
  std::vector<Sample> samples = data.Marshalled();
  // The loop below copies every prefix, so its work grows with the square of the form's size.
  // BLOB_LARGE is left out there and gets just the one-byte-short check at the end.
  std::erase_if(samples, [](const Sample& s) { return std::string(s.name) == "BLOB_LARGE"; });
  Bytes bytes = MarshalList(ListOf(samples).get());
  ASSERT_GT(bytes.size(), 100u);

  auto target = Target();
  auto m = MarshalOf(target);
  // Starts at 1 because zero bytes are a valid, empty form.
  for (size_t n = 1; n < bytes.size(); ++n) {
    Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));  // exact size for the sanitizer
    ASSERT_EQ(m->Unmarshal(prefix.data(), n), GXE_VAL_INVALID) << "prefix of " << n << " bytes";
  }
  ExpectUntouchedTarget(target.get());

  Bytes large = MarshalList(ListOf(data.Marshalled()).get());
  EXPECT_EQ(m->Unmarshal(large.data(), large.size() - 1), GXE_VAL_INVALID);
  // The whole form is accepted, so the missing last byte is what the call before was refused for.
  EXPECT_EQ(m->Unmarshal(large.data(), large.size()), GX_OK);
}

TEST(Marshal, HostileInputIsRefused) {
  // One well-formed value: "A" = 32-bit 1.
  const Bytes value = {0, 2, 'A', 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // Puts a count of 1 in front. The vector starts zero-filled, so setting b[3] completes the
  // big-endian 0, 0, 0, 1.
  auto one = [&](const Bytes& v) {
    Bytes b(4 + v.size());
    b[3] = 1;
    std::copy(v.begin(), v.end(), b.begin() + 4);
    return b;
  };
  auto withCount = [&](Bytes count) {
    count.insert(count.end(), value.begin(), value.end());
    return count;
  };
  Bytes trailing = one(value);
  trailing.push_back(0);

  // The cases bend details of the value above. A name size of 0 leaves no room even for the
  // terminator, and 0xFFFF reaches far past the input. 0x10 in the type's high byte is a flag that
  // marshalled text may not carry, and one text claims 0x7FFFFFFF bytes with two present.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"count only", {0, 0, 0, 1}},
      {"count too short", {0, 0, 1}},
      {"count beyond the values", withCount({0, 0, 0, 2})},
      {"huge count", withCount({0xFF, 0xFF, 0xFF, 0xFF})},
      {"a name twice", [&] {
         // The count of 2 matches the two values that follow, so the repeated name "A" is the only
         // thing wrong.
         Bytes b = withCount({0, 0, 0, 2});
         b.insert(b.end(), value.begin(), value.end());
         return b;
       }()},
      {"trailing byte", trailing},
      {"name size zero", one({0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"name without terminator", one({0, 2, 'A', 'B', 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"name with a NUL inside", one({0, 3, 'A', 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"name beyond the end", one({0xFF, 0xFF, 'A', 0, 0, 3})},
      {"unknown type", one({0, 2, 'A', 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
      {"object on the wire", one({0, 2, 'A', 0, 0, 13, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"pointer on the wire", one({0, 2, 'A', 0, 0, 24, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"borrowed-text flag", one({0, 2, 'A', 0, 0x10, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'x'})},
      {"text beyond the end", one({0, 2, 'A', 0, 0, 30, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 'h', 'i'})},
      {"text with a NUL inside", one({0, 2, 'A', 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 0, 'b'})},
      {"block beyond the end", one({0, 2, 'A', 0, 0, 65, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 2})},
      {"class id cut short", one({0, 2, 'A', 0, 0, 72, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
  };
  // One target takes all the inputs in turn, so a change made before any refusal is still there
  // for the check after the loop.
  auto target = Target();
  auto m = MarshalOf(target);
  for (const Case& c : cases) {
    EXPECT_EQ(m->Unmarshal(c.bytes.data(), c.bytes.size()), GXE_VAL_INVALID) << c.what;
  }
  ExpectUntouchedTarget(target.get());
  // The unaltered value passes through the same helper, which shows that the refusals come from
  // the altered details and not from the frame around them.
  Bytes good = one(value);
  EXPECT_EQ(m->Unmarshal(good.data(), good.size()), GX_OK);
  EXPECT_EQ(GXGetValListInt(target.get(), "A"), 1);
}

// A count that the input's size allows but its values do not back is not
// reserved up front: what is allocated follows what was read.
TEST(Marshal, ReservesByWhatIsRead) {
  constexpr uint32_t kCount = 100000;
  // 100000 is 0x000186A0, so the big-endian count is 0x00, 0x01, 0x86, 0xA0.
  Bytes bytes = {static_cast<uint8_t>(kCount >> 24), static_cast<uint8_t>(kCount >> 16),
                 static_cast<uint8_t>(kCount >> 8), static_cast<uint8_t>(kCount)};
  bytes.resize(4 + 11 * kCount, 0);  // the first value's name size is 0: refused at once
  auto target = Target();
  // Reset only once the input and the target exist; otherwise the 1100004 bytes of the input
  // itself would be the largest allocation.
  g_largestAllocation = 0;
  EXPECT_EQ(MarshalOf(target)->Unmarshal(bytes.data(), bytes.size()), GXE_VAL_INVALID);
  // The limit is 275001 bytes, which reserving 100000 entries would break at as little as three
  // bytes an entry.
  EXPECT_LT(g_largestAllocation.load(), bytes.size() / 4);
  ExpectUntouchedTarget(target.get());
}

TEST(Marshal, BuffersAndSizesAreChecked) {
  auto list = NewList();
  GXSetValListString(list.get(), "GXRequestMgr", "UnboundedReqMgr");
  auto m = MarshalOf(list);
  unsigned long size = 0;
  ASSERT_EQ(m->MarshalSize(&size), GX_OK);
  Bytes out(size);
  EXPECT_EQ(m->Marshal(out.data(), size - 1), GXE_VAL_TOOSMALL);
  EXPECT_EQ(m->Marshal(nullptr, size), GXE_POINTER);
  EXPECT_EQ(m->MarshalSize(nullptr), GXE_POINTER);
  EXPECT_EQ(m->Unmarshal(nullptr, 4), GXE_POINTER);

  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // Fits the form at offset 31 exactly. Offset 32 leaves it one byte short, and size + 40 lies
  // past the end, where an unsigned size minus offset would wrap to a huge room unless the two are
  // compared first.
  ASSERT_EQ(buffer->Alloc(size + 31), GX_OK);
  EXPECT_EQ(m->MarshalBuffer(buffer.get(), 32), GXE_VAL_TOOSMALL);
  EXPECT_EQ(m->MarshalBuffer(buffer.get(), size + 40), GXE_VAL_TOOSMALL);
  EXPECT_EQ(m->MarshalBuffer(nullptr, 0), GXE_POINTER);
  EXPECT_EQ(m->UnmarshalBuffer(buffer.get(), size + 40), GXE_VAL_INVALID);
  EXPECT_EQ(m->UnmarshalBuffer(nullptr, 0), GXE_POINTER);
  ASSERT_EQ(m->MarshalBuffer(buffer.get(), 31), GX_OK);
  auto back = NewList();
  ASSERT_EQ(MarshalOf(back)->UnmarshalBuffer(buffer.get(), 31), GX_OK);
  const char* text = nullptr;
  ASSERT_EQ(GXGetValListString(back.get(), "GXRequestMgr", &text), GX_OK);
  EXPECT_STREQ(text, "UnboundedReqMgr");
}

// GXMarshalValList writes what Marshal writes, in room to spare, and says how
// long it is; a list of another maker goes through its IGXMarshal.
TEST(Marshal, MarshalValListReportsWhatItWrote) {
  GXForwardingValList foreign;
  // detach gives up the smart pointer's reference without releasing it, so the new list outlives
  // the temporary and is given back by the Release that ends the round.
  for (IGXValList* list : {NewList().detach(), static_cast<IGXValList*>(&foreign)}) {
    GXSetValListString(list, "Time", "0:0:0 */1/*");
    GXSetValListInt(list, "Enable", 1);
    unsigned long size = 0;
    ASSERT_EQ(MarshalOf(GXPtr<IGXValList>::Share(list))->MarshalSize(&size), GX_OK);
    // The ten spare bytes are filled with 0xEE, so a write past the reported size changes
    // room[size].
    Bytes expected(size), room(size + 10, 0xEE);
    ASSERT_EQ(MarshalOf(GXPtr<IGXValList>::Share(list))->Marshal(expected.data(), size), GX_OK);
    unsigned long written = 0;
    ASSERT_EQ(GXMarshalValList(list, room.data(), room.size(), &written), GX_OK);
    EXPECT_EQ(written, size);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), room.begin()));
    EXPECT_EQ(room[size], 0xEE) << "nothing written past the form";
    EXPECT_EQ(GXMarshalValList(list, room.data(), size - 1, &written), GXE_VAL_TOOSMALL);
    EXPECT_EQ(GXMarshalValList(list, room.data(), size, nullptr), GXE_POINTER);
    list->Release();
  }
  auto empty = NewList();
  // Starts at 7 so that the zero checked below must have been stored by the call.
  unsigned long written = 7;
  EXPECT_EQ(GXMarshalValList(empty.get(), nullptr, 0, &written), GX_OK);
  EXPECT_EQ(written, 0u);
}

}  // namespace
