// The deployment state of one administration connection: the archive and
// action of its last (or running) action, the action's output lines and
// whether it runs. An action runs on a thread of its own; the connection
// waits for it before it lets its state go.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "deploy_output.h"

namespace gx::tas::deploy {

class DeployData : public std::enable_shared_from_this<DeployData> {
 public:
  DeployData();
  ~DeployData();

  // Under the request lock: false (nothing changed) while an action runs;
  // else the texts are taken (cut at 1535) and the state is busy.
  bool StartAction(const std::string& archive, const std::string& action);
  // Starts RunDeployAction on a thread of its own after StartAction; false
  // (and busy cleared) when no thread can be made.
  bool RunThread();
  bool Busy() const { return m_busy.load(std::memory_order_acquire); }
  // The action thread's last step.
  void Finish() { m_busy.store(false, std::memory_order_release); }
  // Waits for a running action's thread to end.
  void Wait();

  const std::string& Archive() const { return m_archive; }
  const std::string& Action() const { return m_action; }
  DeployOutput& Output() { return m_output; }

 private:
  std::string m_archive = "DEPLOYMENT", m_action = "STARTUP";
  DeployOutput m_output;
  std::atomic<bool> m_busy{false};
  std::thread m_thread;
};

// The deployment thread: runs the action (GXDMLProcessAction) into the
// output, ends it with its "20 " or "50 " line, records an Install in the
// deployed-archive list, and clears busy last.
void RunDeployAction(std::shared_ptr<DeployData> data);

}  // namespace gx::tas::deploy
