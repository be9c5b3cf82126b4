package com.tavoware.ejbc;

/** A method entry of a coclass's interface entry (IGXMethodSpec). */
public class MethodSpec extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public MethodSpec() {}

  public native ParameterSpecList getParametersnative();
  public native int setParametersnative(ParameterSpecList a1);
  public native String getNamenative();
  public native int setNamenative(String a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native Class getCoClassnative();
  public native int setCoClassnative(Class a1);
  public native IDLInterfaceSpec getInterfacenative();
  public native int setInterfacenative(IDLInterfaceSpec a1);
  public native Method getMethodnative();
  public native int setMethodnative(Method a1);
  public native String getDocumentnative();
  public native int setDocumentnative(String a1);
}
