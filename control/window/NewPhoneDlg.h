#pragma once
// The choice of a one-click new device: a random model (2), a model chosen on
// the service's page (3), or closed (1). Created anew by every ask; used by
// the control window and the main window's batch action. GUI thread only.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TitleBar;

class NewPhoneDlg : public QDialog {
    Q_OBJECT

public:
    explicit NewPhoneDlg(QWidget* parent = nullptr);

    static int ask(QWidget* parent, QString title, QString content);
    int exec() override;

    QLabel* contentLabel() const { return label_content; }
    QPushButton* randButton() const { return btn_rand; }
    QPushButton* specButton() const { return btn_spec; }

public slots:
    void setContentText(QString text);
    void onRandClicked();
    void onSpecClicked();

private:
    TitleBar* title = nullptr;
    QLabel* label_content = nullptr;
    QPushButton* btn_rand = nullptr;
    QPushButton* btn_spec = nullptr;
    int result = 1;
};
