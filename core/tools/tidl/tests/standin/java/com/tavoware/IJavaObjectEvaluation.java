package com.tavoware;

public interface IJavaObjectEvaluation {
}
