/*
 * Stores the output as separate strings under one mutex and keeps a running byte count with one
 * zero per line, so the size is known without walking them and the joined form is reserved in one
 * step. Once a line does not fit, a closing line is stored and a flag drops whatever follows,
 * until a reset clears both lines and flag.
 */
#include "deploy_output.h"

#include "deploy_messages.h"
#include "tas_state.h"

namespace gx::tas::deploy {

void DeployOutput::SetLimit(size_t bytes) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_limit = bytes;
}

void DeployOutput::Reset() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_lines.clear();
  m_bytes = 0;
  m_cut = false;
}

void DeployOutput::AppendString(std::string_view line) {
  // A zero inside ends the line, as it would for the reader.
  line = line.substr(0, std::min(line.find('\0'), kLineMax));
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_cut) return;
  // Room is kept for the line that says the output was cut.
  constexpr size_t kCutLineRoom = 160;
  // With a limit of 1000, a 100-character line needs 101 bytes and is still taken at m_bytes 739,
  // as 739 + 101 + 160 is exactly 1000; at 740 it is dropped.
  if (m_bytes + line.size() + 1 + kCutLineRoom > m_limit) {
    m_cut = true;
    std::string cut = "50 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_OUTPUT_CUT, static_cast<unsigned long>(m_limit));
    if (cut.size() > kCutLineRoom - 1) cut.resize(kCutLineRoom - 1);
    m_bytes += cut.size() + 1;
    m_lines.push_back(std::move(cut));
    return;
  }
  m_bytes += line.size() + 1;
  m_lines.emplace_back(line);
}

std::vector<std::string> DeployOutput::Lines() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_lines;
}

std::vector<uint8_t> DeployOutput::Bytes() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<uint8_t> bytes;
  bytes.reserve(m_bytes);
  for (const std::string& line : m_lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0);
  }
  return bytes;
}

size_t DeployOutput::Size() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_bytes;
}

}  // namespace gx::tas::deploy
