#pragma once
// The demo's window: a tile grid of simcloud's phones with a tool bar for
// the grid's switches (direct operation, key and mouse sync, only selected,
// tile scale, search) and a bare control window for double clicks. It stands
// in for the device registry: it gives each tile its connect text and, while
// a phone is under control, the control-quality stream command. GUI thread.
#include <QMainWindow>
#include <QStringList>

#include <memory>

class SimClient;
class DemoControlWindow;
class Phone;
class PhonePanel;
class QLabel;

class GridDemo : public QMainWindow {
    Q_OBJECT

public:
    GridDemo(SimClient& cloud, int scale);
    ~GridDemo() override;

    // A streaming tile for each of the first count phones; the ids given tiles.
    QStringList addTiles(int count, bool animate);
    PhonePanel* grid() const { return panel; }
    QList<std::shared_ptr<Phone>> tiles() const;

private:
    void refreshStatus();

    SimClient& cloud;
    PhonePanel* panel;
    DemoControlWindow* controlWindow;
    QLabel* status;
};
