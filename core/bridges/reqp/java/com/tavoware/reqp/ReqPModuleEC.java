package com.tavoware.reqp;

import com.tavoware.types.COM;

/** A Java object holding the remote request module's event log holder (IGXEventLogClient). */
public class ReqPModuleEC extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public ReqPModuleEC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
