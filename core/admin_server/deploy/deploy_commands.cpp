// The deployment commands: DEPLOY (270) starts an action on the
// connection's deployment state, DEPLOYSTATUS (310) and DEPLOYRESULT (320)
// report it (the latter then empties its output), GETJARPATH (280) and
// SETJARPATH (290) read and write the archive path setting, LISTJARS (300)
// lists the deployed archives. Replies of 270, 300, 310 and 320 end with a
// 32-bit 0 behind their texts.
#include <cstring>

#include "deploy_data.h"
#include "deploy_messages.h"
#include "gx/bigendian.h"
#include "handler.h"
#include "manifest_lexer.h"
#include "request_frame.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

using namespace deploy;

// The texts, each with its zero, then the 32-bit 0.
std::vector<uint8_t> Texts(const std::vector<std::string>& texts) {
  std::vector<uint8_t> data;
  for (const std::string& t : texts) {
    data.insert(data.end(), t.begin(), t.end());
    data.push_back(0);
  }
  data.insert(data.end(), 4, 0);
  return data;
}

DeployData& DeployOf(ClientState& client) {
  if (!client.deploy) client.deploy = std::make_shared<DeployData>();
  return *client.deploy;
}

std::string Running(const DeployData& data) {
  return GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_ACTION_RUNNING, data.Action(), data.Archive());
}

// The archive path and action name of 270, 310 and 320.
bool ArchiveAndAction(Request& r, std::string* archive, std::string* action) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  if (reader.text(*archive) && reader.text(*action)) return true;
  r.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  return false;
}

}  // namespace

void HandleDeploy(Request& r) {
  std::string archive, action;
  if (!ArchiveAndAction(r, &archive, &action)) return;
  DeployData& data = DeployOf(r.Client());
  if (!data.StartAction(archive, action)) return r.Fail({}, Texts({"50 " + Running(data)}));
  TasLog(MSG_DEPLOY_REQUESTED, GX_SEV_INFO, action, archive);
  TasLog(MSG_DEPLOY_STARTED, GX_SEV_INFO, action, archive);
  const std::string running = Running(data);
  if (!data.RunThread())
    return r.Fail({}, Texts({"50 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_NO_THREAD, action, archive)}));
  r.Succeed({}, Texts({"10 " + running}));
}

void HandleDeployStatus(Request& r) {
  std::string archive, action;
  if (!ArchiveAndAction(r, &archive, &action)) return;
  const bool result = r.CommandNumber() == 320;
  TasLog(result ? MSG_DEPLOY_RESULT : MSG_DEPLOY_STATUS, GX_SEV_INFO, action, archive);
  DeployData& data = DeployOf(r.Client());
  if (data.Busy()) return r.Succeed({}, Texts({"10 " + Running(data)}));
  std::vector<uint8_t> bytes = data.Output().Bytes();
  bytes.insert(bytes.end(), 4, 0);
  if (result) data.Output().Reset();
  r.Succeed({}, bytes);
}

void HandleGetJarPath(Request& r) {
  char path[kJarPathBytes] = {};
  if (!fileHandler || fileHandler->GetJarPath(path) != GX_OK) return r.Fail({});
  r.Succeed({}, std::vector<uint8_t>(path, path + std::strlen(path) + 1));
}

void HandleSetJarPath(Request& r) {
  gx::be::Reader reader(r.Payload(), r.PayloadLength());
  std::string path;
  if (!reader.text(path)) return r.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  if (!fileHandler || fileHandler->SetJarPath(path.c_str()) != GX_OK) return r.Fail({});
  r.Succeed();
}

void HandleListJars(Request& r) {
  TasLog(MSG_DEPLOY_LISTING, GX_SEV_INFO);
  IGXGDSKey* list = fileHandler ? fileHandler->GetJarListKey() : nullptr;
  if (!list) return r.Fail({}, Texts({}));
  // Names of up to 1535 characters, as many as a reply carries.
  std::vector<std::string> names;
  size_t bytes = 0;
  for (unsigned long i = 0;; ++i) {
    char name[kFieldBytes] = {};
    unsigned long size = sizeof name;
    const HRESULT hr = list->EnumValues(i, name, &size, nullptr, nullptr, nullptr);
    if (hr == GXE_GDS_TOOSMALL) continue;
    if (hr != GX_OK) break;
    bytes += std::strlen(name) + 1;
    if (bytes > ReplyRoom()) break;
    names.push_back(name);
  }
  r.Succeed({}, Texts(names));
}

}  // namespace gx::tas
