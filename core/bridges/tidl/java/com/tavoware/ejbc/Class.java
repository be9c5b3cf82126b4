package com.tavoware.ejbc;

/** A coclass (IGXClass); a type too (its TypeSpec natives). */
public class Class extends TypeSpec {
  static {
    System.loadLibrary("jbtidl");
  }

  public Class() {}

  public native String getSuperNamenative();
  public native Class getSupernative();
  public native int setSuperNamenative(String a1);
  public native IDLInterfaceSpecList getInterfacesnative();
  public native int addnative(IDLInterfaceSpec a1);
  public native MethodList getMethodsnative();
  public native int addMethodnative(Method a1);
  public native int addFlatMethodnative(Method a1);
  public native Decorations getDecorationsnative();
  public native int setEJBInterfacesnative(IDLInterface a1, IDLInterface a2);
}
