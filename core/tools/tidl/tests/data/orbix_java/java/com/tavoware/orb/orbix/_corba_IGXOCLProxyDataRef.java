package com.tavoware.orb.orbix;

public interface _corba_IGXOCLProxyDataRef extends _corba_IUnknownRef {
  int SetObjectData(int dwInfo1, int dwInfo2, int dwInfo3, corba_GXOCLPROXYDATA data);
  int GetObjectData(int dwInfo1, int dwInfo2, int dwInfo3, corba_GXOCLPROXYDATA data);
}
