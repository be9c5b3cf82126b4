package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding a sequence (IGXSequence). */
public class Sequence extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public Sequence() {}

  public native int getNextnative();
  public native int getCurrentnative();
  public native int dropnative();
  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
