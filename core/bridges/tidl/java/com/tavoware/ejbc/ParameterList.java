package com.tavoware.ejbc;

/** The parameters of a method (IGXParameterList). */
public class ParameterList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ParameterList() {}

  public native Method getMethodnative();
  public native ParamList getParamListnative();
  public native int setMethodnative(Method a1);
  public native int addnative(Parameter a1);
}
