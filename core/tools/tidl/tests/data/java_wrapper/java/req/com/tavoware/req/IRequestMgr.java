package com.tavoware.req;

public interface IRequestMgr extends IShared {
  IRequest newRequest();
  void reset();
  int raw();
  int take(IRequest one);
  int pair(IRequest a, IRequest b);
  int hidden(int n);
  void touch(IRequest r);
  com.tavoware.types.bothIRequestMgr both();
  int common();
}
