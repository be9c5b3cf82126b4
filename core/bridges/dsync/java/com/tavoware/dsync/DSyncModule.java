package com.tavoware.dsync;

import com.tavoware.types.COM;

/** A Java object holding the state synchroniser (IGXModuleDSync). */
public class DSyncModule extends COM {
  static {
    System.loadLibrary("jbdsync");
  }

  public DSyncModule() {}

  public native DSyncNode getRootNodenative(String string1);
  public native int startupnative();
  public native int shutdownnative();
}
