// The two faces of a request: GXRequest (IGXRequest, for steps) and
// GXRequestNotifySRC (IGXNotifySource, for notification clients). A face has
// no count of its own: it forwards to its owner, lives as long as the owner
// and answers GXE_NOTAVAILABLE once the owner has detached it.
#pragma once

#include "gx/notify.h"
#include "gx/request.h"

class GXRequestAdmin;

class GXRequest final : public IGXRequest {
 public:
  explicit GXRequest(GXRequestAdmin* owner) : m_owner(owner) {}
  GXRequest(const GXRequest&) = delete;
  GXRequest& operator=(const GXRequest&) = delete;
  ~GXRequest() = default;
  void Detach() { m_owner = nullptr; }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT GetThread(IGXObject** out) override;
  HRESULT GetManager(IGXObject** out) override;
  HRESULT GetCLSID(GUID* out) override;
  HRESULT SetCLSID(const GUID& classId) override;
  HRESULT GetStep(IGXObject** out) override;
  HRESULT SetStep(IGXObject* step) override;
  HRESULT GetDataOut(IGXObject** out) override;
  HRESULT SetDataOut(IGXObject* data) override;
  HRESULT GetDataIn(IGXObject** out) override;
  HRESULT SetDataIn(IGXObject* data) override;

 private:
  GXRequestAdmin* m_owner;
};

class GXRequestNotifySRC final : public IGXNotifySource {
 public:
  explicit GXRequestNotifySRC(GXRequestAdmin* owner) : m_owner(owner) {}
  GXRequestNotifySRC(const GXRequestNotifySRC&) = delete;
  GXRequestNotifySRC& operator=(const GXRequestNotifySRC&) = delete;
  ~GXRequestNotifySRC() = default;
  void Detach() { m_owner = nullptr; }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                    unsigned long* cookie) override;
  HRESULT DelNotify(unsigned long cookie) override;

 private:
  GXRequestAdmin* m_owner;
};
