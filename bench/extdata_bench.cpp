// extdata_bench: SaveSessionInfo then GetSessionID of the calling thread
// (the thread service's current thread, as extension code passes none)
// through the extension data module at capacity 256 ("REQ" ThreadMax 64),
// from 1 and 64 threads; beside it, in the same run, rounds alternating, a
// std::mutex over an unordered_map from the thread to its record doing the
// same. Calls (save and read) a second, medians of five rounds, the ratio.
//
//   extdata_bench [seconds per round]
//   extdata_bench product|peer <count> [callers]   one side alone, for callgrind
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "ext_data.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "request_pipeline.h"

namespace {

struct PlainRecord {
  std::string id;
  unsigned long flags = 0, timeout = 0;
};

// The peer: the same records in a map under one mutex.
class PlainTable {
 public:
  bool SaveAndGet(const char* id) {
    char out[GX_EXT_SESSIONID_MAX + 1];
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      PlainRecord& r = m_records[std::this_thread::get_id()];
      if (r.id != id) r = PlainRecord{id, 16, 600};
    }
    std::lock_guard<std::mutex> hold(m_mutex);
    auto found = m_records.find(std::this_thread::get_id());
    if (found == m_records.end()) return false;
    std::strncpy(out, found->second.id.c_str(), sizeof out - 1);
    out[sizeof out - 1] = 0;
    return out[0] != 0;
  }

 private:
  std::mutex m_mutex;
  std::unordered_map<std::thread::id, PlainRecord> m_records;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = (std::filesystem::temp_directory_path() / ("extdata_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\REQ]\nThreadMax = 64\n";
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  GXSetEngineIdentity("CCS0", 0);
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXModuleThread> threads;
  GXCreateModuleThread(threads.put());
  context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
  auto data = GXPtr<GXExtData>::Adopt(new GXExtData());
  data->Init(context.get());
  PlainTable plain;
  auto product = [&] {
    char id[] = "session-0123456789abcdef";
    char out[GX_EXT_SESSIONID_MAX + 1];
    return data->SaveSessionInfo(id, 16, 600, nullptr) == GX_OK && data->GetSessionID(out, sizeof out, nullptr) == GX_OK;
  };
  auto peer = [&] { return plain.SaveAndGet("session-0123456789abcdef"); };
  int status = 0;
  bool alone = true;
  long count = 0;
  int callers = 1;
  if (AloneArguments(argc, argv, &alone, &count, &callers)) {
    status = alone ? RunAlone(argv[1], count, callers, product) : RunAlone(argv[1], count, callers, peer);
  } else {
    std::printf("capacity %lu\n", data->Capacity());
    SideBySide("extension data/s", "mutex + map/s", {1, 64}, argc > 1 ? std::atof(argv[1]) : 0.5, 5, product, peer);
  }
  data->Uninit(context.get());
  data.reset();
  context.reset();
  GXGDSSetConfigFile(nullptr);
  std::filesystem::remove_all(dir);
  return status;
}
