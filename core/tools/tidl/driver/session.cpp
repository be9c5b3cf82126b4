#include "driver/session.h"

#include "elements/ancestry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string_view>

#include "diag/messages.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

Session* g_active = nullptr;

// An absolute name is in normal form when none of its components is empty
// (no "//"), "." or "..": most generated names are, and need no copy.
bool IsLexicallyNormal(std::string_view name) {
  for (size_t at = 1; at <= name.size();) {
    size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(at, end - at);
    if ((part.empty() && end < name.size()) || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

void OutputStreams::CloseAll() {
  for (auto* slot : {&dcMIDL, &dcSkeleton, &dcTIDL, &dcGxr, &dcGxm, &dcJavaConst, &dcModuleSource,
                     &dcModuleHeader, &dcCppHdrDLMBase, &dcCppHdrDLMStub, &dcCIDL, &dcJavaWrap}) {
    slot->reset();
  }
}

Session::Session() : switches(std::make_unique<GlobalSwitches>()), msgDB(TidlMsgDB()) {}

Session::~Session() {
  // The parser's model may still print through the session while it goes.
  parser.reset();
}

Session& Session::Current() {
  if (!g_active) {
    static Session fallback;
    g_active = &fallback;
  }
  return *g_active;
}

Session* Session::Active() { return g_active; }

void Session::setGStr(std::string name) {
  for (auto& slot : m_gStrs) {
    if (!slot) {
      slot = std::move(name);
      return;
    }
  }
}

void Session::clearGStrs() {
  for (auto& slot : m_gStrs) slot.reset();
}

const char* Session::gStr(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(m_gStrs.size()) || !m_gStrs[slot]) return nullptr;
  return m_gStrs[slot]->c_str();
}

void Session::AddOutputFile(std::string path) { m_outputFiles.push_back(std::move(path)); }

void Session::AddPendingOutput(std::string temporary, std::string target) {
  m_pendingOutputs.emplace_back(std::move(temporary), std::move(target));
}

void Session::AddPendingDirectory(std::string path) { m_pendingDirectories.push_back(std::move(path)); }

void Session::RemovePendingDirectories() {
  std::error_code ec;
  for (const std::string& path : m_pendingDirectories) std::filesystem::remove_all(path, ec);
  m_pendingDirectories.clear();
}

// Each target is moved aside (to "<temporary>.old") before its new text
// takes its place, so that when one of them cannot be replaced (a
// directory in the way, a directory that cannot be written) those already
// replaced get their old text back: a failed input file changes nothing.
bool Session::KeepOutputs() {
  std::vector<std::pair<std::string, std::string>> pending = std::move(m_pendingOutputs);
  m_pendingOutputs.clear();
  struct Replaced {
    std::string target, aside;  // aside empty: there was no older file
  };
  std::vector<Replaced> replaced;
  replaced.reserve(pending.size());
  size_t failed = pending.size();
  for (size_t i = 0; i < pending.size() && failed == pending.size(); ++i) {
    const auto& [temporary, target] = pending[i];
    Replaced step{target, {}};
    struct stat status;
    if (lstat(target.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) {
        failed = i;
        break;
      }
      step.aside = temporary + ".old";
      if (std::rename(target.c_str(), step.aside.c_str()) != 0) {
        failed = i;
        break;
      }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
      if (!step.aside.empty()) std::rename(step.aside.c_str(), target.c_str());
      failed = i;
      break;
    }
    replaced.push_back(std::move(step));
  }
  bool kept = failed == pending.size();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!kept) {
    // Named with the place of the element that wrote the file.
    std::string text;
    if (FormatTidlMessage(msgDB, TIDL_MSG_CANNOT_OPEN_OUTPUT, {pending[failed].second}, text)) {
      auto claim = m_claims.find(ClaimKey(pending[failed].second));
      GXPrint((claim != m_claims.end() && !claim->second.place.empty() ? claim->second.place + ": " : std::string()) + text);
    }
    for (auto step = replaced.rbegin(); step != replaced.rend(); ++step) {
      fs::remove(step->target, ec);
      if (!step->aside.empty()) fs::rename(step->aside, step->target, ec);
    }
    for (size_t i = failed; i < pending.size(); ++i) fs::remove(pending[i].first, ec);
  } else {
    for (const Replaced& step : replaced)
      if (!step.aside.empty()) std::remove(step.aside.c_str());
  }
  m_outputFiles.clear();
  RemovePendingDirectories();
  if (kept) {
    m_newClaims.clear();
  } else {
    ReleaseClaims();
  }
  return kept;
}

void Session::DiscardOutputs() {
  streams.CloseAll();
  std::error_code ec;
  for (const std::string& path : m_outputFiles) std::filesystem::remove(path, ec);
  m_outputFiles.clear();
  for (const auto& pending : m_pendingOutputs) std::filesystem::remove(pending.first, ec);
  m_pendingOutputs.clear();
  RemovePendingDirectories();
  ReleaseClaims();
}

std::string Session::ClaimKey(const std::string& target) {
  // The key is the file's absolute name; only a name with a directory part
  // needs the (costly) normal form.
  std::string key;
  if (target.empty() || target[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) key = std::string(cwd) + '/';
  }
  key += target;
  if (target.find('/') != std::string::npos && (key[0] != '/' || !IsLexicallyNormal(key)))
    key = std::filesystem::path(key).lexically_normal().string();
  return key;
}

bool Session::IsClaimed(const std::string& target, const char* shared) const {
  auto at = m_claims.find(ClaimKey(target));
  return at != m_claims.end() && shared && at->second.shared && std::string_view(shared) == at->second.shared;
}

const std::string* Session::ClaimOutputFile(const std::string& target, std::string place, const char* shared) {
  std::string key = ClaimKey(target);
  auto [at, added] = m_claims.emplace(key, Claim{std::move(place), shared});
  if (!added) return shared && at->second.shared && std::string_view(shared) == at->second.shared ? nullptr : &at->second.place;
  m_newClaims.push_back(std::move(key));
  return nullptr;
}

void Session::ReleaseClaims() {
  for (const std::string& key : m_newClaims) m_claims.erase(key);
  m_newClaims.clear();
}

SessionScope::SessionScope() : m_session(std::make_unique<Session>()), m_previous(g_active) {
  g_active = m_session.get();
}

SessionScope::~SessionScope() {
  m_session.reset();
  g_active = m_previous;
}

SessionUse::SessionUse(Session& session) : m_previous(g_active) { g_active = &session; }

SessionUse::~SessionUse() { g_active = m_previous; }

}  // namespace tidl
