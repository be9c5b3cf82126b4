package com.tavoware.state;

import com.tavoware.types.COM;

/** A Java object holding the state tree module (IGXModuleState2) and its event log holder. */
public class State2Module extends COM {
  static {
    System.loadLibrary("jbstate");
  }

  public State2Module() {}

  public native int setObjectnative(COM com1);
  public native COM getObjectnative();
  public native State2 getStateTreenative(String string1, int int1);
}
