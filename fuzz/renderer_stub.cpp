// The fuzz build has no graphics: the style table reads only the
// renderer's fade factor, through this pointer, and none is ever made.

#include "render/renderer.h"

Renderer *g_renderer = nullptr;
