// Java AppLogics beside C++ ones, in two parts.
//
// pages (java_orders_pages.h): the JDBC-style Orders page from Java
// (/OrdersJava?dsn=demo) beside the same page from C++ (/Orders2?dsn=demo)
// in the sample application's three engines over one demo database, wrk
// against the front door, three alternated rounds: requests a second and the
// engines' CPU time a request, and the ratio.
//
// natives: libjbapplogic from a Java loop: streamResultnative of a 64-byte
// and a 4 KiB text, and evalExpressionnative of a formatted value, on a Java
// AppLogic whose run has begun (its peer keeps the request's input with its
// output stream and the context with the evaluator module's evaluator),
// beside the same GXAppLogic operations called from C++ on the same peer in
// the same run. The stream takes the bytes and counts them, as a client
// connection would send them. Printed: microseconds a call (wall clock) and
// the CPU time of the calling thread beside it, the ratio of rates (Java /
// C++), then the load average.
//
//   jbapplogic_bench                     both parts, with their defaults
//   jbapplogic_bench pages [seconds a run, default 10] [connections, default 32]
//   jbapplogic_bench natives [calls per measurement, default 20000]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "bench_vm.h"
#include "eval_module.h"
#include "gx/applogic.h"
#include "gx/context_functions.h"
#include "gx/object.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "java_orders_pages.h"

namespace {

// The request's output stream: it takes every write and counts its bytes.
class CountingStream final : public IGXStream {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXStream, this}});
  }
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT Send(unsigned long, const char* data, unsigned long length) override {
    if (!data && length) return GXE_POINTER;
    bytes += length;
    return GX_OK;
  }
  HRESULT SendBuffer(unsigned long, IGXBuffer* buffer) override {
    bytes += buffer ? buffer->GetSize() : 0;
    return GX_OK;
  }
  HRESULT Flush() override { return GX_OK; }
  HRESULT Close() override { return GX_OK; }
  HRESULT GetBuffer(unsigned long* length, IGXBuffer** buffer) override {
    *length = 0;
    *buffer = nullptr;
    return GXE_NOTAVAILABLE;
  }
  HRESULT GetAttributes(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  HRESULT SetAttributes(unsigned long, unsigned long*) override { return GXE_NOTAVAILABLE; }
  unsigned long long bytes = 0;
};

struct Figures {
  double wallUs, cpuUs;
};

}  // namespace

namespace {

int RunNatives(int calls) {
  JNIEnv* env = BenchStartVm("jbapplogic_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);

  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  auto evalModule = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
  if (!context || evalModule->Init(context.get()) != GX_OK) return 1;
  CountingStream stream;
  auto input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  auto data = GXPtr<IGXValList>::Adopt(GXCreateValList());
  tagGXVAL v{};
  v.vt = GXVT_UNKNOWN;
  v.punkVal = &stream;
  input->SetVal("GX_stream", &v);
  GXVALUE price{};
  price.dblVal = 1234.5;
  GXSetValList(data.get(), "price", GXVT_R8, price);

  jclass bench = env->FindClass("gxbench/JbapplogicBench");
  jmethodID streamLoop =
      bench ? env->GetStaticMethodID(bench, "stream", "(Lcom/tavoware/applogic/AppLogic;Ljava/lang/String;I)I")
            : nullptr;
  jmethodID evalLoop = bench ? env->GetStaticMethodID(bench, "eval",
                                                      "(Lcom/tavoware/applogic/AppLogic;Ljava/lang/String;"
                                                      "Lcom/tavoware/types/COM;I)I")
                             : nullptr;
  jobject logic = GXJavaConstructor("com/tavoware/applogic/AppLogic");
  jobject javaIn = GXJavaConstructorCOM("com/tavoware/util/ValList", input.get());
  jobject javaOut = GXJavaConstructorCOM("com/tavoware/util/ValList", output.get());
  jobject javaData = GXJavaConstructorCOM("com/tavoware/util/ValList", data.get());
  jobject javaContext = GXJavaConstructorCOM("com/tavoware/types/COM", context.get());
  if (!streamLoop || !evalLoop || !logic || !javaIn || !javaOut || !javaData || !javaContext) {
    env->ExceptionClear();
    std::fprintf(stderr, "jbapplogic_bench: the bench classes are missing\n");
    return 1;
  }
  jmethodID before = env->GetMethodID(env->GetObjectClass(logic), "executeBefore",
                                      "(ILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;III"
                                      "Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)I");
  if (env->CallIntMethod(logic, before, 0, javaIn, javaOut, nullptr, 0, 0, 0, javaContext, nullptr) != 0) {
    std::fprintf(stderr, "jbapplogic_bench: executeBefore failed\n");
    return 1;
  }
  auto peer = GXPtr<IGXAppLogic>::Adopt(static_cast<IGXAppLogic*>(
      GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(logic), IID_IGXAppLogic)));
  if (!peer) return 1;

  auto measure = [&](const std::function<void()>& run) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = BenchThreadCpuNs();
    run();
    const double cpu = BenchThreadCpuNs() - c0;
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    return Figures{wall / calls, cpu / 1e3 / calls};
  };
  auto fail = [&](const char* what) {
    env->ExceptionDescribe();
    std::fprintf(stderr, "jbapplogic_bench: %s failed\n", what);
    std::exit(1);
  };
  auto report = [&](const char* what, const std::function<void()>& java, const std::function<void()>& native) {
    Figures bestJava{1e300, 1e300}, bestNative{1e300, 1e300};
    for (int round = 0; round < 6; ++round) {
      const Figures j = measure(java), n = measure(native);
      if (round == 0) continue;  // warm-up, JIT included
      if (j.wallUs < bestJava.wallUs) bestJava = j;
      if (n.wallUs < bestNative.wallUs) bestNative = n;
    }
    std::printf("%-22s Java %6.3f us a call (CPU %6.3f)  C++ %6.3f us (CPU %6.3f)  ratio %.2f (CPU %.2f)\n", what,
                bestJava.wallUs, bestJava.cpuUs, bestNative.wallUs, bestNative.cpuUs,
                bestNative.wallUs / bestJava.wallUs, bestNative.cpuUs / bestJava.cpuUs);
  };

  std::printf("%d calls a measurement, best of five in turns\n", calls);
  for (size_t size : {size_t{64}, size_t{4096}}) {
    const std::string text(size, 't');
    jstring javaText = env->NewStringUTF(text.c_str());
    const std::string what = "streamResult " + std::to_string(size) + " B";
    report(
        what.c_str(),
        [&] {
          if (env->CallStaticIntMethod(bench, streamLoop, logic, javaText, calls) != 0 || env->ExceptionCheck())
            fail("a Java streamResultnative");
        },
        [&] {
          for (int i = 0; i < calls; ++i)
            if (peer->StreamResult(text.c_str()) != GX_OK) fail("StreamResult");
        });
    env->DeleteLocalRef(javaText);
  }
  const char* expression = "price, format(#,##0.00)";
  jstring javaExpression = env->NewStringUTF(expression);
  char value[4096];
  if (peer->EvalExpression(expression, 1, data.get(), nullptr, value, sizeof value) != GX_OK) fail("EvalExpression");
  std::printf("the expression \"%s\" gives \"%s\"\n", expression, value);
  report(
      "evalExpression",
      [&] {
        if (env->CallStaticIntMethod(bench, evalLoop, logic, javaExpression, javaData, calls) != 0 ||
            env->ExceptionCheck())
          fail("a Java evalExpressionnative");
      },
      [&] {
        for (int i = 0; i < calls; ++i)
          if (peer->EvalExpression(expression, 1, data.get(), nullptr, value, sizeof value) != GX_OK)
            fail("EvalExpression");
      });
  BenchPrintLoad();

  peer->ExecuteAfter(0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 0);
  peer.reset();
  jmethodID clear = env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I");
  for (jobject o : {logic, javaIn, javaOut, javaData, javaContext}) env->CallIntMethod(o, clear);
  evalModule->Uninit(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  auto number = [&](int at, int fallback, int least) { return argc > at ? std::max(least, std::atoi(argv[at])) : fallback; };
  if (part == "pages") return java_orders_pages::Run(number(2, 10, 1), number(3, 32, 1));
  if (part == "natives") return RunNatives(number(2, 20000, 100));
  if (!part.empty()) {
    std::fprintf(stderr, "usage: jbapplogic_bench [pages [seconds] [connections] | natives [calls]]\n");
    return 2;
  }
  if (int hr = java_orders_pages::Run(10, 32); hr != 0) return hr;
  return RunNatives(20000);
}
