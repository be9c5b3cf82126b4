package com.tavoware.ejbc;

/** A parameter of a method (IGXParameter); a symbol too (its Symbol natives). */
public class Parameter extends Symbol {
  static {
    System.loadLibrary("jbtidl");
  }

  public Parameter() {}

  public native ParameterList getParameterListnative();
  public native int setParameterListnative(ParameterList a1);
}
