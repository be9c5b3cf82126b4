// One side of the communication test: the kit started over the scripted
// resource manager with an in-memory recovery service and a communication
// service whose send upcall writes kit messages to the wire (comm_wire.h)
// under this side's address, and a thread that runs tran_Alarm every 50 ms.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm_wire.h"
#include "scripted_switch.h"
#include "txkit/comm.h"
#include "txkit/tmxa.h"
#include "txkit/tran.h"

namespace commnode {

inline int g_fd = -1;
inline std::string g_address;
inline tran_commService_t g_service = 0;
inline std::atomic<int> g_dropKind{0};  // the next incoming kit message of this kind is lost
inline std::mutex g_recordsMutex;
inline std::map<tran_tid_t, std::string> g_records;  // what the recovery service keeps
inline std::vector<std::string> g_written;           // every record it was given

inline std::string Bytes(const void* data, unsigned length) {
  return data ? std::string(static_cast<const char*>(data), length) : std::string();
}

inline std::string LocalApplId() {
  tran_applId_t id = TRAN_APPL_ID_NULL;
  tran_ApplIdLocal(&id);
  return Bytes(tran_ApplIdData(id), tran_ApplIdLength(id));
}

inline std::string Record(tran_tid_t tid) {
  std::lock_guard lock(g_recordsMutex);
  auto it = g_records.find(tid);
  return it == g_records.end() ? std::string() : it->second;
}

inline int WriteUpcall(tran_recServiceId_t, tran_tid_t tid, tran_logRecord_t record, tran_recOptimizations_t) {
  {
    std::lock_guard lock(g_recordsMutex);
    g_records[tid] = Bytes(tran_LogRecordData(record), tran_LogRecordLength(record));
    g_written.push_back(g_records[tid]);
  }
  tran_LogRecordDestroy(record);
  return 0;
}
inline int PrepareUpcall(tran_recServiceId_t, tran_tid_t, tran_logRecord_t record) {
  tran_LogRecordDestroy(record);
  return 0;
}
inline int FinishUpcall(tran_recServiceId_t, tran_tid_t tid, tran_recOptimizations_t) {
  std::lock_guard lock(g_recordsMutex);
  g_records.erase(tid);
  return 0;
}

inline encina_status_t SendUpcall(void*, unsigned count, tran_applId_t*, tran_address_t*, tran_message_t* messages) {
  const std::string self = LocalApplId();
  for (unsigned i = 0; i < count; ++i) {
    commwire::Frame f{commwire::kKit, self, g_address,
                      Bytes(tran_MessageData(messages[i]), tran_MessageLength(messages[i]))};
    if (!commwire::Write(g_fd, f)) return 1;
  }
  return 0;
}

inline void AlarmUpcall(unsigned long) {}

// 0 when the kit started.
inline encina_status_t Start(int fd, const std::string& address) {
  g_fd = fd;
  g_address = address;
  encina_status_t rc = 0;
  unsigned long rmid = 0;
  tran_recServiceId_t rec = 0;
  tran_addressFamily_t family = nullptr;
  static const char kFamily[] = "\3test";
  if ((rc = tran_StandardEnvironment()) || (rc = tran_SpecialEnvironment(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, AlarmUpcall, 0, 0, 0)) ||
      (rc = tran_Init(1)) || (rc = tmxa_RegisterRMI("one", "", scripted::StaticSwitch(), 0, &rmid)) ||
      (rc = tmxa_Init()) || (rc = tmxa_OpenRMIs()) ||
      (rc = tran_RecInit(WriteUpcall, PrepareUpcall, nullptr, nullptr, FinishUpcall, nullptr, &rec)) ||
      (rc = tran_RecDynamicallyRegisters(rec, 1, 1, 1)) ||
      (rc = tran_AddressFamilyCreate(kFamily, sizeof kFamily, &family))) {
    return rc;
  }
  // The kit keeps a copy of the family: this one is ours to destroy.
  rc = tran_CommInit(&family, SendUpcall, &g_service);
  tran_AddressFamilyDestroy(family);
  if (rc || (rc = tran_CommServiceAlwaysSendsReply(g_service)) || (rc = tran_Ready())) return rc;
  std::thread([] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      tran_Alarm();
    }
  }).detach();
  return 0;
}

// A kit message of the wire handed to the kit, as the sender's.
inline encina_status_t Deliver(const commwire::Frame& f) {
  if (f.payload.size() > 1 && g_dropKind.load() != 0 && g_dropKind.load() == static_cast<unsigned char>(f.payload[1])) {
    g_dropKind = 0;
    return 0;
  }
  std::string applId = f.applId, address = f.address, payload = f.payload, local = g_address;
  tran_applId_t id = TRAN_APPL_ID_NULL;
  tran_address_t from = TRAN_ADDRESS_NULL, self = TRAN_ADDRESS_NULL;
  tran_message_t message = TRAN_MESSAGE_NULL;
  tran_ApplIdCons(applId.data(), static_cast<unsigned>(applId.size()), nullptr, &id);
  tran_AddressCons(address.data(), static_cast<unsigned>(address.size()), nullptr, &from);
  tran_AddressCons(local.data(), static_cast<unsigned>(local.size()), nullptr, &self);
  tran_MessageCons(payload.data(), static_cast<unsigned>(payload.size()), nullptr, &message);
  encina_status_t rc = tran_CommReceived(g_service, &id, &from, &self, &message, nullptr);
  tran_ApplIdDestroy(id);
  tran_AddressDestroy(from);
  tran_AddressDestroy(self);
  tran_MessageDestroy(message);
  return rc;
}

}  // namespace commnode
