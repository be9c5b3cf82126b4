package com.tavoware.req;

import com.tavoware.types.COM;

/** A Java object holding the request manager's wait queue (IGXQueue). */
public class WaitQueue extends COM {
  static {
    System.loadLibrary("jbreq");
  }

  public WaitQueue() {}

  public native int addHeadnative(COM com1);
  public native int addTailnative(COM com1);
  public native COM getHeadnative(int i1, int i2);
  public native int countnative();
}
