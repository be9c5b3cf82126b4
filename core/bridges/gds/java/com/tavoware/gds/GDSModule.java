package com.tavoware.gds;

import com.tavoware.types.COM;

/** A Java object holding the configuration directory module (IGXModuleGDS). */
public class GDSModule extends COM {
  static {
    System.loadLibrary("jbgds");
  }

  public GDSModule() {}

  public native GDSKey getLocalRootnative();
  public native int initCachenative();
}
