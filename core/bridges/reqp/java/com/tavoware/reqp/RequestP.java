package com.tavoware.reqp;

import com.tavoware.types.COM;
import com.tavoware.types.GUID;

/** A Java object holding a remote request (IGXRequest). */
public class RequestP extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public RequestP() {}

  public native COM getThreadnative();
  public native COM getManagernative();
  public native int getCLSIDnative(GUID g1);
  public native int setCLSIDnative(GUID g1);
  public native COM getStepnative();
  public native int setStepnative(COM com1);
  public native COM getDataOutnative();
  public native int setDataOutnative(COM com1);
  public native COM getDataInnative();
  public native int setDataInnative(COM com1);
}
