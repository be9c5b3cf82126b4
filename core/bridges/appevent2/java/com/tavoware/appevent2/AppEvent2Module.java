package com.tavoware.appevent2;

import com.tavoware.types.COM;

/** A Java object holding the second-generation event module (IGXModuleAppEvent2) and its event log holder. */
public class AppEvent2Module extends COM {
  static {
    System.loadLibrary("jbappevent2");
  }

  public AppEvent2Module() {}

  public native COM createAppEventMgrnative();
  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
