package com.tavoware.ejbc;

/** A list of methods (IGXMethodList); its elements are Method objects, positions from 0. */
public class MethodList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public MethodList() {}

  public native int appendnative(Method a1);
  public native boolean removenative(Method a1);
  public native Method elementAtnative(int a1);
  public native int getSizenative();
}
