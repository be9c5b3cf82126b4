package com.tavoware.ejbc;

/** A list of type declarations (IGXTypeDeclList); its elements are TypeDecl objects, positions from 0. */
public class TypeDeclList extends Error {
  static {
    System.loadLibrary("jbtidl");
  }

  public TypeDeclList() {}

  public native int appendnative(TypeDecl a1);
  public native boolean removenative(TypeDecl a1);
  public native TypeDecl elementAtnative(int a1);
  public native int getSizenative();
}
