package com.tavoware.ejbc;

/** A list of types (IGXTypeSpecList); its elements are TypeSpec objects, positions from 0. */
public class TypeSpecList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public TypeSpecList() {}

  public native int appendnative(TypeSpec a1);
  public native boolean removenative(TypeSpec a1);
  public native TypeSpec elementAtnative(int a1);
  public native int getSizenative();
}
