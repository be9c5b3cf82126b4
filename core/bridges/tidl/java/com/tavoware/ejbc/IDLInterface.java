package com.tavoware.ejbc;

/** An interface (IGXIDLInterface); a type too (its TypeSpec natives). */
public class IDLInterface extends TypeSpec {
  static {
    System.loadLibrary("jbtidl");
  }

  public IDLInterface() {}

  public native int getAccessnative();
  public native int setAccessnative(int a1);
  public native StringList getSuperNamesnative();
  public native int setSuperNamesnative(StringList a1);
  public native int setEJBnative(Class a1);
  public native int getNumberOfInheritedMethodsnative();
  public native int setSiblingEJBnative(IDLInterface a1);
  public native IDLInterfaceList getSupersnative();
  public native int addSupernative(IDLInterface a1);
  public native MethodList getMethodsnative();
  public native int addMethodnative(Method a1);
  public native int addFlatMethodnative(Method a1);
  public native Decorations getDecorationsnative();
  public native int resolveSupersnative();
}
