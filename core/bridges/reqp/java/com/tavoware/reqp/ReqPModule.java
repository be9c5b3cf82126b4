package com.tavoware.reqp;

import com.tavoware.types.COM;

/** A Java object holding the remote request module (IGXModuleReqRemote). */
public class ReqPModule extends COM {
  static {
    System.loadLibrary("jbreqp");
  }

  public ReqPModule() {}

  public native COM findReqMgrnative(int i1, int i2);
}
