#include "registration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_ops.h"
#include "file_results.h"
#include "gx/class_servers.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "path_guard.h"
#include "tas_instance.h"
#include "tas_messages.h"

extern char** environ;

namespace gx::tas {
namespace {

inline constexpr size_t kKeyNameBytes = 100;
inline constexpr size_t kValueDataBytes = 200;

// Runs "treg -q" with the file as its standard input and waits for it.
void RunTreg(const std::string& resolved) {
  const int in = OpenGuarded(resolved, O_RDONLY);
  if (in < 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  char exe[] = "treg", quiet[] = "-q";
  char* argv[] = {exe, quiet, nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, exe, &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    TasLog(MSG_TAS_NO_TREG, GX_SEV_WARNING, resolved);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
}

bool EnumProject(uint32_t index, std::string* name) {
  if (!g_tas.keyProjectDef) return false;
  char text[kKeyNameBytes] = {};
  unsigned long size = sizeof text;
  if (g_tas.keyProjectDef->EnumSubKeys(index, text, &size) != GX_OK) return false;
  if (name) *name = text;
  return true;
}

}  // namespace

uint32_t MainEnginePort() {
  return g_tas.instances.empty() || !g_tas.instances[0] ? 0 : g_tas.instances[0]->MainPort();
}

size_t charReplace(std::string& text, char a, char b) {
  for (char& c : text)
    if (c == a) c = b;
  return text.empty() ? std::string::npos : text.rfind(b);
}

void CallGXReg(const std::string& list, std::string* output) {
  if (ForEachListedPath(list, output, RunTreg)) *output = Result(MSG_TAS_REGISTERED);
}

bool ParseGuidRegistration(const std::string& text, GuidRegistration* out) {
  const size_t equals = text.find('=');
  const size_t at = equals == std::string::npos ? std::string::npos : text.find('@', equals + 1);
  if (at == std::string::npos) return false;
  out->classId = text.substr(0, equals);
  out->name = text.substr(equals + 1, at - equals - 1);
  out->servers.clear();
  const std::string servers = text.substr(at + 1);
  size_t start = 0;
  while (start < servers.size()) {
    size_t end = servers.find(';', start);
    if (end == std::string::npos) end = servers.size();
    const std::string entry = servers.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const size_t valueAt = entry.find('=');
    if (valueAt == std::string::npos) return false;
    GuidServer server;
    const size_t colon = entry.find(':');
    const bool hasPort = colon != std::string::npos && colon < valueAt;
    server.host = entry.substr(0, hasPort ? colon : valueAt);
    server.hasPort = hasPort;
    if (hasPort) server.port = entry.substr(colon + 1, valueAt - colon - 1);
    server.value = entry.substr(valueAt);
    server.flag = entry.back() == '1' || entry.back() == '9' ? 1 : 0;
    out->servers.push_back(std::move(server));
  }
  return true;
}

void CallGXRegGUID(const std::string& text, std::string* output) {
  if (text.empty()) {
    *output = "0";
    return;
  }
  GuidRegistration registration;
  if (!ParseGuidRegistration(text, &registration)) {
    *output = Result(MSG_TAS_REG_FAILED);
    return;
  }
  GXPtr<IGXGDSKey> root;
  GXGDSGetLocalRoot(root.put());
  const char* classId = registration.classId.c_str();
  if (registration.servers.empty()) {
    GXRegisterMoreServers(root.get(), classId, registration.name.c_str(), "", 0);
    *output = Result(MSG_TAS_REGISTERED);
    return;
  }
  for (const GuidServer& s : registration.servers) {
    const std::string dotted = GXHostStringToABCD(s.host.c_str());
    const std::string server =
        dotted + ":" + (s.hasPort ? s.port : std::to_string(MainEnginePort())) + s.value;
    if (dotted.empty() || GXRegisterMoreServers(root.get(), classId, registration.name.c_str(), server.c_str(), 0) != GX_OK) {
      *output = Result(MSG_TAS_REG_FAILED);
      return;
    }
  }
  *output = GXToggleEnabledClassImp(root.get(), classId, registration.servers.back().flag) == GX_OK
                ? Result(MSG_TAS_REGISTERED)
                : Result(MSG_TAS_REG_FAILED);
}

// Whether `name` may name a key or value of the configuration: UTF-8
// without control characters, as the configuration file's lines hold them.
bool PlainName(const std::string& name) {
  for (size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) return false;
      ++i;
      continue;
    }
    const size_t length = byte >= 0xC2 && byte <= 0xDF ? 2 : byte >= 0xE0 && byte <= 0xEF ? 3
                          : byte >= 0xF0 && byte <= 0xF4                                   ? 4
                                                                                           : 0;
    if (length == 0 || i + length > name.size()) return false;
    uint32_t code = byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

void RegProject(const std::string& text, std::string* output) {
  const size_t colon = text.find(':');
  if (text.empty() || colon == std::string::npos) {
    *output = "0";
    return;
  }
  const std::string project = text.substr(0, colon);
  // Every value's name is looked at before anything is made.
  for (size_t at = colon + 1; at < text.size();) {
    const size_t equals = text.find('=', at), end = text.find(';', at);
    if (equals == std::string::npos || (end != std::string::npos && end < equals)) break;  // malformed: answered below
    if (!PlainName(text.substr(at, equals - at))) {
      *output = Result(MSG_TAS_REG_FAILED);
      return;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  GXPtr<IGXGDSKey> key;
  // A project is one key directly below ProjectDef: a name that would make
  // a path of keys, or none, is refused.
  if (project.empty() || project.size() >= kKeyNameBytes || project.find('\\') != std::string::npos ||
      !PlainName(project) || !g_tas.keyProjectDef || g_tas.keyProjectDef->CreateSubKey(project.c_str(), "", 0, key.put()) != GX_OK || !key) {
    *output = Result(MSG_TAS_REG_FAILED);
    return;
  }
  size_t at = colon + 1;
  while (at < text.size()) {
    const size_t equals = text.find('=', at);
    if (equals == std::string::npos) {
      *output = "0";
      return;
    }
    size_t end = text.find(';', equals + 1);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(at, equals - at);
    std::string path = text.substr(equals + 1, end - equals - 1);
    at = end + 1;

    if (ServerPathGuard().Refused(path)) {
      *output = Result(MSG_TAS_PATH_REFUSED);
      TasLog(MSG_TAS_PATH_REFUSED_LOG, GX_SEV_INFO);
      return;
    }
    key->SetValue(name.c_str(), GX_GDS_TYPE_TEXT, path.c_str(), static_cast<unsigned long>(path.size() + 1));
    if (end == text.size()) break;
    if (at >= text.size()) {  // a ";" after the last entry
      *output = "0";
      return;
    }
  }
  *output = "txs:" + std::to_string(MainEnginePort());
}

uint32_t NumRegdProjects() {
  uint32_t v = 2;
  // Grows by half until an index is past the last project; bounded by the
  // directory's own limits on sub-keys.
  while (v < (1u << 24)) {
    v = v * 3 / 2;
    if (!EnumProject(v - 1, nullptr)) break;
  }
  while (v > 0 && !EnumProject(v - 1, nullptr)) --v;
  return v;
}

std::string GetRegdProject(uint32_t index, size_t capacity) {
  std::string name;
  if (capacity == 0 || !EnumProject(index, &name)) return "";
  long room = static_cast<long>(capacity) - static_cast<long>(name.size()) - 1;
  std::string text;
  if (room > 0) text = name + ":";
  GXPtr<IGXGDSKey> key;
  if (g_tas.keyProjectDef->GetSubKey(name.c_str(), key.put()) != GX_OK || !key) return text.substr(0, capacity - 1);
  for (unsigned long i = 0; room > 0; ++i) {
    char valueName[kKeyNameBytes] = {};
    char data[kValueDataBytes] = {};
    unsigned long nameSize = sizeof valueName, type = 0, dataSize = sizeof data;
    const HRESULT hr = key->EnumValues(i, valueName, &nameSize, &type, data, &dataSize);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) break;
    const size_t dataLength = strnlen(data, sizeof data);
    room -= static_cast<long>(std::strlen(valueName) + dataLength + 1 + 3);
    if (room <= 0) break;
    text += std::string(valueName) + "=" + std::string(data, dataLength) + ";";
  }
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  return text;
}

}  // namespace gx::tas
