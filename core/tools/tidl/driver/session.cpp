#include "driver/session.h"

#include <filesystem>

#include "diag/messages.h"
#include "parse/oml_parser.h"

namespace tidl {
namespace {

Session* g_active = nullptr;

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

bool Session::KeepOutputs() {
  bool kept = true;
  std::vector<std::pair<std::string, std::string>> pending = std::move(m_pendingOutputs);
  m_pendingOutputs.clear();
  for (const auto& [temporary, target] : pending) {
    std::error_code ec;
    if (kept) std::filesystem::rename(temporary, target, ec);
    if (!kept || ec) {
      if (kept) GXLogMsgEL(nullptr, msgDB, TIDL_MSG_CANNOT_OPEN_OUTPUT, TIDL_SEV_ERROR, 0, {target});
      std::filesystem::remove(temporary, ec);
      kept = false;
    }
  }
  m_outputFiles.clear();
  return kept;
}

void Session::DiscardOutputs() {
  streams.CloseAll();
  std::error_code ec;
  for (const std::string& path : m_outputFiles) std::filesystem::remove(path, ec);
  m_outputFiles.clear();
  for (const auto& pending : m_pendingOutputs) std::filesystem::remove(pending.first, ec);
  m_pendingOutputs.clear();
}

const std::string* Session::ClaimConstantFile(const std::string& target, std::string place) {
  auto [at, added] = m_constantFiles.emplace(target, std::move(place));
  return added ? nullptr : &at->second;
}

SessionScope::SessionScope() : m_session(std::make_unique<Session>()), m_previous(g_active) {
  g_active = m_session.get();
}

SessionScope::~SessionScope() {
  m_session.reset();
  g_active = m_previous;
}

}  // namespace tidl
