#pragma once
// A plain widget with a meta-object of its own and nothing more; kept so the
// control window's form can name the class. Nothing constructs it today.
#include <QWidget>

class MyLineEdit : public QWidget {
    Q_OBJECT

public:
    explicit MyLineEdit(QWidget* parent = nullptr);
};
