package com.tavoware.ejbc;

/** A new scalar type declaration (IGXTypeDecl), as Parser.newScalarTypeDeclnative makes it. */
public class ScalarTypeDecl extends TypeDecl {
  public ScalarTypeDecl() {}
}
