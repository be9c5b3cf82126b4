package com.tavoware.req;

import com.tavoware.types.COM;

/** A Java object holding a request manager's queue holder (IGXQueueClient). */
public class ReqMgrQC extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public ReqMgrQC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
