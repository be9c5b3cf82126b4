package com.tavoware.prot;

import com.tavoware.types.COM;

/** A Java object holding the protocol manager's module (IGXModuleProtMgr). */
public class ProtMgrModule extends COM {
  static {
    System.loadLibrary("jbprot");
  }

  public ProtMgrModule() {}

  public native COM createProtMgrnative();
}
