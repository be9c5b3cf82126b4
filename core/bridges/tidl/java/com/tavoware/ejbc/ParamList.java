package com.tavoware.ejbc;

/** A list of parameters (IGXParamList); its elements are Parameter objects, positions from 0. */
public class ParamList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ParamList() {}

  public native int appendnative(Parameter a1);
  public native boolean removenative(Parameter a1);
  public native Parameter elementAtnative(int a1);
  public native int getSizenative();
}
