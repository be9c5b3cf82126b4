package com.tavoware.prot;

import com.tavoware.types.COM;

/** A Java object holding the protocol manager's connection notification object (IGXNotify). */
public class ProtMgrN extends COM {
  static {
    System.loadLibrary("jbprot");
  }

  public ProtMgrN() {}

  public native int onNotifynative(COM com1, int i1, int i2, int i3, int i4);
}
