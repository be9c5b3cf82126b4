package com.tavoware.shapes;

// The fixture's Java interfaces, as the Java mapping names and types them.
public interface IBase {
  int ping();
}
