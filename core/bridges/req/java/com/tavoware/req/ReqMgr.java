package com.tavoware.req;

import com.tavoware.types.COM;
import com.tavoware.types.GUID;
import com.tavoware.types.GXRequestID;

/** A Java object holding a request manager (IGXRequestMgr). */
public class ReqMgr extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public ReqMgr() {}

  public native RequestAdmin newRequestnative(GUID g1, int i1, int i2, COM com1, COM com2, COM com3, COM com4, int i3, int i4);
  public native RequestAdmin getRequestnative(COM com1, GXRequestID r1);
  public native int startupnative();
  public native int shutdownnative();
}
