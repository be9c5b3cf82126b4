/*
 * Takes the messages the protocol manager delivers and passes those of the synchroniser's kind,
 * the top byte of the type, on to the module. Normally a message is wrapped and put on the
 * module's receive queue; with no queue, or when it cannot be queued, the module handles it at
 * once on the delivering thread. One mutex is held for the whole of a delivery, so Detach returns
 * only after a running delivery has ended, and later messages are accepted and dropped.
 */
#include "dsync_prot.h"

#include "dsync_module.h"
#include "dsync_monitor.h"
#include "dsync_records.h"
#include "dsync_wire.h"
#include "gx/conn.h"
#include "gx/iids.h"

HRESULT GXDSyncProt::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXProt, this}},
                      GX_CFDLL_CODES);
}

void GXDSyncProt::Detach() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_module = nullptr;
}

HRESULT GXDSyncProt::OnRecvBuffer(IGXConn* connection, unsigned long first, unsigned long type,
                                  unsigned long requestId, IGXBuffer* buffer, unsigned long reserved) {
  if ((type >> 24) != GXPROT_KIND_DSYNC) return GXE_PROT_NOTMINE;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!m_module) return GX_OK;
  if (connection && type != GXPROT_CONN_BROKEN) connection->ConnBreakDetection(1);
  if (GXMsgQueue* queue = m_module->RecvQueue()) {
    // A node the Primary asks this backup to confirm is confirmed once it
    // is queued: the worker applies it before anything queued after it.
    const bool confirm = requestId != 0 && (type & 0xFFFF) == GXDSYNC_MSG_NODE_BUNDLE;
    // A node bundle to be confirmed is queued with request id 0, since the handler answers status
    // 1 to a non-zero id and the request would be answered twice.
    auto* message =
        new (std::nothrow) GXDSyncRecvBuf(connection, first, type, confirm ? 0 : requestId, buffer, reserved);
    if (GXDSRecvQmonitor* monitor = m_module->Monitor(); monitor && message) monitor->AddMsg(type);
    if (message && queue->Put(message) == GX_OK) {
      if (confirm) m_module->ConfirmBundle(connection, requestId);
      return GX_OK;
    }
    delete message;
  }
  return m_module->OnRecvBuffer(connection, first, type, requestId, buffer, reserved);
}
