package com.tavoware.types;

public class GX_EB_EXMODE {
  public static final int GX_EB_EXMODE_NONE = 0;
  public static final int GX_EB_EXMODE_SYSTEM = 1;
  public static final int GX_EB_EXMODE_USER = 2;
  public static final int GX_EB_EXMODE_INTERNAL = 3;
}
