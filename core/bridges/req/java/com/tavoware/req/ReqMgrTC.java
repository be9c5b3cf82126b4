package com.tavoware.req;

import com.tavoware.types.COM;

/** A Java object holding a request manager's thread module holder (IGXModuleThreadClient). */
public class ReqMgrTC extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public ReqMgrTC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
