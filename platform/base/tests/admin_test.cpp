// Administration objects: how Execute hands commands to ExecuteCmd, the base
// class's answers, the 100/110/140 buffer codec, and the settings table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gx/admin.h"
#include "gx/admin_codec.h"
#include "gx/admin_settings.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"

namespace {

using Bytes = std::vector<uint8_t>;

GXPtr<IGXValList> NewList() { return GXPtr<IGXValList>::Adopt(GXCreateValList()); }

// memcpy is skipped for an empty vector: data() may then be null, and memcpy requires valid
// pointers even for a length of zero.
GXPtr<IGXBuffer> NewBuffer(const Bytes& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

// Copies the bytes out, so the result stays usable after the buffer has been released or
// overwritten.
Bytes BytesOf(IGXBuffer* buffer) {
  const uint8_t* p = buffer->GetAddress();
  return Bytes(p, p + buffer->GetSize());
}

// An input list with "inbuf" and, when outSize is given, an "outbuf" of that size.
GXPtr<IGXValList> Request(const Bytes& inbuf, long outSize = -1) {
  // The default of -1 leaves out "outbuf" altogether, while 0 adds an empty one. Each buffer is a
  // temporary that drops its reference at the end of its statement, so the list has to keep it
  // alive itself. The output buffer starts zero-filled, which the tests on refused commands rely
  // on to see that nothing was written.
  auto list = NewList();
  GXAdminSetBuffer(list.get(), GXADMIN_INBUF, NewBuffer(inbuf).get());
  if (outSize >= 0) GXAdminSetBuffer(list.get(), GXADMIN_OUTBUF, NewBuffer(Bytes(outSize)).get());
  return list;
}

// EXPECT is used because the ASSERT macros need a function that returns void. A missing buffer is
// therefore recorded as a failure and gives an empty vector.
Bytes OutBuf(IGXValList* list) {
  GXPtr<IGXBuffer> out;
  EXPECT_EQ(GXAdminGetBuffer(list, GXADMIN_OUTBUF, out.put()), GX_OK);
  return out ? BytesOf(out.get()) : Bytes{};
}

// A plain owner object for administration objects.
struct Owner final : IGXObject {
  // Answers for IUnknown and IGXObject and nothing more, so the same type also serves as an
  // argument that is an object but not a value list.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  // The counts are constant because instances are fixture members or locals: their scope ends
  // them, and no Release may delete them.
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
};

// Records what reaches ExecuteCmd.
class RecordingAdmin final : public GXAdmin {
 public:
  RecordingAdmin(IGXObject* owner, IGXContext* context) : GXAdmin("Recorder", "records", owner, context) {}
  // Does not call the base class, so commands the base would refuse, such as 510, still answer
  // GX_OK and a test sees just what Execute passed on.
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList*, IGXValList*,
                     IGXContext* context) override {
    calls.push_back({command, flags});
    // A borrowed pointer without a reference of its own. It is good for comparing addresses while
    // the test still holds the context.
    lastContext = context;
    return GX_OK;
  }
  std::vector<std::pair<unsigned long, unsigned long>> calls;
  IGXContext* lastContext = nullptr;
};

// The owner and the context belong to the fixture, so they outlive the administration objects,
// which are locals of the test bodies.
class AdminTest : public ::testing::Test {
 protected:
  void SetUp() override { m_context = GXPtr<IGXContext>::Adopt(GXCreateContext()); }
  Owner m_owner;
  GXPtr<IGXContext> m_context;
};

// --- Execute → ExecuteCmd -----------------------------------------------------

TEST_F(AdminTest, ExecuteMapsTheCommandValuesToExecuteCmd) {
  // "gencmd" adds no flag, "speccmd" adds the specific flag, and "speccmdext" adds the extended
  // flag on top. The presence of "scope" counts and not its value: 520 with scope 0 still carries
  // the scope flag. With several commands in one list, "speccmd" wins over "gencmd" and
  // "speccmdext" wins over "speccmd".
  struct Case {
    std::vector<std::pair<const char*, int>> values;
    unsigned long command;
    unsigned long flags;
  } cases[] = {
      {{{"gencmd", 100}}, 100, 0},
      {{{"gencmd", 140}, {"scope", 1}}, 140, GXADMIN_FLAG_SCOPE},
      {{{"speccmd", 10}}, 10, GXADMIN_FLAG_SPECIFIC},
      {{{"speccmd", 520}, {"scope", 0}}, 520, GXADMIN_FLAG_SPECIFIC | GXADMIN_FLAG_SCOPE},
      {{{"speccmdext", 531}}, 531, GXADMIN_FLAG_SPECIFIC | GXADMIN_FLAG_EXTENDED},
      {{{"gencmd", 150}, {"speccmd", 510}}, 510, GXADMIN_FLAG_SPECIFIC},
      {{{"speccmd", 510}, {"speccmdext", 531}}, 531, GXADMIN_FLAG_SPECIFIC | GXADMIN_FLAG_EXTENDED},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that one recorded call means this request reached ExecuteCmd
    // exactly once.
    auto admin = GXPtr<RecordingAdmin>::Adopt(new RecordingAdmin(&m_owner, nullptr));
    auto in = NewList();
    auto out = NewList();
    for (auto [name, value] : c.values) GXSetValListInt(in.get(), name, value);
    EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr), GX_OK);
    // ASSERT rather than EXPECT, because the next checks read calls[0], which does not exist when
    // nothing was recorded.
    ASSERT_EQ(admin->calls.size(), 1u) << c.command;
    EXPECT_EQ(admin->calls[0].first, c.command);
    EXPECT_EQ(admin->calls[0].second, c.flags) << "command " << c.command;
  }
}

TEST_F(AdminTest, ExecuteRefusesRequestsWithoutListsOrCommand) {
  auto admin = GXPtr<RecordingAdmin>::Adopt(new RecordingAdmin(&m_owner, nullptr));
  auto in = NewList();
  auto out = NewList();
  // A valid object pointer whose QueryInterface knows no value list, which is a different path
  // from passing null.
  Owner notAList;
  EXPECT_EQ(admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr),
            GXE_NOTAVAILABLE) << "no command value";
  // From here on the input names a command that Execute accepts, so each refusal below comes from
  // the list argument alone.
  GXSetValListInt(in.get(), GXADMIN_GENCMD, 100);
  EXPECT_EQ(admin->Execute(0, nullptr, out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(admin->Execute(0, in.get(), nullptr, nullptr, 0, 0, 0, m_context.get(), nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(admin->Execute(0, &notAList, out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr),
            GXE_NOTAVAILABLE);
  // The refusals happen inside Execute, before the virtual call: a derived class does not see such
  // a request.
  EXPECT_TRUE(admin->calls.empty());
}

TEST_F(AdminTest, ExecuteUsesTheCallersContextElseItsOwn) {
  // Two distinct contexts, so the recorded pointer tells which was chosen: the argument goes
  // first, and the one given to the constructor steps in when the argument is null.
  auto own = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto admin = GXPtr<RecordingAdmin>::Adopt(new RecordingAdmin(&m_owner, own.get()));
  auto in = NewList();
  auto out = NewList();
  GXSetValListInt(in.get(), GXADMIN_GENCMD, 110);
  admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr);
  EXPECT_EQ(admin->lastContext, m_context.get());
  admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, nullptr, nullptr);
  EXPECT_EQ(admin->lastContext, own.get());
}

// --- The base class ------------------------------------------------------------

TEST_F(AdminTest, BaseExecuteCmdAnswersTheSharedCommandsOnly) {
  auto admin = GXPtr<GXAdmin>::Adopt(new GXAdmin("Base", "base", &m_owner, nullptr));
  auto in = NewList();
  auto out = NewList();
  // The flags are part of the match. Command 10 is answered when marked specific and refused
  // without the mark; 140 is the other way round. The scope flag does not get in the way of 110.
  struct Case {
    unsigned long command, flags;
    HRESULT expected;
  } cases[] = {
      {10, GXADMIN_FLAG_SPECIFIC, GX_OK},       {10, 0, GXE_NOTAVAILABLE},
      {90, 0, GX_OK},                           {100, 0, GX_OK},
      {110, GXADMIN_FLAG_SCOPE, GX_OK},         {140, 0, GX_OK},
      {140, GXADMIN_FLAG_SPECIFIC, GXE_NOTAVAILABLE}, {120, 0, GXE_NOTAVAILABLE},
      {510, GXADMIN_FLAG_SPECIFIC, GXE_NOTAVAILABLE}, {999, 0, GXE_NOTAVAILABLE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(admin->ExecuteCmd(c.command, c.flags, in.get(), out.get(), m_context.get()), c.expected)
        << c.command << "/" << c.flags;
  // Command 100 has just succeeded with all three arguments, so each refusal here is caused by the
  // one that is null.
  EXPECT_EQ(admin->ExecuteCmd(100, 0, nullptr, out.get(), m_context.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(admin->ExecuteCmd(100, 0, in.get(), nullptr, m_context.get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(admin->ExecuteCmd(100, 0, in.get(), out.get(), nullptr), GXE_NOTAVAILABLE);
}

TEST_F(AdminTest, OwnedAdminOutlivesItsOwnerAsOwnerGone) {
  auto in = NewList();
  auto out = NewList();
  GXSetValListInt(in.get(), GXADMIN_GENCMD, 100);
  GXPtr<IGXAdmin> kept;
  {
    // The wrapper lives in its own block, so that its destructor runs while another reference to
    // the administration object is still held.
    GXOwnedAdmin<> admin("Module Test", "provides tests", &m_owner, nullptr);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging"), GX_OK);
    ASSERT_EQ(admin->Relations().size(), 1u);
    // The second id passed to AddRel is the one kept as the relation's service.
    EXPECT_EQ(admin->Relations()[0].service, IID_IGXEventLog);
    EXPECT_EQ(admin->Relations()[0].text, "for error logging");
    EXPECT_EQ(admin->Name(), "Module Test");
    // Share adds a reference of its own. That is what keeps the object alive past the end of the
    // block.
    kept = GXPtr<IGXAdmin>::Share(admin.get());
    EXPECT_EQ(kept->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr), GX_OK);
  }
  // The same call with the same lists succeeded inside the block. What changed is that the wrapper
  // is gone, and the object now refuses instead of reaching for its owner.
  EXPECT_EQ(kept->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr),
            GXE_NOTAVAILABLE);
  // Released by hand in order to see the count reach 0. detach must follow, because the destructor
  // of kept would otherwise release the deleted object a second time.
  EXPECT_EQ(kept->Release(), 0u) << "the caller's reference was the last";
  kept.detach();
}

// --- The buffer codec: command 100 ---------------------------------------------

struct Applied {
  std::vector<std::pair<uint16_t, int32_t>> values;
  // The returned function holds a pointer to this object, which must outlive it. An id equal to
  // unknownId is refused without being recorded; the default 0xFFFF matches no id used in these
  // tests, so everything is accepted.
  GXAdminSetFn Fn(HRESULT unknownResult = GXE_NOTAVAILABLE, uint16_t unknownId = 0xFFFF) {
    return [this, unknownResult, unknownId](uint16_t id, int32_t v) {
      if (id == unknownId) return unknownResult;
      values.push_back({id, v});
      return GX_OK;
    };
  }
};

// Two entries: id 10 = 5, id 20 = -2; the second value starts at an odd offset.
const Bytes kSetTwo = {0x00, 0x02, 0x01, 0x00, 0x0A, '(', 0, 0, 0, 5, 0x00, 0x14, '(', 0xFF, 0xFF, 0xFF, 0xFE};

// The bytes read as a big-endian count (00 02), the flag (01), then seven bytes per entry: a
// two-byte id, the mark '(' and a four-byte big-endian value. That makes 3 + 2 * 7 = 17 bytes,
// with the values at offsets 6 and 13. The flag starts as 9 to show that decoding sets it.
TEST(AdminCodecTest, SetAppliesEveryEntryInOrder) {
  Applied applied;
  uint8_t flag = 9;
  auto in = Request(kSetTwo);
  ASSERT_EQ(GXAdminDecodeSet(in.get(), &flag, applied.Fn()), GX_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(applied.values, (std::vector<std::pair<uint16_t, int32_t>>{{10, 5}, {20, -2}}));
}

TEST(AdminCodecTest, SetRefusesTruncatedInbufsBeforeApplyingAnything) {
  // Tries every proper prefix, from 0 to 16 bytes. From 10 bytes on the first entry is complete,
  // yet it must not be applied: the length is checked against the count before the first callback.
  for (size_t length = 0; length < kSetTwo.size(); ++length) {
    Applied applied;
    uint8_t flag = 0;
    auto in = Request(Bytes(kSetTwo.begin(), kSetTwo.begin() + length));
    EXPECT_EQ(GXAdminDecodeSet(in.get(), &flag, applied.Fn()), GXE_NOTAVAILABLE) << length << " bytes";
    EXPECT_TRUE(applied.values.empty()) << length << " bytes";
  }
}

TEST(AdminCodecTest, SetStopsAtAMissingMarkOrAnUnknownIdKeepingEarlierEntries) {
  Bytes noMark = kSetTwo;
  // Offset 12 holds the mark of the second entry. Unlike the length, marks are checked as the
  // entries are reached, so the first entry has already been applied when this one is refused.
  noMark[12] = '[';
  Applied applied;
  uint8_t flag = 0;
  EXPECT_EQ(GXAdminDecodeSet(Request(noMark).get(), &flag, applied.Fn()), GXE_NOTAVAILABLE);
  EXPECT_EQ(applied.values.size(), 1u);

  Applied stopped;
  // The callback refuses id 10, the first entry. Its result ends the decoding, so id 20 is not
  // offered to it and the record stays empty.
  EXPECT_EQ(GXAdminDecodeSet(Request(kSetTwo).get(), &flag, stopped.Fn(GXE_NOTAVAILABLE, 10)), GXE_NOTAVAILABLE);
  EXPECT_TRUE(stopped.values.empty()) << "entries after the refused one ran";
}

TEST(AdminCodecTest, MissingOrWrongBuffersAreRefused) {
  Applied applied;
  uint8_t flag = 0;
  auto noInbuf = NewList();
  EXPECT_EQ(GXAdminDecodeSet(noInbuf.get(), &flag, applied.Fn()), GXE_NOTAVAILABLE);
  auto numberInbuf = NewList();
  // The name is present but holds a number, so the lookup has to check the type and not just that
  // the value exists.
  GXSetValListInt(numberInbuf.get(), GXADMIN_INBUF, 42);
  // A non-null junk address that is not dereferenced. It shows that a failed lookup sets the out
  // argument to null instead of leaving it alone.
  IGXBuffer* buffer = reinterpret_cast<IGXBuffer*>(0x1);
  EXPECT_EQ(GXAdminGetBuffer(numberInbuf.get(), GXADMIN_INBUF, &buffer), GXE_NOTAVAILABLE);
  EXPECT_EQ(buffer, nullptr);
  // A well-formed request for id 10, with a callback that would accept it, so the refusal can come
  // only from the missing output buffer.
  auto inOnly = Request({0x00, 0x01, 0x00, 0x00, 0x0A});
  EXPECT_EQ(GXAdminEncodeGet(inOnly.get(), &flag, [](uint16_t, int32_t*) { return GX_OK; }),
            GXE_NOTAVAILABLE) << "no outbuf";
}

// --- Commands 110 and 140 -------------------------------------------------------

GXAdminGetFn Table(std::vector<std::pair<uint16_t, int32_t>> values, int* calls = nullptr) {
  // The values are captured by copy, so the function does not depend on the argument's lifetime.
  // The counter is a borrowed pointer and must still exist when the function is called.
  return [values, calls](uint16_t id, int32_t* v) {
    // Counted before the lookup, so a query for an unknown id is included.
    if (calls) ++*calls;
    // On a match the comma expression stores the value first and then yields GX_OK. For an unknown
    // id *v is left untouched.
    for (auto [i, value] : values)
      if (i == id) return *v = value, GX_OK;
    return GXE_NOTAVAILABLE;
  };
}

TEST(AdminCodecTest, GetWritesMarkedValuesAndTheByteCount) {
  uint8_t flag = 9;
  auto in = Request({0x00, 0x02, 0x00, 0x00, 0x0A, 0x00, 0x14}, 1024);
  ASSERT_EQ(GXAdminEncodeGet(in.get(), &flag, Table({{10, 8}, {20, -1}})), GX_OK);
  EXPECT_EQ(flag, 0);
  Bytes out = OutBuf(in.get());
  // Two values of five bytes each, the mark and four value bytes, give the leading count 00 0A,
  // which does not include its own two bytes. Just these 12 of the 1024 bytes are compared.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 12),
            (Bytes{0x00, 0x0A, '(', 0, 0, 0, 8, '(', 0xFF, 0xFF, 0xFF, 0xFF}));
}

// An unknown id (0x63 is 99) shows up when the callback is asked, hence two calls. A short request
// and a small buffer are found beforehand, hence none: two values need 2 + 2 * 5 = 12 bytes and
// the buffer has 11. The count must stay zero in each case, even when the first value was already
// obtained.
TEST(AdminCodecTest, GetRefusalsWriteNoByteCount) {
  struct Case {
    const char* what;
    Bytes inbuf;
    long outSize;
    int expectedCalls;
  } cases[] = {
      {"unknown id", {0x00, 0x02, 0x00, 0x00, 0x0A, 0x00, 0x63}, 1024, 2},
      {"ids missing", {0x00, 0x02, 0x00, 0x00, 0x0A}, 1024, 0},
      {"outbuf too small", {0x00, 0x02, 0x00, 0x00, 0x0A, 0x00, 0x14}, 11, 0},
  };
  for (const Case& c : cases) {
    int calls = 0;
    uint8_t flag = 0;
    auto in = Request(c.inbuf, c.outSize);
    EXPECT_EQ(GXAdminEncodeGet(in.get(), &flag, Table({{10, 8}, {20, 9}}, &calls)), GXE_NOTAVAILABLE) << c.what;
    EXPECT_EQ(calls, c.expectedCalls) << c.what;
    Bytes out = OutBuf(in.get());
    EXPECT_EQ(out[0] | out[1], 0) << c.what;
  }
}

TEST(AdminCodecTest, StatsWriteOneValuePerId) {
  // A statistics request has no flag byte: the count is followed directly by the ids 20 and 60.
  // The reply is bare four-byte values without count or marks, so 8 bytes are exactly enough for
  // two.
  auto in = Request({0x00, 0x02, 0x00, 0x14, 0x00, 0x3C}, 8);
  ASSERT_EQ(GXAdminEncodeStats(in.get(), Table({{20, 3}, {60, 0x01020304}})), GX_OK);
  EXPECT_EQ(OutBuf(in.get()), (Bytes{0, 0, 0, 3, 1, 2, 3, 4}));

  // No ids is a valid request that writes nothing. Bytes(4) with parentheses means four zero
  // bytes, not one byte of value 4.
  auto none = Request({0x00, 0x00}, 4);
  EXPECT_EQ(GXAdminEncodeStats(none.get(), Table({})), GX_OK);
  EXPECT_EQ(OutBuf(none.get()), Bytes(4));

  EXPECT_EQ(GXAdminEncodeStats(Request({0x00, 0x01, 0x00, 0x5A}, 4).get(), Table({{20, 3}})), GXE_NOTAVAILABLE)
      << "unknown id";
  EXPECT_EQ(GXAdminEncodeStats(Request({0x00, 0x02, 0x00, 0x14}, 8).get(), Table({{20, 3}})), GXE_NOTAVAILABLE)
      << "truncated inbuf";
  // Asking for the same id twice takes two places in the reply, so 8 bytes are needed and 7 are
  // refused.
  EXPECT_EQ(GXAdminEncodeStats(Request({0x00, 0x02, 0x00, 0x14, 0x00, 0x14}, 7).get(), Table({{20, 3}})),
            GXE_NOTAVAILABLE) << "outbuf too small";
}

// --- The sender's side -------------------------------------------------------------

TEST(AdminCodecTest, RequestsWrittenBySendersDecodeOnTheObjectsSide) {
  // One buffer is reused for all three requests, so each writer must replace the old contents and
  // size. The last request is 6 bytes long after one of 17.
  auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  const GXAdminValue values[] = {{10, 5}, {20, -2}};
  ASSERT_EQ(GXAdminWriteSetRequest(inbuf.get(), 1, values), GX_OK);
  // Ties the two sides together: the sender produces the very bytes that the decoding tests take
  // as their input.
  EXPECT_EQ(BytesOf(inbuf.get()), kSetTwo);

  const uint16_t ids[] = {10, 20};
  ASSERT_EQ(GXAdminWriteGetRequest(inbuf.get(), 0, ids), GX_OK);
  auto in = NewList();
  GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
  auto outbuf = NewBuffer(Bytes(1024));
  GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
  uint8_t flag = 0;
  ASSERT_EQ(GXAdminEncodeGet(in.get(), &flag, Table({{10, 7}, {20, -9}})), GX_OK);
  std::vector<int32_t> read;
  // Read through the sender's own pointer. The list refers to this buffer rather than to a copy,
  // so the reply written through the list appears here.
  ASSERT_EQ(GXAdminReadGetReply(outbuf.get(), &read), GX_OK);
  EXPECT_EQ(read, (std::vector<int32_t>{7, -9}));

  ASSERT_EQ(GXAdminWriteStatsRequest(inbuf.get(), ids), GX_OK);
  EXPECT_EQ(BytesOf(inbuf.get()), (Bytes{0, 2, 0, 10, 0, 20}));
  // The reply does not say how many values it holds, so the reader is told to expect 2. The result
  // replaces the earlier contents of read and is not appended to them.
  ASSERT_EQ(GXAdminReadStatsReply(NewBuffer({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).get(), 2, &read), GX_OK);
  EXPECT_EQ(read, (std::vector<int32_t>{1, -1}));
}

// The first case announces 10 bytes where 5 follow. The second has all 4 bytes it announces, but
// values come in groups of 5. The last is too short to hold the two-byte count itself.
TEST(AdminCodecTest, RepliesThatOverstateTheirLengthAreRefused) {
  std::vector<int32_t> read;
  struct Case {
    const char* what;
    Bytes outbuf;
  } cases[] = {
      {"count beyond the buffer", {0x00, 0x0A, '(', 0, 0, 0, 1}},
      {"count not a multiple of 5", {0x00, 0x04, '(', 0, 0, 0}},
      {"missing mark", {0x00, 0x05, 'x', 0, 0, 0, 1}},
      {"no count", {0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(GXAdminReadGetReply(NewBuffer(c.outbuf).get(), &read), GXE_NOTAVAILABLE) << c.what;
  EXPECT_EQ(GXAdminReadStatsReply(NewBuffer({0, 0, 0, 1}).get(), 2, &read), GXE_NOTAVAILABLE);
}

// --- The settings table ---------------------------------------------------------------

namespace fs = std::filesystem;

// The section names must agree with the identity that SetUp gives the engine, "CCS0" and 1. Offset
// is deliberately absent and Limit lies above its maximum. As a raw string, the backslashes stand
// for themselves.
constexpr const char* kConf = R"([SOFTWARE\Brevanta\Application Server\4.0\CCS0\CACHE]
Size = 500
Limit = 999999

[SOFTWARE\Brevanta\Application Server\4.0\CCS0\ENG\1\CACHE]
TTL = 7
)";

// A module's administration class as modules write it: the table does its
// part, the base class the rest.
class CacheAdmin final : public GXAdmin {
 public:
  explicit CacheAdmin(IGXObject* owner) : GXAdmin("Module Cache", "caches", owner, nullptr) {}
  HRESULT ExecuteCmd(unsigned long command, unsigned long flags, IGXValList* in, IGXValList* out,
                     IGXContext* context) override {
    // The table runs before the base class and uses in and context, so the null checks cannot be
    // left to the base. An object whose owner is gone is refused here too.
    if (!in || !out || !context || !Owner()) return GXE_NOTAVAILABLE;
    // A failure must be returned at once: the base class answers GX_OK to commands such as 100 and
    // 110 and would hide that the table refused.
    if (HRESULT hr = settings.Execute(command, flags, in, context); hr != GX_OK) return hr;
    return GXAdmin::ExecuteCmd(command, flags, in, out, context);
  }

  // The table's rows keep the addresses of these members, so they must live as long as settings
  // does. Size, ttl and limit start at 0, which differs from what the tests expect after loading.
  std::atomic<int32_t> size{0}, ttl{0}, limit{0}, offset{0};
  GXAdminSettings settings{"CACHE", {
      // id  name      value     default  min   max
      {10, "Size",   &size,    100,     1,    100000},
      {20, "TTL",    &ttl,     60,      0,    86400},
      {30, "Limit",  &limit,   50,      0,    1000},
      {40, "Offset", &offset,  0,       -100, 100},
  }};
};

class AdminSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "admin_test_XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's
    // writable data.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before anything reads it.
    std::ofstream(m_dir + "/gx.conf") << kConf;
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    // The identity selects the sections that are read, so it and the file have to be set before
    // Load runs below.
    GXSetEngineIdentity("CCS0", 1);
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    m_admin = GXPtr<CacheAdmin>::Adopt(new CacheAdmin(&m_owner));
    m_admin->settings.Load(m_context.get());
  }
  void TearDown() override {
    // The configuration file setting outlives the fixture, so it is reset before the directory it
    // points into is deleted.
    GXGDSSetConfigFile(nullptr);
    fs::remove_all(m_dir);
  }

  // Runs a general command through IGXAdmin::Execute.
  HRESULT Run(int command, IGXValList* in, bool scope = false) {
    // The command is added to the caller's own list. Scope is added only when wanted, since
    // Execute looks at its presence. The output list can be dropped because replies arrive in the
    // "outbuf" of the input.
    GXSetValListInt(in, GXADMIN_GENCMD, command);
    if (scope) GXSetValListInt(in, GXADMIN_SCOPE, 1);
    auto out = NewList();
    return m_admin->Execute(0, in, out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr);
  }
  HRESULT Set(uint8_t flag, std::vector<GXAdminValue> values, bool scope = false) {
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    GXAdminWriteSetRequest(inbuf.get(), flag, values);
    auto in = NewList();
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
    return Run(GXADMIN_CMD_SET, in.get(), scope);
  }
  // Keeps its own pointer to outbuf and reads the reply from there after the command. The result
  // code is optional, for the tests that expect a refusal.
  std::vector<int32_t> Get(uint8_t flag, std::vector<uint16_t> ids, HRESULT* hr = nullptr) {
    auto inbuf = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
    GXAdminWriteGetRequest(inbuf.get(), flag, ids);
    auto outbuf = NewBuffer(Bytes(1024));
    auto in = NewList();
    GXAdminSetBuffer(in.get(), GXADMIN_INBUF, inbuf.get());
    GXAdminSetBuffer(in.get(), GXADMIN_OUTBUF, outbuf.get());
    HRESULT r = Run(GXADMIN_CMD_GET, in.get());
    if (hr) *hr = r;
    std::vector<int32_t> values;
    GXAdminReadGetReply(outbuf.get(), &values);
    return values;
  }
  unsigned long Configured(const char* name, bool instanceOnly) {
    // 12345 is a value no test expects, so a key that was not found makes the comparison fail.
    unsigned long v = 12345;
    if (instanceOnly) GXGDSCurrentGetLong(nullptr, "CACHE", name, &v, 12345);
    else GXGDSCurrentHierGetLong(nullptr, "CACHE", name, &v, 12345, 0, 0x201);
    return v;
  }

  std::string m_dir;
  // Members are destroyed in reverse order, so the administration object is released before its
  // context and its owner.
  Owner m_owner;
  GXPtr<IGXContext> m_context;
  GXPtr<CacheAdmin> m_admin;
};

// A configured value outside its bounds is replaced by the default and not clamped: Limit = 999999
// gives 50, not the maximum of 1000.
TEST_F(AdminSettingsTest, LoadTakesConfiguredValuesAndDefaultsTheRest) {
  EXPECT_EQ(m_admin->size, 500) << "instance key";
  EXPECT_EQ(m_admin->ttl, 7) << "the engine's own key";
  EXPECT_EQ(m_admin->limit, 50) << "out of bounds: the default";
  EXPECT_EQ(m_admin->offset, 0) << "missing: the default";
}

TEST_F(AdminSettingsTest, SetWithFlagOneChangesOnlyTheValuesInUse) {
  ASSERT_EQ(Set(1, {{10, 800}, {40, -5}}), GX_OK);
  EXPECT_EQ(m_admin->size, 800);
  EXPECT_EQ(m_admin->offset, -5);
  EXPECT_EQ(Configured("Size", false), 500u);
  EXPECT_EQ(Get(1, {10, 40}), (std::vector<int32_t>{800, -5}));
  // Offset is not configured, so reading the configuration answers with its default of 0 although
  // -5 is in use.
  EXPECT_EQ(Get(0, {10, 40}), (std::vector<int32_t>{500, 0})) << "flag 0 reads the configuration";
}

TEST_F(AdminSettingsTest, SetWithFlagZeroWritesTheEngineKeyOrWithScopeTheInstanceKey) {
  ASSERT_EQ(Set(0, {{10, 900}}), GX_OK);
  // The instance key still says 500, while the lookup through the hierarchy gives 900: the
  // engine's own key takes precedence over the instance's.
  EXPECT_EQ(Configured("Size", true), 500u);
  EXPECT_EQ(Configured("Size", false), 900u);
  ASSERT_EQ(Set(0, {{40, -7}}, true), GX_OK);
  // The setting is stored as 32 bits, so -7 comes back as 4294967289. The cast to uint32_t matters
  // where unsigned long has 64 bits: converting -7 directly would give a much larger number.
  EXPECT_EQ(Configured("Offset", true), static_cast<uint32_t>(-7));

  // Overwrites both values in use, so the results after the reload must come from the
  // configuration.
  m_admin->size = 1;
  m_admin->offset = 1;
  auto in = NewList();
  // Reload is sent as a specific command, whereas Run sends general ones, so Execute is called
  // directly.
  GXSetValListInt(in.get(), GXADMIN_SPECCMD, GXADMIN_CMD_RELOAD);
  auto out = NewList();
  ASSERT_EQ(m_admin->Execute(0, in.get(), out.get(), nullptr, 0, 0, 0, m_context.get(), nullptr), GX_OK);
  EXPECT_EQ(m_admin->size, 900);
  EXPECT_EQ(m_admin->offset, -7) << "a negative setting survives the configuration";
}

TEST_F(AdminSettingsTest, RefusedEntriesStopTheCommandAndChangeNothingMore) {
  // In each case the first entry is good, the second is refused and the third is good again, which
  // shows both that earlier entries stay applied and that later ones are not reached.
  struct Case {
    const char* what;
    std::vector<GXAdminValue> values;
  } cases[] = {
      {"unknown id", {{10, 700}, {99, 1}, {20, 1}}},
      {"above the bound", {{10, 700}, {20, 86401}, {30, 1}}},
      {"below the bound", {{10, 700}, {40, -101}, {30, 1}}},
  };
  for (const Case& c : cases) {
    // Reset for each case, or the 700 left by the previous one would satisfy the check. The
    // requests use flag 0, so the check also shows that writing the configuration changes the
    // value in use.
    m_admin->size = 500;
    EXPECT_EQ(Set(0, c.values), GXE_NOTAVAILABLE) << c.what;
    EXPECT_EQ(m_admin->size, 700) << c.what << ": the entry before stays set";
    EXPECT_EQ(m_admin->ttl, 7) << c.what;
    EXPECT_EQ(m_admin->limit, 50) << c.what;
  }
  HRESULT hr = GX_OK;
  Get(1, {10, 99}, &hr);
  EXPECT_EQ(hr, GXE_NOTAVAILABLE);
}

}  // namespace
