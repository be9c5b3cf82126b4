package com.tavoware.shapes;

public interface IRight extends IBase {
  int right();
}
