// The proxy interfaces of a smart proxy (flags, state, handler data, and
// the data it carries for its object) and the conversions of that data.
#pragma once

#include "IGXObject.h"

#define SYNC_UNKNOWN 0
#define STATE_UNKNOWN 0
// What the glue asks of its handler: take the proxy's data, or give it.
#define SET 1
#define GET 2

struct GXOCLPROXYDATA {
  DWORD kind;
  LPVOID data;
};
// The CORBA form, defined by the ORB's mapping of its interface.
struct corba_GXOCLPROXYDATA;

EXTERN_C const IID IID_IGXOCLProxy;
EXTERN_C const IID IID_IGXOCLProxyData;

struct IGXOCLProxy : public IGXObject {
  virtual HRESULT STDMETHODCALLTYPE SetProxyFlags(DWORD dwFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProxyFlags(DWORD* pdwFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProxyState(DWORD dwState) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProxyState(DWORD* pdwState) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProxyHandlerData(LPVOID pData) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProxyHandlerData(LPVOID* ppData) = 0;
  virtual HRESULT STDMETHODCALLTYPE SyncProxyData(DWORD dwSyncFlags) = 0;
};

struct IGXOCLProxyData : public IGXObject {
  virtual HRESULT STDMETHODCALLTYPE SetObjectData(DWORD dwInfo1, DWORD dwInfo2, DWORD dwInfo3,
                                                  GXOCLPROXYDATA* pData) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObjectData(DWORD dwInfo1, DWORD dwInfo2, DWORD dwInfo3,
                                                  GXOCLPROXYDATA* pData) = 0;
};

// The conversions of a proxy without a named data kind.
void GXCToOrbixGXOCLPROXYDATA(GXOCLPROXYDATA* data, corba_GXOCLPROXYDATA* orbix);
void GXOrbixToCGXOCLPROXYDATAPtr(corba_GXOCLPROXYDATA* orbix, GXOCLPROXYDATA* data);
void GXDestroyOrbixGXOCLPROXYDATA(corba_GXOCLPROXYDATA* orbix);
void GXOrbixToCGXOCLPROXYDATA(const corba_GXOCLPROXYDATA& orbix, GXOCLPROXYDATA* data);
void GXDestroyCGXOCLPROXYDATA(GXOCLPROXYDATA& data);
