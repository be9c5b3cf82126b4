// The natives of com.tavoware.data on recording fakes: what each operation
// receives (sizes, rows, lengths), what Java gets back, and that every
// reference the natives take is given back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes.h"
#include "gxjb_test_vm.h"

namespace {

using jbdatatest::FakeResultSet;
using jbdatatest::FakeTable;

// The same 32 bits as the HRESULT, as a signed Java int, so that it compares equal to what a
// native returns.
constexpr jint kNotAvailable = static_cast<jint>(GXE_NOTAVAILABLE);

// Each test gets a fresh result set and table, reaches them through Java wrappers, and then looks
// at what the fakes recorded. The reference counts are checked once for all tests in TearDown, so
// a test that only compares values still fails on a leak.
class Shape : public BridgeTest {
 protected:
  void TearDown() override {
    // The wrappers hold references to the fakes and their out objects, so they must all be cleared
    // before the counts below mean anything.
    for (HObject* o : m_wrapped) execute_java_dynamic_method(m_ee, o, "COMClear", "()I");
    EXPECT_EQ(rs.refs, 1) << "the result set's references are all given back";
    EXPECT_EQ(table.refs, 1);
    std::string which;
    // Covers the columns and buffers the result set handed out; the text names the one that was
    // not given back.
    EXPECT_TRUE(rs.OutsBack(&which)) << which;
    BridgeTest::TearDown();
  }
  // Each wrapper made here is remembered for the COMClear round in TearDown. One made in another
  // way has to be added to m_wrapped by hand.
  HObject* Wrap(const char* cls, IUnknown* p) {
    HObject* o = GXJavaConstructorCOM(cls, p);
    EXPECT_NE(o, nullptr) << cls;
    m_wrapped.push_back(o);
    return o;
  }
  // Made on first use and then kept, so repeated calls in a test share one wrapper. The cast picks
  // one of the fake's two bases, since both lead to IUnknown and the conversion would be
  // ambiguous; FakeTable has one and needs no cast.
  HObject* RS() { return m_rs ? m_rs : (m_rs = Wrap("com/tavoware/data/ResultSet", static_cast<IGXResultSet*>(&rs))); }
  HObject* Table() { return m_table ? m_table : (m_table = Wrap("com/tavoware/data/Table", &table)); }
  template <class... A>
  jint Int(HObject* o, const char* m, const char* sig, A... a) {
    return static_cast<jint>(execute_java_dynamic_method(m_ee, o, m, sig, a...));
  }
  template <class... A>
  jobject Obj(HObject* o, const char* m, const char* sig, A... a) {
    jobject r = reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, o, m, sig, a...));
    if (r && Env()->IsInstanceOf(r, Env()->FindClass("com/tavoware/types/COM"))) m_wrapped.push_back(GXJvmHandle<HObject>(r));
    return r;
  }
  template <class... A>
  double Double(HObject* o, const char* m, const char* sig, A... a) {
    // The call returns the double's bits in a long, so they are copied over as they are; a cast
    // would convert the integer's value instead.
    const long bits = execute_java_dynamic_method(m_ee, o, m, sig, a...);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // Gives the arguments of the latest call. The result set is searched first, so an operation that
  // both fakes have, such as GetColumn, is found on the table only when the result set was not
  // called. Without a call the answer is one placeholder text, which makes a comparison fail
  // readably and keeps [0] valid.
  std::vector<std::string> Args(const std::string& op) {
    auto calls = rs.CallsOf(op);
    if (calls.empty()) calls = table.CallsOf(op);
    return calls.empty() ? std::vector<std::string>{"(not called)"} : calls.back().args;
  }

  FakeResultSet rs;
  FakeTable table;
  std::vector<HObject*> m_wrapped;
  HObject* m_rs = nullptr;
  HObject* m_table = nullptr;
};

TEST_F(Shape, MoveToRefusesRowsBelowOne) {
  // Neither 0 nor -1, so the answer shows that the operation's code passes through and is not made
  // up by the native.
  rs.script["MoveTo"] = 38;
  const struct {
    jint row, answer;
    size_t calls;
  } cases[] = {{0, -1, 0}, {-5, -1, 0}, {1, 38, 1}};
  for (const auto& c : cases) {
    // The wrapper and fake are shared by the cases, so the record is emptied to count this case
    // alone.
    rs.calls.clear();
    EXPECT_EQ(Int(RS(), "moveTonative", "(I)I", c.row), c.answer) << c.row;
    ASSERT_EQ(rs.CallsOf("MoveTo").size(), c.calls) << c.row;
    if (c.calls) {
      EXPECT_EQ(Args("MoveTo")[0], "1");
    }
  }
}

TEST_F(Shape, BinaryValueIsSizedFromItsColumn) {
  // A size of 10 is used as it is, 100000 is cut to 65536, and 0 gives an empty array rather than
  // null. In the last case the column cannot be had, so its size of 10 is ignored and 65536 is
  // used.
  const struct {
    unsigned long columnSize;
    bool columnFails;
    jsize length;
  } cases[] = {{10, false, 10}, {100000, false, 65536}, {0, false, 0}, {10, true, 65536}};
  for (const auto& c : cases) {
    rs.columnSize = c.columnSize;
    rs.script["GetColumnByOrd"] = c.columnFails ? GXE_NOTAVAILABLE : GX_OK;
    auto bytes = static_cast<jbyteArray>(Obj(RS(), "getValueBinarynative", "(I)[B", 2));
    ASSERT_NE(bytes, nullptr) << c.columnSize;
    ASSERT_EQ(Env()->GetArrayLength(bytes), c.length) << c.columnSize;
    // The size the operation received must equal the array's length, and the buffer must have come
    // zeroed.
    EXPECT_EQ(Args("GetValueBinary"), (std::vector<std::string>{"2", std::to_string(c.length), "cleared"}));
    std::vector<jbyte> got(static_cast<size_t>(c.length));
    Env()->GetByteArrayRegion(bytes, 0, c.length, got.data());
    // Checks every byte: the three the fake wrote, then zeros to the end.
    for (jsize i = 0; i < c.length; ++i) ASSERT_EQ(got[i], i < 3 ? "abc"[i] : 0) << i;
  }
  // When reading the value itself fails there is no array at all, in contrast to a failing column
  // lookup, which only changes the size.
  rs.script["GetValueBinary"] = 0x80160002;
  EXPECT_EQ(Obj(RS(), "getValueBinarynative", "(I)[B", 2), nullptr);
}

// The piece native does not take its size from the column, which is 0 here. The operation gets the
// ordinal, the piece and then the fixed size.
TEST_F(Shape, BinaryPieceIsAlways64K) {
  auto bytes = static_cast<jbyteArray>(Obj(RS(), "getValueBinaryPiecenative", "(II)[B", 1, 100));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(Env()->GetArrayLength(bytes), 65536);
  EXPECT_EQ(Args("GetValueBinaryPiece"), (std::vector<std::string>{"1", "100", "65536", "cleared"}));
}

TEST_F(Shape, EachOperationGetsItsBufferSize) {
  jstring column = Env()->NewStringUTF("c");
  const struct {
    const char* native;
    const char* signature;
    // Set for the native that takes a column name. The others take either an ordinal or, for the
    // error natives, nothing, which the signature tells.
    bool byName;
    const char* op;
    const char* size;
    const char* text;
  } cases[] = {
      {"getValuenative", "(Ljava/lang/String;)Ljava/lang/String;", true, "GetValue", "256", "value"},
      {"getValueByOrdnative", "(I)Ljava/lang/String;", false, "GetValueByOrd", "256", "value"},
      {"getValueStringnative", "(I)Ljava/lang/String;", false, "GetValueString", "2000", "string"},
      {"getValueDateStringnative", "(I)Ljava/lang/String;", false, "GetValueDateString", "64", "2024-01-02"},
      {"getValueTextnative", "(I)Ljava/lang/String;", false, "GetValueText", "65536", "text"},
      {"getErrorCodenative", "()Ljava/lang/String;", false, "GetErrorCode", "256", "S1000"},
      {"getErrorFacilitynative", "()Ljava/lang/String;", false, "GetErrorFacility", "256", "fake"},
  };
  for (const auto& c : cases) {
    rs.calls.clear();
    jobject s = c.byName ? Obj(RS(), c.native, c.signature, column)
                : std::string(c.signature) == "()Ljava/lang/String;" ? Obj(RS(), c.native, c.signature)
                                                                    : Obj(RS(), c.native, c.signature, 3);
    EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(s)), c.text) << c.native;
    // The size is the last argument but one because each fake operation in the table records its
    // size and then the cleared state.
    auto args = Args(c.op);
    ASSERT_GE(args.size(), 2u) << c.native;
    EXPECT_EQ(args[args.size() - 2], c.size) << c.native;
    // Only the 64 KB buffers are required to arrive zeroed; for the smaller ones the state is left
    // unchecked.
    if (std::string(c.size) == "65536") {
      EXPECT_EQ(args.back(), "cleared") << c.native;
    }
  }
  // The texts of 64 KB, piece by piece.
  jobject piece = Obj(RS(), "getValueTextPiecenative", "(II)Ljava/lang/String;", 2, 10);
  // The text is far shorter than the buffer, so Java must get it up to its terminator and not all
  // 65536 bytes.
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(piece)), "piece");
  EXPECT_EQ(Args("GetValueTextPiece"), (std::vector<std::string>{"2", "10", "65536", "cleared"}));
  // The same object as an Error: 512 bytes for the code, the Java string first.
  HObject* error = Wrap("com/tavoware/data/Error", static_cast<IGXResultSet*>(&rs));
  // Although wrapped through the result set pointer, the object is asked for IGXError, which the
  // fake answers on the same counts and records.
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(Obj(error, "getErrorCodenative", "()Ljava/lang/String;"))), "S1000");
  EXPECT_EQ(Args("GetErrorCode")[0], "512");
  Obj(error, "getErrorMessagenative", "(Ljava/lang/String;)Ljava/lang/String;", column);
  EXPECT_EQ(Args("GetErrorMessage"), (std::vector<std::string>{"c", "256", "uncleared"}));
}

TEST_F(Shape, FailedOrEmptyOutsGiveNullAndAreReleasedOnce) {
  // The fake still hands out a buffer with this failure. Java must see null, and the single object
  // counted below must have been released, which TearDown verifies.
  rs.script["GetValueBuffByOrd"] = 0x80160002;
  EXPECT_EQ(Obj(RS(), "getValueBuffByOrdnative", "(I)Lcom/tavoware/util/Buffer;", 1), nullptr);
  EXPECT_EQ(rs.OutCount(), 1u);
  rs.script.clear();
  // Now the operation succeeds but gives no object: the answer is again null, not a wrapper around
  // nothing.
  rs.nullOut = true;
  EXPECT_EQ(Obj(RS(), "getValueBuffByOrdnative", "(I)Lcom/tavoware/util/Buffer;", 1), nullptr);
  rs.nullOut = false;
  // The plain case for comparison. This wrapper keeps its reference until TearDown clears it.
  jobject wrapped = Obj(RS(), "getValueBuffByOrdnative", "(I)Lcom/tavoware/util/Buffer;", 4);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_TRUE(Env()->IsInstanceOf(wrapped, Env()->FindClass("com/tavoware/util/Buffer")));
  EXPECT_EQ(Args("GetValueBuffByOrd")[0], "4");
}

TEST_F(Shape, ValueNativesGiveTheOutOnlyOnSuccess) {
  EXPECT_EQ(Int(RS(), "getValueIntnative", "(I)I", 1), -1) << "0xFFFFFFFF as a Java int";
  EXPECT_EQ(Int(RS(), "getRowNumbernative", "()I"), 5);
  EXPECT_TRUE(static_cast<jboolean>(execute_java_dynamic_method(m_ee, RS(), "wasNullnative", "(I)Z", 1)));
  // The fakes go on writing their outs under a failing code, so the zeros and false below can only
  // come from the natives dropping them: GetRowNumber still writes 5, yet Java gets 0.
  for (const char* op : {"GetValueInt", "GetRowNumber", "WasNull", "GetValueDouble"}) rs.script[op] = 0x80160002;
  EXPECT_EQ(Int(RS(), "getValueIntnative", "(I)I", 1), 0);
  EXPECT_EQ(Int(RS(), "getRowNumbernative", "()I"), 0);
  EXPECT_FALSE(static_cast<jboolean>(execute_java_dynamic_method(m_ee, RS(), "wasNullnative", "(I)Z", 1)));
  EXPECT_EQ(Double(RS(), "getValueDoublenative", "(I)D", 1), 0.0);
  // Without a script the same call gives 2.5 again, so the 0.0 above was due to the code alone.
  rs.script.clear();
  EXPECT_EQ(Double(RS(), "getValueDoublenative", "(I)D", 1), 2.5);
  // A code native passes the code on as it is.
  rs.script["Flush"] = 0x80160002;
  EXPECT_EQ(Int(RS(), "flushnative", "()I"), static_cast<jint>(0x80160002));
}

TEST_F(Shape, HolderCarriesThePieceAndItsLength) {
  // Java passes two numbers and gets both outs in one object, with the fields found by name.
  jobject holder = Obj(RS(), "getValuePieceByOrdnative", "(II)Lcom/tavoware/types/getValuePieceByOrdIResultSet;", 2, 100);
  ASSERT_NE(holder, nullptr);
  jclass cls = Env()->GetObjectClass(holder);
  jobject piece = Env()->GetObjectField(holder, Env()->GetFieldID(cls, "piece", "Lcom/tavoware/util/Buffer;"));
  ASSERT_NE(piece, nullptr);
  // The piece came out of a field and not from Obj, so it has to be added here or its reference
  // would stay open at TearDown.
  m_wrapped.push_back(GXJvmHandle<HObject>(piece));
  EXPECT_EQ(Env()->GetIntField(holder, Env()->GetFieldID(cls, "length", "I")), 9);
  EXPECT_EQ(Args("GetValuePieceByOrd")[0], "2,100");
  rs.nullOut = true;
  // Success with a null buffer still gives a holder, whose piece is null; the caller has to check
  // the field as well as the holder.
  holder = Obj(RS(), "getValuePieceByOrdnative", "(II)Lcom/tavoware/types/getValuePieceByOrdIResultSet;", 2, 100);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(Env()->GetObjectField(holder, Env()->GetFieldID(cls, "piece", "Lcom/tavoware/util/Buffer;")), nullptr);
  rs.nullOut = false;
  // On failure there is no holder at all. With nullOut off the fake does hand out a buffer here,
  // so the release of that out is tested too.
  rs.script["GetValuePieceByOrd"] = GXE_NOTAVAILABLE;
  EXPECT_EQ(Obj(RS(), "getValuePieceByOrdnative", "(II)Lcom/tavoware/types/getValuePieceByOrdIResultSet;", 2, 100),
            nullptr);
}

TEST_F(Shape, TableLengthsAreCheckedAgainstTheirText) {
  const char* text = "abcdefghijkl";  // 12
  jstring s = Env()->NewStringUTF(text);
  jbyteArray bytes = Env()->NewByteArray(12);
  Env()->SetByteArrayRegion(bytes, 0, 12, reinterpret_cast<const jbyte*>(text));
  // The text has 12 characters, so offset plus length may reach 12 and no more: 4 and 8 pass, 4
  // and 9 do not. An empty range at offset 12 is allowed, but offset 13 is refused even with
  // length 0. Negative offsets and lengths are refused as well.
  const struct {
    const char* native;
    const char* op;
    bool binary;
    jint offset, length;
    bool called;
  } cases[] = {
      {"setValueBinarynative", "SetValueBinary", true, 4, 8, true},
      {"setValueBinarynative", "SetValueBinary", true, 4, 9, false},
      {"setValueBinarynative", "SetValueBinary", true, -1, 2, false},
      {"setValueBinaryPiecenative", "SetValueBinaryPiece", true, 12, 0, true},
      {"setValueBinaryPiecenative", "SetValueBinaryPiece", true, 0, -1, false},
      {"setValueTextnative", "SetValueText", false, 2, 10, true},
      {"setValueTextnative", "SetValueText", false, 2, 11, false},
      {"setValueTextPiecenative", "SetValueTextPiece", false, 13, 0, false},
  };
  for (const auto& c : cases) {
    table.calls.clear();
    const jint code = c.binary ? Int(Table(), c.native, "(I[BII)I", 3, bytes, c.offset, c.length)
                               : Int(Table(), c.native, "(ILjava/lang/String;II)I", 3, s, c.offset, c.length);
    // A refused range is answered with the native's own code, and the count below shows that the
    // table was never reached.
    EXPECT_EQ(code, c.called ? 0 : kNotAvailable) << c.native << " " << c.offset << "+" << c.length;
    ASSERT_EQ(table.CallsOf(c.op).size(), c.called ? 1u : 0u) << c.native << " " << c.offset << "+" << c.length;
    if (c.called) {
      EXPECT_EQ(Args(c.op), (std::vector<std::string>{"3", std::string(text).substr(c.offset, c.length),
                                                      std::to_string(c.offset), std::to_string(c.length)}));
    }
  }
  // The row setters' lengths: 0 stands for the whole text.
  EXPECT_EQ(Int(Table(), "setValByOrdnative", "(ILjava/lang/String;I)I", 1, s, 12), 0);
  // One more than the 12 characters is refused, and so is a negative length further down.
  EXPECT_EQ(Int(Table(), "setValByOrdnative", "(ILjava/lang/String;I)I", 1, s, 13), kNotAvailable);
  EXPECT_EQ(Int(Table(), "setValnative", "(Ljava/lang/String;Ljava/lang/String;I)I", s, s, 0), 0);
  EXPECT_EQ(Int(Table(), "setValnative", "(Ljava/lang/String;Ljava/lang/String;I)I", s, s, -1), kNotAvailable);
  // Of the four calls, the two with lengths 12 and 0 got through.
  EXPECT_EQ(table.CallsOf("SetValByOrd").size() + table.CallsOf("SetVal").size(), 2u);
  // Null data passes on, for the table to answer.
  EXPECT_EQ(Int(Table(), "setValueBinarynative", "(I[BII)I", 1, nullptr, 0, 5), 0);
  EXPECT_EQ(Args("SetValueBinary")[1], "null");
  // A Java int is handed on zero-extended.
  EXPECT_EQ(Int(Table(), "setValueIntnative", "(II)I", 2, -1), 0);
  // 4294967295 is the unsigned reading of the same 32 bits as -1; a sign-extended value would be
  // larger where long has 64 bits.
  EXPECT_EQ(Args("SetValueInt"), (std::vector<std::string>{"2", "4294967295"}));
}

// A byte[] reaches the operation whole and unchanged, whether it is copied
// into the native's frame (up to 512 bytes) or pinned (longer).
TEST_F(Shape, ByteArraysReachTheOperationWholeAtAnyLength) {
  // 512 and 513 lie on either side of the switch from copying to pinning. For 0 the record must
  // hold an empty text and not "null", so an empty array still arrives as a pointer that is not
  // null.
  for (const jsize n : {0, 1, 511, 512, 513, 16384}) {
    std::string data(static_cast<size_t>(n), '\0');
    // The letters repeat every 26 bytes, so a shifted or cut array does not match.
    for (jsize i = 0; i < n; ++i) data[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    jbyteArray bytes = Env()->NewByteArray(n);
    Env()->SetByteArrayRegion(bytes, 0, n, reinterpret_cast<const jbyte*>(data.data()));
    table.calls.clear();
    EXPECT_EQ(Int(Table(), "setValueBinarynative", "(I[BII)I", 3, bytes, 0, n), 0) << n;
    EXPECT_EQ(Args("SetValueBinary"), (std::vector<std::string>{"3", data, "0", std::to_string(n)})) << n;
    // Drops the reference at once, so the larger arrays do not pile up over the loop.
    Env()->DeleteLocalRef(bytes);
  }
}

// Each kind of native has its own answer when the interface is not there: the error code for a
// code native, 0 for a value, null for a string. MoveTo answers -1 because it is written by hand.
TEST_F(Shape, ObjectsWithoutTheInterfaceGetTheirKindsAnswer) {
  CountingObject plain;
  HObject* o = Wrap("com/tavoware/data/ResultSet", &plain);
  EXPECT_EQ(Int(o, "fetchNextnative", "()I"), kNotAvailable);
  EXPECT_EQ(Int(o, "getRowNumbernative", "()I"), 0);
  EXPECT_EQ(Int(o, "moveTonative", "(I)I", 3), -1);
  EXPECT_EQ(Obj(o, "getValueTextnative", "(I)Ljava/lang/String;", 1), nullptr);
  // plain is local to this test, so the wrapper has to let go of it here; by the time TearDown
  // clears the wrappers it is gone.
  execute_java_dynamic_method(m_ee, o, "COMClear", "()I");
  EXPECT_EQ(plain.refs, 1);
}

}  // namespace
