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
// The password comes from TASCTL_PASSWORD, else from a prompt without echo.
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "gx/bigendian.h"
#include "tas_client.h"

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tasctl [-s host:port] [-u user] [-c CAFILE] login | platform | raw N HEX | put LOCAL REMOTE |\n"
               "         get REMOTE LOCAL | puttext LOCAL REMOTE [crlf] | gettext REMOTE LOCAL [crlf] |\n"
               "         size REMOTE | check TAG LOCAL REMOTE... | delete REMOTE... | register REMOTE... |\n"
               "         regguid TEXT | regproject TEXT | projects\n");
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

}  // namespace

int main(int argc, char** argv) {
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
  bool projects = false;
  if (what == "raw") {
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
  const HRESULT hr = client.Call(static_cast<uint16_t>(command), payload, &reply);
  if (hr != GX_OK) {
    std::fprintf(stderr, "tasctl: no reply (0x%lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  if (what == "platform" || what == "raw") {
    Print(reply);
  } else if (!local.empty()) {
    std::vector<uint8_t> bytes;
    if (reply.status != 0 || !c::ReplyFile(reply, &bytes)) {
      std::printf("status %u%s%s\n", reply.status, reply.text.empty() ? "" : ": ", reply.text.c_str());
      return 1;
    }
    if (!WriteLocal(local, bytes)) {
      std::fprintf(stderr, "tasctl: cannot write %s\n", local.c_str());
      return 1;
    }
    std::printf("%zu bytes\n", bytes.size());
  } else if (projects) {
    std::vector<std::string> list;
    if (!c::ReplyProjects(reply, &list)) return 1;
    for (const std::string& p : list) std::printf("%s\n", p.c_str());
  } else {
    std::printf("%s\n", c::ResultText(reply).c_str());
    if (what == "size" && reply.data.size() >= 4)
      std::printf("%u\n", gx::be::get32(reply.data.data() + reply.data.size() - 4));
  }
  return reply.status == 0 ? 0 : 1;
}
