package com.tavoware.types;

// The composite result of IShape's Both.
public class bothIShape {
  public int a;
  public double b;
}
