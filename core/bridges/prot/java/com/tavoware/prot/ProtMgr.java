package com.tavoware.prot;

import com.tavoware.types.COM;

/** A Java object holding the protocol manager (IGXProtMgr). */
public class ProtMgr extends COM {
  static {
    System.loadLibrary("jbprot");
  }

  public ProtMgr() {}

  public native int addProtnative(COM com1, int i1, int i2, int i3);
  public native int delProtnative(int i1);
}
