package com.tavoware.req;

public interface IErrorInfo extends com.tavoware.IObject {
  int getCode();
}
