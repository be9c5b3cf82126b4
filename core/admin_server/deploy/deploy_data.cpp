#include "deploy_data.h"

#include <strings.h>

#include "deploy_execute.h"
#include "deploy_messages.h"
#include "handler.h"
#include "request_frame.h"
#include "tas_state.h"

namespace gx::tas::deploy {

DeployData::DeployData() { m_output.SetLimit(ReplyRoom()); }

DeployData::~DeployData() {
  if (!m_thread.joinable()) return;
  if (m_thread.get_id() == std::this_thread::get_id()) {
    m_thread.detach();
  } else {
    m_thread.join();
  }
}

bool DeployData::StartAction(const std::string& archive, const std::string& action) {
  if (Busy()) return false;
  m_archive = archive.substr(0, kLineMax);
  m_action = action.substr(0, kLineMax);
  m_busy.store(true, std::memory_order_release);
  return true;
}

bool DeployData::RunThread() {
  if (m_thread.joinable()) m_thread.join();  // the last action's, which has ended
  try {
    m_thread = std::thread(RunDeployAction, shared_from_this());
  } catch (const std::system_error&) {
    Finish();
    return false;
  }
  return true;
}

void DeployData::Wait() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void RunDeployAction(std::shared_ptr<DeployData> data) {
  const std::string archive = data->Archive(), action = data->Action();
  DeployOutput& output = data->Output();
  output.Reset();
  if (GXDMLProcessAction(archive, action, &output) != GX_OK) {
    output.AppendString("50 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_ACTION_FAILED, action, archive));
    TasLog(MSG_DEPLOY_ACTION_FAILED, GX_SEV_INFO, action, archive);
  } else {
    output.AppendString("20 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_ACTION_ENDED, action, archive));
    TasLog(MSG_DEPLOY_ACTION_ENDED, GX_SEV_INFO, action, archive);
    if (strcasecmp(action.c_str(), "Install") == 0 && fileHandler) fileHandler->AddJarFile(archive.c_str());
  }
  data->Finish();
}

}  // namespace gx::tas::deploy
