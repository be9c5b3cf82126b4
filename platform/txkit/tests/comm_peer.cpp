// The callee of the communication test: a second kit in a process of its
// own. It serves calls (importing the caller's transaction, working in it
// on its resource manager and replying), hands kit messages to its kit, and
// answers what its resource manager saw of a transaction.
#include <cstdlib>
#include <string>

#include "comm_node.h"

using commwire::Frame;

namespace {

// The XA entries the resource manager saw for the caller's tid.
std::string Entries(const std::string& tidText) {
  const tran_tid_t tid = static_cast<tran_tid_t>(std::strtoul(tidText.c_str(), nullptr, 10));
  std::string out;
  for (const scripted::Call& c : scripted::CallsOf(tid)) {
    if (c.entry == "start" || c.entry == "end") continue;
    if (!out.empty()) out += ",";
    out += c.entry;
  }
  return out;
}

void Serve(const Frame& call) {
  std::string applId = call.applId, address = call.address, payload = call.payload.substr(1);
  std::string local = commnode::g_address;
  const auto script = static_cast<commwire::Script>(call.payload[0]);
  tran_applId_t id = TRAN_APPL_ID_NULL;
  tran_address_t from = TRAN_ADDRESS_NULL, self = TRAN_ADDRESS_NULL;
  tran_message_t request = TRAN_MESSAGE_NULL, reply = TRAN_MESSAGE_NULL;
  tran_ApplIdCons(applId.data(), static_cast<unsigned>(applId.size()), nullptr, &id);
  tran_AddressCons(address.data(), static_cast<unsigned>(address.size()), nullptr, &from);
  tran_AddressCons(local.data(), static_cast<unsigned>(local.size()), nullptr, &self);
  tran_MessageCons(payload.data(), static_cast<unsigned>(payload.size()), nullptr, &request);
  tran_tid_t tid = 0;
  encina_status_t rc = tran_CommReceivedRequest(commnode::g_service, &id, &from, &self, &request, &tid);
  if (rc == 0) {
    threadTid_Begin(tid);  // the branch starts here
    threadTid_End();
    if (script == commwire::kVoteNo) scripted::Answer(1, "prepare", XA_RBROLLBACK);
    if (script == commwire::kRollBackFirst) tran_Abort(tid);
    rc = tran_CommSendingReply(commnode::g_service, &id, &from, &self, tid, &reply);
  }
  Frame answer{commwire::kReply, commnode::LocalApplId(), commnode::g_address,
               commnode::Bytes(tran_MessageData(reply), tran_MessageLength(reply))};
  answer.payload.insert(0, std::to_string(rc) + " ");
  commwire::Write(commnode::g_fd, answer);
  tran_MessageDestroy(reply);
  tran_ApplIdDestroy(id);
  tran_AddressDestroy(from);
  tran_AddressDestroy(self);
  tran_MessageDestroy(request);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int fd = std::atoi(argv[1]);
  if (commnode::Start(fd, "2 2") != 0) return 3;
  Frame f;
  while (commwire::Read(fd, &f)) {
    switch (f.kind) {
      case commwire::kKit: commnode::Deliver(f); break;
      case commwire::kCall: Serve(f); break;
      case commwire::kAsk: commwire::Write(fd, {commwire::kAnswer, "", "", Entries(f.payload)}); break;
      case commwire::kStop: return 0;
      default: return 4;
    }
  }
  return 0;
}
