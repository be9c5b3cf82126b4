// The database metadata natives, every one of them, on a recording fake:
// the rows are read back out of their own list (rows/DatabaseMetaData.h),
// and each native is called from Java with arguments its roles call for.
// It must reach the operation its name says with those arguments in order
// (texts, numbers, flags as 0/1, the type list ended by its null entry and
// its count), give the kind's answer (a flag, a number, the text within its
// buffer of 2048 or 4096 bytes, a result set wrapped in its class), and the
// kind's null answer when the operation fails.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "fake_database_metadata.h"
#include "gxjb_test_vm.h"

namespace {

struct Row {
  const char* native;
  const char* op;     // &IGXDBDatabaseMetaData::Name
  const char* roles;  // (Str, Int, Out)
  const char* kind;   // Flag, Value, String<N>, Wrap<"class">
};

#undef GX_NATIVE
#undef GX_NATIVE_CHECKED
#define GX_NATIVE(C, native, op, roles, ...) {#native, #op, #roles, #__VA_ARGS__},
#define GX_NATIVE_CHECKED(C, native, op, roles, check, ...) {#native, #op, #roles, #__VA_ARGS__},
#include "rows/DatabaseMetaData.h"
const Row kRows[] = {GX_JBDATA2_ROWS_DatabaseMetaData(Rows)};
#undef GX_NATIVE
#undef GX_NATIVE_CHECKED

std::vector<std::string> Roles(const std::string& roles) {
  std::vector<std::string> out;
  std::stringstream in(roles.substr(1, roles.size() - 2));
  for (std::string role; std::getline(in, role, ',');) {
    role.erase(0, role.find_first_not_of(' '));
    out.push_back(role);
  }
  return out;
}

// The operation a native's name calls for: getURLnative -> GetURL.
std::string OpOfNative(std::string native) {
  native.resize(native.size() - std::string("native").size());
  native[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(native[0])));
  return native;
}

class MetadataRows : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_object = Env()->NewGlobalRef(
        GXJvmRef(GXJavaConstructorCOM("com/tavoware/data2/JDBCDatabaseMetaData", static_cast<IGXDBDatabaseMetaData*>(&fake))));
    ASSERT_NE(m_object, nullptr);
    m_class = Env()->GetObjectClass(m_object);
  }
  void TearDown() override {
    Clear(m_object);
    Env()->DeleteGlobalRef(m_object);
    EXPECT_EQ(fake.refs, 1) << "every reference given back";
    EXPECT_EQ(fake.rs.refs, 1) << "every result set given back";
    BridgeTest::TearDown();
  }
  void Clear(jobject o) {
    if (o) execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(o), "COMClear", "()I");
  }

  jbdata2test::FakeDatabaseMetaData fake;
  jobject m_object = nullptr;
  jclass m_class = nullptr;
};

TEST_F(MetadataRows, EachNativeReachesItsOperationWithItsArguments) {
  JNIEnv* env = Env();
  size_t families[4] = {};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.native);
    ASSERT_EQ(env->PushLocalFrame(32), 0);
    const std::string op = std::string(row.op).substr(std::string("&IGXDBDatabaseMetaData::").size());
    EXPECT_EQ(op, OpOfNative(row.native)) << "the native's name says its operation";
    const std::string kind = row.kind;

    // The Java arguments and what the operation must see of them.
    std::string signature = "(";
    std::vector<jvalue> args;
    std::vector<std::string> expected;
    int bools = 0;
    for (const std::string& role : Roles(row.roles)) {
      jvalue v{};
      const size_t at = args.size();
      if (role == "Int") {
        // The count after a type list is the list's length.
        v.i = signature.ends_with("[Ljava/lang/String;") ? 2 : static_cast<jint>(10 + at);
        signature += "I";
        expected.push_back(std::to_string(v.i));
      } else if (role == "Str") {
        const std::string text = "s" + std::to_string(at);
        v.l = env->NewStringUTF(text.c_str());
        signature += "Ljava/lang/String;";
        expected.push_back(text);
      } else if (role == "Strs") {
        jobjectArray types = env->NewObjectArray(2, env->FindClass("java/lang/String"), nullptr);
        env->SetObjectArrayElement(types, 0, env->NewStringUTF("TABLE"));
        env->SetObjectArrayElement(types, 1, env->NewStringUTF("VIEW"));
        v.l = types;
        signature += "[Ljava/lang/String;";
        expected.push_back("TABLE,VIEW");
      } else if (role == "Bool") {
        // First true, then false: two flags swapped would show.
        v.z = bools++ == 0 ? JNI_TRUE : JNI_FALSE;
        signature += "Z";
        expected.push_back(v.z ? "1" : "0");
      } else if (role == "Size") {
        expected.push_back(kind == "String<4096>" ? "4096" : "2048");
        continue;
      } else {
        ASSERT_TRUE(role == "Out" || role == "Buf") << role;
        continue;
      }
      args.push_back(v);
    }
    signature += ")";
    if (kind == "Flag") {
      signature += "Z", ++families[0];
    } else if (kind == "Value") {
      signature += "I", ++families[1];
    } else if (kind.starts_with("String<")) {
      signature += "Ljava/lang/String;", ++families[2];
    } else {
      ASSERT_TRUE(kind.starts_with("Wrap<\"")) << kind;
      signature += "L" + kind.substr(6, kind.size() - 8) + ";", ++families[3];
    }
    const jmethodID m = env->GetMethodID(m_class, row.native, signature.c_str());
    ASSERT_NE(m, nullptr) << signature;

    // Twice: answered, then failing.
    for (const HRESULT hr : {GX_OK, static_cast<HRESULT>(GXE_POINTER)}) {
      SCOPED_TRACE(hr == GX_OK ? "answered" : "failing");
      fake.script[op] = hr;
      fake.calls.clear();
      if (kind == "Flag") {
        EXPECT_EQ(env->CallBooleanMethodA(m_object, m, args.data()), hr == GX_OK ? JNI_TRUE : JNI_FALSE);
      } else if (kind == "Value") {
        EXPECT_EQ(env->CallIntMethodA(m_object, m, args.data()), hr == GX_OK ? 7 : 0);
      } else if (kind.starts_with("String<")) {
        auto text = static_cast<jstring>(env->CallObjectMethodA(m_object, m, args.data()));
        ASSERT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(Text(GXJvmHandle<Hjava_lang_String>(text)), hr == GX_OK ? "text" : "(null)");
      } else {
        jobject wrap = env->CallObjectMethodA(m_object, m, args.data());
        ASSERT_FALSE(env->ExceptionCheck());
        const bool given = hr == GX_OK && op != "GetConnection";  // the fake has no connection
        EXPECT_EQ(wrap != nullptr, given);
        if (wrap) {
          const std::string cls = kind.substr(6, kind.size() - 8);
          EXPECT_TRUE(env->IsInstanceOf(wrap, env->FindClass(cls.c_str()))) << cls;
          Clear(wrap);
        }
      }
      ASSERT_FALSE(env->ExceptionCheck());
      ASSERT_EQ(fake.calls.size(), 1u);
      EXPECT_EQ(fake.calls[0].op, op);
      EXPECT_EQ(fake.calls[0].args, expected);
    }
    fake.script.erase(op);
    env->PopLocalFrame(nullptr);
  }
  EXPECT_EQ(std::size(kRows), 148u);
  // Flags (B0, B1, B2), numbers, texts, the catalog queries and the connection.
  EXPECT_EQ(families[0], 88u);
  EXPECT_EQ(families[1], 23u);
  EXPECT_EQ(families[2], 18u);
  EXPECT_EQ(families[3], 19u);
}

}  // namespace
