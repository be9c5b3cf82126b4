// The old native calls in a real VM (started with -Xcheck:jni, so that a
// misuse of JNI stops the test): static, instance and constructor calls by
// signature with every result kind, classes and methods that are missing,
// exceptions taken and cleared, strings one byte a character, arrays,
// SignalError, and threads attached on their first call and detached at
// their end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "gx/results.h"
#include "gxjvm.h"
#include "test_vm.h"

namespace {

class VMCalls : public ::testing::Test {
 protected:
  // One VM serves the whole suite. A VM that is already in the process is accepted too, because
  // GXJvmStart then answers GX_OK.
  static void SetUpTestSuite() { ASSERT_EQ(GXStartTestVM(), GX_OK) << "GX_JVM_TEST_CLASSES names the test classes"; }

  void SetUp() override {
    m_ee = EE();
    ASSERT_NE(m_ee, nullptr);
    // The scope needs this thread's environment, so EE() comes first. It sits in an optional
    // because it can be built only here, not with the fixture, and TearDown can then end it on the
    // same thread.
    m_scope.emplace(GXJvmEnv(m_ee), 256);  // the test's local references go with it
    m_probe = FindClass(m_ee, "gxtest/JvmProbe", 1);
    ASSERT_NE(m_probe, nullptr);
  }

  // Gives the pending exception's text, cut to the buffer, or an empty string when there was none.
  // Taking it also clears it, so a second call in a row returns "".
  std::string TakeException() {
    char text[256] = "";
    return GXJvmTakeException(m_ee, text, sizeof text) ? text : "";
  }

  // A Java string's characters as JvmProbe.units gives them ("e9,41").
  std::string Units(Hjava_lang_String* s) {
    // An object result comes back as a local reference carried in a long, hence the cast before it
    // is used as a string.
    long r = execute_java_static_method(m_ee, m_probe, "units", "(Ljava/lang/String;)Ljava/lang/String;", s);
    auto text = GXJvmHandle<Hjava_lang_String>(reinterpret_cast<jobject>(r));
    char buffer[64];
    std::string out = text ? javaString2CString(text, buffer, sizeof buffer) : "(null)";
    // Frees the result's reference once its text is copied out; the reference to s stays with the
    // caller.
    if (text) Env()->DeleteLocalRef(GXJvmRef(text));
    return out;
  }
  JNIEnv* Env() { return GXJvmEnv(m_ee); }

  void TearDown() override { m_scope.reset(); }

  ExecEnv* m_ee = nullptr;
  ClassClass* m_probe = nullptr;
  std::optional<GXJvmCallScope> m_scope;
};

// A double result travels as its bit pattern in the long. Copying the bytes restores it, while a
// cast would convert the integer's value instead.
double AsDouble(long bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// A float occupies the low 32 bits of the result, so the upper half is dropped before the bytes
// are copied.
float AsFloat(long bits) {
  const auto low = static_cast<uint32_t>(bits);
  float f;
  std::memcpy(&f, &low, sizeof f);
  return f;
}

// One call of each result kind with mixed arguments, the same through the
// va_list form.
long StaticVararg(ExecEnv* ee, ClassClass* cls, const char* name, const char* signature, long* high, ...) {
  va_list args;
  // The variable arguments start after high, the last named parameter, which is why high precedes
  // them in the signature.
  va_start(args, high);
  long out = do_execute_java_method_vararg(ee, cls, name, signature, nullptr, 1, args, high, 0);
  va_end(args);
  return out;
}

TEST_F(VMCalls, EveryResultKindWithMixedArguments) {
  JNIEnv* env = Env();
  Hjava_lang_String* a = makeJavaString("a", 1);
  Hjava_lang_String* b = makeJavaString("bc", 2);
  // Index 2 with the flag set gives 'C'; further down, index 0 with the flag clear gives 'a', so
  // both arguments are seen to arrive.
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "letter", "(IZ)C", 2, 1), 'C');
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "isEven", "(I)Z", 8), 1);
  // 200 + 100 is 300, which cut to a signed byte is 300 - 256 = 44.
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "low", "(SC)B", 200, 100), static_cast<signed char>(44));
  // J arguments are written with the L suffix because a variadic call does no conversion to the
  // type the signature names.
  EXPECT_EQ(AsFloat(execute_java_static_method(m_ee, m_probe, "half", "(JD)F", 7L, 0.5)), 3.5f);
  EXPECT_EQ(AsDouble(execute_java_static_method(m_ee, m_probe, "scaled", "(DFJI)D", 1.5, 2.0, 10L, 3)), 16.0);
  long joined = execute_java_static_method(m_ee, m_probe, "joined", "(Ljava/lang/String;ILjava/lang/String;)Ljava/lang/String;", a, 7, b);
  EXPECT_EQ(Units(GXJvmHandle<Hjava_lang_String>(reinterpret_cast<jobject>(joined))), "61,37,62,63");

  HObject* probe = execute_java_constructor(m_ee, "gxtest/JvmProbe", nullptr, "(I)V", 40);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(execute_java_dynamic_method(m_ee, probe, "value", "()I"), 40);
  // The sum adds the object's own 40, then 1, 2^33, 2.9 cut to 2, 1 for true and 2 for the length
  // of "bc". 2^33 does not fit in 32 bits, so a shortened J argument would show.
  EXPECT_EQ(execute_java_dynamic_method(m_ee, probe, "sum", "(IJDZLjava/lang/String;)J", 1, 1L << 33, 2.9, 1, b),
            40 + 1 + (1L << 33) + 2 + 1 + 2);
  EXPECT_EQ(execute_java_dynamic_method(m_ee, probe, "store", "(IF)V", 5, 2.5), 0);
  // The void call's effect is read back through a second call: 5 and 2.5 make 7.5, of which the
  // whole part 7 is kept.
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "recorded", "()I"), 7);
  auto next = GXJvmHandle<HObject>(reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, probe, "next", "()Lgxtest/JvmProbe;")));
  EXPECT_EQ(execute_java_dynamic_method(m_ee, next, "value", "()I"), 41);

  long high = 0;
  const long bits = StaticVararg(m_ee, m_probe, "scaled", "(DFJI)D", &high, 0.5, 4.0, 1L, 1);
  EXPECT_EQ(AsDouble(bits), 4.0);
  // high receives the upper 32 bits of the result. The shift is done on an unsigned value so that
  // no sign bits are brought in.
  EXPECT_EQ(high, static_cast<long>(static_cast<uint64_t>(bits) >> 32));
  EXPECT_EQ(StaticVararg(m_ee, m_probe, "add", "(JJ)J", &high, 3L << 40, 1L), (3L << 40) + 1);
  // (3 << 40) + 1 shifted right by 32 is 3 << 8, or 768; the added 1 lies in the low half and does
  // not reach it.
  EXPECT_EQ(high, 3L << 8);
  // A null high is accepted when the caller does not want the upper half.
  EXPECT_EQ(StaticVararg(m_ee, m_probe, "letter", "(IZ)C", nullptr, 0, 0), 'a');
  EXPECT_EQ(exceptionOccurred(m_ee), 0);
  for (jobject o : {static_cast<jobject>(a), static_cast<jobject>(b), static_cast<jobject>(probe),
                    static_cast<jobject>(next), reinterpret_cast<jobject>(joined)})
    env->DeleteLocalRef(o);
}

TEST_F(VMCalls, ConstructorsThatFailLeaveTheirExceptionPending) {
  struct Case {
    const char* className;
    const char* signature;
    const char* exception;
  } cases[] = {
      {"gxtest/JvmProbe$Thrower", "()V", "java.lang.IllegalStateException: constructor failure"},
      {"gxtest/JvmProbe$NoDefault", "()V", "java.lang.NoSuchMethodError"},
      {"gxtest/Absent", "()V", "java.lang.NoClassDefFoundError"},
      {"gxtest/JvmProbe", "(I)I", "java.lang.IllegalArgumentException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    // The four cases fail at different stages: in the constructor's body, in finding the
    // constructor, in finding the class, and on a signature whose result is not void.
    EXPECT_EQ(execute_java_constructor(m_ee, c.className, nullptr, c.signature), nullptr);
    // rfind with position 0 is a prefix test, so text after the class name may vary. Taking the
    // exception also clears it for the next case.
    EXPECT_EQ(TakeException().rfind(c.exception, 0), 0u);
  }
  // Here the class is given by its handle instead of its name.
  HObject* made = execute_java_constructor(nullptr, nullptr, m_probe, "()V");  // environment 0: this thread's
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(execute_java_dynamic_method(nullptr, made, "value", "()I"), 0);
  Env()->DeleteLocalRef(made);
}

// One byte a character both ways: no character set is applied.
TEST_F(VMCalls, StringsOneByteACharacter) {
  Hjava_lang_String* e9 = makeJavaString("\xE9", 1);
  EXPECT_EQ(Units(e9), "e9");
  Hjava_lang_String* empty = makeJavaString("", 0);
  EXPECT_EQ(javaStringLength(empty), 0);
  // The explicit length carries the zero byte into the string; measuring it as a C string would
  // stop after "a".
  EXPECT_EQ(Units(makeJavaString("a\0b", 3)), "61,0,62");

  auto euro = GXJvmHandle<Hjava_lang_String>(
      reinterpret_cast<jobject>(execute_java_static_method(m_ee, m_probe, "euroA", "()Ljava/lang/String;")));
  ASSERT_NE(euro, nullptr);
  EXPECT_EQ(javaStringLength(euro), 2);
  char buffer[8];
  // The literal is in two pieces because A is a hex digit and would otherwise be read as part of
  // the \x escape. The euro sign, 0x20AC, shrinks to its low byte 0xAC.
  EXPECT_STREQ(javaString2CString(euro, buffer, sizeof buffer), "\xAC" "A");
  // Size 2 leaves room for one character and the terminator.
  EXPECT_STREQ(javaString2CString(euro, buffer, 2), "\xAC") << "cut to the buffer";
  unicode units[2] = {};
  javaString2unicode(euro, units, 2);
  EXPECT_EQ(units[0], 0x20AC);
  EXPECT_EQ(units[1], 'A');
  // The buffer still holds the previous text, so an empty result shows that a null string clears
  // it.
  EXPECT_STREQ(javaString2CString(nullptr, buffer, sizeof buffer), "");
  EXPECT_EQ(javaStringLength(nullptr), 0);

  // 5000 characters exceed the 512 units kept on the stack, so both conversions take their heap
  // path. The 0xFF at the end checks the last position and a byte with its high bit set.
  std::string big(5000, 'x');
  big[4999] = '\xFF';
  Hjava_lang_String* large = makeJavaString(big.data(), static_cast<int>(big.size()));
  // The extra byte is for the terminator, which the comparison then leaves out.
  std::string back(5001, '\0');
  javaString2CString(large, back.data(), static_cast<int>(back.size()));
  EXPECT_EQ(back.substr(0, 5000), big);
}

TEST_F(VMCalls, ArraysByElementType) {
  JNIEnv* env = Env();
  struct Case {
    int type;
    const char* className;
  } cases[] = {{GX_T_BYTE, "[B"}, {GX_T_CHAR, "[C"}, {GX_T_CLASS, "[Ljava/lang/Object;"}};
  for (const Case& c : cases) {
    HObject* array = ArrayAlloc(c.type, 3);
    ASSERT_NE(array, nullptr) << c.className;
    jclass expected = env->FindClass(c.className);
    EXPECT_TRUE(env->IsInstanceOf(array, expected)) << c.className;
    EXPECT_EQ(env->GetArrayLength(reinterpret_cast<jarray>(GXJvmRef(array))), 3);
    env->DeleteLocalRef(expected);
    env->DeleteLocalRef(array);
  }
  // An unsupported type and a negative length are both turned down before any array is requested
  // from the VM, so no exception is pending afterwards.
  EXPECT_EQ(ArrayAlloc(4, 3), nullptr);
  EXPECT_EQ(ArrayAlloc(GX_T_BYTE, -1), nullptr);
  EXPECT_EQ(exceptionOccurred(m_ee), 0);
}

// A native that raises an error: Java sees it thrown when the native returns.
jint JNICALL Signal(JNIEnv* env, jclass, jstring className, jstring message) {
  // The entry wrapper runs the body. The 5 it returns is not what Java sees here, since the raised
  // error arrives as a throw instead.
  return GXJvmEntry(env, [&] {
    char cls[128], text[128];
    SignalError(nullptr, javaString2CString(GXJvmHandle<Hjava_lang_String>(className), cls, sizeof cls),
                javaString2CString(GXJvmHandle<Hjava_lang_String>(message), text, sizeof text));
    return jint{5};
  });
}

TEST_F(VMCalls, SignalErrorThrowsWhenTheNativeReturns) {
  JNIEnv* env = Env();
  JNINativeMethod signal{const_cast<char*>("signal"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)I"),
                         reinterpret_cast<void*>(&Signal)};
  // Binds the Java method signal to the function above; this has to happen before callSignal first
  // runs.
  ASSERT_EQ(env->RegisterNatives(reinterpret_cast<jclass>(m_probe), &signal, 1), 0);
  auto call = [&](const char* cls, const char* message) {
    Hjava_lang_String* c = makeJavaString(cls, static_cast<int>(std::strlen(cls)));
    Hjava_lang_String* m = makeJavaString(message, static_cast<int>(std::strlen(message)));
    // callSignal hands the thrown error back as text beginning "thrown: ", so the exception has
    // been dealt with in Java and none is pending here.
    long r = execute_java_static_method(m_ee, m_probe, "callSignal", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", c, m);
    char out[256];
    std::string text = javaString2CString(GXJvmHandle<Hjava_lang_String>(reinterpret_cast<jobject>(r)), out, sizeof out);
    for (jobject o : {static_cast<jobject>(c), static_cast<jobject>(m), reinterpret_cast<jobject>(r)}) env->DeleteLocalRef(o);
    return text;
  };
  EXPECT_EQ(call("java/lang/IllegalStateException", "from native"), "thrown: java.lang.IllegalStateException: from native");
  // When the named error class cannot be found, the failure to find it is what Java sees thrown.
  EXPECT_EQ(call("gxtest/Absent", "x").rfind("thrown: java.lang.NoClassDefFoundError", 0), 0u);
  EXPECT_EQ(exceptionOccurred(m_ee), 0);
}

TEST_F(VMCalls, StaticMethodsByTheirSignatures) {
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "isEven", "(I)Z", 4), 1);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "isEven", "(I)Z", 7), 0);
  // The flag decides the sign of what is stored: 42 with 1 reads back as 42, and with 0 as -42.
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "record", "(IZ)V", 42, 1), 0);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "recorded", "()I"), 42);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "record", "(IZ)V", 42, 0), 0);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "recorded", "()I"), -42);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "twice", "(I)I", -21), -42);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "add", "(JJ)J", 1L << 40, 5L), (1L << 40) + 5);
  // The floating arguments are cut one by one: 1 + 2 + 3 + 4 + 5 is 15, while cutting the full sum
  // would give 16.
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "mix", "(BCSFD)S", 1, 2, 3, 4.5, 5.5), 15);
  EXPECT_EQ(exceptionOccurred(m_ee), 0);
  EXPECT_EQ(FindClass(m_ee, "gxtest/JvmProbe", 1), m_probe) << "a class is looked up once";
}

TEST_F(VMCalls, MissingClassesMethodsAndThrowsLeaveAnExceptionToTake) {
  struct Case {
    const char* name;
    const char* method;
    const char* signature;
    const char* exception;  // the start of its text
  };
  const Case cases[] = {
      {"no such method", "absent", "(I)I", "java.lang.NoSuchMethodError"},
      {"a signature that differs", "twice", "(J)J", "java.lang.NoSuchMethodError"},
      {"a method that throws", "thrower", "(I)I", "java.lang.IllegalStateException: probe failure 3"},
      {"a result type it cannot read", "twice", "(I)Q", "java.lang.IllegalArgumentException"},
      {"an unreadable signature", "twice", "(I", "java.lang.IllegalArgumentException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed call returns 0, which is also a valid result, so the exception check that follows
    // is what tells the two apart.
    EXPECT_EQ(execute_java_static_method(m_ee, m_probe, c.method, c.signature, 3), 0);
    EXPECT_EQ(exceptionOccurred(m_ee), 1);
    EXPECT_EQ(TakeException().rfind(c.exception, 0), 0u);
    EXPECT_EQ(exceptionOccurred(m_ee), 0) << "taken means cleared";
  }
  EXPECT_EQ(FindClass(m_ee, "gxtest/Absent", 1), nullptr);
  EXPECT_EQ(TakeException().rfind("java.lang.NoClassDefFoundError", 0), 0u);

  // With an exception pending nothing more is called until it is handled.
  execute_java_static_method(m_ee, m_probe, "thrower", "(I)I", 1);
  // Without the pending exception this would return 8; the 0 shows that the method was not run.
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "twice", "(I)I", 4), 0);
  // The class was found in SetUp, yet the lookup still answers null while an exception is pending.
  EXPECT_EQ(FindClass(m_ee, "gxtest/JvmProbe", 1), nullptr);
  exceptionDescribe(m_ee);
  EXPECT_EQ(exceptionOccurred(m_ee), 0) << "describing clears";
  execute_java_static_method(m_ee, m_probe, "thrower", "(I)I", 2);
  exceptionClear(m_ee);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "twice", "(I)I", 4), 8);
}

TEST_F(VMCalls, ANewThreadIsAttachedAsADaemonOnceAndDetachedAtItsEnd) {
  // The count is taken first and compared relatively, because the VM may already know other native
  // threads.
  const long before = execute_java_static_method(m_ee, m_probe, "nativeThreads", "()I");
  ExecEnv* other = nullptr;
  long daemon = -1, during = -1;
  std::thread t([&] {
    // The first EE() on this thread attaches it and records the VM in a thread-local object, whose
    // destructor detaches the thread when it ends.
    other = EE();
    ClassClass* probe = FindClass(other, "gxtest/JvmProbe", 1);
    daemon = execute_java_static_method(other, probe, "daemonThread", "()I");
    // The second EE() finds the environment through GetEnv and does not attach again.
    EXPECT_EQ(EE(), other) << "attached once";
    during = execute_java_static_method(other, probe, "nativeThreads", "()I");
  });
  // Joining waits until the thread has ended, its thread-local destructors included, so the count
  // read below already reflects the detachment.
  t.join();
  EXPECT_NE(other, nullptr);
  // A JNI environment belongs to one thread, so the two must differ.
  EXPECT_NE(other, m_ee);
  EXPECT_EQ(daemon, 1);
  EXPECT_EQ(during, before + 1);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "nativeThreads", "()I"), before) << "detached at its end";
  const char* options[] = {"-Xcheck:jni"};
  // With a VM running, GXJvmStart returns before it looks at the options, so this call changes
  // nothing.
  EXPECT_EQ(GXJvmStart(options, 1), GX_OK) << "a VM is there already";
}

}  // namespace
