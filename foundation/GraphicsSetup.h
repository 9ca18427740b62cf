#pragma once
// Qt runtime settings that must be made before the application object exists:
// used by main and by every test program that shows OpenGL views.
void configureGraphicsBeforeApplication();
