package com.tavoware.ejbc;

/** A list of method entries (IGXMethodSpecList); its elements are MethodSpec objects, positions from 0. */
public class MethodSpecList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public MethodSpecList() {}

  public native int appendnative(MethodSpec a1);
  public native boolean removenative(MethodSpec a1);
  public native MethodSpec elementAtnative(int a1);
  public native int getSizenative();
}
