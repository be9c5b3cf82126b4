package com.tavoware.req;

import com.tavoware.types.COM;

/** A Java object holding the request manager module (IGXModuleReq). */
public class ReqModule extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public ReqModule() {}

  public native COM createReqMgrnative();
  public native COM createReqMgrByNamenative(String s1, COM com1);
}
