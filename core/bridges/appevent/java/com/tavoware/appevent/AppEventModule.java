package com.tavoware.appevent;

import com.tavoware.types.COM;

/** A Java object holding the first-generation event module (IGXModuleAppEvent) and its event log holder. */
public class AppEventModule extends COM {
  static {
    System.loadLibrary("jbappevent");
  }

  public AppEventModule() {}

  public native COM createAppEventnative();
  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
