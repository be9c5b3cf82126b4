// Sending a proxy's request message to its engine.
#include <chrono>
#include <cstring>
#include <new>

#include "gx/reqmgr.h"
#include "gx/stream.h"
#include "proxy_mgr.h"
#include "remote_messages.h"
#include "reply_callback.h"
#include "reqp_module.h"
#include "request_proxy.h"

namespace gx::reqp {

// Without a Waiting, the connection itself calls the GXRequestPCC for each answer, and this call
// returns once the message is sent.
HRESULT GXRequestPAdmin::SendToRemote() { return Send(nullptr); }

// Both forms share the message, the connection and the deadline, and differ only in who reads the
// answers. With a Waiting, the caller gets the connection, the event and the handler, and must
// fetch the answers itself, as SendAndWait does.
HRESULT GXRequestPAdmin::Send(Waiting* waiting) {
  GXPtr<GXReqPMgr> manager;
  GXPtr<IGXValList> input, output;
  GUID classId;
  {
    // The members are copied under the mutex and the rest works on the copies. The references keep
    // the manager and the lists alive, and the mutex is not held while connecting or sending,
    // which can take long.
    std::lock_guard<std::mutex> hold(m_mutex);
    manager = m_manager;
    input = m_dataIn.as<IGXValList>(IID_IGXValList);
    output = m_dataOut.as<IGXValList>(IID_IGXValList);
    classId = m_classId;
  }
  if (!input || !output || !manager || !manager->Module() || manager->Address() == 0 || manager->Port() == 0)
    return GXE_CF_FAIL;
  GXReqPModule* module = manager->Module();

  GXPtr<IGXStream> stream;
  uint16_t type = 0;
  GXVALUE value{};
  // The type is checked before punkVal is read, because another type would leave a different
  // member of the union set. Without a stream the request is still sent, and the handler gets a
  // null one.
  if (GXGetValList(input.get(), "GX_stream", &type, &value) == GX_OK && (type & GXVT_TYPEMASK) == GXVT_UNKNOWN &&
      value.punkVal)
    value.punkVal->QueryInterface(IID_IGXStream, stream.put_void());

  MessageHeader header{manager->Address(), manager->Port(), manager->Token(), m_id};
  GXPtr<IGXBuffer> message;
  if (HRESULT hr = WriteRequest(header, classId, input.get(), message.put()); hr != GX_OK) return hr;

  GXPtr<IGXConnMgr> connMgr = module->ConnMgr();
  if (!connMgr) return GXE_CF_FAIL;
  // The reply deadline counts from here: a connection that has to be made
  // first (the peer's others busy) takes from it.
  const int32_t seconds = module->ReplyTimeoutSeconds();
  const auto deadline = ReplyTimer::Clock::now() + std::chrono::seconds(seconds);
  GXPtr<IGXConn> conn;
  // The limit is passed in milliseconds: with 5 seconds set, connecting may take 5000. If it takes
  // 2 seconds, 3 are left for the reply, as the timer is armed with the same deadline. A setting
  // of 0 or less means no limit here and no arming below.
  HRESULT made = seconds > 0 ? connMgr->MakeRequestConnWithin(manager->Address(), manager->Port(),
                                                              static_cast<unsigned long>(seconds) * 1000, conn.put(),
                                                              nullptr)
                             : connMgr->MakeRequestConn(manager->Address(), manager->Port(), conn.put(), nullptr);
  if (made != GX_OK) return made;
  if (!conn) return GXE_CF_FAIL;
  // Made before the send, so that running out of memory fails the call while the peer has not yet
  // been given the request.
  auto callback = GXPtr<GXRequestPCC>::Adopt(new (std::nothrow) GXRequestPCC(this, stream.get()));
  if (!callback) return GXE_OUTOFMEMORY;
  if (waiting) {
    GXPtr<IGXEvent> event;
    if (HRESULT hr = conn->SendBufferRequest(kRequestType, message.get(), event.put()); hr != GX_OK) return hr;
    if (!event) return GXE_CF_FAIL;
    *waiting = {conn, event, callback};
  } else if (HRESULT hr = conn->SendBufferRequestCallback(kRequestType, message.get(), callback.get(), 0);
             hr != GX_OK) {
    return hr;
  }

  // Armed after the send: a reply that came meanwhile ended the proxy, and
  // an ended proxy is not armed.
  if (seconds > 0) module->Timer()->Arm(*this, deadline);
  // Done last, so a send that failed leaves the name in the caller's input.
  const char* manager_name = nullptr;
  if (GXGetValListString(input.get(), "GXRequestMgr", &manager_name) == GX_OK && manager_name &&
      std::strcmp(manager_name, GX_UNBOUNDEDREQMGR) == 0)
    input->RemoveVal("GXRequestMgr");  // the message carries it
  return GX_OK;
}

}  // namespace gx::reqp
