package com.tavoware;

public interface IBinder {
}
