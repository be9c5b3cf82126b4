package com.tavoware.types;

public class BooleanHolder {
  private boolean value;
  public BooleanHolder(boolean value) { this.value = value; }
  public boolean get() { return value; }
}
