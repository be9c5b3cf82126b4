package com.tavoware.shapes;

public interface ILeft extends IBase {
  int left();
}
