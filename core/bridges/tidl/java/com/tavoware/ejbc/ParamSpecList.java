package com.tavoware.ejbc;

/** A list of parameter specs (IGXParamSpecList); its elements are ParameterSpec objects, positions from 0. */
public class ParamSpecList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ParamSpecList() {}

  public native int appendnative(ParameterSpec a1);
  public native boolean removenative(ParameterSpec a1);
  public native ParameterSpec elementAtnative(int a1);
  public native int getSizenative();
}
