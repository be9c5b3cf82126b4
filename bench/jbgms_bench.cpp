// libjbgms from a Java loop: datagrams of 1 KiB on the wire (the largest
// payload a group takes, 984 bytes, with its header and trailer) sent with
// GMSGroup.sendnative from a group of this process (on 127.0.0.2) to another
// (on 127.0.0.1), beside the same Send from C++ on the same group in the
// same run. The receiving group takes every datagram on a thread of its
// own; both loops
// change the payload's first eight bytes for each send, as a real sender's
// payloads differ.
//
// Printed for each side: sends a second (wall clock) and the sending
// thread's CPU time a send, in three measured rounds taken in turns (Java
// first, then C++ first), their minimum, median and maximum, and the ratios
// of the median rates (Java / C++) and of the median CPU times (C++ / Java);
// then the load average.
//
//   jbgms_bench [sends per measurement, default 20000]
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_vm.h"
#include "free_udp_port.h"
#include "gms_member.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"

namespace {

constexpr uint32_t kType = 0x05010001, kMask = 4;
constexpr uint32_t kReceiver = 0x7F000001, kSender = 0x7F000002;
constexpr char kInstance[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0";

struct Figures {
  double perSecond, cpuUs;
};

// The sending and the receiving group, joined by one member, the receiver draining.
struct Members {
  std::string dir;
  std::unique_ptr<GMSMember> member;
  GXPtr<IGXGMSGroup> rx, tx;
  uint32_t client = 0;
  std::atomic<bool> stop{false}, ended{false};
  std::atomic<long> taken{0};
  std::thread drain;

  bool Start() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jbgms_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    dir = pattern;
    std::ofstream(dir + "/gx.conf") << "[" << kInstance << "]\n[" << kInstance << "\\ENG]\nMain = \"0\"\n[" << kInstance
                                    << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9100\n[" << kInstance
                                    << "\\GMS\\R]\nUDPEchoPort = 0\n[" << kInstance << "\\GMS\\S]\nUDPEchoPort = 0\n";
    std::string key(32, '\0');
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(i * 11 + 5);
    std::ofstream(dir + "/gx.key", std::ios::binary) << key;
    std::filesystem::permissions(dir + "/gx.key", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 0);
    member = std::make_unique<GMSMember>();
    GXGMSModule* module = member->module.get();
    const uint16_t port = FreeUdpPort();
    if (module->JoinGMSGroup("R", 0, 0, port, 0, 0, kReceiver, 1, rx.put()) != GX_OK ||
        module->JoinGMSGroup("S", 0, 0, port, 0, 0, kSender, 2, tx.put()) != GX_OK ||
        rx->RegisterClient(kMask, &client) != GX_OK)
      return false;
    drain = std::thread([this] {
      while (!stop) {
        GXPtr<IGXBuffer> buffer;
        uint32_t host = 0, from = 0, mask = 0, type = 0;
        if (rx->GetNextBuffer(client, GX_GMS_WAIT, buffer.put(), &host, &from, &mask, &type) == GX_OK) ++taken;
      }
      ended = true;
    });
    return true;
  }
  void Stop() {
    stop = true;
    const uint32_t to = kReceiver;
    const uint8_t last = 0;
    // Wakes the receiver that waits for one more.
    while (!ended) {
      tx->Send(kMask, kType, &last, 1, &to, 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    drain.join();
    tx.reset();
    rx.reset();
    member.reset();
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(dir);
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintSide(const char* side, const std::vector<Figures>& rounds) {
  std::vector<double> rates, cpus;
  for (const Figures& f : rounds) {
    rates.push_back(f.perSecond);
    cpus.push_back(f.cpuUs);
  }
  std::printf("%-5s sends/s min %9.0f median %9.0f max %9.0f   CPU us a send min %6.2f median %6.2f max %6.2f\n", side,
              *std::min_element(rates.begin(), rates.end()), Median(rates), *std::max_element(rates.begin(), rates.end()),
              *std::min_element(cpus.begin(), cpus.end()), Median(cpus), *std::max_element(cpus.begin(), cpus.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int sends = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 20000;
  JNIEnv* env = BenchStartVm("jbgms_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  GXJvmCallScope scope(env, 256);
  Members members;
  if (!members.Start()) {
    std::fprintf(stderr, "jbgms_bench: the group could not be joined\n");
    return 1;
  }

  jclass bench = env->FindClass("gxbench/JbgmsBench");
  jmethodID loop = bench ? env->GetStaticMethodID(bench, "sends", "(Lcom/tavoware/gms/GMSGroup;[BII)I") : nullptr;
  jobject javaGroup = GXJavaConstructorCOM("com/tavoware/gms/GMSGroup", members.tx.get());
  if (!loop || !javaGroup) {
    std::fprintf(stderr, "jbgms_bench: the bench classes are missing\n");
    return 1;
  }
  std::vector<uint8_t> payload(GX_GMS_MAX_PAYLOAD, 0x5A);
  jbyteArray bytes = env->NewByteArray(static_cast<jsize>(payload.size()));
  env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(payload.size()), reinterpret_cast<const jbyte*>(payload.data()));

  auto measure = [&](auto run) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = BenchThreadCpuNs();
    run();
    const double cpu = BenchThreadCpuNs() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return Figures{sends / wall, cpu / 1e3 / sends};
  };
  auto java = [&] {
    jvalue args[4] = {{.l = javaGroup}, {.l = bytes}, {.i = static_cast<jint>(kReceiver)}, {.i = sends}};
    if (env->CallStaticIntMethodA(bench, loop, args) != 0 || env->ExceptionCheck()) {
      env->ExceptionDescribe();
      std::fprintf(stderr, "jbgms_bench: a Java send failed\n");
      std::exit(1);
    }
  };
  uint64_t counter = 0;
  auto native = [&] {
    const uint32_t to = kReceiver;
    for (int i = 0; i < sends; ++i) {
      ++counter;
      std::memcpy(payload.data(), &counter, sizeof counter);
      if (members.tx->Send(kMask, kType, payload.data(), static_cast<uint32_t>(payload.size()), &to, 1) != GX_OK) {
        std::fprintf(stderr, "jbgms_bench: a C++ send failed\n");
        std::exit(1);
      }
    }
  };

  std::printf("%d sends of %u-byte payloads (1 KiB datagrams) a measurement; a warm-up, then three rounds in turns\n",
              sends, GX_GMS_MAX_PAYLOAD);
  measure(java);  // the JIT's warm-up
  measure(native);
  std::vector<Figures> javaRounds, nativeRounds;
  for (int round = 0; round < 3; ++round) {
    if (round % 2 == 0) {
      javaRounds.push_back(measure(java));
      nativeRounds.push_back(measure(native));
    } else {
      nativeRounds.push_back(measure(native));
      javaRounds.push_back(measure(java));
    }
    std::printf("round %d  Java %9.0f sends/s (CPU %5.2f us)  C++ %9.0f sends/s (CPU %5.2f us)\n", round + 1,
                javaRounds.back().perSecond, javaRounds.back().cpuUs, nativeRounds.back().perSecond,
                nativeRounds.back().cpuUs);
  }
  PrintSide("Java", javaRounds);
  PrintSide("C++", nativeRounds);
  std::vector<double> j, n, jc, nc;
  for (const Figures& f : javaRounds) j.push_back(f.perSecond), jc.push_back(f.cpuUs);
  for (const Figures& f : nativeRounds) n.push_back(f.perSecond), nc.push_back(f.cpuUs);
  std::printf("ratio of median rates (Java / C++) %.2f, of median CPU a send (C++ / Java) %.2f; %ld datagrams taken\n",
              Median(j) / Median(n), Median(nc) / Median(jc), members.taken.load());
  BenchPrintLoad();
  env->CallIntMethod(javaGroup, env->GetMethodID(env->FindClass("com/tavoware/types/COM"), "COMClear", "()I"));
  members.Stop();
  return 0;
}
