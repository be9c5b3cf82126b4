package com.brevanta.server.eb;

public class UncheckedException extends RuntimeException {
  public UncheckedException(String message, Throwable cause) { super(message, cause); }
}
