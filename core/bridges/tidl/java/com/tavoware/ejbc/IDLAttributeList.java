package com.tavoware.ejbc;

/** A list of attributes (IGXIDLAttributeList); its elements are IDLAttribute objects, positions from 0. */
public class IDLAttributeList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public IDLAttributeList() {}

  public native int appendnative(IDLAttribute a1);
  public native boolean removenative(IDLAttribute a1);
  public native IDLAttribute elementAtnative(int a1);
  public native int getSizenative();
}
