package com.tavoware.reqp;

import com.tavoware.req.RequestAdmin;
import com.tavoware.types.COM;
import com.tavoware.types.GUID;
import com.tavoware.types.GXRequestID;

/** A Java object holding a remote request manager (IGXRequestMgr). */
public class ReqPMgr extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public ReqPMgr() {}

  public native RequestAdmin newRequestnative(GUID g1, int i1, int i2, COM com1, COM com2, COM com3, COM com4, int i3, int i4);
  public native RequestAdmin getRequestnative(COM com1, GXRequestID r1);
  public native int startupnative();
  public native int shutdownnative();
}
