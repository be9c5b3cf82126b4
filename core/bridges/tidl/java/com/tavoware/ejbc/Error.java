package com.tavoware.ejbc;

import com.tavoware.types.COM;

/** The error of the last failed operation of a model object (IGXError); every model class derives from it, since every model object answers it. */
public class Error extends COM {
  static {
    System.loadLibrary("jbtidl");
  }

  public Error() {}

  public native String getErrorCodenative();
  public native int getErrorCodeNumnative();
  public native String getErrorMessagenative(String a1);
  public native String getErrorFacilitynative();
}
