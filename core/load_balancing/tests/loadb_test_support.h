// What the balancer's tests share: a configuration of this process as the
// main engine 127.0.0.1:9000 of instance CCS0, a balancer made on it with a
// capturing event log, reports built from (name, value) pairs, and a
// weighted choice the test steers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gx/weighted_random.h"
#include "load_balancer.h"

namespace loadbtest {

inline constexpr uint32_t kLoopback = 0x7F000001;
inline constexpr uint16_t kOwnPort = 9000;
inline constexpr char kInstanceKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0";
inline constexpr char kClassDef[] = "SOFTWARE\\Brevanta\\Application Server\\ClassDef\\";
inline constexpr char kClassImp[] = "SOFTWARE\\Brevanta\\Application Server\\ClassImp\\";
inline constexpr char kComponentText[] = "{5A3E0060-1111-2222-3344-000000000001}";
inline constexpr GUID kComponent =
    GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

inline GUID ComponentId(uint32_t n) {
  GUID id = kComponent;
  id.Data4[7] = static_cast<uint8_t>(n);
  id.Data4[6] = static_cast<uint8_t>(n >> 8);
  return id;
}

// The configuration file: the instance with its main engine, then `more`
// (sections and values as the file holds them).
class LoadBConfig {
 public:
  LoadBConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "loadb_XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp";
    m_dir = pattern;
    Write("");
    GXGDSSetConfigFile(Path().c_str());
    GXSetEngineIdentity("CCS0", 0);
  }
  ~LoadBConfig() {
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string Path() const { return m_dir + "/gx.conf"; }
  void Write(const std::string& more) {
    std::ofstream(Path(), std::ios::trunc) << "[" << kInstanceKey << "]\n[" << kInstanceKey << "\\ENG]\nMain = \"0\"\n["
                                           << kInstanceKey << "\\ENG\\0]\nHost = \"" << host << "\"\nPort = " << kOwnPort
                                           << "\n[" << std::string(kClassImp, sizeof kClassImp - 2) << "]\n["
                                           << std::string(kClassDef, sizeof kClassDef - 2) << "]\n"
                                           << more;
    GXGDSRefresh();
  }
  std::string host = "127.0.0.1";  // of the main engine, from the next Write

  // "LOADB" values: lines such as "AgentMaxHop = 2".
  static std::string Section(const std::string& path, const std::vector<std::string>& lines) {
    std::string text = "[" + std::string(kInstanceKey) + "\\" + path + "]\n";
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }

 private:
  std::string m_dir;
};

// A balancer as the module makes it, on this process's configuration.
struct Balancer {
  explicit Balancer(bool construct = true) {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    lb = GXPtr<GXLoadB>::Adopt(new GXLoadB());
    lb->SetEventLog(log.get());
    lb->SetContext(context.get());
    gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
    lb->SetConfiguration(gds.get());
    if (construct) {
      EXPECT_EQ(lb->ConstructorInit(), GX_OK);
    }
  }
  ~Balancer() { lb->SetContext(nullptr); }

  // The choice for a class with an input list (null: none).
  struct Outcome {
    HRESULT result;
    uint32_t host;
    uint16_t port;
    char remote;
    unsigned long avg, max;
  };
  Outcome Choose(const GUID& id, IGXValList* input = nullptr, uint32_t host = 0, uint16_t port = 0) {
    GUID c = id;
    unsigned long h = host, a = 77, m = 77;
    unsigned short p = port;
    char remote = 9;
    HRESULT hr = lb->GetServerToExecOn(&c, input, &h, &p, &remote, &a, &m);
    return {hr, static_cast<uint32_t>(h), p, remote, a, m};
  }
  HRESULT Agent(const GUID& id, IGXObject* report) {
    GUID c = id;
    return lb->AddAgentInfo(&c, report);
  }
  size_t Logged(unsigned long id) const { return log->RecordsOf(id).size(); }
  std::string LogText() const {
    std::string text;
    for (const GXLogRecord& r : log->Records()) text += r.text + "\n";
    return text;
  }
  GXLoadBAgentDB* Record(const GUID& id) {
    return lb->Agents().Read(id, [](GXLoadBAgentDB* r) { return r; });
  }
  // The ports of a component's entries, best first.
  std::vector<uint16_t> EntryPorts(const GUID& id) {
    std::vector<uint16_t> ports;
    if (GXLoadBAgentDB* r = Record(id))
      for (GXLoadBServerDB* s : r->Order()) ports.push_back(s->port);
    return ports;
  }

  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<GXLoadB> lb;
  GXPtr<IGXModuleGDS> gds;
};

// The ports of the server table, most loaded first.
inline std::vector<uint16_t> ServerPortsOf(Balancer& b) {
  std::vector<uint16_t> ports;
  for (GXLoadBServerDB* s : b.lb->Servers().InOrder()) ports.push_back(s->port);
  return ports;
}

// A value list of u32 values (GXPort as u16, RAVovevCached as boolean).
inline GXPtr<IGXValList> Report(std::initializer_list<std::pair<const char*, uint32_t>> values) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (auto [name, value] : values) {
    GXVALUE v{};
    uint16_t type = GXVT_UI4;
    if (std::string(name) == GX_LOADB_PORT) type = GXVT_UI2, v.uiVal = static_cast<uint16_t>(value);
    else if (std::string(name) == GX_LOADB_CACHED) type = GXVT_BOOL, v.boolVal = value ? -1 : 0;
    else v.ulVal = value;
    GXSetValList(list.get(), name, type, v);
  }
  return list;
}

// A component entry on 127.0.0.1:port, listed (kind 1) unless `kind` says otherwise.
inline GXPtr<IGXValList> Listing(uint16_t port, uint32_t kind = 1) {
  return Report({{GX_LOADB_HOST, kLoopback}, {GX_LOADB_PORT, port}, {GX_LOADB_GLOBAL, kind}, {GX_LOADB_CACHED, 0}});
}

// The weighted choice while one lives: always position `pick` of n (0: the
// last), remembering the n it was asked for.
class SteeredChoice {
 public:
  explicit SteeredChoice(uint32_t pick) {
    Pick() = pick;
    GXSetWeightedRandomForTests([](uint32_t n) {
      LastN() = n;
      return Pick() == 0 || Pick() > n ? n : Pick();
    });
  }
  ~SteeredChoice() { GXSetWeightedRandomForTests(nullptr); }
  static uint32_t& Pick() {
    static uint32_t pick = 1;
    return pick;
  }
  static uint32_t& LastN() {
    static uint32_t n = 0;
    return n;
  }
};

}  // namespace loadbtest
