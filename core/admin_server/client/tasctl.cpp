// tasctl: a command line for the administration server.
//   tasctl [-s host:port] [-u user] login|platform|raw N HEX
// login checks the login; platform asks GETPLATFORM; raw sends command N
// with the payload given in hexadecimal and prints the reply. The password
// comes from TASCTL_PASSWORD, else from a prompt without echo.
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tas_client.h"

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: tasctl [-s host:port] [-u user] login|platform|raw N HEX\n");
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

}  // namespace

int main(int argc, char** argv) {
  std::string server = "localhost:10817", user = "admin";
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (strcmp(argv[i], "-s") == 0)
      server = argv[i + 1];
    else if (strcmp(argv[i], "-u") == 0)
      user = argv[i + 1];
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
  std::vector<uint8_t> payload;
  unsigned long command = 0;
  if (what == "raw") {
    if (i + 2 >= argc || !Hex(argv[i + 2], &payload)) return Usage();
    command = strtoul(argv[i + 1], nullptr, 10);
    if (command > 0xFFFF) return Usage();
  } else if (what != "login" && what != "platform") {
    return Usage();
  }
  TasClient client;
  if (HRESULT hr = client.Connect(address, port); hr != GX_OK) {
    std::fprintf(stderr, "tasctl: cannot connect to %s (0x%lx)\n", server.c_str(), static_cast<unsigned long>(hr));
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
  const HRESULT hr = client.Call(static_cast<uint16_t>(what == "platform" ? 400 : command), payload, &reply);
  if (hr != GX_OK) {
    std::fprintf(stderr, "tasctl: no reply (0x%lx)\n", static_cast<unsigned long>(hr));
    return 1;
  }
  Print(reply);
  return reply.status == 0 ? 0 : 1;
}
