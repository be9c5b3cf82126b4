package com.tavoware.ejbc;

/** A list of interfaces (IGXIDLInterfaceList); its elements are IDLInterface objects, positions from 0. */
public class IDLInterfaceList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public IDLInterfaceList() {}

  public native int appendnative(IDLInterface a1);
  public native boolean removenative(IDLInterface a1);
  public native IDLInterface elementAtnative(int a1);
  public native int getSizenative();
}
