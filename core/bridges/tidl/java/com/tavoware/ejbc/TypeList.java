package com.tavoware.ejbc;

/** A list of types (IGXTypeList); its elements are Type objects, positions from 0. */
public class TypeList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public TypeList() {}

  public native int appendnative(Type a1);
  public native boolean removenative(Type a1);
  public native Type elementAtnative(int a1);
  public native int getSizenative();
}
