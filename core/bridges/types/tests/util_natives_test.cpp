// The natives of com.tavoware.util.ValList and Buffer (libjbutil).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/value.h"
#include "gxjb_test_vm.h"

namespace {

// Drives the Java ValList and Buffer classes through their own methods, so that values cross the
// bridge in both directions. Set wraps a native value in a Java GXVAL and calls setValue; Get
// calls getValue and copies the answer back into native form, which the caller clears when it
// holds a string. One test also reaches the native list behind the Java object, and the other
// compares byte arrays.
class UtilNatives : public BridgeTest {
 protected:
  HObject* NewList() { return CallObject("com/tavoware/util/ValList", "create", "()Lcom/tavoware/util/ValList;"); }
  jstring S(const char* s) { return Env()->NewStringUTF(s); }
  jint Set(HObject* list, const char* name, tagGXVAL v) {
    HObject* value = GXMakeJavaGXVAL(&v);
    return static_cast<jint>(execute_java_dynamic_method(m_ee, list, "setValue",
                                                         "(Ljava/lang/String;Lcom/tavoware/types/GXVAL;)I",
                                                         name ? S(name) : nullptr, value));
  }
  // The value of the name, read back in native form (type 0 when none).
  tagGXVAL Get(HObject* list, const char* name) {
    auto* got = GXJvmHandle<Hcom_tavoware_types_GXVAL>(reinterpret_cast<jobject>(execute_java_dynamic_method(
        m_ee, list, "getValue", "(Ljava/lang/String;)Lcom/tavoware/types/GXVAL;", S(name))));
    tagGXVAL out{};
    if (tagGXVAL* v = GXJavaGetGXVAL(got)) {
      // The copy has to come before the clear and the delete, since out outlives v.
      GXVALCopy(&out, v);
      GXJavaClearGXVAL(v);
      delete v;
    }
    return out;
  }
};

TEST_F(UtilNatives, ValuesRoundTripThroughAList) {
  HObject* list = NewList();
  ASSERT_NE(list, nullptr);
  tagGXVAL text{};
  text.vt = GXVT_STR;
  // This points at a literal, so text is never cleared, unlike the dsn read back below.
  text.pstrVal = const_cast<char*>("custdb");
  tagGXVAL number{};
  number.vt = GXVT_I4;
  number.lVal = -7;
  EXPECT_EQ(Set(list, "DSN", text), 0);
  EXPECT_EQ(Set(list, "ROWS", number), 0);
  // A null name is refused and stores nothing, which is why names() below still lists just DSN and
  // ROWS.
  EXPECT_EQ(Set(list, nullptr, number), static_cast<jint>(GXE_POINTER));
  tagGXVAL dsn = Get(list, "DSN");
  ASSERT_EQ(dsn.vt, GXVT_STR);
  EXPECT_STREQ(dsn.pstrVal, "custdb");
  GXVALClear(&dsn);
  EXPECT_EQ(Get(list, "ROWS").lVal, -7);
  EXPECT_EQ(Get(list, "MISSING").vt, GXVT_EMPTY);

  auto names = static_cast<jobjectArray>(
      reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, list, "names", "()[Ljava/lang/String;")));
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(Env()->GetArrayLength(names), 3) << "two names and the ending null";
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(Env()->GetObjectArrayElement(names, 0))), "DSN");
  EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(Env()->GetObjectArrayElement(names, 1))), "ROWS");
  EXPECT_EQ(Env()->GetObjectArrayElement(names, 2), nullptr);

  // The native list is the one the Java object holds.
  auto* native = static_cast<IGXValList*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(list), IID_IGXValList));
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(GXGetValListInt(native, "ROWS"), -7);
  // Gives back the reference the lookup took; the Java object keeps its own until COMClear.
  native->Release();
  execute_java_dynamic_method(m_ee, list, "COMClear", "()I");
  EXPECT_EQ(Set(list, "DSN", text), static_cast<jint>(GXE_NOTAVAILABLE)) << "a list given back holds nothing";
}

TEST_F(UtilNatives, BuffersCopyTheirBytes) {
  // The zero inside the first case would cut short a copy that treated the bytes as a C string.
  // The null case has empty bytes too, so a null array must read back as an empty array, not as
  // null.
  const struct {
    std::vector<jbyte> bytes;
    bool null;
  } cases[] = {{{1, 2, 0, 4}, false}, {{}, false}, {{}, true}};
  for (const auto& c : cases) {
    jbyteArray in = nullptr;
    if (!c.null) {
      in = Env()->NewByteArray(static_cast<jsize>(c.bytes.size()));
      Env()->SetByteArrayRegion(in, 0, static_cast<jsize>(c.bytes.size()), c.bytes.data());
    }
    HObject* buffer = CallObject("com/tavoware/util/Buffer", "create", "([B)Lcom/tavoware/util/Buffer;", in);
    ASSERT_NE(buffer, nullptr);
    auto out = static_cast<jbyteArray>(reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, buffer, "getBytes", "()[B")));
    ASSERT_NE(out, nullptr);
    std::vector<jbyte> got(static_cast<size_t>(Env()->GetArrayLength(out)));
    Env()->GetByteArrayRegion(out, 0, static_cast<jsize>(got.size()), got.data());
    EXPECT_EQ(got, c.bytes);
    // Gives the buffer's references back in each pass instead of leaving them to the cleaner.
    execute_java_dynamic_method(m_ee, buffer, "COMClear", "()I");
  }
}

}  // namespace
