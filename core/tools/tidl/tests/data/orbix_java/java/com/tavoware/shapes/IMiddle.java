package com.tavoware.shapes;

public interface IMiddle extends IBase {
  void touch();
}
