package com.tavoware.dlm;

public class GXSESSION {
  public static final int GXSESSION_LOCAL = 1;
  public static final int GXSESSION_DISTRIB = 2;
  public static final int GXSESSION_CLUSTER = 4;
  public static final int GXSESSION_TIMEOUT_ABSOLUTE = 8;
  public static final int GXSESSION_TIMEOUT_CREATE = 16;
  public static final int GXSESSION_PERSISTENT = 32;
}
