package com.tavoware.reposit;

import com.tavoware.types.COM;

/** A Java object holding the result cache module (IGXModuleReposit). */
public class RepositModule extends COM {
  static {
    System.loadLibrary("jbreposit");
  }

  public RepositModule() {}

  public native COM createRepositnative();
}
