#include "tools/phonegrid-demo/GridDemo.h"

#include "control/view/ControlWindowQOpenGL.h"
#include "foundation/Options.h"
#include "phoneview/grid/FpsDeal.h"
#include "phoneview/grid/PhonePanel.h"
#include "phoneview/tile/Phone.h"
#include "simcloud/client/SimClient.h"
#include "tools/phonegrid-demo/DemoControlWindow.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// What the device asks for while a window shows the phone.
const StreamLevel controlLevel{1280, 4096, 30};

} // namespace

// The control window has this window as parent but keeps its own frame, since it is made with the
// Qt::Window flag. The panel and the label get their parents when they are placed.
GridDemo::GridDemo(SimClient& cloud, int scale)
    : cloud(cloud), panel(new PhonePanel), controlWindow(new DemoControlWindow(this)), status(new QLabel)
{
    setWindowTitle(QStringLiteral("phonegrid-demo"));
    panel->mainRender = controlWindow->view();
    panel->setTileScale(scale);
    setCentralWidget(panel);

    QToolBar* bar = addToolBar(QStringLiteral("grid"));
    bar->setMovable(false);
    // The boxes start unchecked and are connected to toggled, so a slot is first called when its
    // box changes.
    auto addSwitch = [&](const QString& text, void (PhonePanel::*slot)(bool)) {
        auto* box = new QCheckBox(text);
        bar->addWidget(box);
        connect(box, &QCheckBox::toggled, panel, slot);
    };
    addSwitch(QStringLiteral("direct operation"), &PhonePanel::setDiectOP);
    addSwitch(QStringLiteral("sync keys"), &PhonePanel::setControlKey);
    addSwitch(QStringLiteral("sync mouse"), &PhonePanel::setControlMouse);
    addSwitch(QStringLiteral("only selected"), &PhonePanel::setOnlySelected);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("scale ")));
    auto* scaleBox = new QSpinBox;
    scaleBox->setRange(0, 349);
    scaleBox->setSingleStep(10);
    // Set before the connection below, so the starting scale does not reach the panel a second
    // time.
    scaleBox->setValue(scale);
    bar->addWidget(scaleBox);
    connect(scaleBox, QOverload<int>::of(&QSpinBox::valueChanged), panel, &PhonePanel::setTileScale);
    bar->addSeparator();
    auto* search = new QLineEdit;
    search->setPlaceholderText(QStringLiteral("search id or name"));
    search->setMaximumWidth(200);
    bar->addWidget(search);
    connect(search, &QLineEdit::textChanged, panel, &PhonePanel::setSearchText);
    statusBar()->addWidget(status);

    // As the main window wires it: the limiter follows the tiles in view.
    FpsDeal::instance()->min_p_changed(cBox_min_p_cloud.get());
    connect(panel, &PhonePanel::ViewItemsCountChanged, FpsDeal::instance(), &FpsDeal::ViewItemsChanged);
    auto* statusTimer = new QTimer(this);
    connect(statusTimer, &QTimer::timeout, this, &GridDemo::refreshStatus);
    statusTimer->start(1000);
}

GridDemo::~GridDemo()
{
    // Done here while the view still exists; the base destructor deletes the child windows
    // afterwards.
    controlWindow->view()->releaseControlPhone();
}

QStringList GridDemo::addTiles(int count, bool animate)
{
    QStringList used;
    const QStringList ids = cloud.phoneIds();
    const QRectF rect(0, 0, smallTileBaseWidth * (panel->tileScale() + 100) / 100,
                      smallTileBaseHeight * (panel->tileScale() + 100) / 100);
    for (int i = 0; i < count && i < ids.size(); ++i) {
        const QString& id = ids[i];
        const QString text = cloud.connectText(id);
        if (text.isEmpty())
            continue;
        if (animate)
            cloud.controlPhone(
                id, {{QStringLiteral("action"), QStringLiteral("animate")}, {QStringLiteral("on"), true}});
        const std::shared_ptr<Phone> tile =
            panel->addPhone(id, i + 1, QStringLiteral("phone %1").arg(i + 1, 3, 10, QLatin1Char('0')),
                            i % 2 ? QStringLiteral("B") : QStringLiteral("A"), rect);
        tile->setOnOff(true);
        const std::weak_ptr<Phone> weak = tile;
        connect(tile.get(), &Phone::InControlChanged, this, [weak](bool inControl) {
            if (const std::shared_ptr<Phone> t = weak.lock()) {
                if (inControl)
                    t->msg_updateMaxSize(controlLevel.toCommand());
            }
        });
        tile->creatCloudPhone(text);
        used << id;
    }
    return used;
}

QList<std::shared_ptr<Phone>> GridDemo::tiles() const
{
    return panel->phones();
}

void GridDemo::refreshStatus()
{
    // An interval of 0 means no limit and is shown as "none".
    const int interval = FpsDeal::instance()->interval();
    status->setText(QStringLiteral("%1 tiles, %2 in view, render limit %3  |  %4")
                        .arg(panel->phones().size())
                        .arg(panel->getViewItemsCount())
                        .arg(interval > 0 ? QStringLiteral("%1 ms").arg(interval) : QStringLiteral("none"))
                        .arg(cloud.baseUrl()));
}
