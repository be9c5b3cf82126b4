package com.tavoware.ejbc;

/** A defined type (IGXType), as a list of types hands it out; its TypeSpec natives read it. */
public class Type extends TypeSpec {
  public Type() {}
}
