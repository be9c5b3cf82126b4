package com.tavoware.types;

public class GX_EB_EXMODE {
  public static final int GX_EB_EXMODE_NONE = 0;
}
