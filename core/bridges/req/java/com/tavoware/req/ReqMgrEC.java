package com.tavoware.req;

import com.tavoware.types.COM;

/** A Java object holding a request manager's event log holder (IGXEventLogClient). */
public class ReqMgrEC extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public ReqMgrEC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
