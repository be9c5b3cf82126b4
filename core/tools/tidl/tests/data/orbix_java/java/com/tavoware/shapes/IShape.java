package com.tavoware.shapes;

public interface IShape extends IMiddle {
  void reset();
  int check(int n);
  int count();
  com.tavoware.types.bothIShape both();
  int take(IShape other);
  int load(byte[] data);
  int hidden(int n);
  int mark(com.tavoware.types.GUID id);
  void spin();
  int size();
}
