package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding the error of an object's last failed operation (IGXError). */
public class Error extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public Error() {}

  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String s1);
  public native String getErrorFacilitynative();
}
