package com.tavoware.loadb;

import com.tavoware.types.COM;

/** A Java object holding the load balancer's event log holder (IGXEventLogClient). */
public class LoadBELC extends COM {
  static {
    System.loadLibrary("jbloadb");
  }

  public LoadBELC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
