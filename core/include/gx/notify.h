// Notification: a source (a request, an order) tells the clients registered
// with it that something happened to it.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"

// Implemented by clients. `kind` says what happened (the source's own kinds:
// a request sends 0x40000 | its end, an order GXORDER_NOTIFY_DONE); `value`
// is the number the client gave when it registered.
struct IGXNotify : IGXObject {
  virtual HRESULT OnNotify(IGXObject* source, unsigned long kind, unsigned long a, unsigned long b,
                           unsigned long value) = 0;

 protected:
  ~IGXNotify() = default;
};

// Registration with a source. AddNotify keeps the client counted until
// DelNotify with the cookie it gave back (cookies count up from 1); the two
// numbers a and b must be 0.
struct IGXNotifySource : IGXObject {
  virtual HRESULT AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                            unsigned long* cookie) = 0;
  // 0 also when no client has that cookie.
  virtual HRESULT DelNotify(unsigned long cookie) = 0;

 protected:
  ~IGXNotifySource() = default;
};
