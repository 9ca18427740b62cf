#pragma once
// The GPS picker of a control window: a modal dialog with the embedded map
// page, which reports a picked point through the local WebSocket listener
// (every picker receives every pick through gpsChanged), the picked address,
// and the history of confirmed picks in the table "记录" and the file
// "gpsPosition.txt" (newest 100, shared by every picker). GUI thread only;
// owns its form and its web view.
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWebEngineView;
class TitleBar;

class GPSFrom : public QDialog {
    Q_OBJECT

public:
    explicit GPSFrom(QWidget* parent = nullptr);

    struct Form {
        QFrame* frame_2 = nullptr;
        TitleBar* title = nullptr;
        QTabWidget* tabWidget = nullptr;
        QWidget* tab_3 = nullptr;
        QFrame* frame = nullptr;
        QLabel* label = nullptr;
        QPushButton* pushButton_ok = nullptr;
        QPushButton* pushButton_cancle = nullptr;
        QWidget* tab_2 = nullptr;
        QTableWidget* tableWidget = nullptr;
    };
    const Form& form() const { return ui; }
    QWebEngineView* mapView() const { return view; }
    QString address() const { return address_; }

    static constexpr int maxRecords = 100;

public slots:
    void gpsChanged(QString message);
    // 1 only when the user confirmed a picked point; a confirmation before
    // any pick records nothing and gives 0.
    int openGPS(QString id);
    double getLng();
    double getLat();
    void addRecord(QString id);
    void readRecord();

private:
    void appendRow(const QStringList& cells);

    Form ui;
    QWebEngineView* view = nullptr;
    double lng = 0;
    double lat = 0;
    QString address_;
    QString deviceId;
    bool picked = false;
};
