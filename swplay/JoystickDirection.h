#pragma once
// Directions of the virtual game-controller stick.

enum JoystickDirection { JOYSTICK_UP = 0, JOYSTICK_DOWN = 1, JOYSTICK_LEFT = 2, JOYSTICK_RIGHT = 3 };
