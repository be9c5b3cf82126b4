// A stand-in engine for the administration server's tests of misbehaviour,
// linked as txs/tcs into a directory first on PATH and launched by tas as
// "<exe> -cset <instance> -eng <n>". It listens on the Port of its ENG\<n>
// key (on its Address, loopback without one) with the installation key
// of the configuration (GX_CONF), prints one line per administration
// message to its standard output (the engine's log file) and answers as
// the words of its ENG\<n> "FakeMode" say:
//   (none)         70: status 0, then it exits; 150: status 0; 180: no answer
//   ignore-stop    70 is never answered
//   child          at start a child that holds the listening port is left
//                  behind (same process group); it outlives a stop
//   answer-watch   180 is answered with status 1 and a text
//   flags-other-host  the local binder's flag entry (151, 510) names
//                  another host than 127.0.0.1
//   fail-module    module commands are answered with status 1, "module failed"
//   fail-stats     140 alone is answered so: the engine has settings, no statistics
//   big-module     110 is answered with 70000 bytes of data
//   stall-stats    140 is answered only after 3 s
// Module commands (100-170 but the notices of module 4, 151 but the binder
// of module 2) are printed as "module C <payload in hex>" and answered: 140
// with 16-bit 1, the instance host and port, this engine's number and the
// value id + 1000 x number for each id; 110 with a 16-bit length and, for
// each id, tag 40 and the value id x 10 + number; 130, 160 and 170 with a
// 16-bit length and their argument bytes; 150 and 151 with 16-bit 1, the
// address, and their count and bytes; 100 and 120 with status 0. Command 90
// is printed as "records" and answered with one record of 19 bytes: the
// instance, this engine's number and nine bytes 0xEE.
// It prints command 80 as "reinit engine N modules a,b," and command 151 as
// "binder" and the payload in hex; 510 is answered with one flag entry of
// this engine's port and the flags 0x80000001.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conn_acceptor.h"
#include "conn_environment.h"
#include "conn_mgr.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "install_key.h"

namespace {

std::string g_mode;
unsigned long g_port = 0;
uint16_t g_number = 0;

bool Mode(const char* word) { return g_mode.find(word) != std::string::npos; }

void Line(const std::string& text) {
  std::printf("fake %d: %s\n", static_cast<int>(getpid()), text.c_str());
  std::fflush(stdout);
}

void Reply(IGXConn* conn, unsigned long key, uint16_t status, const char* text) {
  std::vector<uint8_t> reply(GXOutPrefixSize(text));
  unsigned char* cursor = reply.data();
  GXSetOutPrefix(&cursor, status, text);
  conn->Send(GXCONN_LAST_REPLY, 0, key, reply.data(), reply.size(), 0);
}

std::string Hex(const uint8_t* p, size_t n) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < n; ++i) std::snprintf(pair, sizeof pair, "%02x", p[i]), hex += pair;
  return hex;
}

void Put16(std::vector<uint8_t>* out, uint16_t v) { out->push_back(static_cast<uint8_t>(v >> 8)), out->push_back(static_cast<uint8_t>(v)); }
void Put32(std::vector<uint8_t>* out, uint32_t v) { Put16(out, static_cast<uint16_t>(v >> 16)), Put16(out, static_cast<uint16_t>(v)); }

// A module command's answer (after the status prefix); false when the
// message is too short for its command.
bool ModuleAnswer(uint16_t command, const uint8_t* p, size_t left, std::vector<uint8_t>* out) {
  const bool sub = command == 150 || command == 151;
  size_t at = sub ? 4 : 2;
  if (left < at + 9) return false;
  const uint8_t code = p[at];
  const uint32_t host = gx::be::get32(p + at + 1), port = gx::be::get32(p + at + 5);
  at += 9 + (code == 60 ? 2 : 0);
  if (left < at) return false;
  auto address = [&] {
    Put16(out, 1);
    Put32(out, host);
    Put32(out, port);
    Put16(out, g_number);
  };
  const uint8_t* args = p + at;
  const size_t n = left - at;
  switch (command) {
    case 140: {
      if (n < 2) return false;
      const uint16_t count = gx::be::get16(args);
      if (n < 2 + 2u * count) return false;
      address();
      for (uint16_t i = 0; i < count; ++i) Put32(out, gx::be::get16(args + 2 + 2 * i) + 1000u * g_number);
      return true;
    }
    case 110: {
      if (n < 3) return false;
      const uint16_t count = gx::be::get16(args);
      if (n < 3 + 2u * count) return false;
      if (Mode("big-module")) {
        Put16(out, 0);
        out->resize(out->size() + 70000, 'b');
        return true;
      }
      Put16(out, static_cast<uint16_t>(5 * count));
      for (uint16_t i = 0; i < count; ++i) {
        out->push_back(40);
        Put32(out, gx::be::get16(args + 3 + 2 * i) * 10u + g_number);
      }
      return true;
    }
    case 130:
    case 160:
    case 170:
      Put16(out, static_cast<uint16_t>(n));
      out->insert(out->end(), args, args + n);
      return true;
    case 150:
    case 151:
      address();
      out->insert(out->end(), args, args + n);
      return true;
    default:
      return true;
  }
}

void Serve(GXPtr<IGXConn> conn) {
  for (;;) {
    unsigned long first = 0, type = 0, key = 0;
    GXPtr<IGXBuffer> message;
    if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
    const auto* bytes = message ? reinterpret_cast<const uint8_t*>(message->GetAddress()) : nullptr;
    const size_t size = message ? message->GetSize() : 0;
    if ((type >> 24) != 4 || !bytes || size < GXADMIN_HEADER_BYTES) continue;
    const uint16_t command = static_cast<uint16_t>(type & 0xFFFF);
    const uint8_t* p = bytes + GXADMIN_HEADER_BYTES;
    const size_t left = size - GXADMIN_HEADER_BYTES;
    if (command == 70 && left >= 13) {
      Line("stop " + std::to_string(p[0]) + " engine " + std::to_string(gx::be::get16(p + 11)));
      if (Mode("ignore-stop")) continue;
      Reply(conn.get(), key, 0, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::_Exit(0);
    }
    const bool notice = command == 150 && left >= 2 && gx::be::get16(p) == 4;
    const bool binder = command == 151 && left >= 2 && gx::be::get16(p) == 2;
    if (command >= 100 && command <= 170 && !notice && !binder) {
      Line("module " + std::to_string(command) + " " + Hex(p, left));
      if (command == 140 && Mode("stall-stats")) std::this_thread::sleep_for(std::chrono::seconds(3));
      std::vector<uint8_t> answer;
      if (Mode("fail-module") || (command == 140 && Mode("fail-stats")) || !ModuleAnswer(command, p, left, &answer)) {
        Reply(conn.get(), key, 1, "module failed");
        continue;
      }
      std::vector<uint8_t> reply(GXOutPrefixSize(nullptr));
      unsigned char* cursor = reply.data();
      GXSetOutPrefix(&cursor, 0, nullptr);
      reply.insert(reply.end(), answer.begin(), answer.end());
      conn->Send(GXCONN_LAST_REPLY, 0, key, reply.data(), reply.size(), 0);
      continue;
    }
    if (command == 150 && left >= 31) {
      Line("notice " + std::to_string(gx::be::get16(p + 2)) + " type " + std::to_string(gx::be::get32(p + 19)) +
           " port " + std::to_string(gx::be::get32(p + 27)));
      Reply(conn.get(), key, 0, nullptr);
      continue;
    }
    if (command == 180) {
      Line("watch");
      if (Mode("answer-watch")) Reply(conn.get(), key, 1, "watch");
      continue;
    }
    if (command == 80 && left >= 14) {
      const uint16_t m = gx::be::get16(p + 10);
      std::string modules;
      for (uint16_t i = 0; i < m && 14 + 2u * i + 2 <= left; ++i) modules += std::to_string(gx::be::get16(p + 14 + 2 * i)) + ",";
      Line("reinit engine " + std::to_string(gx::be::get16(p + 12)) + " modules " + modules);
      Reply(conn.get(), key, 0, nullptr);
      continue;
    }
    if (command == 151 && left >= 17) {
      Line("binder " + Hex(p, left));
      if (gx::be::get16(p + 2) == 510 && left >= 33) {
        std::vector<uint8_t> answer(p + 17, p + 33);
        answer.push_back(0), answer.push_back(1);
        const std::string host = Mode("flags-other-host") ? "10.9.8.7" : "127.0.0.1";
        answer.insert(answer.end(), host.begin(), host.end());
        answer.push_back(0);
        for (uint32_t v : {static_cast<uint32_t>(g_port), 0x80000001u})
          for (int shift = 24; shift >= 0; shift -= 8) answer.push_back(static_cast<uint8_t>(v >> shift));
        std::vector<uint8_t> reply(GXOutPrefixSize(nullptr) + 16 + answer.size());
        unsigned char* cursor = reply.data();
        GXSetOutPrefix(&cursor, 0, nullptr);
        gx::be::put16(cursor, 1);
        gx::be::put32(cursor + 2, gx::be::get32(p + 5));
        gx::be::put32(cursor + 6, gx::be::get32(p + 9));
        gx::be::put16(cursor + 10, 0);
        gx::be::put32(cursor + 12, static_cast<uint32_t>(answer.size()));
        std::copy(answer.begin(), answer.end(), cursor + 16);
        conn->Send(GXCONN_LAST_REPLY, 0, key, reply.data(), reply.size(), 0);
      } else {
        Reply(conn.get(), key, 0, nullptr);
      }
      continue;
    }
    if (command == 90 && left >= 9) {
      Line("records");
      std::vector<uint8_t> reply(GXOutPrefixSize(nullptr));
      unsigned char* cursor = reply.data();
      GXSetOutPrefix(&cursor, 0, nullptr);
      Put16(&reply, 1);
      Put32(&reply, gx::be::get32(p + 1));
      Put32(&reply, gx::be::get32(p + 5));
      Put16(&reply, g_number);
      reply.insert(reply.end(), 9, 0xEE);
      conn->Send(GXCONN_LAST_REPLY, 0, key, reply.data(), reply.size(), 0);
      continue;
    }
    Line("command " + std::to_string(command));
    Reply(conn.get(), key, 0, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string instance, engine;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-cset") == 0) instance = argv[++i];
    else if (std::strcmp(argv[i], "-eng") == 0) engine = argv[++i];
  }
  const std::string path = "SOFTWARE\\Brevanta\\Application Server\\4.0\\" + instance + "\\ENG\\" + engine;
  GXPtr<IGXGDSKey> key;
  unsigned long port = 0;
  if (GXGDSOpenKey(path.c_str(), key.put()) != GX_OK || GXGDSGetKeyValueLong(key.get(), "Port", &port) != GX_OK) {
    std::fprintf(stderr, "fake: no %s\n", path.c_str());
    return 2;
  }
  GXGDSGetKeyValueText(key.get(), "FakeMode", &g_mode);
  g_port = port;
  g_number = static_cast<uint16_t>(std::atoi(engine.c_str()));
  // The engine of its ENG entry: it listens on that entry's Address and
  // names its Host and Port in its hellos, as an engine does.
  GXSetEngineIdentity(instance.c_str(), g_number);
  Line("started " + instance + " " + engine + " mode " + g_mode);

  std::string problem;
  auto env = gx::conn::MakeStandaloneEnvironment(gx::conn::ConfiguredKeyFilePath(), &problem);
  if (!env) {
    std::fprintf(stderr, "fake: %s\n", problem.c_str());
    return 2;
  }
  auto manager = GXPtr<gx::conn::GXConnMgr>::Adopt(new gx::conn::GXConnMgr(env));
  GXPtr<IGXConnAccept> listener;
  if (manager->MakeConnAccept(static_cast<unsigned short>(port), listener.put()) != GX_OK) {
    std::fprintf(stderr, "fake: cannot listen on %lu\n", port);
    return 2;
  }
  if (Mode("child")) {
    const pid_t child = fork();
    if (child == 0) {
      // Holds the listening socket it inherited; ends by itself at the latest.
      for (int i = 0; i < 120; ++i) sleep(1);
      _exit(0);
    }
    Line("child " + std::to_string(child));
  }
  for (;;) {
    GXPtr<IGXConn> conn;
    if (listener->Accept(conn.put()) != GX_OK) return 1;
    std::thread(Serve, conn).detach();
  }
}
