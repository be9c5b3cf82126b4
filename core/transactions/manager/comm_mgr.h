// GXTxnCommMgr: the kit's messages between engines as engine messages of
// kind 10. The kit hands each TRAN message to the send upcall; the manager
// packs it with this engine's identity into a value list ("host", "port",
// "tranMsg", "applId"), marshals it and sends it one-way (47806,
// 0x0A010001) on the connection to the destination engine. As the kind-10
// handler it unpacks what another engine sent and hands it to the kit.
// The sender is proven: "host" and "port" must name the engine proven on
// the connection that carried the message.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "gx/connmgr.h"
#include "gx/context.h"
#include "gx/holder.h"
#include "gx/module_glue.h"
#include "gx/protmgr.h"
#include "gx/ptr.h"
#include "gx/trans.h"
#include "txkit/comm.h"

class GXTxnMgr;
class GXTxnClient;
class GXTxnServer;

class GXTxnCommMgr final : public IGXProt {
 public:
  GXTxnCommMgr();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type, unsigned long requestKey,
                       IGXBuffer* buffer, unsigned long reserved) override;

  // The connection-manager holder (IGXConnMgrClient).
  HRESULT SetObject(IGXObject* object);
  HRESULT GetObject(IGXObject** out);

  virtual HRESULT Init(IGXContext* context, GXTxnMgr* txnMgr, IGXTxnAssocMgr* assocMgr, char global);
  virtual HRESULT SendMsg(void* arg, unsigned count, tran_applId_t* applIds, tran_address_t* addresses,
                          tran_message_t* messages);
  virtual HRESULT RegisterProtocolHandler();
  virtual HRESULT RegisterClientInterceptor();
  virtual HRESULT RegisterServerInterceptor();
  virtual HRESULT SendData(uint32_t host, uint16_t port, const void* bytes, unsigned length);

  // This engine's kit application id (borrowed from the kit).
  void SetApplId(tran_applId_t applId);
  tran_commService_t Service() const { return m_service; }
  tran_address_t LocalAddress() const { return m_localAddress; }

  // Kit values and their byte forms; an engine's kit address is "%u %u"
  // of its host and port and a NUL, which the length counts.
  static tran_address_t AddressToTranAddr(uint32_t host, uint16_t port);
  // False for an address that does not read as two numbers.
  static bool TranAddrToAddress(tran_address_t address, uint32_t* host, uint16_t* port);
  static tran_message_t BytesToTranMsg(void* bytes, unsigned length, int adopt);
  static void* TranMsgToBytes(tran_message_t message, unsigned* length);
  static tran_address_t BytesToTranAddr(void* bytes, unsigned length, int adopt);
  static void* TranAddrToBytes(tran_address_t address, unsigned* length);
  static tran_applId_t BytesToApplId(void* bytes, unsigned length, int adopt);
  static void* ApplIdToBytes(tran_applId_t applId, unsigned* length);

 private:
  virtual ~GXTxnCommMgr();
  // The object registered in the context under `name` as `iid` (null
  // when the engine has none).
  HRESULT Lookup(const char* name, const GUID& iid, void** out);
  // A kind-10 message whose "host" and "port" are not the engine proven on
  // its connection; warned once per connection's engine.
  bool SenderProven(IGXConn* connection, uint32_t host, uint16_t port);

  std::atomic<unsigned long> m_refs{1};
  GXPtr<IGXContext> m_context;
  uint32_t m_host = 0;
  uint16_t m_port = 0;
  char m_global = 0;
  tran_address_t m_localAddress = TRAN_ADDRESS_NULL;
  tran_commService_t m_service = 0;
  tran_applId_t m_applId = TRAN_APPL_ID_NULL;
  unsigned m_applIdLength = 0;
  void* m_applIdBytes = nullptr;
  GXPtr<IGXConnMgr> m_connMgr;
  GXPtr<GXTxnMgr> m_txnMgr;
  GXPtr<IGXTxnAssocMgr> m_assocMgr;
  GXTxnClient* m_client = nullptr;
  GXTxnServer* m_server = nullptr;
  std::mutex m_mutex;  // the connection manager slot and the refused senders
  std::set<std::pair<unsigned long, unsigned long>> m_refused;
  GXHolder<GXTxnCommMgr, IGXConnMgrClient, &GXTxnCommMgr::SetObject, &GXTxnCommMgr::GetObject> m_holder{this};
};

// The process's communication manager, set by Init (exported: the tests'
// AppLogics reach the kit's service and this engine's address through it).
extern "C" GX_EXPORT GXTxnCommMgr* pGlblTxnCommMgr;

// The kit's send upcall and its restart upcall.
extern "C" encina_status_t SendTranData(void* arg, unsigned count, tran_applId_t* applIds, tran_address_t* addresses,
                                        tran_message_t* messages);
extern "C" void GetApplId(void* arg);
