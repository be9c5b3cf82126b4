package com.tavoware.trans;

import com.tavoware.types.COM;

/** A Java object holding the one-resource transaction coordinator (IGXModuleTrans). */
public class TransModule extends COM {
  static {
    System.loadLibrary("jbtrans");
  }

  public TransModule() {}

  public native Trans createTransnative();
}
