package com.tavoware.types;

public class GUID {}
