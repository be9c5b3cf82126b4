// The argument forms of the transaction, synchroniser, lock and extension
// data natives, one table on recording fakes: a committed flag as the int's
// low byte sign-extended, 16-bit options as its low 16 bits, keys and their
// lengths (a null key with length 0 passed as null, a length past the array
// refused without the call) on each of the four lock classes, name lists
// always ended by a null entry, the extension data's 512-byte id buffer, a
// resource switch named by the symbol its library exports (and nothing
// called for a name that is no switch's), flags and values 0 on failure,
// and a global id whose length passes its record null.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxjb_test_vm.h"
#include "pg_xa.h"
#include "state_fakes.h"

namespace {

using namespace jbstatetest;

// A Java argument of a case.
struct Arg {
  // The kind decides which field Value reads: number for kInt and kLong, the first entry of texts
  // for kText, the whole vector for kTexts, bytes for kBytes, and nothing for kNull.
  enum { kInt, kLong, kText, kBytes, kTexts, kNull } kind;
  long long number = 0;
  std::vector<std::string> texts;  // kTexts: "\0" stands for a null element
  std::string bytes;
};
// The number is kept whole here, so I(0x101) reaches the native as 257 and any cut to a byte or to
// 16 bits is the native's work, which is what the table checks.
Arg I(long long v) { return {Arg::kInt, v}; }
Arg T(std::string s) { return {Arg::kText, 0, {std::move(s)}}; }
// A literal passed here is turned into a string first and ends at its first zero byte, so a key
// written this way must not contain one. B("\x01\x02\x03") gives three bytes.
Arg B(std::string b) { return {Arg::kBytes, 0, {}, std::move(b)}; }
Arg L(std::vector<std::string> t) { return {Arg::kTexts, 0, std::move(t)}; }
Arg Null() { return {Arg::kNull}; }

// The rows fill this by position, so a new or moved field means changing every row of the table.
struct Case {
  const char* what;
  const char* cls;  // below com/tavoware/
  const char* native;
  // Used twice: to find the method, and through the character after the closing bracket to choose
  // between an int call and an object call.
  const char* signature;
  std::vector<Arg> args;
  // The code put into the fake's script under op before the call. It is not used when op is null.
  HRESULT scripted;
  const char* op;                 // null: no call may be made
  // Compared as text in the fake's own notation: a key as hex ("010203"), a name list joined by
  // commas ("a,b"), a null as "null".
  std::vector<std::string> seen;  // the operation's arguments
  // Result codes appear as signed decimals: 0x80240005 is 2149842949 unsigned, and less 2^32 that
  // is -2145124347.
  const char* answer;             // the Java result as text
};

// The marker is the one-byte text \x01 and is compared by content, so a case cannot pass that text
// as a real name.
const char* kNul = "\x01";  // a null element of a name list

// ObjectFor and FakeFor map a class name to the same fake, once as the interface that Java wraps
// and once as the recorder that the test scripts and reads. The fakes are members shared by the
// rows of a test, so calls and script have to be reset between rows.
class RowsOnFakes : public BridgeTest {
 protected:
  // The one reference left is the fixture's own. A higher count means a wrapper or a native kept a
  // reference, a lower one that something was released twice. The counts are read before the base
  // class tears down.
  void TearDown() override {
    EXPECT_EQ(listener.refs, 1);
    EXPECT_EQ(module.refs, 1);
    EXPECT_EQ(manager.refs, 1);
    EXPECT_EQ(node.refs, 1);
    EXPECT_EQ(data.refs, 1);
    BridgeTest::TearDown();
  }
  // The cast picks one interface of the fake before the conversion to IUnknown. No reference is
  // added here. A class that is not named falls through to the node, so a misspelt class name ends
  // up there too.
  IUnknown* ObjectFor(const std::string& cls) {
    if (cls == "txnmgr/TxnAssocListener") return static_cast<IGXTxnAssocListener*>(&listener);
    if (cls == "txnmgr/TxnMgrModule") return static_cast<IGXTxnMgrModule*>(&module);
    if (cls == "txnmgr/TxnMgr") return static_cast<IGXTxnMgr*>(&manager);
    if (cls == "extdata/ExtData") return static_cast<IGXModuleExtensionData*>(&data);
    return static_cast<IGXDSyncNode*>(&node);  // the node answers IGXLock for every lock class
  }
  // Has to keep the same mapping as ObjectFor. If they differed, a row would script and inspect a
  // fake its Java object does not use, and the rows that expect no call would pass without proving
  // anything.
  RecordingFake& FakeFor(const std::string& cls) {
    if (cls == "txnmgr/TxnAssocListener") return listener;
    if (cls == "txnmgr/TxnMgrModule") return module;
    if (cls == "txnmgr/TxnMgr") return manager;
    if (cls == "extdata/ExtData") return data;
    return node;
  }
  // The strings and arrays made here are local references, so the table test calls this inside the
  // frame it pushes for the row.
  jvalue Value(const Arg& a) {
    JNIEnv* env = Env();
    jvalue v{};
    switch (a.kind) {
      case Arg::kInt: v.i = static_cast<jint>(a.number); break;
      case Arg::kLong: v.j = static_cast<jlong>(a.number); break;
      case Arg::kText: v.l = env->NewStringUTF(a.texts[0].c_str()); break;
      case Arg::kBytes: {
        jbyteArray b = env->NewByteArray(static_cast<jsize>(a.bytes.size()));
        env->SetByteArrayRegion(b, 0, static_cast<jsize>(a.bytes.size()), reinterpret_cast<const jbyte*>(a.bytes.data()));
        v.l = b;
        break;
      }
      case Arg::kTexts: {
        // An empty vector gives an array of length 0, which is a different case from kNull, where
        // no array is passed.
        jobjectArray list = env->NewObjectArray(static_cast<jsize>(a.texts.size()), env->FindClass("java/lang/String"), nullptr);
        // The array starts out with null elements, so a marked entry is just skipped: {"a", kNul,
        // "b", kNul} becomes four elements with 1 and 3 null.
        for (size_t i = 0; i < a.texts.size(); ++i)
          if (a.texts[i] != kNul) env->SetObjectArrayElement(list, static_cast<jsize>(i), env->NewStringUTF(a.texts[i].c_str()));
        v.l = list;
        break;
      }
      case Arg::kNull: v.l = nullptr; break;
    }
    return v;
  }
  // The answer as text: a number, null, a string's text, or the class of an object.
  std::string Answer(jobject self, jmethodID m, char kind, const jvalue* args) {
    JNIEnv* env = Env();
    // Any kind other than 'I' is called as an object method, so a native that returns another
    // primitive type needs its own branch here.
    if (kind == 'I') return std::to_string(env->CallIntMethodA(self, m, args));
    jobject o = env->CallObjectMethodA(self, m, args);
    // A pending exception also reads as "null" but is not cleared, so the table test can still
    // catch it with its own check after the call.
    if (env->ExceptionCheck() || !o) return "null";
    // The quotes keep a Java string that says null apart from a null reference.
    if (env->IsInstanceOf(o, env->FindClass("java/lang/String")))
      return "\"" + Text(GXJvmHandle<Hjava_lang_String>(static_cast<jstring>(o))) + "\"";
    // The record is shown by its length field, so a global id of 4 bytes reads "GXGlobalTid 4".
    if (env->IsInstanceOf(o, env->FindClass("com/tavoware/types/GXGlobalTid")))
      return "GXGlobalTid " + std::to_string(env->GetIntField(o, env->GetFieldID(env->GetObjectClass(o), "length", "I")));
    return "object";
  }

  FakeListener listener;
  FakeTxnMgrModule module;
  FakeTxnMgr manager;
  FakeNode node;
  FakeExtData data;
};

TEST_F(RowsOnFakes, ArgumentsReachTheOperationInTheirForms) {
  // The ints around the key are the mode and the key's length. The mode change takes two modes, so
  // its rows spell out a longer signature.
  const char* kLock = "(I[BI)I";
  const char* kRegister = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)I";
  std::vector<Case> cases = {
      {"a committed flag of 0x101 is 1", "txnmgr/TxnAssocListener", "afterCompletionnative", "(II)I", {I(7), I(0x101)},
       GX_OK, "AfterCompletion", {"7", "1"}, "0"},
      {"0xFF is -1", "txnmgr/TxnAssocListener", "afterCompletionnative", "(II)I", {I(7), I(0xFF)}, GX_OK,
       "AfterCompletion", {"7", "-1"}, "0"},
      {"a failing listener's code", "txnmgr/TxnAssocListener", "beforeCompletionnative", "(I)I", {I(7)}, 0x80240005,
       "BeforeCompletion", {"7"}, "-2145124347"},
      {"the resource switch by the name its library exports", "txnmgr/TxnMgrModule", "registerResourcenative", kRegister,
       {T("open"), T("close"), T("pgxa_switch"), I(2)}, GX_OK, "RegisterResource",
       {"open", "close", FakeTxnMgrModule::Word(&pgxa_switch), "2"}, "1"},
      {"a name no switch is exported under", "txnmgr/TxnMgrModule", "registerResourcenative", kRegister,
       {T("open"), T("close"), T("pgxa_no_such_switch"), I(2)}, GX_OK, nullptr, {}, "0"},
      {"a function is no switch", "txnmgr/TxnMgrModule", "registerResourcenative", kRegister,
       {T("open"), T("close"), T("malloc"), I(2)}, GX_OK, nullptr, {}, "0"},
      {"a data object of another size is none", "txnmgr/TxnMgrModule", "registerResourcenative", kRegister,
       {T("open"), T("close"), T("environ"), I(2)}, GX_OK, nullptr, {}, "0"},
      {"a name that is no symbol's", "txnmgr/TxnMgrModule", "registerResourcenative", kRegister,
       {T("open"), T("close"), T("pgxa_switch+8"), I(2)}, GX_OK, nullptr, {}, "0"},
      {"no name", "txnmgr/TxnMgrModule", "registerResourcenative", kRegister, {T("open"), T("close"), Null(), I(2)},
       GX_OK, nullptr, {}, "0"},
      {"rolled back", "txnmgr/TxnMgr", "checkIfRolledBacknative", "(I)I", {I(3)}, GX_OK, "CheckIfRolledBack", {"3"}, "1"},
      {"a failing check is 0", "txnmgr/TxnMgr", "checkIfRolledBacknative", "(I)I", {I(3)}, 0x80240005,
       "CheckIfRolledBack", {"3"}, "0"},
      {"a failing status is 0", "txnmgr/TxnMgr", "getStatusnative", "()I", {}, 0x80240005, "GetStatus", {}, "0"},
      {"the 16-bit options of 0x10005", "dsync/DSyncNode", "getNodenative",
       "(Ljava/lang/String;I)Lcom/tavoware/dsync/DSyncNode;", {T("a/b"), I(0x10005)}, GX_OK, "GetNode", {"a/b", "5"},
       "null"},
      {"data options cut too", "dsync/DSyncNode", "setDatanative", "(Lcom/tavoware/types/COM;I)I", {Null(), I(0x20001)},
       GX_OK, "SetData", {"null", "1"}, "0"},
      {"names up to the first null", "dsync/DSyncNode", "getDatanative",
       "([Ljava/lang/String;)Lcom/tavoware/util/ValList;", {L({"a", kNul, "b", kNul})}, GX_OK, "GetData", {"a"}, "null"},
      {"a list without a null is ended", "dsync/DSyncNode", "getDatanative",
       "([Ljava/lang/String;)Lcom/tavoware/util/ValList;", {L({"a", "b"})}, GX_OK, "GetData", {"a,b"}, "null"},
      {"an empty list", "dsync/DSyncNode", "getDatanative", "([Ljava/lang/String;)Lcom/tavoware/util/ValList;", {L({})},
       GX_OK, "GetData", {""}, "null"},
      {"a null list", "dsync/DSyncNode", "getDatanative", "([Ljava/lang/String;)Lcom/tavoware/util/ValList;", {Null()},
       GX_OK, "GetData", {"null"}, "null"},
      {"deleted names up to the first null", "dsync/DSyncNode", "deleteDatanative", "([Ljava/lang/String;)I",
       {L({"x", kNul, "y"})}, GX_OK, "DeleteData", {"x"}, "0"},
      {"the id's buffer is 512 bytes, a null thread null", "extdata/ExtData", "getSessionIDnative",
       "(Lcom/tavoware/types/COM;)Ljava/lang/String;", {Null()}, GX_OK, "GetSessionID", {"512", "null"}, "\"text\""},
      {"no id: null, not an empty text", "extdata/ExtData", "getSessionIDnative",
       "(Lcom/tavoware/types/COM;)Ljava/lang/String;", {Null()}, GXE_NOTAVAILABLE, "GetSessionID", {"512", "null"}, "null"},
      {"a failing time-out is 0", "extdata/ExtData", "getSessionTimeoutnative", "(Lcom/tavoware/types/COM;)I", {Null()},
       GXE_NOTAVAILABLE, "GetSessionTimeout", {"null"}, "0"},
      {"session information in order", "extdata/ExtData", "saveSessionInfonative",
       "(Ljava/lang/String;IILcom/tavoware/types/COM;)I", {T("s1"), I(4), I(60), Null()}, GX_OK, "SaveSessionInfo",
       {"s1", "4", "60", "null"}, "0"},
  };
  // The lock natives, the same rows on each of the four lock classes.
  for (const char* cls : {"lockmgr/TETLock", "session/Session2wrap", "state/State2", "dsync/DSyncNode"}) {
    // Length 0 does not pass a missing array, so this call is made and the fake sees a null key.
    cases.push_back({"a null key with length 0", cls, "locknative", kLock, {I(2), Null(), I(0)}, GX_OK, "Lock",
                     {"2", "null", "0"}, "0"});
    cases.push_back({"a key and its length", cls, "unlocknative", kLock, {I(2), B("\x01\x02\x03"), I(3)}, GX_OK,
                     "Unlock", {"2", "010203", "3"}, "0"});
    // Two of three bytes is allowed, and the operation sees "0102": the length, not the array's
    // size, says how much of the key counts.
    cases.push_back({"a shorter length", cls, "locknative", kLock, {I(1), B("\x01\x02\x03"), I(2)}, GX_OK, "Lock",
                     {"1", "0102", "2"}, "0"});
    // 4 passes the 3 bytes, so op is null and the fake must stay without calls. The answer is
    // GXE_NOTAVAILABLE as a signed int.
    cases.push_back({"a length past the key", cls, "locknative", kLock, {I(2), B("\x01\x02\x03"), I(4)}, GX_OK, nullptr,
                     {}, "-2145124339"});
    cases.push_back({"a negative length", cls, "unlocknative", kLock, {I(2), B("\x01"), I(-1)}, GX_OK, nullptr, {},
                     "-2145124339"});
    // A null array counts as having no bytes, so even length 1 passes it.
    cases.push_back({"a null key with a length", cls, "locknative", kLock, {I(2), Null(), I(1)}, GX_OK, nullptr, {},
                     "-2145124339"});
    // With two modes in front, the key and its length are arguments 2 and 3 instead of 1 and 2, so
    // this native has its own size check.
    cases.push_back({"a mode change", cls, "changeModenative", "(II[BI)I", {I(1), I(2), B("\x0a\x0b"), I(2)}, GX_OK,
                     "ChangeMode", {"1", "2", "0a0b", "2"}, "0"});
    cases.push_back({"a mode change past the key", cls, "changeModenative", "(II[BI)I", {I(1), I(2), B("\x0a"), I(2)},
                     GX_OK, nullptr, {}, "-2145124339"});
  }
  JNIEnv* env = Env();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + "." + c.native + ": " + c.what);
    // Each row makes classes, strings, arrays and results as local references. The frame drops
    // them after the row instead of letting them pile up over the whole table.
    ASSERT_EQ(env->PushLocalFrame(32), 0);
    const std::string cls = std::string("com/tavoware/") + c.cls;
    jobject self = GXJvmRef(GXJavaConstructorCOM(cls.c_str(), ObjectFor(c.cls)));
    ASSERT_NE(self, nullptr);
    const jmethodID m = env->GetMethodID(env->GetObjectClass(self), c.native, c.signature);
    ASSERT_NE(m, nullptr) << c.signature;
    std::vector<jvalue> args;
    for (const Arg& a : c.args) args.push_back(Value(a));
    RecordingFake& fake = FakeFor(c.cls);
    // Rows for the same fake follow one another, so an old call would break the count below and an
    // old script entry could answer for another operation.
    fake.calls.clear();
    fake.script.clear();
    if (c.op) fake.script[c.op] = c.scripted;
    const std::string sig = c.signature;
    // The character after the bracket gives the kind: "(I[BI)I" yields 'I', and a signature ending
    // in a class yields 'L'.
    EXPECT_EQ(Answer(self, m, sig[sig.find(')') + 1], args.data()), c.answer);
    ASSERT_FALSE(env->ExceptionCheck());
    if (c.op) {
      // Stops the test on a wrong count, because calls[0] is read next.
      ASSERT_EQ(fake.calls.size(), 1u);
      EXPECT_EQ(fake.calls[0].op, c.op);
      EXPECT_EQ(fake.calls[0].args, c.seen);
    } else {
      EXPECT_TRUE(fake.calls.empty()) << "no call made";
    }
    // The wrapper is cleared while self can still be used, before the frame goes. TearDown reads
    // the reference counts without forcing a collection first.
    execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(self), "COMClear", "()I");
    env->PopLocalFrame(nullptr);
  }
}

// The manager's global id: a record when its length is within the 128
// bytes, null (no copy past the record) when it passes them or the
// manager fails.
TEST_F(RowsOnFakes, GlobalIdWithinItsRecordOrNull) {
  JNIEnv* env = Env();
  jobject self = GXJvmRef(GXJavaConstructorCOM("com/tavoware/txnmgr/TxnMgr", static_cast<IGXTxnMgr*>(&manager)));
  const jmethodID m = env->GetMethodID(env->GetObjectClass(self), "getGlobalTidnative", "(I)Lcom/tavoware/types/GXGlobalTid;");
  ASSERT_NE(m, nullptr);
  jvalue tid{.i = 9};
  // 128 is the last length accepted and 129 the first refused. 0xFFFFFFFF would be -1 in a signed
  // comparison and slip under the limit, so it shows the length is treated as unsigned. The last
  // row has a good length but a failing code.
  struct {
    uint32_t length;
    HRESULT code;
    const char* answer;
  } const cases[] = {{4, GX_OK, "GXGlobalTid 4"}, {128, GX_OK, "GXGlobalTid 128"}, {129, GX_OK, "null"},
                     {0xFFFFFFFF, GX_OK, "null"}, {4, 0x80240005, "null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    manager.globalTid.length = c.length;
    // Overwrites the code of the previous case, since one wrapper and one manager serve all five.
    manager.script["GetGlobalTid"] = c.code;
    EXPECT_EQ(Answer(self, m, 'L', &tid), c.answer);
  }
  execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(self), "COMClear", "()I");
}

}  // namespace
