/*
 * Hands the parent to QWidget, whose parent then owns the widget.
 */
#include "control/panels/MyLineEdit.h"

MyLineEdit::MyLineEdit(QWidget* parent) : QWidget(parent) {}
