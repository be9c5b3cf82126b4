// com.tavoware.event over the base library's event manager (an event set
// and read, a timer whose C++ callback fires) and com.tavoware.gds over a
// temporary gx.conf (keys made and deleted, values of each kind written and
// read back, enumerations to their end, the refusals of setValuenative).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "counting_object.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "java_calls.h"

namespace {

class EventsAndDirectory : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }
  // Reads a byte[] field into a string whose length is the array's, so zero bytes inside the value
  // are kept. A null field gives "(null)", which stays distinct from an empty array.
  std::string BytesField(jobject o, const char* name) {
    auto a = static_cast<jbyteArray>(Env()->GetObjectField(o, Env()->GetFieldID(Env()->GetObjectClass(o), name, "[B")));
    if (!a) return "(null)";
    std::string out(static_cast<size_t>(Env()->GetArrayLength(a)), '\0');
    // GetByteArrayRegion copies the bytes out, so there are no pinned array elements to release
    // afterwards.
    Env()->GetByteArrayRegion(a, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
    return out;
  }
  std::string StringField(jobject o, const char* name) {
    return Str(GXJvmHandle<HObject>(
        Env()->GetObjectField(o, Env()->GetFieldID(Env()->GetObjectClass(o), name, "Ljava/lang/String;"))));
  }
};

// A timer callback that counts its runs.
class CountingCallback final : public IGXEventTimerCallback, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}});
  }
  unsigned long AddRef() override { return ++refs; }
  unsigned long Release() override { return --refs; }
  HRESULT Execute() override {
    ++runs;
    return GX_OK;
  }
  // Atomic because the timer thread increments it while the test thread polls it.
  std::atomic<int> runs{0};
};

TEST_F(EventsAndDirectory, EventsAndATimerFromJava) {
  static CountingCallback callback;  // the timer thread may still hold it when the test ends
  GXPtr<IGXEventMgr> events;
  ASSERT_EQ(GXCreateEventMgr(events.put()), GX_OK);
  HObject* manager = Keep(GXJavaConstructorCOM("com/tavoware/event/EventMgr", events.get()));
  HObject* event = Obj(manager, "createEventnative", "()Lcom/tavoware/event/Event;");
  ASSERT_TRUE(Is(event, "com/tavoware/event/Event"));
  // The native event behind the Java object is fetched so that Java's answers can be compared with
  // the mask the event itself reports.
  auto native = GXPtr<IGXEvent>::Adopt(
      static_cast<IGXEvent*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(event), IID_IGXEvent)));
  ASSERT_TRUE(native);
  // The event is set before getnative is called, so the wait of 1000 below has nothing to wait
  // for.
  EXPECT_EQ(Int(event, "setnative", "()I"), 0);
  unsigned long mask = 0;
  ASSERT_EQ(native->GetMask(&mask), GX_OK);
  EXPECT_EQ(Int(event, "getMasknative", "()I"), static_cast<jint>(mask));
  EXPECT_EQ(Int(event, "getnative", "(I)I", 1000), static_cast<jint>(mask)) << "a set event is there at once";

  HObject* javaCallback = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", static_cast<IGXEventTimerCallback*>(&callback)));
  HObject* timer = Obj(manager, "createTimernative", "(IILcom/tavoware/types/COM;)Lcom/tavoware/event/Event;",
                       static_cast<jint>(GX_TIMER_ONCE), 1, javaCallback);
  ASSERT_TRUE(Is(timer, "com/tavoware/event/Event"));
  // Waits at most 100 times 50 ms, about five seconds, and stops as soon as the callback has run.
  for (int i = 0; i < 100 && callback.runs == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(callback.runs, 1);
  // Unlike createTimernative, this native answers with a plain COM object and not an Event. It
  // comes after the run count is checked, so the alarm cannot disturb that count.
  EXPECT_TRUE(Is(Obj(manager, "createAlarmnative", "(IILcom/tavoware/types/COM;)Lcom/tavoware/types/COM;",
                     static_cast<jint>(GX_TIMER_ONCE), 3600, javaCallback),
                 "com/tavoware/types/COM"));
}

TEST_F(EventsAndDirectory, DirectoryKeysAndValuesFromJava) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "jbgds_test_XXXXXX").string();
  // mkdtemp writes the generated name over the XXXXXX in place, so it needs the string's own
  // writable buffer. The finished path is copied to dir afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  // The empty file is created before the directory is pointed at it, so the test starts with no
  // keys.
  std::ofstream(dir + "/gx.conf") << "";
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  struct Cleanup {
    std::string dir;
    // Runs on every exit, including the early return of a failed ASSERT. The configured path is
    // reset before its directory is removed, and the error_code overload keeps remove_all from
    // throwing inside a destructor.
    ~Cleanup() {
      GXGDSSetConfigFile(nullptr);
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{dir};

  // Declared after cleanup, so this reference is released before the temporary directory is
  // removed.
  auto module = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
  HObject* javaModule = Keep(GXJavaConstructorCOM("com/tavoware/gds/GDSModule", module.get()));
  HObject* root = Obj(javaModule, "getLocalRootnative", "()Lcom/tavoware/gds/GDSKey;");
  ASSERT_TRUE(Is(root, "com/tavoware/gds/GDSKey"));
  // The escaped text is a path with one backslash. Both levels are created by this call: JavaApp
  // is later opened by itself and lists Settings as its subkey.
  HObject* key = Obj(root, "createSubKeynative", "(Ljava/lang/String;Ljava/lang/String;I)Lcom/tavoware/gds/GDSKey;",
                     S("JavaApp\\Settings"), nullptr, 0);
  ASSERT_TRUE(Is(key, "com/tavoware/gds/GDSKey"));
  const char* set = "(Ljava/lang/String;I[BI)I";
  const char* get = "(Ljava/lang/String;)Lcom/tavoware/types/getValueIGDSKey;";
  // A text (its size counts the terminator), a number, an empty text.
  EXPECT_EQ(Int(key, "setValuenative", set, S("greeting"), 1, Bytes(std::string("hello\0", 6)), 6), 0);
  // Seven bytes are passed with a length of 4, so only 2A 00 00 00 may be stored. The trailing
  // "xyz" would show up in the read below if the length were ignored.
  EXPECT_EQ(Int(key, "setValuenative", set, S("count"), 4, Bytes(std::string("\x2A\0\0\0xyz", 7)), 4), 0);
  // The size is 0, without even a terminator, yet the value is read back as a single zero byte of
  // length 1.
  EXPECT_EQ(Int(key, "setValuenative", set, S("empty"), 1, Bytes(""), 0), 0);
  // Refused without a call: a length past the array, a number of three bytes.
  EXPECT_EQ(Int(key, "setValuenative", set, S("long"), 1, Bytes("ab"), 3), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Int(key, "setValuenative", set, S("short"), 4, Bytes("abc"), 3), static_cast<jint>(GXE_NOTAVAILABLE));
  // A null array holds no bytes, so a length of 1 is already past its end.
  EXPECT_EQ(Int(key, "setValuenative", set, S("none"), 1, nullptr, 1), static_cast<jint>(GXE_NOTAVAILABLE));

  // The texts are built with explicit lengths because a plain C string would end at the first zero
  // and drop the terminator from the comparison.
  const struct {
    const char* name;
    jint type;
    std::string bytes;
  } values[] = {{"greeting", 1, std::string("hello\0", 6)}, {"count", 4, std::string("\x2A\0\0\0", 4)},
                {"empty", 1, std::string("\0", 1)}};
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    jobject h = reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, key, "getValuenative", get, S(v.name)));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(IntField(h, "type"), v.type);
    EXPECT_EQ(BytesField(h, "value"), v.bytes);
    EXPECT_EQ(IntField(h, "length"), static_cast<jint>(v.bytes.size()));
  }
  // "long" was refused above, so it reads as null just like a name that was never set. The refusal
  // left no partial value behind.
  EXPECT_EQ(reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, key, "getValuenative", get, S("long"))), nullptr);
  EXPECT_EQ(reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, key, "getValuenative", get, S("missing"))), nullptr);

  // Values enumerated to their end, then null.
  std::string names;
  // Indexes run from 0 until the native answers null. The ASSERT_LT below ends the test if that
  // null never comes.
  for (jint i = 0;; ++i) {
    jobject h = reinterpret_cast<jobject>(
        execute_java_dynamic_method(m_ee, key, "enumValuesnative", "(I)Lcom/tavoware/types/enumValuesIGDSKey;", i));
    if (!h) break;
    names += StringField(h, "name") + "=" + std::to_string(IntField(h, "valueLength")) + ";";
    ASSERT_LT(i, 10);
  }
  // The values come back in the order they were written, with the terminators counted in the
  // lengths. None of the three refused names appears.
  EXPECT_EQ(names, "greeting=6;count=4;empty=1;");
  // Subkeys of the parent to their end.
  HObject* app = Obj(root, "getSubKeynative", "(Ljava/lang/String;)Lcom/tavoware/gds/GDSKey;", S("JavaApp"));
  ASSERT_NE(app, nullptr);
  const char* sub = "(I)Lcom/tavoware/types/enumSubKeysIGDSKey;";
  jobject first = reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, app, "enumSubKeysnative", sub, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(StringField(first, "name"), "Settings");
  // A key name's length leaves out the terminator: "Settings" is 8. This differs from the value
  // lengths above, where "hello" counts as 6.
  EXPECT_EQ(IntField(first, "length"), 8);
  EXPECT_EQ(reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, app, "enumSubKeysnative", sub, 1)), nullptr);

  EXPECT_EQ(Int(key, "setOptionsnative", "(I)I", 5), 0);
  EXPECT_EQ(Int(key, "getOptionsnative", "()I"), 5);
  EXPECT_EQ(Int(key, "deleteValuenative", "(Ljava/lang/String;)I", S("empty")), 0);
  // JavaApp still contains Settings and its values at this point, so deleting it by name has to
  // take the whole subtree.
  EXPECT_EQ(Int(root, "deleteKeynative", "(Ljava/lang/String;)I", S("JavaApp")), 0);
  EXPECT_EQ(Obj(root, "getSubKeynative", "(Ljava/lang/String;)Lcom/tavoware/gds/GDSKey;", S("JavaApp")), nullptr);
}

}  // namespace
