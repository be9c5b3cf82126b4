#include "tasctl_commands.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gx/bigendian.h"
#include "instance_payloads.h"
#include "stored_secret.h"
#include "tasctl_args.h"

namespace tasctl {
namespace {

namespace c = gx::tas::client;
using c::Reply;
using c::TasClient;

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

Taken Fits(bool fits) { return fits ? Taken::kOk : Taken::kUsage; }

Taken CannotRead(const std::string& path) {
  std::fprintf(stderr, "tasctl: cannot read %s\n", path.c_str());
  return Taken::kFailed;
}

// Engine numbers, then (after -m) module ids, from args[from] on.
bool NumbersAndModules(const Args& args, size_t from, std::vector<uint16_t>* numbers, std::vector<uint16_t>* modules) {
  bool inModules = false;
  for (size_t n = from; n < args.size(); ++n) {
    uint16_t value = 0;
    if (args[n] == "-m" && !inModules) {
      inModules = true;
      continue;
    }
    if (!Short(args[n], &value)) return false;
    (inModules ? modules : numbers)->push_back(value);
  }
  return true;
}

uint8_t Operation(const std::string& name) {
  return name == "stop"      ? 10
         : name == "start"   ? 30
         : name == "restart" ? 40
         : name == "enable"  ? 50
         : name == "disable" ? 60
         : name == "status"  ? 70
                             : 0;
}

// --- taking the arguments

Taken TakeModule(const std::string& name, const Args& args, Call* call) {
  return Fits(ModulePayload(name, args, call));
}

Taken TakeRaw(const std::string&, const Args& args, Call* call) {
  if (args.size() != 2 || !Hex(args[1], &call->payload)) return Taken::kUsage;
  const unsigned long command = std::strtoul(args[0].c_str(), nullptr, 10);
  if (command > 0xFFFF) return Taken::kUsage;
  call->command = static_cast<uint16_t>(command);
  return Taken::kOk;
}

// login, platform: what follows the command is not read.
Taken TakeLogin(const std::string&, const Args&, Call* call) {
  call->command = 400;
  return Taken::kOk;
}

Taken TakePut(const std::string& name, const Args& args, Call* call) {
  const bool text = name == "puttext";
  if (args.size() < 2 || args.size() > (text ? 3u : 2u)) return Taken::kUsage;
  std::vector<uint8_t> bytes;
  if (!ReadLocal(args[0], &bytes)) return CannotRead(args[0]);
  call->command = text ? 225 : 220;
  call->payload = text ? c::PutTextPayload(args[1], args.size() == 3 && args[2] == "crlf" ? "\r\n" : "\n", bytes)
                       : c::PutFilePayload(args[1], bytes);
  return Taken::kOk;
}

Taken TakeGet(const std::string& name, const Args& args, Call* call) {
  const bool text = name == "gettext";
  if (args.size() < 2 || args.size() > (text ? 3u : 2u)) return Taken::kUsage;
  call->remote = args[0];
  call->local = args[1];
  call->command = text ? 226 : 221;
  call->payload = text ? c::TextsPayload({args[0], args.size() == 3 && args[2] == "crlf" ? "\r\n" : "\n"})
                       : c::TextsPayload({args[0]});
  return Taken::kOk;
}

Taken TakeSize(const std::string&, const Args& args, Call* call) {
  if (args.size() != 1) return Taken::kUsage;
  call->command = 211;
  call->payload = c::TextsPayload({args[0]});
  return Taken::kOk;
}

Taken TakeCheck(const std::string&, const Args& args, Call* call) {
  if (args.empty() || args.size() % 3 != 0) return Taken::kUsage;
  std::string list;
  for (size_t n = 0; n < args.size(); n += 3) {
    std::vector<uint8_t> bytes;
    if (!ReadLocal(args[n + 1], &bytes)) return CannotRead(args[n + 1]);
    list += c::CheckEntry(args[n], args[n + 2], bytes) + ";";
  }
  call->command = 210;
  call->payload = c::TextsPayload({list});
  return Taken::kOk;
}

// A ";"-ended list of the arguments.
Taken TakeList(const std::string& name, const Args& args, Call* call) {
  if (args.empty()) return Taken::kUsage;
  std::string list;
  for (const std::string& a : args) list += a + ";";
  call->command = name == "delete" ? 200 : 190;
  call->payload = c::TextsPayload({list});
  return Taken::kOk;
}

Taken TakeText(const std::string& name, const Args& args, Call* call) {
  if (args.size() != 1) return Taken::kUsage;
  call->command = name == "regguid" ? 193 : 191;
  call->payload = c::TextsPayload({args[0]});
  return Taken::kOk;
}

Taken TakeProjects(const std::string&, const Args&, Call* call) {
  call->command = 192;
  return Taken::kOk;
}

Taken TakeDeploy(const std::string&, const Args& args, Call* call) {
  if (args.size() != 2) return Taken::kUsage;
  call->command = 270;
  call->payload = c::TextsPayload({args[0], args[1]});
  return Taken::kOk;
}

Taken TakeJars(const std::string&, const Args& args, Call* call) {
  call->command = 300;
  return Fits(args.empty());
}

Taken TakeJarPath(const std::string&, const Args& args, Call* call) {
  if (args.size() > 1) return Taken::kUsage;
  call->command = args.size() == 1 ? 290 : 280;
  if (args.size() == 1) call->payload = c::TextsPayload({args[0]});
  return Taken::kOk;
}

Taken TakeInstances(const std::string&, const Args& args, Call* call) {
  if (args.size() > 1 || (args.size() == 1 && args[0] != "cluster")) return Taken::kUsage;
  call->command = 30;
  call->payload = c::EnumInstancesPayload(args.size() == 1 ? 10 : 20);
  return Taken::kOk;
}

Taken TakeEngines(const std::string&, const Args& args, Call* call) {
  c::InstanceId instance;
  if (args.size() != 1 || !Instance(args[0], &instance)) return Taken::kUsage;
  call->command = 60;
  call->payload = c::EngineListPayload(instance);
  return Taken::kOk;
}

Taken TakeRun(const std::string& name, const Args& args, Call* call) {
  c::InstanceId instance;
  std::vector<uint16_t> engines, none;
  if (args.empty() || !Instance(args[0], &instance) || !NumbersAndModules(args, 1, &engines, &none) || !none.empty())
    return Taken::kUsage;
  call->command = 70;
  call->payload = c::EngineRunPayload(Operation(name), instance, engines);
  return Taken::kOk;
}

Taken TakeAdd(const std::string&, const Args& args, Call* call) {
  c::InstanceId instance;
  c::NewEngine engine;
  unsigned long enginePort = 0;
  if (args.size() < 3 || !Instance(args[0], &instance) || !Number(args[1], 0xFFFF, &enginePort)) return Taken::kUsage;
  engine.port = static_cast<uint32_t>(enginePort);
  const std::string& kind = args[2];
  engine.kind = kind == "executive" ? 10 : kind == "java" ? 20 : kind == "cpp" ? 40 : 0;
  if (!engine.kind) return Taken::kUsage;
  for (size_t n = 3; n < args.size(); ++n) {
    const std::string& value = args[n];
    const size_t equals = value.find('=');
    unsigned long number = 0;
    if (value == "-d")
      engine.disabled = true;
    else if (equals == std::string::npos || equals == 0)
      return Taken::kUsage;
    else if (Number(value.substr(equals + 1), 0xFFFFFFFF, &number))
      engine.numbers.emplace_back(value.substr(0, equals), static_cast<uint32_t>(number));
    else
      engine.texts.emplace_back(value.substr(0, equals), value.substr(equals + 1));
  }
  call->command = 71;
  call->payload = c::AddEnginesPayload(instance, {engine});
  return Taken::kOk;
}

Taken TakeRemove(const std::string&, const Args& args, Call* call) {
  c::InstanceId instance;
  std::vector<uint16_t> engines, none;
  if (args.size() < 2 || !Instance(args[0], &instance) || !NumbersAndModules(args, 1, &engines, &none) || !none.empty())
    return Taken::kUsage;
  call->command = 72;
  call->payload = c::RemoveEnginesPayload(instance, engines);
  return Taken::kOk;
}

Taken TakeReinit(const std::string&, const Args& args, Call* call) {
  std::vector<uint16_t> engines, modules;
  if (args.empty() || !NumbersAndModules(args, 1, &engines, &modules)) return Taken::kUsage;
  if (args[0] == "all") {
    if (!engines.empty()) return Taken::kUsage;
    call->command = 50;
    call->payload = c::ReinitInstancesPayload(20, {}, modules);
    return Taken::kOk;
  }
  c::InstanceId instance;
  if (!Instance(args[0], &instance)) return Taken::kUsage;
  call->command = 80;
  call->payload = c::ReinitEnginesPayload(instance, engines, modules);
  return Taken::kOk;
}

// --- printing the reply

int PrintModule(TasClient&, const Call& call, const Reply& reply) { return PrintModuleReply(call, reply); }

int PrintRaw(TasClient&, const Call&, const Reply& reply) {
  PrintReply(reply);
  return reply.status == 0 ? 0 : 1;
}

// deploy: followed until the action ends, then its lines, taken once;
// jars: the archives' lines.
int PrintDeploy(TasClient& client, const Call& call, const Reply& first) {
  Reply reply = first;
  std::vector<std::string> lines;
  if (!c::ReplyDeployLines(reply, &lines)) return 1;
  if (call.command == 270 && reply.status == 0) {
    const std::vector<std::string> running = lines;
    while (lines == running) {
      usleep(200000);
      if (client.Call(310, call.payload, &reply) != GX_OK || !c::ReplyDeployLines(reply, &lines)) return 1;
    }
    if (client.Call(320, call.payload, &reply) != GX_OK || !c::ReplyDeployLines(reply, &lines)) return 1;
  }
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return reply.status == 0 && (call.command == 300 || (!lines.empty() && lines.back().rfind("20 ", 0) == 0)) ? 0 : 1;
}

int PrintJarPath(TasClient&, const Call& call, const Reply& reply) {
  if (reply.status != 0) return PrintFailure(reply, "the server refused the archive path");
  if (call.command == 290)
    std::printf("status 0\n");
  else
    std::printf("%s\n", c::ResultText(reply).c_str());
  return 0;
}

int PrintFile(TasClient& client, const Call& call, const Reply& reply) {
  std::vector<uint8_t> bytes;
  if (reply.status != 0 || !c::ReplyFile(reply, &bytes)) {
    // GETFILE's failure says nothing: GETFILESIZE of the path says why.
    Reply told = reply, why;
    if (reply.status != 0 && client.Call(211, c::TextsPayload({call.remote}), &why) == GX_OK && why.status != 0 &&
        !c::ResultText(why).empty())
      told.data = why.data;
    return PrintFailure(told, "the server sent no file");
  }
  if (!WriteLocal(call.local, bytes)) {
    std::fprintf(stderr, "tasctl: cannot write %s\n", call.local.c_str());
    return 1;
  }
  std::printf("%zu bytes\n", bytes.size());
  return 0;
}

// The printers below see only a reply of status 0.
template <int (*Succeeded)(const Call&, const Reply&)>
int PrintRefusedOr(TasClient&, const Call& call, const Reply& reply) {
  if (reply.status != 0) return PrintFailure(reply, "the server refused the request");
  return Succeeded(call, reply);
}

int Instances(const Call&, const Reply& reply) {
  std::vector<c::InstanceEntry> list;
  if (!c::ReplyInstances(reply, &list)) return 1;
  for (const c::InstanceEntry& e : list)
    std::printf("%u.%u.%u.%u:%u %s\n", e.id.address >> 24, (e.id.address >> 16) & 0xFF, (e.id.address >> 8) & 0xFF,
                e.id.address & 0xFF, e.id.port, e.clusterName.c_str());
  return 0;
}

int Engines(const Call&, const Reply& reply) {
  std::vector<c::EngineEntry> list;
  if (!c::ReplyEngines(reply, &list)) return 1;
  for (const c::EngineEntry& e : list)
    std::printf("%u %s %u\n", e.number, e.kind == 10 ? "executive" : e.kind == 20 ? "java" : "cpp", e.port);
  return 0;
}

int EngineTexts(const Call&, const Reply& reply) {
  uint16_t count = 0;
  std::vector<std::string> texts;
  if (!c::ReplyEngineTexts(reply, &count, &texts)) return 1;
  if (texts.empty()) {
    std::fprintf(stderr, "tasctl: no engine of that number in the instance, or no such instance\n");
    return 1;
  }
  for (const std::string& t : texts) std::printf("%s\n", t.c_str());
  return 0;
}

int AddedEngines(const Call&, const Reply& reply) {
  std::vector<uint16_t> numbers;
  if (!c::ReplyAddedEngines(reply, &numbers)) return 1;
  for (uint16_t n : numbers) std::printf("%u\n", n);
  return 0;
}

int Done(const Call&, const Reply&) {
  std::printf("status 0\n");
  return 0;
}

int Projects(const Call&, const Reply& reply) {
  std::vector<std::string> list;
  if (!c::ReplyProjects(reply, &list)) return 1;
  for (const std::string& p : list) std::printf("%s\n", p.c_str());
  return 0;
}

// The result text; size adds the size, and PUTFILE, which answers success
// whatever became of the file, fails unless its text says it was done.
int ResultText(const Call& call, const Reply& reply) {
  const std::string text = c::ResultText(reply);
  std::printf("%s\n", text.c_str());
  if (call.command == 211 && reply.data.size() >= 4)
    std::printf("%u\n", gx::be::get32(reply.data.data() + reply.data.size() - 4));
  if (call.command == 220 && !text.ends_with(": done")) return 1;
  return 0;
}

// --- the subcommands that run here

int Help(const Args&) {
  PrintHelp(stdout);
  return 0;
}

// The stored form of a secret for the configuration (SmuxPassword), under
// this installation's key; the clear text from TASCTL_SECRET or a prompt
// without echo, never an argument.
int Encipher(const Args& args) {
  if (!args.empty()) {
    PrintHelp(stderr);
    return 2;
  }
  std::string secret;
  if (const char* given = std::getenv("TASCTL_SECRET"))
    secret = given;
  else
    secret = Password();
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

constexpr const char* kRunWhat = "RUNSTATUSENG on engines N of the instance (none: all)";

const Subcommand kSubcommands[] = {
    {"help", "", "this list", nullptr, nullptr, Help},
    {"login", "", "checks the login", TakeLogin, nullptr},
    {"platform", "", "GETPLATFORM", TakeLogin, PrintRaw},
    {"raw", "N HEX", "command N with that payload; the reply in hex", TakeRaw, PrintRaw},
    {"put", "LOCAL REMOTE", "PUTFILE", TakePut, PrintRefusedOr<ResultText>},
    {"get", "REMOTE LOCAL", "GETFILE", TakeGet, PrintFile},
    {"puttext", "LOCAL REMOTE [crlf]", "PUTTEXTFILE (the client's line break LF, or CR LF)", TakePut,
     PrintRefusedOr<ResultText>},
    {"gettext", "REMOTE LOCAL [crlf]", "GETTEXTFILE", TakeGet, PrintFile},
    {"size", "REMOTE", "GETFILESIZE", TakeSize, PrintRefusedOr<ResultText>},
    {"check", "TAG LOCAL REMOTE...", "CHECKFILES: the tags of the files that differ", TakeCheck,
     PrintRefusedOr<ResultText>},
    {"delete", "REMOTE...", "DELETEFILES", TakeList, PrintRefusedOr<ResultText>},
    {"register", "REMOTE...", "REGISTER (each file fed to treg)", TakeList, PrintRefusedOr<ResultText>},
    {"regguid", "TEXT", "REGISTERGUID (\"{id}=name@host[:port]=value;...\")", TakeText, PrintRefusedOr<ResultText>},
    {"regproject", "TEXT", "REGPROJECT (\"project:name=path;...\")", TakeText, PrintRefusedOr<ResultText>},
    {"projects", "", "LISTPROJECTS", TakeProjects, PrintRefusedOr<Projects>},
    {"instances", "[cluster]", "ENUMTES: this server's instances (with cluster the peers are asked too)", TakeInstances,
     PrintRefusedOr<Instances>},
    {"engines", "HOST:PORT", "ENUMENG of the instance whose main engine is at HOST:PORT", TakeEngines,
     PrintRefusedOr<Engines>},
    {"start", "HOST:PORT [N...]", kRunWhat, TakeRun, PrintRefusedOr<EngineTexts>},
    {"stop", "HOST:PORT [N...]", kRunWhat, TakeRun, PrintRefusedOr<EngineTexts>},
    {"restart", "HOST:PORT [N...]", kRunWhat, TakeRun, PrintRefusedOr<EngineTexts>},
    {"enable", "HOST:PORT [N...]", kRunWhat, TakeRun, PrintRefusedOr<EngineTexts>},
    {"disable", "HOST:PORT [N...]", kRunWhat, TakeRun, PrintRefusedOr<EngineTexts>},
    {"status", "HOST:PORT [N...]", kRunWhat, TakeRun, PrintRefusedOr<EngineTexts>},
    {"add", "HOST:PORT PORT executive|java|cpp [-d] [NAME=VALUE...]",
     "ADDENG: -d disabled; a VALUE of digits is a number", TakeAdd, PrintRefusedOr<AddedEngines>},
    {"remove", "HOST:PORT N...", "REMOVEENG", TakeRemove, PrintRefusedOr<Done>},
    {"reinit", "HOST:PORT|all [N...] [-m MODULE...]",
     "REINITENG of engines N (none: all), or with all REINITTES of every instance", TakeReinit, PrintRefusedOr<Done>},
    {"stats", "INST MODULE TARGET ID...", "GETSTATS", TakeModule, PrintModule},
    {"params", "INST MODULE TARGET [-stored] ID...", "GETPARAMS (running values, or with -stored the configured ones)",
     TakeModule, PrintModule},
    {"set", "INST 31 TARGET [-running] ID:TAG=VALUE... | INST MODULE TARGET HEX",
     "SETPARAMS: this server's own settings (TAG 10 text, 20, 30, 40 numbers; -running: not stored), or that module "
     "data",
     TakeModule, PrintModule},
    {"modcmd", "INST MODULE TARGET HEX", "MODCMD", TakeModule, PrintModule},
    {"spec", "INST MODULE SUB TARGET HEX", "SPECCMD (SPECCMDEXT when long)", TakeModule, PrintModule},
    {"mget", "INST PATH",
     "MGETPARAMS of the key PATH below the instance (#PATH: below the version key, $PATH: below the product key)",
     TakeModule, PrintModule},
    {"mset", "INST t:PATH!NAME!TEXT | n:PATH!NAME!NUMBER | d:PATH!NAME ...", "MSETPARAMS", TakeModule, PrintModule},
    {"crashes", "INST [TARGET]", "ENUMCRASHES (all engines when no TARGET)", TakeModule, PrintModule},
    {"notify", "", "GETNOTIFY: the alert settings", TakeModule, PrintModule},
    {"notify-set", "EVENTS RECIPIENTS SERVER [SCRIPT]",
     "SETNOTIFY (SETNOTIFYSCRIPT with SCRIPT); EVENTS names txs, tjs, tcs and rsx", TakeModule, PrintModule},
    {"ldap", "", "the LDAP backend settings", TakeModule, PrintModule},
    {"ldap-set", "[BACKEND INSTANCE HOST PORT USER USERPATH GROUPPATH]...",
     "sets them; the bind password from TASCTL_LDAP_PASSWORD (unset: each stored one is kept)", TakeModule,
     PrintModule},
    {"deploy", "ARCHIVE ACTION", "runs a deployment action, followed until it ends", TakeDeploy, PrintDeploy},
    {"jars", "", "the archives", TakeJars, PrintDeploy},
    {"jarpath", "[PATH]", "the archive path, or sets it", TakeJarPath, PrintJarPath},
    {"encipher", "", "prints the stored form of TASCTL_SECRET (unset: a prompt) under the key file of GX_CONF", nullptr,
     nullptr, Encipher},
};

}  // namespace

const Subcommand* FindSubcommand(const std::string& name) {
  for (const Subcommand& s : kSubcommands)
    if (name == s.name) return &s;
  return nullptr;
}

void PrintHelp(std::FILE* to) {
  std::fprintf(to, "usage: tasctl [-s host:port] [-u user] [-c CAFILE] COMMAND ...\n");
  std::fprintf(to, "  -c: over TLS, the server's certificate checked against CAFILE\n");
  std::fprintf(to, "  TARGET is main, all, others (every engine but the main one) or an engine number;\n");
  std::fprintf(to, "  INST the main engine's HOST:PORT of an instance; the password comes from TASCTL_PASSWORD\n");
  for (const Subcommand& s : kSubcommands) {
    std::string line = std::string(s.name) + (*s.args ? " " : "") + s.args;
    if (line.size() < 34)
      std::fprintf(to, "  %-34s %s\n", line.c_str(), s.what);
    else
      std::fprintf(to, "  %s\n  %-34s %s\n", line.c_str(), "", s.what);
  }
}

void PrintReply(const gx::tas::client::Reply& reply) {
  std::printf("status %u%s%s\n", reply.status, reply.text.empty() ? "" : ": ", reply.text.c_str());
  if (reply.data.empty()) return;
  std::printf("data");
  for (uint8_t b : reply.data) std::printf(" %02x", b);
  std::printf("\n");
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

}  // namespace tasctl
