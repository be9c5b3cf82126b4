package com.tavoware;

public class GeneralError extends RuntimeException {
  public GeneralError(int hresult, IObject extraInfo) {}
}
