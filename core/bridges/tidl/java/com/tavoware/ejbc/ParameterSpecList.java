package com.tavoware.ejbc;

/** The parameter specs of a method entry (IGXParameterSpecList); add hands back the list. */
public class ParameterSpecList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ParameterSpecList() {}

  public native ParamSpecList getParameterListnative();
  public native ParameterSpecList addnative(ParameterSpec a1);
  public native MethodSpec getMethodnative();
  public native int setMethodnative(MethodSpec a1);
}
