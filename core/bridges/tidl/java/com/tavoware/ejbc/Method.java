package com.tavoware.ejbc;

/** A method of an interface or a coclass (IGXMethod). */
public class Method extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public Method() {}

  public native String getNamenative();
  public native int setNamenative(String a1);
  public native String getJavaNamenative();
  public native TypeDecl getReturnTypenative();
  public native TypeDecl getJavaReturnTypenative();
  public native int setReturnTypenative(TypeDecl a1);
  public native ParameterList getParameterListnative();
  public native int setParameterListnative(ParameterList a1);
  public native ParameterList getJavaParameterListnative();
  public native TypeDeclList getExceptionListnative();
  public native int setExceptionListnative(TypeDeclList a1);
  public native IDLInterface getInterfacenative();
  public native int setInterfacenative(IDLInterface a1);
  public native int setClassnative(Class a1);
  public native Decorations getDecorationsnative();
  public native int setDecorationsnative(Decorations a1);
  public native String getDocumentnative();
  public native int setDocumentnative(String a1);
}
