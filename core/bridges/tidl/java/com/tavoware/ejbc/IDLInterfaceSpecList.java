package com.tavoware.ejbc;

/** A list of interface entries (IGXIDLInterfaceSpecList); its elements are IDLInterfaceSpec objects, positions from 0. */
public class IDLInterfaceSpecList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public IDLInterfaceSpecList() {}

  public native int appendnative(IDLInterfaceSpec a1);
  public native boolean removenative(IDLInterfaceSpec a1);
  public native IDLInterfaceSpec elementAtnative(int a1);
  public native int getSizenative();
}
