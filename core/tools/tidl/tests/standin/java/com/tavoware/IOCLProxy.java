package com.tavoware;

// A smart proxy's flags, state and handler data.
public interface IOCLProxy {
  int setProxyFlags(int dwFlags);
  int getProxyFlags();
  int setProxyState(int dwState);
  int getProxyState();
  int setProxyHandlerData(java.lang.Object pData);
  java.lang.Object getProxyHandlerData();
  int syncProxyData(int dwSyncFlags);
}
