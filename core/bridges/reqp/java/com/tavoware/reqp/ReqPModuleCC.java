package com.tavoware.reqp;

import com.tavoware.types.COM;

/** A Java object holding the remote request module's connection manager holder (IGXConnMgrClient). */
public class ReqPModuleCC extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public ReqPModuleCC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
