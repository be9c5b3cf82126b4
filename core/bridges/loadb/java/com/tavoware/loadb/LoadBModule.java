package com.tavoware.loadb;

import com.tavoware.types.COM;

/** A Java object holding the load balancer module (IGXModuleLoadB). */
public class LoadBModule extends COM {
  static {
    System.loadLibrary("jbloadb");
  }

  public LoadBModule() {}

  public native COM createLoadBnative();
}
