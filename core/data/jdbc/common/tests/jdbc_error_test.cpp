// The error chain: records read newest first, consumed by reading, copied
// between objects, and filled by GXLogNonDBError with or without a log.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gx/eventlog.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "jdbc/common/jdbc_error.h"

namespace {

// One record as the getters report it. Copying the fixed buffers into strings lets a whole chain
// be compared with a single EXPECT_EQ.
struct Entry {
  std::string message;
  std::string state;
  unsigned long severity;
  unsigned long code;
  bool operator==(const Entry&) const = default;
};
// gtest finds this operator in the namespace of Entry and uses it to print readable values when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.message << ", " << e.state << ", " << e.severity << ", " << e.code << "}";
}

GXPtr<GXJDBCDataError> NewError() { return GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError()); }

// Reads the record at the front without moving past it, so a caller that wants the following one
// must call GetNextError itself. On an empty chain it yields empty texts and zeros.
Entry ReadCurrent(IGXDBError* e) {
  char message[GX_JDBC_ERROR_MESSAGE_SIZE] = {};
  char state[GX_JDBC_ERROR_STATE_SIZE] = {};
  Entry out{};
  EXPECT_EQ(e->GetErrorMessage(nullptr, message, sizeof message), GX_OK);
  EXPECT_EQ(e->GetState(state, sizeof state), GX_OK);
  EXPECT_EQ(e->GetErrorSeverity(&out.severity), GX_OK);
  EXPECT_EQ(e->GetErrorCodeNum(&out.code), GX_OK);
  out.message = message;
  out.state = state;
  return out;
}

unsigned long Count(IGXDBError* e) {
  // Starts at a value other than zero, so a call that wrote nothing could not pass for an empty
  // chain.
  unsigned long n = 99;
  EXPECT_EQ(e->GetErrorCount(&n), GX_OK);
  return n;
}

// Reads the chain to its end, as every reader does, with the counts seen
// before each step.
std::vector<Entry> Walk(IGXDBError* e, std::vector<unsigned long>* counts = nullptr) {
  std::vector<Entry> out;
  // The count is asked for again after each step, so the loop ends only when the object itself
  // reports zero unread records.
  for (unsigned long n = Count(e); n > 0; n = Count(e)) {
    if (counts) counts->push_back(n);
    out.push_back(ReadCurrent(e));
    EXPECT_EQ(e->GetNextError(), GX_OK);
  }
  // The closing count makes this list one longer than the records read: three records give 3, 2,
  // 1, 0.
  if (counts) counts->push_back(Count(e));
  return out;
}

const Entry A{"first", "08001", 2, 17};
// An empty state and a zero code inside a filled record must read back like any other values.
const Entry B{"second", "", 1, 0};
// A negative native code is expected back as its 32-bit pattern. -904 becomes 4294966392, and
// going through uint32_t keeps it from being sign-extended where unsigned long has 64 bits.
const Entry C{"third", "HY000", 2, static_cast<uint32_t>(-904)};

void Add(GXJDBCDataError* e, const Entry& x) {
  // The conversion to int turns 4294966392 back into -904, the signed form that SetNextError
  // takes.
  e->SetNextError(x.severity, x.state.c_str(), x.message.c_str(), static_cast<int>(x.code));
}

TEST(JDBCDataError, AFreshObjectAnswersEmpty) {
  GXPtr<GXJDBCDataError> e = NewError();
  EXPECT_EQ(Count(e.get()), 0u);
  EXPECT_EQ(ReadCurrent(e.get()), (Entry{"", "", 0, 0}));
  // Filled beforehand, so the empty result below proves that the getter wrote a terminator.
  char text[8] = "x";
  EXPECT_EQ(e->GetErrorCode(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(e->GetErrorFacility(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "DAE");
  EXPECT_EQ(e->GetReasonCode(), GX_JDBC_REASON_NONE);
  EXPECT_EQ(e->GetNextError(), GX_OK) << "nothing to move past";
  // The count is unsigned; a step past the end that still subtracted one would show up here as a
  // huge number.
  EXPECT_EQ(Count(e.get()), 0u);
}

TEST(JDBCDataError, TheChainReadsNewestFirstAndReadingConsumesIt) {
  struct Step {
    std::string name;
    std::vector<Entry> add;  // added before the walk
    bool clearFirst;
    std::vector<Entry> read;
    std::vector<unsigned long> counts;
  };
  // One object through all steps: each builds on what the steps before left.
  const Step steps[] = {
      {"A, B, C read back C, B, A", {A, B, C}, false, {C, B, A}, {3, 2, 1, 0}},
      {"a walked chain reads nothing more", {}, false, {}, {0}},
      {"D after a full walk stands alone", {C}, false, {C}, {1, 0}},
      {"Clear empties an unread chain", {A, B}, true, {}, {0}},
      {"the object is usable after Clear", {B}, false, {B}, {1, 0}},
  };
  GXPtr<GXJDBCDataError> e = NewError();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (const Entry& x : s.add) Add(e.get(), x);
    // Clear runs after the records are added, so it has two unread ones to drop in the step that
    // uses it.
    if (s.clearFirst) {
      EXPECT_EQ(e->Clear(), GX_OK);
    }
    std::vector<unsigned long> counts;
    EXPECT_EQ(Walk(e.get(), &counts), s.read);
    EXPECT_EQ(counts, s.counts);
  }
}

TEST(JDBCDataError, AnErrorAddedMidWalkStandsInFrontOfTheUnreadOnes) {
  GXPtr<GXJDBCDataError> e = NewError();
  Add(e.get(), A);
  Add(e.get(), B);
  e->GetNextError();  // B read
  // Only A is unread at this point. C goes in front of it, and B must not come back.
  Add(e.get(), C);
  EXPECT_EQ(Walk(e.get()), (std::vector<Entry>{C, A}));
}

TEST(JDBCDataError, SaveCopiesTheSourceOldestFirstAndConsumesIt) {
  GXPtr<GXJDBCDataError> source = NewError();
  for (const Entry& x : {A, B, C}) Add(source.get(), x);
  GXPtr<GXJDBCDataError> target = NewError();
  // The source reads C, B, A, and each record goes to the front of the target in that order. A
  // arrives last, so the target reads A, B, C, the reverse of the source.
  GXSaveJDBCError(source.get(), target.get());
  EXPECT_EQ(Count(source.get()), 0u);
  EXPECT_EQ(Walk(target.get()), (std::vector<Entry>{A, B, C}));

  // The target is not cleared first; a null target only consumes the source.
  Add(source.get(), A);
  Add(target.get(), B);
  // B is already waiting in the target, so the copied A is read before it.
  GXSaveJDBCError(source.get(), target.get());
  EXPECT_EQ(Walk(target.get()), (std::vector<Entry>{A, B}));
  Add(source.get(), C);
  GXSaveJDBCError(source.get(), nullptr);
  EXPECT_EQ(Count(source.get()), 0u);
  GXSaveJDBCError(nullptr, target.get());
}

TEST(JDBCDataError, TextsAreCutToTheirLimitsAndToTheCallersBuffer) {
  GXPtr<GXJDBCDataError> e = NewError();
  const std::string longMessage(1000, 'm');
  e->SetNextError(2, "ABCDEFGHIJKLMNOP", longMessage.c_str(), 1);
  // Added second and therefore read first; the long record is reached only after the GetNextError
  // below.
  e->SetNextError(1, nullptr, nullptr, 0);
  EXPECT_EQ(ReadCurrent(e.get()), (Entry{"", "", 1, 0})) << "null texts are empty";
  e->GetNextError();
  Entry kept = ReadCurrent(e.get());
  // One byte of the limit goes to the terminator, so one character less than the size survives out
  // of the 1000.
  EXPECT_EQ(kept.message, std::string(GX_JDBC_ERROR_MESSAGE_SIZE - 1, 'm'));
  EXPECT_EQ(kept.state, "ABCDEFGHIJ");

  // The caller's buffer: a byte past its end stays as it was.
  struct Case {
    // The size counts the terminator: 5 leaves room for four letters, and 1 gives an empty string.
    unsigned long size;
    std::string expected;
  };
  for (const Case& c : {Case{1, ""}, Case{2, "m"}, Case{5, "mmmm"}}) {
    char buffer[8];
    // The filler makes an overrun visible. With size 5 the getter may write indexes 0 to 4, and
    // index 5 must still hold the mark.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(e->GetErrorMessage(nullptr, buffer, c.size), GX_OK);
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(buffer[c.size], '#');
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(e->GetState(buffer, c.size), GX_OK);
    EXPECT_EQ(std::string(buffer), std::string("ABCDEFGHIJ").substr(0, c.size - 1));
    EXPECT_EQ(buffer[c.size], '#');
  }
  char facility[3];
  EXPECT_EQ(e->GetErrorFacility(facility, sizeof facility), GX_OK);
  EXPECT_STREQ(facility, "DA");
}

TEST(JDBCDataError, NullPointersAndEmptyBuffersAreRefused) {
  GXPtr<GXJDBCDataError> e = NewError();
  // With a record present, the refusals below can only come from the arguments and not from an
  // empty chain.
  Add(e.get(), A);
  char buffer[4] = "abc";
  EXPECT_EQ(e->GetErrorCode(nullptr, 4), GXE_POINTER);
  EXPECT_EQ(e->GetErrorCode(buffer, 0), GXE_POINTER);
  EXPECT_EQ(e->GetErrorMessage(nullptr, nullptr, 4), GXE_POINTER);
  EXPECT_EQ(e->GetErrorMessage(nullptr, buffer, 0), GXE_POINTER);
  EXPECT_EQ(e->GetErrorFacility(buffer, 0), GXE_POINTER);
  EXPECT_EQ(e->GetState(nullptr, 4), GXE_POINTER);
  EXPECT_EQ(e->GetState(buffer, 0), GXE_POINTER);
  EXPECT_STREQ(buffer, "abc") << "nothing written";
  EXPECT_EQ(e->GetErrorCodeNum(nullptr), GXE_POINTER);
  EXPECT_EQ(e->GetErrorSeverity(nullptr), GXE_POINTER);
  EXPECT_EQ(e->GetErrorCount(nullptr), GXE_POINTER);
  EXPECT_EQ(e->QueryInterface(IID_IGXDBError, nullptr), GXE_POINTER);
}

TEST(JDBCDataError, AnswersItsInterfaces) {
  GXPtr<GXJDBCDataError> e = NewError();
  for (const GUID* iid : {&IID_IGXDBError, &IID_IGXError, &IID_IGXObject, &IID_IUnknown}) {
    void* out = nullptr;
    EXPECT_EQ(e->QueryInterface(*iid, &out), GX_OK);
    // The pointer travels as void*, so it has to be exactly the address that a caller gets by
    // casting to the interface.
    EXPECT_EQ(out, static_cast<IGXDBError*>(e.get()));
    // A successful query adds a reference that the caller must give back; without this the object
    // would outlive its GXPtr.
    e->Release();
  }
  // Points at itself to start out non-null, which shows that a refused query clears the output.
  void* out = &out;
  EXPECT_EQ(e->QueryInterface(IID_IGXDBStream, &out), GXE_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // The old-style setters change nothing.
  e->SetCode(5);
  e->SetCode("5", 1);
  e->SetMessage("text", 4);
  EXPECT_EQ(Count(e.get()), 0u);
}

TEST(JDBCDataError, AnUnreadChainKeepsItsNewestErrors) {
  GXPtr<GXJDBCDataError> e = NewError();
  for (unsigned long i = 0; i < GX_JDBC_ERROR_CHAIN_MAX + 10; ++i)
    e->SetNextError(1, nullptr, std::to_string(i).c_str(), static_cast<int>(i));
  EXPECT_EQ(Count(e.get()), GX_JDBC_ERROR_CHAIN_MAX);
  // The loop ends at i = GX_JDBC_ERROR_CHAIN_MAX + 9, so that is the newest code. The survivors
  // run from there down to 10.
  EXPECT_EQ(ReadCurrent(e.get()).code, GX_JDBC_ERROR_CHAIN_MAX + 9);
  std::vector<Entry> all = Walk(e.get());
  // Stops the test on a wrong size, because back() on an empty vector is undefined.
  ASSERT_EQ(all.size(), GX_JDBC_ERROR_CHAIN_MAX);
  EXPECT_EQ(all.back().message, "10") << "the oldest ten were dropped";
}

// A message database file in a temporary directory.
class LogNonDBErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = ::testing::TempDir() + "dbcommon_msg";
    std::filesystem::create_directories(m_dir);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before GXLoadMsgDB reads it. A tab separates the id from the text.
    std::ofstream(m_dir + "/dbcommontest.msg") << "0x80160070\tNo %s for %d rows\n"
                                               << "0x80160071\tText with %s inside\n";
    GXSetMsgDBDir(m_dir.c_str());
    ASSERT_EQ(GXLoadMsgDB(nullptr, "dbcommontest", 0, m_db.put()), GX_OK);
    m_log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  }
  void TearDown() override {
    // The fixture drops its own reference before the database is unloaded by name.
    m_db.reset();
    GXUnloadMsgDB(nullptr, "dbcommontest");
    GXSetMsgDBDir(nullptr);
  }

  std::string m_dir;
  GXPtr<IGXMsgDB> m_db;
  GXPtr<GXEventLogCapture> m_log;
};

TEST_F(LogNonDBErrorTest, LogsTheMessageAndAppendsItsText) {
  struct Case {
    unsigned long kind;
    long level;
  };
  for (const Case& c : {Case{2, GX_SEV_ERROR}, Case{1, GX_SEV_WARNING}}) {
    m_log->Clear();
    GXPtr<GXJDBCDataError> e = NewError();
    // The arguments after the severity come as pairs of a kind and a value, closed by
    // GX_MSGARG_END. The L suffix matters, since a variadic call does not convert a plain int to
    // long.
    GXLogNonDBError(m_log.get(), m_db.get(), e.get(), 0x80160070, c.kind, GX_MSGARG_STRING, "cursor",
                    GX_MSGARG_NUMBER, 12L, GX_MSGARG_END);
    std::vector<GXLogRecord> records = m_log->RecordsOf(0x80160070);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].severity, c.level);
    EXPECT_EQ(records[0].text, "No cursor for 12 rows");
    // The record carries the severity that was passed in and the same text as the log. The message
    // id does not become its code, which stays 0.
    EXPECT_EQ(Walk(e.get()), (std::vector<Entry>{{"No cursor for 12 rows", "", c.kind, 0}}));
  }
}

TEST_F(LogNonDBErrorTest, ATextArgumentIsNeverAFormat) {
  GXPtr<GXJDBCDataError> e = NewError();
  // The argument contains conversion marks of its own. They must come back unchanged, which shows
  // that the finished text is not formatted a second time.
  GXLogNonDBError(m_log.get(), m_db.get(), e.get(), 0x80160071, 2, GX_MSGARG_STRING, "%s%n%s", GX_MSGARG_END);
  EXPECT_EQ(ReadCurrent(e.get()).message, "Text with %s%n%s inside");
  EXPECT_EQ(m_log->RecordsOf(0x80160071).at(0).text, "Text with %s%n%s inside");
}

TEST_F(LogNonDBErrorTest, WithoutALogOrADatabaseOnlyTheIdIsRecorded) {
  struct Case {
    bool log;
    bool db;
  };
  // The three combinations with at least one part absent; the tests above cover both present.
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
    m_log->Clear();
    GXPtr<GXJDBCDataError> e = NewError();
    GXLogNonDBError(c.log ? m_log.get() : nullptr, c.db ? m_db.get() : nullptr, e.get(), 0x80160070, 2,
                    GX_MSGARG_STRING, "x", GX_MSGARG_END);
    // The id is printed as a signed 32-bit number: 0x80160070 is 2148925552, and less 4294967296
    // that is -2146041744.
    EXPECT_EQ(Walk(e.get()),
              (std::vector<Entry>{{"Message Id = -2146041744, message text can not be printed .", "", 2, 0}}));
    // Even the case that has a log but no database leaves the log empty.
    EXPECT_EQ(m_log->Count(), 0u);
  }
  GXLogNonDBError(nullptr, nullptr, nullptr, 1, 1, GX_MSGARG_END);  // nothing to do, nothing breaks
  GXLogNonDBError(m_log.get(), m_db.get(), nullptr, 0x80160070, 1, GX_MSGARG_STRING, "x", GX_MSGARG_END);
  EXPECT_EQ(m_log->Count(), 1u) << "logged without an error object";
}

}  // namespace
