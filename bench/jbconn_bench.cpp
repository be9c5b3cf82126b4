// libjbconn from a Java loop: round trips of 64-byte and 16 KiB messages
// between two connection managers of this process (a one-way message with
// Conn.sendnative, its echo read with recvBuffernative), beside the same
// Send and RecvBuffer calls from C++ on the same connection in the same
// run. The other side echoes every message from a thread of its own, in
// C++, for both.
//
// Printed: microseconds a round trip (wall clock) and the CPU time of the
// calling thread beside it, the ratio of rates (Java / C++), then the load
// average.
//
//   jbconn_bench [round trips per measurement, default 5000]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench_vm.h"
#include "conn_acceptor.h"
#include "conn_engine.h"

namespace {

constexpr unsigned long kLoopback = 0x7F000001, kType = 0x04010001;

struct Figures {
  double wallUs, cpuUs;
};

}  // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::max(100, std::atoi(argv[1])) : 5000;
  JNIEnv* env = BenchStartVm("jbconn_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);

  benchconn::Engine a, b;
  GXPtr<IGXConnAccept> listener;
  if (b.manager->MakeConnAccept(0, listener.put()) != GX_OK) return 1;
  const uint16_t port = static_cast<gx::conn::GXConnAcceptor*>(listener.get())->Port();
  GXPtr<IGXConn> toB;
  unsigned short made = 0;
  if (a.manager->MakeConn(kLoopback, port, toB.put(), &made) != GX_OK) return 1;
  GXPtr<IGXConn> fromA;
  if (listener->Accept(fromA.put()) != GX_OK) return 1;
  std::thread echo([conn = fromA] {
    for (;;) {
      unsigned long first = 0, type = 0, key = 0;
      GXPtr<IGXBuffer> message;
      if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
      if (conn->SendBuffer(GXCONN_ONEWAY, type, 0, message.get(), 0) != GX_OK) return;
    }
  });

  jclass bench = env->FindClass("gxbench/JbconnBench");
  jmethodID loop = bench ? env->GetStaticMethodID(bench, "roundTrips", "(Lcom/tavoware/conn/Conn;[BII)I") : nullptr;
  jobject javaConn = GXJavaConstructorCOM("com/tavoware/conn/Conn", toB.get());
  if (!loop || !javaConn) {
    std::fprintf(stderr, "jbconn_bench: the bench classes are missing\n");
    return 1;
  }
  auto measure = [&](auto run) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = BenchThreadCpuNs();
    run();
    const double cpu = BenchThreadCpuNs() - c0;
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    return Figures{wall / trips, cpu / 1e3 / trips};
  };
  std::printf("%d round trips a measurement, best of five in turns\n", trips);
  for (size_t size : {size_t{64}, size_t{16384}}) {
    const std::string payload(size, 'p');
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(size));
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(size), reinterpret_cast<const jbyte*>(payload.data()));
    auto java = [&] {
      jvalue args[4] = {{.l = javaConn}, {.l = bytes}, {.i = static_cast<jint>(kType)}, {.i = trips}};
      if (env->CallStaticIntMethodA(bench, loop, args) != 0 || env->ExceptionCheck()) {
        env->ExceptionDescribe();
        std::fprintf(stderr, "jbconn_bench: a Java round trip failed\n");
        std::exit(1);
      }
    };
    auto native = [&] {
      for (int i = 0; i < trips; ++i) {
        if (toB->Send(GXCONN_ONEWAY, kType, 0, reinterpret_cast<const uint8_t*>(payload.data()), size, 0) != GX_OK)
          std::exit(1);
        unsigned long first = 0, type = 0, key = 0;
        GXPtr<IGXBuffer> got;
        if (toB->RecvBuffer(&first, &type, &key, got.put()) != GX_OK || !got) std::exit(1);
      }
    };
    Figures bestJava{1e300, 1e300}, bestNative{1e300, 1e300};
    for (int round = 0; round < 6; ++round) {
      const Figures j = measure(java), n = measure(native);
      if (round == 0) continue;  // warm-up, JIT included
      if (j.wallUs < bestJava.wallUs) bestJava = j;
      if (n.wallUs < bestNative.wallUs) bestNative = n;
    }
    std::printf("%6zu bytes  Java %7.2f us a trip (CPU %6.2f us)  C++ %7.2f us (CPU %6.2f us)  ratio %.2f\n", size,
                bestJava.wallUs, bestJava.cpuUs, bestNative.wallUs, bestNative.cpuUs,
                bestNative.wallUs / bestJava.wallUs);
    env->DeleteLocalRef(bytes);
  }
  BenchPrintLoad();
  env->CallIntMethod(javaConn, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
  toB->Close();
  fromA->Close();
  echo.join();
  a.manager->Shutdown();
  b.manager->Shutdown();
  return 0;
}
