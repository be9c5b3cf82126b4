// libjbtmpl and libjbreq from Java, beside the same work without Java, in
// the same run (a VM of OpenJDK 17 in this process, without -Xcheck:jni):
//
//   page      template_bench's page (a title and a 100-row tile of five
//             fields) generated over Java template data (a TemplateDataWrap
//             whose values are Buffers made once: every cell is a call into
//             Java), beside the same page over GXTemplateDataBasic built from
//             the row texts per page, as a request builds it, and over the
//             C++ prepared rows;
//   requests  newRequestnative, getIDnative and killnative from a Java loop
//             (each request given back with COMClear), beside NewRequest,
//             GetID, Kill and Release from C++, on one request manager.
//
// Printed: CPU microseconds a page and nanoseconds a request (the calling
// thread's), the ratios of rates, then the load average. Both data forms
// must give the same page; the program stops if they do not.
//
//   jbtmpl_bench [pages per measurement, default 200] [requests, default 50000]
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_vm.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/thread.h"
#include "req_module.h"
#include "template_page.h"

using namespace benchpage;

namespace {

// The best of five measurements of each, in turns, after one of each.
template <class... F>
void BestInTurns(double* best, F... measure) {
  for (size_t i = 0; i < sizeof...(F); ++i) best[i] = 1e300;
  for (int round = 0; round < 6; ++round) {
    double* out = best;
    auto take = [&](auto& m) {
      const double got = m();
      if (round > 0) *out = std::min(*out, got);
      ++out;
    };
    (take(measure), ...);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int pages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  const int requests = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 50000;
  JNIEnv* env = BenchStartVm("jbtmpl_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);

  // The Java rows of the page.
  jclass rowsClass = env->FindClass("gxbench/TmplBench$PageRows");
  jclass bench = env->FindClass("gxbench/TmplBench");
  if (!rowsClass || !bench) {
    std::fprintf(stderr, "jbtmpl_bench: the bench classes are missing\n");
    return 1;
  }
  jobjectArray values = env->NewObjectArray(kRows * 5, env->FindClass("java/lang/String"), nullptr);
  for (int r = 0; r < kRows; ++r)
    for (int f = 0; f < 5; ++f) env->SetObjectArrayElement(values, r * 5 + f, env->NewStringUTF(R().values[r][f].c_str()));
  jobject javaRows = env->NewObject(rowsClass, env->GetMethodID(rowsClass, "<init>", "(Ljava/lang/String;[Ljava/lang/String;)V"),
                                    env->NewStringUTF(kTitle), values);
  jmethodID rewind = env->GetMethodID(rowsClass, "rewind", "()V");
  auto javaData = GXPtr<IGXTemplateData>::Adopt(static_cast<IGXTemplateData*>(
      GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(javaRows), IID_IGXTemplateData)));
  if (!javaData || !rewind) return 1;

  GXPtr<IGXTemplate> page = GXPageTemplate();
  auto out = GXPtr<StringStream>::Adopt(new StringStream);
  auto prepared = GXPtr<PreparedRows>::Adopt(new PreparedRows);
  Render(page.get(), out.get(), BuildBasicData().get());
  const std::string expected = out->text;
  out->text.clear();
  Render(page.get(), out.get(), javaData.get());
  if (out->text != expected || expected.empty()) {
    std::fprintf(stderr, "jbtmpl_bench: the pages differ\n--- basic\n%s\n--- Java\n%s\n", expected.c_str(),
                 out->text.c_str());
    return 1;
  }
  auto perPage = [&](auto render) {
    const double t0 = BenchThreadCpuNs();
    for (int i = 0; i < pages; ++i) {
      out->text.clear();
      render();
    }
    return (BenchThreadCpuNs() - t0) / pages;
  };
  double pageBest[3];
  BestInTurns(
      pageBest,
      [&] {
        return perPage([&] {
          env->CallVoidMethod(javaRows, rewind);
          Render(page.get(), out.get(), javaData.get());
        });
      },
      [&] { return perPage([&] { Render(page.get(), out.get(), BuildBasicData().get()); }); },
      [&] {
        return perPage([&] {
          prepared->Rewind();
          Render(page.get(), out.get(), prepared.get());
        });
      });
  std::printf("%d pages a measurement, %d requests, best of five in turns\n", pages, requests);
  std::printf("page, Java template data            %9.1f us CPU\n", pageBest[0] / 1e3);
  std::printf("page, GXTemplateDataBasic built     %9.1f us      ratio %.2f\n", pageBest[1] / 1e3,
              pageBest[1] / pageBest[0]);
  std::printf("page, C++ prepared rows             %9.1f us      ratio %.2f\n", pageBest[2] / 1e3,
              pageBest[2] / pageBest[0]);

  // One request manager of the module, in a context of its own.
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXModuleThread> threads;
  GXCreateModuleThread(threads.put());
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
  context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  auto module = GXPtr<GXReqModule>::Adopt(new GXReqModule);
  module->Init(context.get());
  GXPtr<IGXObject> made;
  GXPtr<IGXRequestMgr> manager;
  if (module->CreateReqMgrByName("BenchMgr", nullptr, made.put()) != GX_OK ||
      made->QueryInterface(IID_IGXRequestMgr, manager.put_void()) != GX_OK) {
    std::fprintf(stderr, "jbtmpl_bench: no request manager\n");
    return 1;
  }
  jobject javaManager = GXJavaConstructorCOM("com/tavoware/req/ReqMgr", manager.get());
  GUID nullId = IID_INULL;
  jobject classId = GXJvmRef(GXMakeJavaGUID(&nullId));
  jmethodID loop = env->GetStaticMethodID(bench, "requests", "(Lcom/tavoware/req/ReqMgr;Lcom/tavoware/types/GUID;I)J");
  if (!javaManager || !classId || !loop) return 1;
  double requestBest[2];
  BestInTurns(
      requestBest,
      [&] {
        jvalue args[3] = {{.l = javaManager}, {.l = classId}, {.i = requests}};
        const double ns = static_cast<double>(env->CallStaticLongMethodA(bench, loop, args));
        if (env->ExceptionCheck()) {
          env->ExceptionDescribe();
          std::exit(1);
        }
        return ns / requests;
      },
      [&] {
        const double t0 = BenchThreadCpuNs();
        long sum = 0;
        for (int i = 0; i < requests; ++i) {
          IGXRequestAdmin* r = nullptr;
          if (manager->NewRequest(nullId, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, &r) != GX_OK) std::exit(1);
          tagGXRequestID id{};
          r->GetID(&id);
          sum += id.low + r->Kill(0);
          r->Release();
        }
        if (sum == 42) std::printf(" ");
        return (BenchThreadCpuNs() - t0) / requests;
      });
  std::printf("request, Java (new, id, kill)       %9.1f ns CPU\n", requestBest[0]);
  std::printf("request, C++                        %9.1f ns      ratio %.2f\n", requestBest[1],
              requestBest[1] / requestBest[0]);
  BenchPrintLoad();
  env->CallIntMethod(javaRows, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
  env->CallIntMethod(javaManager, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
  manager.reset();
  made.reset();
  module->Uninit(nullptr);
  return 0;
}
