// tasctl: a command line for the administration server.
//   tasctl [-s host:port] [-u user] [-c CAFILE] COMMAND ...
// -c: over TLS, the server's certificate checked against CAFILE (an
// administration port on another interface than loopback speaks TLS).
//     login                       checks the login
//     platform                    GETPLATFORM
//     raw N HEX                   command N with that payload; the reply in hex
//     put LOCAL REMOTE            PUTFILE
//     get REMOTE LOCAL            GETFILE
//     puttext LOCAL REMOTE [crlf] PUTTEXTFILE (the client's line break LF, or CR LF)
//     gettext REMOTE LOCAL [crlf] GETTEXTFILE
//     size REMOTE                 GETFILESIZE
//     check TAG LOCAL REMOTE ...  CHECKFILES: the tags of the files that differ
//     delete REMOTE ...           DELETEFILES
//     register REMOTE ...         REGISTER (each file fed to treg)
//     regguid TEXT                REGISTERGUID ("{id}=name@host[:port]=value;...")
//     regproject TEXT             REGPROJECT ("project:name=path;...")
//     projects                    LISTPROJECTS
//     instances [cluster]         ENUMTES: this server's instances (with
//                                 "cluster" the peers are asked too)
//     engines HOST:PORT           ENUMENG of the instance whose main engine
//                                 is at HOST:PORT
//     start|stop|restart|enable|disable|status HOST:PORT [N...]
//                                 RUNSTATUSENG on engines N (none: all)
//     add HOST:PORT PORT KIND [-d] [NAME=VALUE...]
//                                 ADDENG: KIND executive, java or cpp; -d
//                                 disabled; a VALUE of digits is a number
//     remove HOST:PORT N...       REMOVEENG
//     reinit HOST:PORT [N...] [-m MODULE...]
//                                 REINITENG of engines N (none: all)
//     reinit all [-m MODULE...]   REINITTES of every instance
//   TARGET below is main, all, others (every engine but the main one) or an
//   engine number; INST the main engine's HOST:PORT of an instance.
//     stats INST MODULE TARGET ID...           GETSTATS
//     params INST MODULE TARGET [-stored] ID... GETPARAMS (running values,
//                                 or with -stored the configured ones)
//     set INST 31 TARGET [-running] ID:TAG=VALUE...
//                                 SETPARAMS of this server's own settings
//                                 (TAG 10 text, 20, 30, 40 numbers); with
//                                 -running they are not stored
//     set INST MODULE TARGET HEX  SETPARAMS with that module data
//     modcmd INST MODULE TARGET HEX            MODCMD
//     spec INST MODULE SUB TARGET HEX          SPECCMD (SPECCMDEXT when long)
//     mget INST PATH              MGETPARAMS of the key PATH below the
//                                 instance ("#PATH": below the version key,
//                                 "$PATH": below the product key)
//     mset INST t:PATH!NAME!TEXT | n:PATH!NAME!NUMBER | d:PATH!NAME ...
//                                 MSETPARAMS
//     crashes INST [TARGET]       ENUMCRASHES (all engines when no TARGET)
//     notify                      GETNOTIFY: the alert settings
//     notify-set EVENTS RECIPIENTS SERVER [SCRIPT]
//                                 SETNOTIFY (SETNOTIFYSCRIPT with SCRIPT):
//                                 EVENTS names txs, tjs, tcs and rsx
// The password comes from TASCTL_PASSWORD, else from a prompt without echo.
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "stored_secret.h"
#include "gx/bigendian.h"
#include "gx/core_files.h"
#include "instance_payloads.h"
#include "tas_client.h"
#include "tasctl_modules.h"

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tasctl [-s host:port] [-u user] [-c CAFILE] login | platform | raw N HEX | put LOCAL REMOTE |\n"
               "         get REMOTE LOCAL | puttext LOCAL REMOTE [crlf] | gettext REMOTE LOCAL [crlf] |\n"
               "         size REMOTE | check TAG LOCAL REMOTE... | delete REMOTE... | register REMOTE... |\n"
               "         regguid TEXT | regproject TEXT | projects | instances [cluster] | engines HOST:PORT |\n"
               "         start|stop|restart|enable|disable|status HOST:PORT [N...] |\n"
               "         add HOST:PORT PORT executive|java|cpp [-d] [NAME=VALUE...] | remove HOST:PORT N... |\n"
               "         reinit HOST:PORT|all [N...] [-m MODULE...] |\n"
               "         stats INST MODULE TARGET ID... | params INST MODULE TARGET [-stored] ID... |\n"
               "         set INST 31 TARGET [-running] ID:TAG=VALUE... | set|modcmd INST MODULE TARGET HEX |\n"
               "         spec INST MODULE SUB TARGET HEX | mget INST PATH | mset INST t|n|d:PATH!NAME[!VALUE]... |\n"
               "         crashes INST [TARGET] | notify | notify-set EVENTS RECIPIENTS SERVER [SCRIPT] |\n"
               "         ldap | ldap-set [BACKEND INSTANCE HOST PORT USER USERPATH GROUPPATH]... |\n"
               "         deploy ARCHIVE ACTION | jars | jarpath [PATH] | encipher\n"
               "  ldap-set takes the bind password from TASCTL_LDAP_PASSWORD (unset: each stored one is kept)\n"
               "  encipher prints the stored form of TASCTL_SECRET (unset: a prompt) under the key file of GX_CONF\n");
  return 2;
}

std::string Password() {
  if (const char* given = std::getenv("TASCTL_PASSWORD")) return given;
  termios saved{};
  const bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::fputs("Password: ", stderr);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string password;
  char c;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n' && password.size() < 1024) password.push_back(c);
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  return password;
}

bool Hex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char pair[3] = {text[i], text[i + 1], 0};
    char* end = nullptr;
    const unsigned long byte = strtoul(pair, &end, 16);
    if (*end) return false;
    out->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

void Print(const Reply& reply) {
  std::printf("status %u%s%s\n", reply.status, reply.text.empty() ? "" : ": ", reply.text.c_str());
  if (reply.data.empty()) return;
  std::printf("data");
  for (uint8_t b : reply.data) std::printf(" %02x", b);
  std::printf("\n");
}

bool ReadLocal(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteLocal(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A ";"-ended list of the arguments from `from` on.
std::string List(int argc, char** argv, int from) {
  std::string list;
  for (int i = from; i < argc; ++i) list += std::string(argv[i]) + ";";
  return list;
}

// A decimal number up to `limit`; false for anything else.
bool Number(const std::string& text, unsigned long limit, unsigned long* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) return false;
  *out = std::strtoul(text.c_str(), nullptr, 10);
  return *out <= limit;
}

bool Instance(const std::string& text, gx::tas::client::InstanceId* id) {
  uint32_t address = 0;
  uint16_t port = 0;
  if (!gx::tas::client::ParseServer(text, &address, &port) || text.find(':') == std::string::npos) return false;
  id->address = address;
  id->port = port;
  return true;
}

// Engine numbers, then (after -m) module ids, from argv[from] on.
bool NumbersAndModules(int argc, char** argv, int from, std::vector<uint16_t>* numbers,
                       std::vector<uint16_t>* modules) {
  bool inModules = false;
  for (int n = from; n < argc; ++n) {
    unsigned long value = 0;
    if (std::strcmp(argv[n], "-m") == 0 && !inModules) {
      inModules = true;
      continue;
    }
    if (!Number(argv[n], 0xFFFF, &value)) return false;
    (inModules ? modules : numbers)->push_back(static_cast<uint16_t>(value));
  }
  return true;
}

uint8_t Operation(const std::string& what) {
  return what == "stop" ? 10 : what == "start" ? 30 : what == "restart" ? 40 : what == "enable" ? 50
         : what == "disable" ? 60 : what == "status" ? 70 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  GXKeepSecretsOutOfCoreFiles();  // encipher reads the installation key
  std::string server = "localhost:10817", user = "admin", caFile;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (strcmp(argv[i], "-s") == 0)
      server = argv[i + 1];
    else if (strcmp(argv[i], "-u") == 0)
      user = argv[i + 1];
    else if (strcmp(argv[i], "-c") == 0)
      caFile = argv[i + 1];
    else
      return Usage();
  }
  if (i >= argc) return Usage();
  const std::string what = argv[i];
  if (what == "encipher") {
    // The stored form of a secret for the configuration (SmuxPassword),
    // under this installation's key; the clear text from TASCTL_SECRET or
    // a prompt without echo, never an argument.
    if (argc - i - 1 != 0) return Usage();
    std::string secret;
    if (const char* given = std::getenv("TASCTL_SECRET")) secret = given;
    else secret = Password();
    char stored[gx::conn::kStoredSecretArea] = {};
    const HRESULT hr = tavoencipherstring(secret.c_str(), stored, sizeof stored);
    std::fill(secret.begin(), secret.end(), '\0');
    if (hr != GX_OK) {
      std::fprintf(stderr, "tasctl: the secret cannot be enciphered (0x%lx): no key file, or longer than %zu\n",
                   static_cast<unsigned long>(hr), gx::conn::kMaxStoredSecretClear);
      return 1;
    }
    std::printf("%s\n", stored);
    return 0;
  }
  uint32_t address = 0;
  uint16_t port = 10817;
  if (!gx::tas::client::ParseServer(server, &address, &port)) {
    std::fprintf(stderr, "tasctl: %s names no server\n", server.c_str());
    return 2;
  }
  namespace c = gx::tas::client;
  std::vector<uint8_t> payload;
  unsigned long command = 0;
  const int rest = argc - i - 1;  // arguments after the command
  auto arg = [&](int n) { return std::string(argv[i + n]); };
  std::string local;               // get, gettext: where the file goes
  std::string remote;              // get, gettext: the server's path
  bool projects = false;
  c::InstanceId instance;
  tasctl::Call module;
  if (tasctl::ModulePayload(what, std::vector<std::string>(argv + i + 1, argv + argc), &module)) {
    command = module.command;
    payload = module.payload;
  } else if (tasctl::IsModuleCommand(what)) {
    return Usage();
  } else if (what == "raw") {
    if (rest != 2 || !Hex(arg(2), &payload)) return Usage();
    command = strtoul(argv[i + 1], nullptr, 10);
    if (command > 0xFFFF) return Usage();
  } else if (what == "login" || what == "platform") {
    command = 400;
  } else if (what == "put" || what == "puttext") {
    std::vector<uint8_t> bytes;
    if (rest < 2 || rest > 3 || (what == "put" && rest != 2)) return Usage();
    if (!ReadLocal(arg(1), &bytes)) {
      std::fprintf(stderr, "tasctl: cannot read %s\n", argv[i + 1]);
      return 1;
    }
    if (what == "put") {
      command = 220;
      payload = c::PutFilePayload(arg(2), bytes);
    } else {
      command = 225;
      payload = c::PutTextPayload(arg(2), rest == 3 && arg(3) == "crlf" ? "\r\n" : "\n", bytes);
    }
  } else if (what == "get" || what == "gettext") {
    if (rest < 2 || rest > 3 || (what == "get" && rest != 2)) return Usage();
    local = arg(2);
    remote = arg(1);
    command = what == "get" ? 221 : 226;
    payload = what == "get" ? c::TextsPayload({arg(1)})
                            : c::TextsPayload({arg(1), rest == 3 && arg(3) == "crlf" ? "\r\n" : "\n"});
  } else if (what == "size") {
    if (rest != 1) return Usage();
    command = 211;
    payload = c::TextsPayload({arg(1)});
  } else if (what == "check") {
    if (rest < 3 || rest % 3 != 0) return Usage();
    std::string list;
    for (int n = 1; n <= rest; n += 3) {
      std::vector<uint8_t> bytes;
      if (!ReadLocal(arg(n + 1), &bytes)) {
        std::fprintf(stderr, "tasctl: cannot read %s\n", argv[i + n + 1]);
        return 1;
      }
      list += c::CheckEntry(arg(n), arg(n + 2), bytes) + ";";
    }
    command = 210;
    payload = c::TextsPayload({list});
  } else if (what == "delete" || what == "register") {
    if (rest < 1) return Usage();
    command = what == "delete" ? 200 : 190;
    payload = c::TextsPayload({List(argc, argv, i + 1)});
  } else if (what == "regguid" || what == "regproject") {
    if (rest != 1) return Usage();
    command = what == "regguid" ? 193 : 191;
    payload = c::TextsPayload({arg(1)});
  } else if (what == "projects") {
    command = 192;
    projects = true;
  } else if (what == "deploy") {
    if (rest != 2) return Usage();
    command = 270;
    payload = c::TextsPayload({arg(1), arg(2)});
  } else if (what == "jars") {
    if (rest != 0) return Usage();
    command = 300;
  } else if (what == "jarpath") {
    if (rest > 1) return Usage();
    command = rest == 1 ? 290 : 280;
    if (rest == 1) payload = c::TextsPayload({arg(1)});
  } else if (what == "instances") {
    if (rest > 1 || (rest == 1 && arg(1) != "cluster")) return Usage();
    command = 30;
    payload = c::EnumInstancesPayload(rest == 1 ? 10 : 20);
  } else if (what == "engines") {
    if (rest != 1 || !Instance(arg(1), &instance)) return Usage();
    command = 60;
    payload = c::EngineListPayload(instance);
  } else if (Operation(what)) {
    std::vector<uint16_t> engines, none;
    if (rest < 1 || !Instance(arg(1), &instance) || !NumbersAndModules(argc, argv, i + 2, &engines, &none) ||
        !none.empty())
      return Usage();
    command = 70;
    payload = c::EngineRunPayload(Operation(what), instance, engines);
  } else if (what == "add") {
    c::NewEngine engine;
    unsigned long enginePort = 0;
    if (rest < 3 || !Instance(arg(1), &instance) || !Number(arg(2), 0xFFFF, &enginePort)) return Usage();
    engine.port = static_cast<uint32_t>(enginePort);
    const std::string kind = arg(3);
    engine.kind = kind == "executive" ? 10 : kind == "java" ? 20 : kind == "cpp" ? 40 : 0;
    if (!engine.kind) return Usage();
    for (int n = 4; n <= rest; ++n) {
      const std::string value = arg(n);
      const size_t equals = value.find('=');
      unsigned long number = 0;
      if (value == "-d")
        engine.disabled = true;
      else if (equals == std::string::npos || equals == 0)
        return Usage();
      else if (Number(value.substr(equals + 1), 0xFFFFFFFF, &number))
        engine.numbers.emplace_back(value.substr(0, equals), static_cast<uint32_t>(number));
      else
        engine.texts.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    }
    command = 71;
    payload = c::AddEnginesPayload(instance, {engine});
  } else if (what == "remove") {
    std::vector<uint16_t> engines, none;
    if (rest < 2 || !Instance(arg(1), &instance) || !NumbersAndModules(argc, argv, i + 2, &engines, &none) ||
        !none.empty())
      return Usage();
    command = 72;
    payload = c::RemoveEnginesPayload(instance, engines);
  } else if (what == "reinit") {
    std::vector<uint16_t> engines, modules;
    if (rest < 1 || !NumbersAndModules(argc, argv, i + 2, &engines, &modules)) return Usage();
    if (arg(1) == "all") {
      if (!engines.empty()) return Usage();
      command = 50;
      payload = c::ReinitInstancesPayload(20, {}, modules);
    } else {
      if (!Instance(arg(1), &instance)) return Usage();
      command = 80;
      payload = c::ReinitEnginesPayload(instance, engines, modules);
    }
  } else {
    return Usage();
  }
  TasClient client;
  std::string problem;
  const std::string host = server.substr(0, server.rfind(':'));
  const HRESULT connected = caFile.empty() ? client.Connect(address, port)
                                           : client.ConnectTls(address, port, caFile, host, &problem);
  if (connected != GX_OK) {
    std::fprintf(stderr, "tasctl: cannot connect to %s (0x%lx)%s%s\n", server.c_str(),
                 static_cast<unsigned long>(connected), problem.empty() ? "" : ": ", problem.c_str());
    return 1;
  }
  std::string password = Password();
  Reply reply;
  const HRESULT login = client.Login(user, password, &reply);
  explicit_bzero(password.data(), password.size());
  if (what == "login" || login != GX_OK) {
    Print(reply);
    return login == GX_OK ? 0 : 1;
  }
  const HRESULT hr = module.unkeyed ? client.CallUnkeyed(static_cast<uint16_t>(command), payload, &reply)
                                    : client.Call(static_cast<uint16_t>(command), payload, &reply);
  if (hr != GX_OK) {
    std::fprintf(stderr, "tasctl: no reply (0x%lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  if (module.command) {
    return tasctl::PrintModuleReply(module, reply);
  } else if (command == 270 || command == 300) {
    std::vector<std::string> lines;
    if (!c::ReplyDeployLines(reply, &lines)) return 1;
    if (command == 270 && reply.status == 0) {
      // Followed until the action ends; then its lines, taken once.
      const std::vector<std::string> running = lines;
      while (lines == running) {
        usleep(200000);
        if (client.Call(310, payload, &reply) != GX_OK || !c::ReplyDeployLines(reply, &lines)) return 1;
      }
      if (client.Call(320, payload, &reply) != GX_OK || !c::ReplyDeployLines(reply, &lines)) return 1;
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return reply.status == 0 && (command == 300 || (!lines.empty() && lines.back().rfind("20 ", 0) == 0)) ? 0 : 1;
  } else if (command == 280 || command == 290) {
    if (reply.status != 0) return tasctl::PrintFailure(reply, "the server refused the archive path");
    if (command == 290) {
      std::printf("status 0\n");
      return 0;
    }
    std::printf("%s\n", c::ResultText(reply).c_str());
  } else if (what == "platform" || what == "raw") {
    Print(reply);
  } else if (!local.empty()) {
    std::vector<uint8_t> bytes;
    if (reply.status != 0 || !c::ReplyFile(reply, &bytes)) {
      // GETFILE's failure says nothing: GETFILESIZE of the path says why.
      Reply why;
      if (reply.status != 0 && client.Call(211, c::TextsPayload({remote}), &why) == GX_OK && why.status != 0 &&
          !c::ResultText(why).empty())
        reply.data = why.data;
      return tasctl::PrintFailure(reply, "the server sent no file");
    }
    if (!WriteLocal(local, bytes)) {
      std::fprintf(stderr, "tasctl: cannot write %s\n", local.c_str());
      return 1;
    }
    std::printf("%zu bytes\n", bytes.size());
  } else if (reply.status != 0) {
    return tasctl::PrintFailure(reply, "the server refused the request");
  } else if (command == 30) {
    std::vector<c::InstanceEntry> list;
    if (!c::ReplyInstances(reply, &list)) return 1;
    for (const c::InstanceEntry& e : list)
      std::printf("%u.%u.%u.%u:%u %s\n", e.id.address >> 24, (e.id.address >> 16) & 0xFF, (e.id.address >> 8) & 0xFF,
                  e.id.address & 0xFF, e.id.port, e.clusterName.c_str());
  } else if (command == 60) {
    std::vector<c::EngineEntry> list;
    if (!c::ReplyEngines(reply, &list)) return 1;
    for (const c::EngineEntry& e : list)
      std::printf("%u %s %u\n", e.number, e.kind == 10 ? "executive" : e.kind == 20 ? "java" : "cpp", e.port);
  } else if (command == 70) {
    uint16_t count = 0;
    std::vector<std::string> texts;
    if (!c::ReplyEngineTexts(reply, &count, &texts)) return 1;
    if (texts.empty()) {
      std::fprintf(stderr, "tasctl: no engine of that number in the instance, or no such instance\n");
      return 1;
    }
    for (const std::string& t : texts) std::printf("%s\n", t.c_str());
  } else if (command == 71) {
    std::vector<uint16_t> numbers;
    if (!c::ReplyAddedEngines(reply, &numbers)) return 1;
    for (uint16_t n : numbers) std::printf("%u\n", n);
  } else if (command == 50 || command == 72 || command == 80) {
    std::printf("status 0\n");
  } else if (projects) {
    std::vector<std::string> list;
    if (!c::ReplyProjects(reply, &list)) return 1;
    for (const std::string& p : list) std::printf("%s\n", p.c_str());
  } else {
    const std::string text = c::ResultText(reply);
    std::printf("%s\n", text.c_str());
    if (what == "size" && reply.data.size() >= 4)
      std::printf("%u\n", gx::be::get32(reply.data.data() + reply.data.size() - 4));
    // PUTFILE answers success whatever became of the file: its text says.
    if (command == 220 && !text.ends_with(": done")) return 1;
  }
  return reply.status == 0 ? 0 : 1;
}
