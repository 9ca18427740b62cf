#pragma once
// The app list panel of a control window: the apps of the controlled phone
// with their icons, loaded from the service on Qt's global pool; a menu and
// a double click turn into AppOpsSig (1 start, 2 stop, 3 uninstall, 4 clear
// background), which the control window sends. GUI thread only, apart from
// the load job; only the newest load's rows are listed. Owns its form.
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QTableWidget;
class TitleBar;

class AppList : public QWidget {
    Q_OBJECT

public:
    // The control window; declared as a plain widget until that window exists.
    explicit AppList(QWidget* parent = nullptr);

    struct Form {
        QGridLayout* gridLayout_2 = nullptr;
        QFrame* frame = nullptr;
        QGridLayout* gridLayout = nullptr;
        TitleBar* title = nullptr;
        QTableWidget* tableWidget = nullptr;
        QLabel* hint = nullptr;
    };
    const Form& form() const { return ui; }

    // Empties the table and loads the list of phone id: type "2" when flag,
    // else "1".
    void refresh(const QString& id, bool flag);
    void setH(int h);
    // Counts refresh calls; a load's rows are listed only while it is current.
    int loadGeneration() const { return generation; }

    QString deviceId;

signals:
    void startApp(QString activity);
    void AppOpsSig(int index, QString pkg);

public slots:
    void addNewRow(QString name, QString icon, QString pkg);
    void doubleClick(int row, int col);
    void showContextMenu(QPoint pos);
    void menuSlot(int index);

private:
    QString currentPackage() const;

    Form ui;
    int generation = 0;
};
