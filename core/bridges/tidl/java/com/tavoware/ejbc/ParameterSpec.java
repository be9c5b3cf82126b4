package com.tavoware.ejbc;

/** A parameter spec of a method entry (IGXParameterSpec). */
public class ParameterSpec extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public ParameterSpec() {}

  public native ParameterSpecList getParametersnative();
  public native int setParametersnative(ParameterSpecList a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native MethodSpec getMethodnative();
  public native int setMethodnative(MethodSpec a1);
  public native String getIdentifiernative();
  public native int setIdentifiernative(String a1);
  public native Parameter getParameternative();
  public native int setParameternative(Parameter a1);
}
