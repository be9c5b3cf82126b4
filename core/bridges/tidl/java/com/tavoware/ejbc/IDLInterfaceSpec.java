package com.tavoware.ejbc;

/** An interface entry of a coclass (IGXIDLInterfaceSpec). */
public class IDLInterfaceSpec extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public IDLInterfaceSpec() {}

  public native String getNamenative();
  public native int setNamenative(String a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native MethodSpecList getMethodsnative();
  public native int addMethodnative(MethodSpec a1);
  public native IDLInterfaceSpecList getSupersnative();
  public native int addSupernative(IDLInterfaceSpec a1);
  public native Class getCoClassnative();
  public native int setCoClassnative(Class a1);
  public native IDLInterface getInterfacenative();
  public native int setInterfacenative(IDLInterface a1);
  public native String getDocumentnative();
  public native int setDocumentnative(String a1);
}
