// Orders: the completion object of an operation that runs on after its call
// returned (an asynchronous query, a request started without waiting).
//
// The operation completes its order once with Done(status); whoever holds the
// order reads its state, registers clients to be told, or waits for it.
#pragma once

#include <mutex>
#include <vector>

#include "gx/basic.h"
#include "gx/context.h"
#include "gx/notify.h"
#include "gx/types.h"
#include "gx/unknown.h"

// Order states, the first out-value of GetState.
enum : unsigned long {
  GXORDER_PENDING = 0,
  GXORDER_DONE = 1,
};

// The kind an order sends to its clients when it completes:
// OnNotify(order, GXORDER_NOTIFY_DONE, status, 0, client value).
constexpr unsigned long GXORDER_NOTIFY_DONE = 0x00010001;

// Wait without a time limit (GXWaitForOrder).
constexpr unsigned long GX_WAIT_FOREVER = ~0ul;

struct IGXOrder : IGXObject {
  // *state: GXORDER_PENDING or GXORDER_DONE; *status (may be null): the
  // status the operation completed with, 0 while pending.
  virtual HRESULT GetState(unsigned long* state, unsigned long* status) = 0;
  // Tells `client` once when the order completes (at once, on the calling
  // thread, when it already has); the order keeps the client counted until then.
  virtual HRESULT AddClient(IGXNotify* client, unsigned long value) = 0;
  virtual HRESULT Cancel() = 0;

 protected:
  ~IGXOrder() = default;
};

// The base order. Classes derive from it to refuse Cancel or to be freed
// their own way (Delete).
class GXOrder : public IGXOrder {
 public:
  // The context is kept for derived classes, not counted: the operation's
  // owner holds it for as long as the order can complete.
  explicit GXOrder(IGXContext* context = nullptr);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetState(unsigned long* state, unsigned long* status) override;
  HRESULT AddClient(IGXNotify* client, unsigned long value) override;
  // Completes a pending order with status GXE_NOTAVAILABLE and returns 0; an order
  // already done gives GXE_NOTAVAILABLE. The operation itself is not stopped: a
  // class whose operation cannot be abandoned overrides this to refuse.
  HRESULT Cancel() override;
  // Completes the order: records status, wakes the waiters and tells the
  // clients (Notify). Only the first call counts; later ones give GXE_NOTAVAILABLE.
  virtual HRESULT Done(unsigned long status);

 protected:
  virtual ~GXOrder();

 public:
  // Frees the order at its last Release.
  virtual void Delete();
  // Tells each registered client, newest last, and lets them go.
  virtual HRESULT Notify(unsigned long status);

  IGXContext* Context() const { return m_context; }

 private:
  struct Client {
    IGXNotify* notify;  // counted
    unsigned long value;
  };

  GXBasic m_ref;
  IGXContext* m_context;
  std::mutex m_mutex;
  bool m_done = false;
  unsigned long m_status = 0;
  std::vector<Client> m_clients;
};

// Waits until one of the orders (null entries are skipped) is done and sets
// *index to the first done one. timeoutMs is in milliseconds or
// GX_WAIT_FOREVER. Results: 0; GXE_POINTER for a null orders or index
// pointer; GXE_NOTAVAILABLE when count is 0 or every entry is null, and when
// the time ran out (*index is then count).
HRESULT GXWaitForOrder(IGXOrder* const* orders, unsigned long count, unsigned long* index,
                       unsigned long timeoutMs);
