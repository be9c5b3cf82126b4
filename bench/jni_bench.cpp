// The bridge helper set from a Java loop, beside plain JNI doing the same in
// the same run (a VM of OpenJDK 17 in this process, without -Xcheck:jni):
//
//   to C     GXJavaStringToCString and delete[] of a 16, 256 and 4096
//            character string, beside GetStringLength + GetStringRegion into
//            a new buffer narrowed to bytes (one byte a character), and,
//            with language support on (UTF-8), beside GetStringUTFLength +
//            GetStringUTFRegion into a new buffer;
//   make     GXMakeJavaString of as many bytes, beside the bytes widened
//            into a buffer and NewString, and, language support on, beside
//            NewStringUTF;
//   lookup   GXJavaGetInterface of a COM and its Release, beside
//            GetLongField of the COM's pointer.
//
// Every native of the helper set runs as a bridge's does, in GXJvmEntry's
// call scope; the plain ones are bare JNI natives. Printed: CPU nanoseconds
// a call (the Java thread's) and the ratio of rates (helpers / plain), then
// the load average.
//
//   jni_bench [calls per measurement, default 200000] [strings | lookup]
//   (the second word runs one part alone, for a profile)
#include <jni.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/nls.h"
#include "gx/ptr.h"
#include "gxjvm.h"
#include "jxhelper.h"

namespace {

std::vector<std::string> g_texts(4097);
jfieldID g_pointer = nullptr;

const std::string& TextOf(jint size) { return g_texts[std::clamp<jint>(size, 0, 4096)]; }

class Native final : public IGXObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXObject*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return m_refs.IncrRefCount(); }
  unsigned long Release() override { return m_refs.DecrRefCount(); }

 private:
  GXBasic m_refs;
};

// The helper set's natives.
jint JNICALL ToC(JNIEnv* env, jclass, jstring s) {
  return GXJvmEntry(env, [&] {
    std::unique_ptr<char[]> text(GXJavaStringToCString(GXJvmHandle<Hjava_lang_String>(s)));
    return static_cast<jint>(text ? std::strlen(text.get()) : 0);
  });
}

jstring JNICALL Make(JNIEnv* env, jclass, jint size) {
  return GXJvmEntry(env, [&] { return GXJvmRef(GXMakeJavaString(TextOf(size).c_str())); });
}

jint JNICALL Lookup(JNIEnv* env, jclass, jobject com) {
  return GXJvmEntry(env, [&] {
    auto* p = static_cast<IGXObject*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(com), IID_IGXObject));
    if (!p) return jint{0};
    p->Release();
    return jint{1};
  });
}

// Plain JNI doing the same.
jint JNICALL ToCPlain(JNIEnv* env, jclass, jstring s) {
  const jsize n = env->GetStringLength(s);
  std::unique_ptr<jchar[]> units(new jchar[n]);
  env->GetStringRegion(s, 0, n, units.get());
  std::unique_ptr<char[]> text(new char[n + 1]);
  for (jsize i = 0; i < n; ++i) text[i] = static_cast<char>(units[i]);
  text[n] = '\0';
  return static_cast<jint>(std::strlen(text.get()));
}

jint JNICALL ToCUtf(JNIEnv* env, jclass, jstring s) {
  const jsize n = env->GetStringLength(s);
  const jsize bytes = env->GetStringUTFLength(s);
  std::unique_ptr<char[]> text(new char[bytes + 1]);
  env->GetStringUTFRegion(s, 0, n, text.get());
  text[bytes] = '\0';
  return static_cast<jint>(std::strlen(text.get()));
}

jstring JNICALL MakePlain(JNIEnv* env, jclass, jint size) {
  const std::string& text = TextOf(size);
  std::unique_ptr<jchar[]> units(new jchar[text.size()]);
  for (size_t i = 0; i < text.size(); ++i) units[i] = static_cast<unsigned char>(text[i]);
  return env->NewString(units.get(), static_cast<jsize>(text.size()));
}

jstring JNICALL MakeUtf(JNIEnv* env, jclass, jint size) { return env->NewStringUTF(TextOf(size).c_str()); }

jlong JNICALL Field(JNIEnv* env, jclass, jobject com) { return env->GetLongField(com, g_pointer); }

struct Pair {
  double helper, plain;  // nanoseconds a call
};

double NsPerCall(JNIEnv* env, jclass bench, jmethodID loop, int calls, jint kind, jvalue arg) {
  jvalue args[3] = {{.i = kind}, arg, {.i = calls}};
  // The best of three, after a warm-up run that lets the JIT compile the loop.
  env->CallStaticLongMethodA(bench, loop, args);
  double best = 1e300;
  for (int i = 0; i < 3; ++i) best = std::min(best, static_cast<double>(env->CallStaticLongMethodA(bench, loop, args)) / calls);
  return best;
}

void Print(const char* what, const Pair& p) {
  std::printf("%-38s %9.1f ns CPU  plain %9.1f ns  ratio %.2f\n", what, p.helper, p.plain, p.plain / p.helper);
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 200000;
  const std::string part = argc > 2 ? argv[2] : "";
  const std::string classPath = std::string("-Djava.class.path=") + GX_BENCH_CLASS_PATH;
  const std::string libraryPath = std::string("-Djava.library.path=") + GX_BENCH_LIBRARY_PATH;
  const char* options[] = {classPath.c_str(), libraryPath.c_str()};
  if (GXJvmStart(options, 2) != GX_OK) {
    std::fprintf(stderr, "jni_bench: no VM\n");
    return 1;
  }
  JNIEnv* env = GXJvmEnv(EE());
  if (!GXJavaKitLoad(env)) {
    std::fprintf(stderr, "jni_bench: the shared Java types are missing\n");
    return 1;
  }
  GXJvmCallScope scope(env, 256);
  for (size_t n = 0; n < g_texts.size(); ++n) {
    g_texts[n].resize(n);
    for (size_t i = 0; i < n; ++i) g_texts[n][i] = static_cast<char>('a' + i % 26);
  }
  jclass bench = env->FindClass("gxbench/JniBench");
  jclass comClass = env->FindClass("com/tavoware/types/COM");
  if (!bench || !comClass) {
    std::fprintf(stderr, "jni_bench: the bench classes are missing\n");
    return 1;
  }
  g_pointer = env->GetFieldID(comClass, "pointer", "J");
  JNINativeMethod natives[] = {
      {const_cast<char*>("toC"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&ToC)},
      {const_cast<char*>("toCPlain"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&ToCPlain)},
      {const_cast<char*>("toCUtf"), const_cast<char*>("(Ljava/lang/String;)I"), reinterpret_cast<void*>(&ToCUtf)},
      {const_cast<char*>("make"), const_cast<char*>("(I)Ljava/lang/String;"), reinterpret_cast<void*>(&Make)},
      {const_cast<char*>("makePlain"), const_cast<char*>("(I)Ljava/lang/String;"), reinterpret_cast<void*>(&MakePlain)},
      {const_cast<char*>("makeUtf"), const_cast<char*>("(I)Ljava/lang/String;"), reinterpret_cast<void*>(&MakeUtf)},
      {const_cast<char*>("lookup"), const_cast<char*>("(Lcom/tavoware/types/COM;)I"), reinterpret_cast<void*>(&Lookup)},
      {const_cast<char*>("field"), const_cast<char*>("(Lcom/tavoware/types/COM;)J"), reinterpret_cast<void*>(&Field)},
  };
  if (env->RegisterNatives(bench, natives, std::size(natives)) != 0) return 1;
  jmethodID text = env->GetStaticMethodID(bench, "text", "(I)Ljava/lang/String;");
  jmethodID toCLoop = env->GetStaticMethodID(bench, "toCLoop", "(ILjava/lang/String;I)J");
  jmethodID makeLoop = env->GetStaticMethodID(bench, "makeLoop", "(III)J");
  jmethodID comLoop = env->GetStaticMethodID(bench, "comLoop", "(ILcom/tavoware/types/COM;I)J");

  GXNLSSettings settings;
  settings.charset = "UTF-8";
  GXPtr<IGXNLSEnvironment> utf8;
  if (GXCreateNLSEnvironment(settings, utf8.put()) != GX_OK) return 1;

  std::printf("%d calls a measurement, best of three\n", calls);
  for (bool international : {false, true}) {
    if (part == "lookup") break;
    GXSetInternational(international);
    GXSetThreadNLSEnvironment(international ? utf8.get() : nullptr);
    const jint peer = international ? 2 : 1;
    for (jint size : {16, 256, 4096}) {
      jstring s = static_cast<jstring>(env->CallStaticObjectMethod(bench, text, size));
      jvalue sv{.l = s};
      jvalue iv{.i = size};
      char label[64];
      std::snprintf(label, sizeof label, "to C %4d, language support %s", size, international ? "on " : "off");
      Print(label, {NsPerCall(env, bench, toCLoop, calls, 0, sv), NsPerCall(env, bench, toCLoop, calls, peer, sv)});
      std::snprintf(label, sizeof label, "make %4d, language support %s", size, international ? "on " : "off");
      Print(label, {NsPerCall(env, bench, makeLoop, calls, 0, iv), NsPerCall(env, bench, makeLoop, calls, peer, iv)});
      env->DeleteLocalRef(s);
    }
  }
  GXSetInternational(false);
  GXSetThreadNLSEnvironment(nullptr);

  Native native;
  if (part == "strings") return 0;
  HObject* com = GXJavaConstructorCOM("com/tavoware/types/COM", &native);
  jvalue cv{.l = com};
  Print("lookup and Release", {NsPerCall(env, bench, comLoop, calls, 0, cv), NsPerCall(env, bench, comLoop, calls, 1, cv)});
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) std::printf("load average %.1f\n", load[0]);
  return 0;
}
