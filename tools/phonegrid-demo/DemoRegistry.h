#pragma once
// Runs the demo's grid on the client's own device side instead of the
// demo's wiring: the device list docked beside the grid, the registry with
// its step timer, the device thread and the poll of simcloud's device list,
// joined as the main window joins them. Checking a row starts its tile
// through the registry. GUI thread; one per process (the registry and the
// poll are process-wide).
#include <QObject>
#include <QStringList>
#include <QThread>

class PListView;
class PhonePanel;
class QMainWindow;
class QTimer;
class SimClient;

class DemoRegistry : public QObject {
    Q_OBJECT
public:
    // Points the client's service addresses at cloud and signs in with token;
    // call before anything reads the deployment settings.
    DemoRegistry(QMainWindow& window, PhonePanel* grid, SimClient& cloud, const QString& token);
    ~DemoRegistry() override;

    // Checks the rows of the first count usable devices, in order, as the poll brings them.
    void checkRows(int count, bool animate);
    QStringList checkedIds() const { return checked; }
    PListView* listView() const { return list; }

private:
    void checkPending();

    SimClient& cloud;
    PListView* list;
    QThread deviceThread;
    QTimer* checkTimer;
    int wanted = 0;
    bool animatePhones = false;
    QStringList checked;
};
