package com.tavoware.applogic;

public class AppLogic {
}
