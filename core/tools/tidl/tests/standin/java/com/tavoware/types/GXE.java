package com.tavoware.types;

public class GXE { public static final int FAIL = 0x80004005; }
