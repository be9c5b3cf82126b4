package com.tavoware.bindu;

import com.tavoware.types.COM;

/** A Java object holding the unit binder's holder of the remote request module (IGXModuleReqRemoteClient). */
public class BinderURC extends COM {
  static {
    System.loadLibrary("jbbindu");
  }

  public BinderURC() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
}
