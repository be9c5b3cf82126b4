// GXPrintf: the engine's debug print. Each call formats as printf does and
// writes the text to standard output in one piece, so lines printed by
// several threads at once never mix.
#pragma once

int GXPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
