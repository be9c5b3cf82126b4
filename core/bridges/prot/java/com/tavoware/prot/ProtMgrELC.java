package com.tavoware.prot;

import com.tavoware.types.COM;

/** A Java object holding the protocol manager's event log holder (IGXEventLogClient). */
public class ProtMgrELC extends COM {
  static {
    System.loadLibrary("jbprot");
  }

  public ProtMgrELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
