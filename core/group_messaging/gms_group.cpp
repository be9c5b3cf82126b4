/*
 * Hands each call from a group's holder to the shared GroupCore: sends and reads to the core
 * itself, client calls to its client table and server queries to its server table. What is added
 * here is the check of pointers and the turning of plain results into HRESULTs. Server data is
 * copied into a local entry first, so no pointer into the table reaches a caller.
 */
#include "gms_group.h"

#include "gx/iids.h"
#include "gx/object.h"

namespace gx::gms {

HRESULT GXGMSGroup::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXGMSGroup, this}},
                      GX_PLAIN_CODES);
}

HRESULT GXGMSGroup::Send(uint32_t classMask, uint32_t type, const uint8_t* bytes, uint32_t length,
                         const uint32_t* hosts, uint32_t count) {
  // Null bytes pass with length 0, which sends an empty message.
  if (!bytes && length) return GXE_POINTER;
  return m_core->Send(classMask, type, bytes, length, hosts, count);
}

HRESULT GXGMSGroup::SendBuffer(uint32_t classMask, uint32_t type, IGXBuffer* buffer, const uint32_t* hosts,
                               uint32_t count) {
  const uint8_t* bytes = buffer ? buffer->GetAddress() : nullptr;
  // A null buffer, or one without an address, goes out as an empty payload instead of being
  // refused.
  const size_t size = buffer && bytes ? buffer->GetSize() : 0;
  return m_core->Send(classMask, type, bytes, size, hosts, count);
}

HRESULT GXGMSGroup::RegisterClient(uint32_t classMask, uint32_t* clientId) {
  if (!clientId) return GXE_POINTER;
  return m_core->Clients().Register(classMask, clientId) ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXGMSGroup::RemoveClient(uint32_t classMask, uint32_t clientId) {
  m_core->Clients().Remove(classMask, clientId);
  return GX_OK;
}

HRESULT GXGMSGroup::GetNextBuffer(uint32_t clientId, uint32_t flags, IGXBuffer** buffer, uint32_t* host,
                                  uint32_t* port, uint32_t* classMask, uint32_t* type) {
  return m_core->GetNextBuffer(clientId, flags, buffer, host, port, classMask, type);
}

HRESULT GXGMSGroup::LookupServer(uint32_t host, uint32_t port, uint32_t* state, uint32_t* lastHeard) {
  if (!state || !lastHeard) return GXE_POINTER;
  ServerEntry e;
  if (!m_core->Servers().Lookup(host, static_cast<uint16_t>(port), &e)) return GXE_NOTAVAILABLE;
  *state = e.state;
  *lastHeard = e.lastHeard;
  return GX_OK;
}

HRESULT GXGMSGroup::EnumServers(uint32_t* cursor, uint32_t* host, uint32_t* port) {
  if (!cursor || !host || !port) return GXE_POINTER;
  ServerEntry e;
  if (m_core->Servers().At(*cursor, &e)) {
    *host = e.host;
    *port = e.port;
  } else {
    *host = *port = 0;
  }
  // The cursor moves on past the end too, and the result stays GX_OK: with two servers, cursors 0
  // and 1 give entries and 2 gives 0:0. Callers stop on host 0, not on an error.
  ++*cursor;
  return GX_OK;
}

}  // namespace gx::gms
