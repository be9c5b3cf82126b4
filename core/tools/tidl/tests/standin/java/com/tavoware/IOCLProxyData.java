package com.tavoware;

// The data a smart proxy carries for its object.
public interface IOCLProxyData {
  int setObjectData(int dwInfo1, int dwInfo2, int dwInfo3, com.tavoware.types.GXOCLPROXYDATA pData);
  com.tavoware.types.GXOCLPROXYDATA getObjectData(int dwInfo1, int dwInfo2, int dwInfo3);
}
