#pragma once
// Qt runtime settings that must be made before the application object exists:
// used by main and by every test program that shows OpenGL views. Sets
// LP_NUM_THREADS=4 (Mesa's software rasteriser on four threads) when unset,
// and has large heap blocks given back to the system when freed.
void configureGraphicsBeforeApplication();
