// The statement natives on a recording fake of a callable statement: how
// Java numbers are narrowed on the way in and widened on the way out, what
// a failed getter gives Java, lengths past an array refused before the call,
// and every reference the natives take given back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/data2.h"
#include "gx/iids.h"
#include "gxjb_test_vm.h"
#include "fake_result_set.h"
#include "recording_fake.h"

namespace {

using jbdata2test::N;

using Outs = jbdata2test::FakeOuts;

// Checks how the statement and result set natives carry values between Java and the database
// interfaces. A test calls a native by name and signature on a Java wrapper; the native reaches
// FakeCallable or FakeResultSet, which records the arguments and writes the scripted outs, and the
// test compares both ends. The Shape fixture owns both fakes and the one wrapper in use, which
// starts on the callable statement and can be moved to the result set with Use. Outs and script
// must be set before the call they are meant for. At the end the wrapper is cleared first, and
// only then are the reference counts compared with 1.
class FakeCallable final : public IGXDBCallableStatement, public RecordingFake {
 public:
  // Clears the out pointer before looking at the id, so a refusal leaves null and takes no
  // reference.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    // All five ids, from the base interface up to the callable statement, get the same pointer, so
    // one fake can serve wherever a plain, prepared or callable statement is asked for.
    if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXDBStatement && iid != IID_IGXDBPreparedStatement &&
        iid != IID_IGXDBCallableStatement)
      return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXDBCallableStatement*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  // Nothing is deleted when the count falls; the fixture holds the object and compares the count
  // in TearDown.
  unsigned long Release() override { return --refs; }

  // Gives a null result set even when it answers success, so the Java side has nothing to wrap and
  // the test expects null from it.
  HRESULT ExecuteQuery(const char* sql, IGXDBResultSet** out) override {
    *out = nullptr;
    return Record("ExecuteQuery", {sql ? sql : "null"});
  }
  // The comma form used here and below assigns the out value first and then returns what Record
  // gives. Assignment binds tighter than the comma, so *n becomes 3 and the 3 is not what is
  // returned.
  HRESULT ExecuteUpdate(const char* sql, unsigned long* n) override { return *n = 3, Record("ExecuteUpdate", {sql ? sql : "null"}); }
  HRESULT Close() override { return Record("Close"); }
  HRESULT GetMaxFieldSize(unsigned long* o) override { return *o = 0, Record("GetMaxFieldSize"); }
  // Records the name alone, as do the other operations with unnamed parameters; a test can see
  // that the call came but not what it carried.
  HRESULT SetMaxFieldSize(unsigned long) override { return Record("SetMaxFieldSize"); }
  HRESULT GetMaxRows(int* o) override { return *o = 0, Record("GetMaxRows"); }
  HRESULT SetMaxRows(int) override { return Record("SetMaxRows"); }
  HRESULT SetEscapeProcessing(char on) override { return Record("SetEscapeProcessing", {N(on)}); }
  HRESULT GetQueryTimeout(unsigned long* o) override { return *o = 0, Record("GetQueryTimeout"); }
  HRESULT SetQueryTimeout(unsigned long) override { return Record("SetQueryTimeout"); }
  HRESULT Cancel() override { return Record("Cancel"); }
  HRESULT ClearWarnings() override { return Record("ClearWarnings"); }
  HRESULT SetCursorName(const char*) override { return Record("SetCursorName"); }
  HRESULT Execute(const char*, char* o) override { return *o = 0, Record("Execute"); }
  HRESULT GetResultSet(IGXDBResultSet** o) override { return *o = nullptr, Record("GetResultSet"); }
  HRESULT GetUpdateCount(unsigned long* o) override { return *o = 0, Record("GetUpdateCount"); }
  HRESULT GetMoreResults(char* o) override { return *o = 0, Record("GetMoreResults"); }
  HRESULT AddBatch(const char*) override { return Record("AddBatch"); }
  HRESULT ClearBatch() override { return Record("ClearBatch"); }
  HRESULT ExecuteBatch(IGXValList** o) override { return *o = nullptr, Record("ExecuteBatch"); }
  HRESULT SetFetchDirection(int) override { return Record("SetFetchDirection"); }
  HRESULT GetFetchDirection(int* o) override { return *o = 0, Record("GetFetchDirection"); }
  HRESULT SetFetchSize(int) override { return Record("SetFetchSize"); }
  HRESULT GetFetchSize(int* o) override { return *o = 0, Record("GetFetchSize"); }
  HRESULT GetResultSetConcurrency(int* o) override { return *o = 0, Record("GetResultSetConcurrency"); }
  HRESULT GetResultSetType(int* o) override { return *o = 0, Record("GetResultSetType"); }

  HRESULT SetNull(unsigned long p, unsigned long t) override { return Record("SetNull", {N(p), N(t)}); }
  HRESULT SetBoolean(unsigned long p, char v) override { return Record("SetBoolean", {N(p), N(v)}); }
  // The value arrives unsigned: a Java byte of -56 has the bits of 256 - 56 and is recorded as
  // "200".
  HRESULT SetByte(unsigned long p, unsigned char v) override { return Record("SetByte", {N(p), N(v)}); }
  HRESULT SetShort(unsigned long p, unsigned short v) override { return Record("SetShort", {N(p), N(v)}); }
  // Printed straight from the unsigned long, not through N, which takes a signed long. The test
  // expects "4294967295" for -1, which means the 32 bits were widened with zeros and not with the
  // sign.
  HRESULT SetInt(unsigned long p, unsigned long v) override { return Record("SetInt", {N(p), std::to_string(v)}); }
  HRESULT SetLong(unsigned long p, long v) override { return Record("SetLong", {N(p), N(v)}); }
  HRESULT SetFloat(unsigned long p, float v) override { return Record("SetFloat", {N(p), std::to_string(v)}); }
  HRESULT SetDouble(unsigned long p, double v) override { return Record("SetDouble", {N(p), std::to_string(v)}); }
  HRESULT SetString(unsigned long p, const char* v) override { return Record("SetString", {N(p), v ? v : "null"}); }
  // Takes exactly n bytes as text, so no terminator is needed and zero bytes inside are kept. The
  // length is recorded on its own as well, which shows a wrong count even if the bytes look right.
  HRESULT SetBytes(unsigned long p, const unsigned char* b, unsigned long n) override {
    return Record("SetBytes", {N(p), b ? std::string(reinterpret_cast<const char*>(b), n) : "null", std::to_string(n)});
  }
  // The fields are turned into text during the call, so the record does not depend on the pointer
  // afterwards. Months and days are not padded: 29 February 2024 becomes "2024-2-29".
  HRESULT SetDate(unsigned long p, tagGXDate* d) override {
    return Record("SetDate", {N(p), d ? N(d->year) + "-" + N(d->month) + "-" + N(d->day) : "null"});
  }
  HRESULT SetTime(unsigned long p, tagGXTime* t) override { return Record("SetTime", {N(p), t ? "time" : "null"}); }
  HRESULT SetTimestamp(unsigned long p, tagGXTimestamp* t) override {
    return Record("SetTimestamp", {N(p), t ? "timestamp" : "null"});
  }
  HRESULT SetAsciiStream(unsigned long, unsigned long) override { return Record("SetAsciiStream"); }
  HRESULT SetBinaryStream(unsigned long, unsigned long) override { return Record("SetBinaryStream"); }
  HRESULT ClearParameters() override { return Record("ClearParameters"); }
  HRESULT GetBlobColumn(unsigned long* o) override { return *o = 0, Record("GetBlobColumn"); }
  // A length of zero or less takes no bytes, since a negative one would become a huge count in the
  // string's constructor; the recorded number keeps its sign.
  HRESULT UpdateBlobPiece(const unsigned char* b, int n) override {
    return Record("UpdateBlobPiece", {b ? std::string(reinterpret_cast<const char*>(b), n > 0 ? n : 0) : "null", N(n)});
  }

  HRESULT RegisterOutParameter(unsigned long, unsigned long, unsigned long) override { return Record("RegisterOutParameter"); }
  HRESULT WasNull(char* o) override { return *o = outs.flag, Record("WasNull"); }
  HRESULT GetString(unsigned long p, char* b, unsigned long n) override {
    // Zeros fill the buffer after the text, so n must not be larger than the memory behind b.
    std::strncpy(b, "text", n);
    return Record("GetString", {N(p), std::to_string(n)});
  }
  HRESULT GetBoolean(unsigned long p, char* o) override { return *o = outs.flag, Record("GetBoolean", {N(p)}); }
  HRESULT GetByte(unsigned long p, unsigned char* o) override { return *o = outs.byte, Record("GetByte", {N(p)}); }
  HRESULT GetShort(unsigned long p, short* o) override { return *o = outs.shortValue, Record("GetShort", {N(p)}); }
  HRESULT GetInt(unsigned long p, unsigned long* o) override { return *o = 0, Record("GetInt", {N(p)}); }
  HRESULT GetLong(unsigned long p, long* o) override { return *o = outs.longValue, Record("GetLong", {N(p)}); }
  HRESULT GetFloat(unsigned long p, float* o) override { return *o = outs.floatValue, Record("GetFloat", {N(p)}); }
  HRESULT GetDouble(unsigned long p, double* o) override { return *o = outs.doubleValue, Record("GetDouble", {N(p)}); }
  HRESULT GetBytes(unsigned long p, IGXBuffer** o) override { return *o = nullptr, Record("GetBytes", {N(p)}); }
  // Unlike the time getters below, this one writes a scripted value, which lets a test follow a
  // real date to Java and check that a failure hides it.
  HRESULT GetDate(unsigned long p, tagGXDate* o) override { return *o = outs.date, Record("GetDate", {N(p)}); }
  HRESULT GetTime(unsigned long p, tagGXTime* o) override { return *o = tagGXTime{}, Record("GetTime", {N(p)}); }
  HRESULT GetTimestamp(unsigned long p, tagGXTimestamp* o) override {
    return *o = tagGXTimestamp{}, Record("GetTimestamp", {N(p)});
  }

  // The first reference is the fixture's own; whatever wrappers and natives add must be gone again
  // by TearDown.
  std::atomic<long> refs{1};
  Outs outs;
};

// Each test gets a new fixture, so calls, scripts and outs do not carry over from one test to the
// next.
class Shape : public BridgeTest {
 protected:
  void SetUp() override {
    // The base comes first because Use already needs the Java environment.
    BridgeTest::SetUp();
    Use("com/tavoware/data2/JDBCCallableStatement", static_cast<IGXDBCallableStatement*>(&fake));
  }
  // The Java object the calls go to: a new wrapper of the class around p.
  void Use(const char* cls, IUnknown* p) {
    // The former wrapper has to go first; overwriting m_call would lose the only handle through
    // which its reference on the fake can be given back.
    Drop();
    // A global reference keeps the wrapper alive from SetUp through the test body to Drop,
    // whatever happens to local references in between.
    m_call = Env()->NewGlobalRef(GXJvmRef(GXJavaConstructorCOM(cls, p)));
    ASSERT_NE(m_call, nullptr);
    // Taken again for each wrapper, because M looks up methods on this class and ids of one class
    // must not be used on an object of another.
    m_class = Env()->GetObjectClass(m_call);
  }
  void Drop() {
    // Makes a second call harmless, which matters as both Use and TearDown call this without
    // knowing whether a wrapper exists.
    if (!m_call) return;
    // Clearing by hand gives the native reference back at once; waiting for the garbage collector
    // would leave the count above 1 when TearDown looks. It must come before the global reference
    // is deleted, since the call needs the object.
    execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(m_call), "COMClear", "()I");
    Env()->DeleteGlobalRef(m_call);
    m_call = nullptr;
  }
  void TearDown() override {
    // The order is fixed: drop the wrapper while the Java environment is still up, then compare
    // the counts, then let the base tear down.
    Drop();
    EXPECT_EQ(fake.refs, 1) << "every reference given back";
    // Checked in every test; where the result set was never wrapped the count has simply stayed at
    // 1.
    EXPECT_EQ(rs.refs, 1) << "every reference given back";
    BridgeTest::TearDown();
  }
  // A wrong name or signature is reported here with both texts, since JNI itself answers only with
  // a null id and a pending exception.
  jmethodID M(const char* name, const char* sig) {
    jmethodID m = Env()->GetMethodID(m_class, name, sig);
    EXPECT_NE(m, nullptr) << name << sig;
    return m;
  }
  // Calls of the natives, each followed by the exception check JNI wants.
  template <class R, class... A>
  R Call(R (JNIEnv::*call)(jobject, jmethodID, ...), const char* name, const char* sig, A... a) {
    const jmethodID m = M(name, sig);
    // The arguments pass through C varargs, where nothing converts them to the Java signature. A
    // caller must give the right width itself, such as jlong{1} << 40 for J; bytes and shorts are
    // promoted to int, as JNI expects.
    R r = (Env()->*call)(m_call, m, a...);
    // Looked at right after the call, because most JNI functions must not be called while an
    // exception is pending.
    EXPECT_FALSE(Env()->ExceptionCheck()) << name;
    return r;
  }
  template <class... A>
  jint Int(const char* name, const char* sig, A... a) {
    // For natives with an int result, which for the setters is the operation's code: 0 on success,
    // or the failure code cast to jint.
    return Call(&JNIEnv::CallIntMethod, name, sig, a...);
  }
  std::vector<std::string> Args(const std::string& op) {
    // The callable statement is asked first and the result set only if it has no such call. For a
    // name both share, such as GetString, a call on the callable statement would hide one on the
    // result set.
    auto calls = fake.CallsOf(op);
    if (calls.empty()) calls = rs.CallsOf(op);
    // Gives the latest call, so a test can repeat an operation and check each time. The marker
    // text makes a missing call fail as a readable mismatch instead of reading the back of an
    // empty list.
    return calls.empty() ? std::vector<std::string>{"(not called)"} : calls.back().args;
  }

  FakeCallable fake;
  jbdata2test::FakeResultSet rs;
  jobject m_call = nullptr;
  jclass m_class = nullptr;
};

TEST_F(Shape, NumbersNarrowedOnTheWayIn) {
  JNIEnv* env = Env();
  jbyteArray bytes = env->NewByteArray(4);
  const jbyte data[] = {'a', 'b', 'c', 'd'};
  env->SetByteArrayRegion(bytes, 0, 4, data);
  EXPECT_EQ(Int("setBytenative", "(IB)I", 1, static_cast<jbyte>(-56)), 0);
  EXPECT_EQ(Args("SetByte"), (std::vector<std::string>{"1", "200"}));
  EXPECT_EQ(Int("setShortnative", "(IS)I", 2, static_cast<jshort>(-2)), 0);
  EXPECT_EQ(Args("SetShort"), (std::vector<std::string>{"2", "65534"}));
  EXPECT_EQ(Int("setBooleannative", "(IZ)I", 3, JNI_TRUE), 0);
  EXPECT_EQ(Args("SetBoolean"), (std::vector<std::string>{"3", "1"}));
  // 2^40 does not fit in 32 bits, so a value cut on the way would arrive as 0 and not as
  // 1099511627776.
  EXPECT_EQ(Int("setLongnative", "(IJ)I", 4, jlong{1} << 40), 0);
  EXPECT_EQ(Args("SetLong"), (std::vector<std::string>{"4", "1099511627776"}));
  EXPECT_EQ(Int("setIntnative", "(II)I", 5, -1), 0);
  EXPECT_EQ(Args("SetInt"), (std::vector<std::string>{"5", "4294967295"}));

  // A length within the array reaches the operation; one past it, or
  // negative, is refused before the call.
  EXPECT_EQ(Int("setBytesnative", "(I[BI)I", 6, bytes, 3), 0);
  // Three of the four bytes arrive, which shows that the length argument decides and not the
  // array's own size.
  EXPECT_EQ(Args("SetBytes"), (std::vector<std::string>{"6", "abc", "3"}));
  // A length equal to the array's is the largest one accepted; 5 is refused further down.
  EXPECT_EQ(Int("updateBlobPiecenative", "([BI)I", bytes, 4), 0);
  EXPECT_EQ(Args("UpdateBlobPiece"), (std::vector<std::string>{"abcd", "4"}));
  // Taken after the accepted calls and before the refused ones, so that a single call slipping
  // through changes the size.
  const size_t before = fake.calls.size();
  EXPECT_EQ(Int("setBytesnative", "(I[BI)I", 6, bytes, 5), static_cast<jint>(GXE_NOTAVAILABLE));
  // A null array has no bytes to offer, so even a length of 1 is too long.
  EXPECT_EQ(Int("setBytesnative", "(I[BI)I", 6, nullptr, 1), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Int("updateBlobPiecenative", "([BI)I", bytes, 5), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Int("updateBlobPiecenative", "([BI)I", bytes, -1), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(fake.calls.size(), before) << "no call made";
  // A date is copied in; a null one passes a null pointer.
  jobject day = env->AllocObject(env->FindClass("com/tavoware/types/GXDate"));
  jclass dayClass = env->GetObjectClass(day);
  // AllocObject runs no constructor and leaves the fields at zero, so each part of the date is set
  // by hand.
  env->SetIntField(day, env->GetFieldID(dayClass, "year", "I"), 2024);
  env->SetIntField(day, env->GetFieldID(dayClass, "month", "I"), 2);
  env->SetIntField(day, env->GetFieldID(dayClass, "day", "I"), 29);
  EXPECT_EQ(Int("setDatenative", "(ILcom/tavoware/types/GXDate;)I", 7, day), 0);
  EXPECT_EQ(Args("SetDate"), (std::vector<std::string>{"7", "2024-2-29"}));
  EXPECT_EQ(Int("setDatenative", "(ILcom/tavoware/types/GXDate;)I", 7, nullptr), 0);
  // Args reads the latest call, so this is the second SetDate. "null" shows that no pointer
  // arrived; an empty date would have been recorded as "0-0-0".
  EXPECT_EQ(Args("SetDate"), (std::vector<std::string>{"7", "null"}));
}

TEST_F(Shape, GettersWidenTheJavaWayAndAnswerZeroOnFailure) {
  JNIEnv* env = Env();
  // Holds what the fake writes, the code it answers, and then the values Java should see, in the
  // order the getters are called below.
  struct Case {
    const char* what;
    Outs outs;
    HRESULT hr;
    jbyte byte;
    jshort shortValue;
    jboolean flag;
    jlong longValue;
    jfloat floatValue;
    jdouble doubleValue;
  };
  // In the first row 200 does not fit a signed byte and reads as 200 - 256 = -56; in the second
  // 255 reads as -1 and the flag of 2 must become JNI_TRUE. The last row writes nonzero values
  // with a failing code, so a zero in Java can only come from the native dropping them.
  const Case cases[] = {
      {"200 as a byte", {200, 0x7FFF, 1, 5, 1.5f, 2.5}, GX_OK, -56, 0x7FFF, JNI_TRUE, 5, 1.5f, 2.5},
      {"255, -2 and a flag of 2", {255, -2, 2, jlong{1} << 40, -0.25f, -8}, GX_OK, -1, -2, JNI_TRUE, jlong{1} << 40,
       -0.25f, -8},
      {"failing getters write, Java sees 0", {7, 9, 1, 11, 1.5f, 2.5}, GXE_POINTER, 0, 0, JNI_FALSE, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the whole struct, so nothing written for the previous case is left.
    fake.outs = c.outs;
    for (const char* op : {"GetByte", "GetShort", "GetBoolean", "GetLong", "GetFloat", "GetDouble", "GetDate"})
      fake.script[op] = c.hr;
    EXPECT_EQ(Call(&JNIEnv::CallByteMethod, "getBytenative", "(I)B", 1), c.byte);
    EXPECT_EQ(Call(&JNIEnv::CallShortMethod, "getShortnative", "(I)S", 1), c.shortValue);
    // Compared with JNI_TRUE itself, so a flag of 2 passed on unchanged would fail here.
    EXPECT_EQ(Call(&JNIEnv::CallBooleanMethod, "getBooleannative", "(I)Z", 1), c.flag);
    EXPECT_EQ(Call(&JNIEnv::CallLongMethod, "getLongnative", "(I)J", 1), c.longValue);
    // The scripted fractions, 1.5 and -0.25, are exact in binary, which is why a plain equality is
    // enough for float and double.
    EXPECT_EQ(Call(&JNIEnv::CallFloatMethod, "getFloatnative", "(I)F", 1), c.floatValue);
    EXPECT_EQ(Call(&JNIEnv::CallDoubleMethod, "getDoublenative", "(I)D", 1), c.doubleValue);
  }
  // The date getter: a record on success, null on failure.
  fake.outs.date = tagGXDate{2024, 2, 29};
  // The last case of the loop left a failing code for GetDate, so success has to be set again
  // before the call.
  fake.script["GetDate"] = GX_OK;
  jobject date = Call(&JNIEnv::CallObjectMethod, "getDatenative", "(I)Lcom/tavoware/types/GXDate;", 2);
  // Stops the test on null, as the field reads below need a real object.
  ASSERT_NE(date, nullptr);
  jclass dateClass = env->GetObjectClass(date);
  EXPECT_EQ(env->GetIntField(date, env->GetFieldID(dateClass, "year", "I")), 2024);
  EXPECT_EQ(env->GetIntField(date, env->GetFieldID(dateClass, "day", "I")), 29);
  fake.script["GetDate"] = GXE_POINTER;
  // The scripted date is still in place, so the null here comes from the failing code and not from
  // an empty date.
  EXPECT_EQ(Call(&JNIEnv::CallObjectMethod, "getDatenative", "(I)Lcom/tavoware/types/GXDate;", 2), nullptr);
  // The string getter's buffer is 2000 bytes.
  auto text = static_cast<jstring>(Call(&JNIEnv::CallObjectMethod, "getStringnative", "(I)Ljava/lang/String;", 3));
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(text)), "text");
  EXPECT_EQ(Args("GetString"), (std::vector<std::string>{"3", "2000"}));
  // A plain statement's query of null SQL passes the null on.
  EXPECT_EQ(Call(&JNIEnv::CallObjectMethod, "executeQuerynative", "(Ljava/lang/String;)Lcom/tavoware/data2/JDBCResultSet;",
                                  nullptr),
            nullptr);
  // The null result above would look the same if no call had been made; the record proves that the
  // operation was reached with a null pointer and not an empty text.
  EXPECT_EQ(Args("ExecuteQuery"), (std::vector<std::string>{"null"}));
}

// The result set's own forms: UpdateBytes gets a copy of the array with a
// zero byte after it (no length crosses), SetBuffer a zero flag, UpdateShort
// a signed short; a byte of 255 reads -1, a long all its 64 bits.
TEST_F(Shape, ResultSetBytesFlagAndWidths) {
  // Clears and drops the callable statement's wrapper from SetUp, so the natives below go to the
  // result set.
  Use("com/tavoware/data2/JDBCResultSet", static_cast<IGXDBResultSet*>(&rs));
  JNIEnv* env = Env();
  jbyteArray bytes = env->NewByteArray(4);
  const jbyte data[] = {'a', 'b', 'c', 'd'};
  env->SetByteArrayRegion(bytes, 0, 4, data);
  EXPECT_EQ(Int("updateBytesnative", "(I[B)I", 1, bytes), 0);
  // The digits are 61 62 63 64 for "abcd", then 00 for the byte added after the copy.
  EXPECT_EQ(Args("UpdateBytes"), (std::vector<std::string>{"1", "6162636400"}));
  EXPECT_EQ(Int("setBuffernative", "([B)I", bytes), 0);
  // The fake reads four bytes of the page, which is the whole array here; the "0" is the flag,
  // which Java does not pass.
  EXPECT_EQ(Args("SetBuffer"), (std::vector<std::string>{"61626364", "0"}));
  EXPECT_EQ(Int("updateShortnative", "(IS)I", 2, static_cast<jshort>(-2)), 0);
  EXPECT_EQ(Args("UpdateShort"), (std::vector<std::string>{"2", "-2"}));
  EXPECT_EQ(Int("updateLongnative", "(IJ)I", 3, jlong{1} << 40), 0);
  EXPECT_EQ(Args("UpdateLong"), (std::vector<std::string>{"3", "1099511627776"}));
  EXPECT_EQ(Int("updateBlobPiecenative", "([BI)I", bytes, 5), static_cast<jint>(GXE_NOTAVAILABLE));
  // Asks the result set directly, since the code alone would not show whether the operation had
  // been reached before the refusal.
  EXPECT_TRUE(rs.CallsOf("UpdateBlobPiece").empty());
  rs.outs.byte = 255;
  // A long cut to 32 bits would read 0 here, so the value shows the full width.
  rs.outs.longValue = jlong{1} << 40;
  EXPECT_EQ(Call(&JNIEnv::CallByteMethod, "getBytenative", "(I)B", 1), -1);
  EXPECT_EQ(Call(&JNIEnv::CallLongMethod, "getLongnative", "(I)J", 1), jlong{1} << 40);
  auto text = static_cast<jstring>(Call(&JNIEnv::CallObjectMethod, "getStringnative", "(I)Ljava/lang/String;", 4));
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(text)), "text");
  EXPECT_EQ(Args("GetString"), (std::vector<std::string>{"4", "2000"}));
}

}  // namespace
