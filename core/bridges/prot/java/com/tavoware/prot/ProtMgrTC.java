package com.tavoware.prot;

import com.tavoware.types.COM;

/** A Java object holding the protocol manager's thread module holder (IGXModuleThreadClient). */
public class ProtMgrTC extends COM {
  static {
    System.loadLibrary("jbprot");
  }

  public ProtMgrTC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
