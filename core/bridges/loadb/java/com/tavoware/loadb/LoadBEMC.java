package com.tavoware.loadb;

import com.tavoware.types.COM;

/** A Java object holding the load balancer's event manager holder (IGXEventMgrClient). */
public class LoadBEMC extends COM {
  static {
    System.loadLibrary("jbloadb");
  }

  public LoadBEMC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
