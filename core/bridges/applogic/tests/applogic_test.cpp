// A Java AppLogic driven as the execute step drives an executor, over real
// value lists, a buffering output stream and a context: the peer made at the
// first hook and kept, what the natives leave in the stream and the output,
// the refusals; and the Java template builders over the base library's
// template data and map.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "counting_object.h"
#include "gx/applogic.h"
#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/stream.h"
#include "gx/template_data.h"
#include "gx/value.h"
#include "java_calls.h"
#include "run_lists.h"
#include "template_module.h"

namespace {

// Calls the Java classes' methods by name and signature, then checks the effect on the native
// side: the output list, the text in the stream, the COM pointer field and the reference counts.
// The fixture starts the VM and wraps the run's native lists and context for Java before each
// test. A run follows a fixed order: executeBefore gives the peer its arguments, the natives use
// them, and executeAfter gives them up. Native objects that live on a test's stack are let go by
// Java before the test ends.
constexpr jint kRefused = static_cast<jint>(GXE_NOTAVAILABLE);
constexpr const char* kHook = "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;III"
                              "Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)I";
// The same nine arguments as kHook, with the run's result as a tenth.
constexpr const char* kAfter = "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;III"
                               "Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;I)I";

// Gives each test Java wrappers over the run's native input, output and context. Before and After
// pass those three, with null for the extra and request objects and 0 for the flags and numbers.
class JavaAppLogic : public ::testing::Test, protected GXJavaCalls, protected RunLists {
 protected:
  // The VM comes first, since the wrappers are Java objects.
  void SetUp() override {
    StartJava();
    javaIn = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", in.get()));
    javaOut = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", out.get()));
    javaContext = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", context.get()));
  }
  void TearDown() override { EndJava(); }
  HObject* NewLogic() { return Keep(GXJavaConstructor("com/tavoware/applogic/AppLogic")); }
  jint Before(HObject* logic) { return Int(logic, "executeBefore", kHook, 0, javaIn, javaOut, nullptr, 0, 0, 0, javaContext, nullptr); }
  jint After(HObject* logic, jint result) {
    return Int(logic, "executeAfter", kAfter, 0, javaIn, javaOut, nullptr, 0, 0, 0, javaContext, nullptr, result);
  }
  // The raw value of the COM's pointer field; 0 means that the Java object holds no native one.
  jlong Pointer(HObject* o) { return Pointer(o, Env()); }
  // Takes the environment as an argument because a JNIEnv belongs to one thread: a worker thread
  // must pass its own.
  static jlong Pointer(HObject* o, JNIEnv* env) {
    return env->GetLongField(o, env->GetFieldID(env->FindClass("com/tavoware/types/COM"), "pointer", "J"));
  }
  // A value that is not set, or does not fit the native's buffer, comes back as a null string,
  // which reads "(null)" here.
  std::string Config(HObject* logic, const char* name) {
    return Str(Obj(logic, "getAppLogicConfignative", "(Ljava/lang/String;)Ljava/lang/String;", S(name)));
  }

  HObject *javaIn = nullptr, *javaOut = nullptr, *javaContext = nullptr;
};

TEST_F(JavaAppLogic, TheFirstHookMakesThePeerAndTheNativesUseTheRun) {
  HObject* logic = NewLogic();
  ASSERT_NE(logic, nullptr);
  // Constructing the Java object makes no peer; that is left to the first hook.
  EXPECT_EQ(Pointer(logic), 0);
  ASSERT_EQ(Before(logic), 0);
  const jlong peer = Pointer(logic);
  EXPECT_NE(peer, 0);
  EXPECT_EQ(Config(logic, "sticky_cookie_name"), "GX_jst");
  ASSERT_EQ(Before(logic), 0);
  EXPECT_EQ(Pointer(logic), peer) << "a second hook reuses the peer";

  EXPECT_EQ(Int(logic, "streamResultnative", "(Ljava/lang/String;)I", S("hello ")), 0);
  // Seven bytes: offset 1 and length 5 pick "world", while offset 3 and length 5 would end at 8,
  // one past the array.
  jbyteArray bytes = Bytes("xworldy");
  EXPECT_EQ(Int(logic, "streamResultBinarynative", "([BII)I", bytes, 1, 5), 0);
  // Ranges beyond the array are refused and write nothing.
  EXPECT_EQ(Int(logic, "streamResultBinarynative", "([BII)I", bytes, 3, 5), kRefused);
  // Refused for the negative offset, although -1 + 2 = 1 would end inside the array.
  EXPECT_EQ(Int(logic, "streamResultBinarynative", "([BII)I", bytes, -1, 2), kRefused);
  EXPECT_EQ(Written(), "hello world");

  // The criteria and the timeout of 30 land in the run's output list, where the next lines read
  // them natively.
  EXPECT_EQ(Int(logic, "setCacheCriterianative", "(IILjava/lang/String;)I", 30, 50, S("region=EU")), 0);
  const char* criteria = nullptr;
  ASSERT_EQ(GXGetValListString(out.get(), GX_REPOSIT_PERSIST, &criteria), GX_OK);
  EXPECT_STREQ(criteria, "region=EU");
  EXPECT_EQ(GXGetValListInt(out.get(), GX_REPOSIT_PERSIST_TIMEOUT), 30);
  EXPECT_EQ(Int(logic, "isCachednative", "()Z"), 0);

  EXPECT_EQ(Int(logic, "setAppLogicConfignative", "(Ljava/lang/String;Ljava/lang/String;)I", S("k"),
                S(std::string(255, 'v').c_str())),
            0);
  EXPECT_EQ(Config(logic, "k"), std::string(255, 'v')) << "255 characters and the terminator fit in 256";
  // 256 characters need 257 bytes with the terminator, one more than the buffer of
  // getAppLogicConfignative, so the read answers null, not a shortened text.
  Int(logic, "setAppLogicConfignative", "(Ljava/lang/String;Ljava/lang/String;)I", S("k"),
      S(std::string(256, 'v').c_str()));
  EXPECT_EQ(Config(logic, "k"), "(null)") << "one more does not";
  // No template module, no query loader in this context: the service's code.
  EXPECT_EQ(Obj(logic, "loadQuerynative", "(Ljava/lang/String;Ljava/lang/String;ILcom/tavoware/types/COM;)Lcom/tavoware/data/Query;",
                S("q.gxq"), S("q"), 0, nullptr),
            nullptr);
  EXPECT_EQ(Obj(logic, "evalExpressionnative",
                "(Ljava/lang/String;ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;)Ljava/lang/String;", S("1+1"), 0,
                nullptr, nullptr),
            nullptr);

  // After answers its last argument; the run's arguments are given up.
  EXPECT_EQ(After(logic, 5), 5);
  // With the run's arguments gone the peer has no stream to write to, so the text is refused and
  // the old stream stays as it was.
  EXPECT_EQ(Int(logic, "streamResultnative", "(Ljava/lang/String;)I", S("late")), kRefused);
  EXPECT_EQ(Written(), "hello world");
}

// Both threads' first hooks on one new object find one peer: the second
// waits on the object's monitor and takes the first one's peer, where it
// would otherwise make its own and find the object's field taken.
TEST_F(JavaAppLogic, TwoThreadsFirstHooksMakeOnePeer) {
  JNIEnv* env = Env();
  // Local references are valid only on the thread that made them, so what the two threads share
  // goes through global ones.
  jobject in = env->NewGlobalRef(javaIn), out = env->NewGlobalRef(javaOut), ctx = env->NewGlobalRef(javaContext);
  // One round may miss the overlap of the two first calls; each round takes a new object without a
  // peer.
  for (int round = 0; round < 50; ++round) {
    HObject* logic = NewLogic();
    jobject shared = env->NewGlobalRef(logic);
    std::atomic<int> ready{0};
    // Starts at -1 so that an answer never written does not pass for success.
    jint answers[2] = {-1, -1};
    jlong seen[2] = {0, 0};
    auto first = [&](int i) {
      // Done before the thread reports ready, so that the time to get its environment does not
      // pull the two calls apart.
      ExecEnv* ee = EE();
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      answers[i] = static_cast<jint>(execute_java_dynamic_method(ee, GXJvmHandle<HObject>(shared), "executeBefore",
                                                                 kHook, 0, in, out, nullptr, 0, 0, 0, ctx, nullptr));
      seen[i] = Pointer(GXJvmHandle<HObject>(shared), GXJvmEnv(ee));
    };
    std::thread a(first, 0), b(first, 1);
    a.join();
    b.join();
    EXPECT_EQ(answers[0], 0) << "round " << round;
    EXPECT_EQ(answers[1], 0) << "round " << round;
    EXPECT_NE(seen[0], 0);
    EXPECT_EQ(seen[0], seen[1]) << "round " << round;
    // The pointer both threads saw is also the one the object ends up with.
    EXPECT_EQ(Pointer(logic), seen[0]);
    // Ends the run on this peer, as the next round uses the same lists and context again.
    After(logic, 0);
    env->DeleteGlobalRef(shared);
  }
  env->DeleteGlobalRef(in);
  env->DeleteGlobalRef(out);
  env->DeleteGlobalRef(ctx);
}

// Template data built in Java, rendered by the template module of the
// run's context into the run's stream.
TEST_F(JavaAppLogic, TemplateDataBuiltInJavaIsRenderedIntoTheRunsStream) {
  // The module is set up on the run's context, which is where the peer finds it when a template is
  // evaluated.
  auto templates = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
  ASSERT_EQ(templates->Init(context.get()), GX_OK);
  HObject* logic = NewLogic();
  ASSERT_EQ(Before(logic), 0);
  jclass dataClass = Env()->FindClass("com/tavoware/applogic/TemplateDataBasic");
  jmethodID make = Env()->GetMethodID(dataClass, "<init>", "(Ljava/lang/String;)V");
  // The name "rows" is what ties this data to the template's tile and to its cells rows.id and
  // rows.name.
  HObject* rows = Keep(GXJvmHandle<HObject>(Env()->NewObject(dataClass, make, S("rows"))));
  for (const char* row : {"id=1;name=Ann", "id=2;name=Bob"})
    ASSERT_EQ(Int(rows, "rowAppendnative", "(Ljava/lang/String;)I", S(row)), 0);
  HObject* map = Keep(GXJavaConstructor("com/tavoware/applogic/TemplateMapBasic"));
  auto title = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // Five letters and the terminator.
  ASSERT_EQ(title->Alloc(6), GX_OK);
  std::memcpy(title->GetAddress(), "Names", 6);
  ASSERT_EQ(Int(map, "putnative", "(Ljava/lang/String;Lcom/tavoware/types/COM;)I", S("title"),
                Keep(GXJavaConstructorCOM("com/tavoware/util/Buffer", title.get()))),
            0);
  // The title cell gives "Names", then a colon; the tile repeats its body for each row, leading
  // space included, which gives " 1=Ann" and " 2=Bob". The texts t, 0 and x inside the cells are
  // replaced.
  const std::string text = "<gx type=cell id=title>t</gx>:<gx type=tile id=rows> <gx type=cell id=rows.id>0</gx>="
                           "<gx type=cell id=rows.name>x</gx></gx>";
  const char* sig = "([BILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;"
                    "Lcom/tavoware/types/COM;)I";
  EXPECT_EQ(Int(logic, "evalTemplateBuffernative", sig, Bytes(text), static_cast<jint>(text.size()), rows, map,
                nullptr, nullptr),
            0);
  EXPECT_EQ(Written(), "Names: 1=Ann 2=Bob");
  EXPECT_EQ(After(logic, 0), 0);
  // Taken down only after executeAfter, when the run no longer uses the module.
  templates->Uninit(nullptr);
}

// The cookie name is set by executeBefore alone, so a peer first made in executeAfter has none.
TEST_F(JavaAppLogic, AfterAloneMakesThePeerWithoutTheStickyCookie) {
  HObject* logic = NewLogic();
  EXPECT_EQ(After(logic, 0), 0);
  EXPECT_NE(Pointer(logic), 0);
  EXPECT_EQ(Config(logic, "sticky_cookie_name"), "(null)");
  // An object whose pointer is no AppLogic gets no peer.
  CountingObject plain;
  HObject* other = Keep(GXJavaConstructorCOM("com/tavoware/applogic/AppLogic", &plain));
  // The pointer field is occupied, so no peer is made in its place, and the object found there
  // does not answer as an AppLogic.
  EXPECT_EQ(Before(other), kRefused);
  EXPECT_EQ(After(other, 0), kRefused);
  // The COM must give its reference back while plain, a stack object, still exists; the count then
  // returns to 1.
  Int(other, "COMClear", "()I");
  EXPECT_EQ(plain.refs, 1);
}

TEST_F(JavaAppLogic, TemplateBuildersFillTheBaseLibrarysDataAndMap) {
  jclass dataClass = Env()->FindClass("com/tavoware/applogic/TemplateDataBasic");
  jmethodID make = Env()->GetMethodID(dataClass, "<init>", "(Ljava/lang/String;)V");
  HObject* data = Keep(GXJvmHandle<HObject>(Env()->NewObject(dataClass, make, S("rows"))));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Int(data, "rowAppendnative", "(Ljava/lang/String;)I", S("id=1;name=Ann")), 0);
  EXPECT_EQ(Int(data, "rowAppendnative", "(Ljava/lang/String;)I", S("id=2;name=Bob")), 0);
  // A part without "=" is no field, and the native reports it with a code other than 0.
  EXPECT_NE(Int(data, "rowAppendnative", "(Ljava/lang/String;)I", S("no equals sign")), 0);
  HObject* group = Keep(GXJvmHandle<HObject>(Env()->NewObject(dataClass, make, S("lines"))));
  EXPECT_EQ(Int(group, "rowAppendnative", "(Ljava/lang/String;)I", S("n=7")), 0);
  HObject* outer = Keep(GXJvmHandle<HObject>(Env()->NewObject(dataClass, make, S("outer"))));
  const char* kGroup = "(Lcom/tavoware/applogic/TemplateDataBasic;)I";
  EXPECT_EQ(Int(outer, "groupAppendnative", kGroup, group), 0);
  EXPECT_EQ(Int(outer, "groupAppendnative", kGroup, nullptr), static_cast<jint>(GXE_POINTER)) << "a null group passes on";

  // The rows are the native data's.
  auto face = GXPtr<IGXTemplateData>::Adopt(static_cast<IGXTemplateData*>(
      GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(data), IID_IGXTemplateData)));
  ASSERT_TRUE(face);
  IGXBuffer* value = nullptr;
  // Named as group, dot, column. Before any MoveNext the data stands on its first row, and each
  // value comes with a reference that the test releases.
  ASSERT_EQ(face->GetValue("rows.name", &value), GX_OK);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(value->GetAddress()), "Ann");
  value->Release();
  // Moves the group called "rows" on to its second row, so the same name now reads "Bob".
  EXPECT_EQ(face->MoveNext("rows"), GX_OK);
  ASSERT_EQ(face->GetValue("rows.name", &value), GX_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(value->GetAddress()), "Bob");
  value->Release();

  // A group whose object is template data of another class is refused.
  CountingObject plain;
  HObject* foreign = Keep(GXJvmHandle<HObject>(Env()->NewObject(dataClass, make, S("x"))));
  // The constructor has already given this builder a native object; it must be cleared first,
  // since a COM that holds a pointer refuses another.
  Int(foreign, "COMClear", "()I");
  ASSERT_TRUE(GXJavaHoldPointer(GXJvmHandle<Hcom_tavoware_types_COM>(foreign), &plain));
  EXPECT_EQ(Int(outer, "groupAppendnative", kGroup, foreign), kRefused);
  // Gives back the reference to plain before it leaves the stack; a count of 1 shows that the
  // refused append kept none.
  Int(foreign, "COMClear", "()I");
  EXPECT_EQ(plain.refs, 1);

  HObject* map = Keep(GXJavaConstructor("com/tavoware/applogic/TemplateMapBasic"));
  auto text = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  // Eight letters and the terminator, which the string comparison below needs.
  ASSERT_EQ(text->Alloc(9), GX_OK);
  std::memcpy(text->GetAddress(), "Accounts", 9);
  HObject* javaText = Keep(GXJavaConstructorCOM("com/tavoware/util/Buffer", text.get()));
  EXPECT_EQ(Int(map, "putnative", "(Ljava/lang/String;Lcom/tavoware/types/COM;)I", S("title"), javaText), 0);
  // Reads the entry back through the native interface, which shows that the put reached the object
  // the Java map holds.
  auto mapFace = GXPtr<IGXTemplateMap>::Adopt(static_cast<IGXTemplateMap*>(
      GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(map), IID_IGXTemplateMap)));
  ASSERT_TRUE(mapFace);
  ASSERT_EQ(mapFace->Get("title", nullptr, nullptr, &value), GX_OK);
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(value->GetAddress()), "Accounts");
  value->Release();
}

}  // namespace
